// The command line of quelmar-samplegen.
#pragma once

#include <array>
#include <span>
#include <cstdint>
#include <string>

#include "orbit/orbit_format.hpp"
#include "product_conventions.hpp"
#include "second_orbit.hpp"

namespace samplegen {

// Spacing of the orbit records, s.
inline constexpr std::int32_t kOrbitStep = 10;
// Highest product rate, epochs per second.
inline constexpr double kMaxRate = 20.0;

// What to generate. Times are seconds after the orbit's first epoch unless said otherwise.
struct Options {
  std::string orbit_path = "orbit.pos";     // pos_vek file to write
  std::string product_path = "product.nc";  // netCDF-4 product to write
  std::int32_t orbit_start = 0;     // first orbit epoch, GPS seconds since 2000-01-01 12:00:00 (a midnight)
  std::int32_t orbit_duration = 0;  // orbit span, a multiple of kOrbitStep
  double gap_start = 0.0;           // orbit records at gap_start <= t < gap_start + gap_duration are left out
  double gap_duration = 0.0;        // 0: no gap
  double rate = 0.0;                // product epochs per second, in (0, kMaxRate]
  double product_start = 0.0;       // first product epoch
  bool product_start_given = false;  // --product-start given (along a real orbit the default start moves in)
  double product_duration = 0.0;    // product epochs product_start + i / rate lie below product_start + this
  std::int64_t outside = 0;         // extra product epochs before the orbit's first epoch and after its last
  double bias = 0.0;                // m added to the product altitude
  double radial_bias_mm = 0.0;      // mm taken from the product altitude: orbit minus product radial bias
  double late_us = 0.0;             // microseconds by which the product's time tags are late
  std::uint64_t seed = 0;           // seed of the ssha signal and of the second orbit's noise
  // A second pos_vek orbit of the synthetic trajectory at the orbit's
  // epochs, with the errors `second` (second_orbit.hpp); empty: none.
  std::string second_orbit_path;
  SecondOrbitErrors second;
  bool signed_longitudes = false;   // product longitudes in [-180, 180) rather than [0, 360)
  // The product layout, a row of sample_layouts.hpp ("grouped", "sentinel3",
  // "jason", "cryosat"); empty: the grouped layout with the epochs in
  // data_01 whatever their rate, as the generator always wrote them.
  std::string layout;
  // How the product writes what its layout leaves open.
  ProductConventions conventions;
  // A real orbit to write the product along, read with quelmar's readers
  // through the orbit format table (orbit/orbit_format.hpp): the file given
  // for each format of real_orbit_formats(), by row of orbit_formats(), and
  // the satellite to take of a format of several (empty for the file's only
  // one); all empty: the synthetic orbit above. Along a real orbit the times
  // S are seconds after its first record, and the orbit is written as
  // pos_vek only when orbit_given.
  std::array<std::string, kOrbitFormatCount> real_orbit_paths;
  std::string satellite;
  // The time scale of a CNES orbit bulletin's epochs (--doris-time), which
  // the file does not state; empty when not given.
  std::string doris_time;
  bool orbit_given = false;
  // Along a real orbit: the product epochs are the epochs of every
  // record_step-th record inside the product span, each moved by
  // record_offset seconds, instead of epochs at the product rate.
  bool at_records = false;
  double record_offset = 0.0;
  std::int64_t record_step = 1;

  // The format of the real orbit: the first in table order whose file is
  // given (the options' check refuses more than one); null for none.
  const OrbitFormat* real_orbit_format() const;
  bool along_real_orbit() const { return real_orbit_format() != nullptr; }
  // The real orbit's file (empty for none).
  const std::string& real_orbit_path() const;
};

// The orbit formats a product may be written along, each by its option
// with a second dash ("--sp3"): every one but pos_vek, the format the
// generator writes.
std::span<const OrbitFormat> real_orbit_formats();

// The options given on the command line, checked for consistency (gap inside
// the orbit span, product span inside it and holding at least one epoch).
// Along a real orbit (--sp3, --eof) only what needs no orbit is checked here
// (options of the synthetic orbit refused, rate, record step); the spans are
// checked against the orbit once it is read (along_orbit.hpp). The layout's
// demands are checked either way: a 20 Hz-only layout takes --rate 20 (or
// --at-records), one whose longitudes lie in -180..180 sets
// signed_longitudes and refuses --longitudes 0..360, and each convention
// applies only to the layouts that write what it changes.
// "-h" or "--help" writes the help text to standard output and ends the
// process with kExitSuccess; an unknown option, a missing or malformed value or
// an inconsistent choice writes a message to standard error and ends it with
// kExitFailure.
Options parse_options(int argc, char* argv[]);

}  // namespace samplegen
