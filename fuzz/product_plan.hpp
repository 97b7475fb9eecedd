// A structure-aware description of an altimetry product for fuzzing: the
// fuzzer's bytes decide the file's format, where its groups, dimensions,
// variables and attributes are (or are not), their types, shapes, lengths,
// storage and values. Choice 0 is always the product as the tool expects it,
// so that an input used up early still gives a readable product; choices
// beyond those listed below are the natural one too (so it comes up more
// often under mutation).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "byte_stream.hpp"

// The attributes the reader uses, in reading order.
enum PlanAttribute {
  kSemiMajorAxis, kFlattening, kLatitudeScale, kLongitudeScale, kAltitudeScale, kAltitudeOffset,
  kAltitudeFill, kSshaScale, kSshaFill, kAttributeCount
};
// The variables the reader uses, in reading order.
enum PlanVariable { kTimeTai, kLatitude, kLongitude, kAltitude, kSsha, kVariableCount };

struct AttributePlan {
  std::uint8_t presence = 0;    // 0 on its variable (or root); 1 missing; 2 on the variable's group instead; 3 name in other case
  std::uint8_t type = 0;        // 0 natural (double; the variable's type for _FillValue), else an entry of the type list
  std::uint8_t length = 0;      // 0 one value; k > 0: k - 1 values (0 to 3)
  std::uint8_t value_kind = 0;  // 0 the natural value; 1 `value`; 2 a special value
  double value = 0.0;
};

struct VariablePlan {
  std::uint8_t placement = 0;  // 0 its group; 1 missing; 2 another group
  std::uint8_t type = 0;       // 0 natural (double time_tai, int others), else an entry of the type list
  std::uint8_t shape = 0;      // 0 (time); 1 scalar; 2 (other); 3 (time, other); 4 (other, time)
  std::uint8_t storage = 0;    // 0 default; 1 contiguous; 2 small chunks; 3 deflate+shuffle; 4 big-endian; 5 no fill; 6 checksum
  std::uint8_t data = 0;       // 0 all epochs written; 1 none; 2 the first half
  std::uint8_t values = 0;     // 0 as planned; 1 times 2^32 (beyond 32 bits); 2 plus one half (not whole)
};

struct EpochPlan {
  std::uint8_t time_kind = 0;  // 0 the natural epoch; 1 `time`; 2 a special value; 3 natural plus offset/4 s
  double time = 0.0;
  std::int16_t offset = 0;
  std::int32_t latitude = 0, longitude = 0, altitude = 0, ssha = 0;  // stored (packed) values
};

struct ProductPlan {
  std::uint8_t format = 0;      // 0 netCDF-4; 1 netCDF-4 classic model; 2 classic; 3 64-bit offset; 4 CDF-5
  std::uint8_t data_group = 0;  // 0 "data_01" in root; 1 missing; 2 "Data_01"; 3 "data_01" inside "extra"
  std::uint8_t ku_group = 0;    // 0 "ku" in data_01; 1 missing; 2 "ku" in root; 3 "Ku"
  std::uint8_t time_dim = 0;    // 0 in data_01; 1 in root; 2 in ku only; 3 missing; 4 "Time"; 5 in root and data_01, used from root
  std::uint8_t unlimited = 0;   // 0 fixed length; 1 unlimited
  std::uint8_t claim = 0;       // 0 none; k = 1..11: "time" claims billions of epochs, no data written (netCDF-4 only)
  std::uint8_t orbit = 0;       // the fixed orbit to compare with (see fuzz_product.cpp)
  std::uint8_t other_length = 0;  // length of the dimension "other", 0..15
  AttributePlan attributes[kAttributeCount];
  VariablePlan variables[kVariableCount];
  std::vector<EpochPlan> epochs;  // 0..64
};

inline constexpr unsigned kOrbitChoices = 5;
inline constexpr unsigned kMaxPlanEpochs = 64;

// Decodes a plan from the fuzzer's bytes.
ProductPlan decode_plan(ByteStream& in);
// Encodes a plan so that decode_plan gives it back (for seed inputs).
std::string encode_plan(const ProductPlan& plan);

// The natural epoch of index i: TAI seconds, inside the fixed orbits' span.
double natural_epoch(std::size_t i);

// Writes the planned product to `path`. Library calls that the plan makes
// fail (a type the format lacks, a fill value of another type, ...) are
// skipped: the file holds whatever could be written. Returns false when the
// file could not be created, or could not be closed (it is abandoned then,
// and the library may keep its descriptor).
bool write_product(const ProductPlan& plan, const std::string& path);
