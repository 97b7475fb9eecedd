// The altimetry product as the comparison needs it: ellipsoid, epochs and
// the packed positions and ssha with their packing attributes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "numerics/ellipsoid.hpp"
#include "product/product_layout.hpp"

// Where the ellipsoid of a run came from.
enum class EllipsoidSource {
  kAttribute,       // the product's own global attributes
  kMissionDefault,  // the layout's mission default (ProductLayout::default_ellipsoid)
  kOption,          // "-ellipsoid"
  kNone,            // nowhere: the product states none and its layout has no default
};

// The name of `source` as the summary, the -diffs file and --describe write
// it: "attribute", "mission default", "option"; null for kNone.
const char* ellipsoid_source_name(EllipsoidSource source);

// Most epochs a product may hold: the report numbers epochs with a 32-bit
// signed index.
inline constexpr std::size_t kMaxProductEpochs = 2147483647;

// What the product says once for all its epochs: their number, the
// ellipsoid and the packing of the values.
//
// Unpacking: latitude = stored * latitude_scale (deg);
//            longitude = stored * longitude_scale (deg);
//            altitude = stored * altitude_scale + altitude_offset (m);
//            ssha = stored * ssha_scale (m) unless stored == ssha_fill.
struct ProductHeader {
  // Which layout the product was read as, at which rate, and what it says of
  // itself: the summary and the -diffs file record them.
  const ProductLayout* layout = nullptr;  // a row of product_layouts(); set once the header is read
  int rate_hz = kRate1Hz;                 // kRate1Hz or kRate20Hz
  std::string mission;                    // the product's mission attribute; empty when it names none
  std::string semi_major_axis_attribute;  // the global attribute the semi-major axis came from; empty: none
  EllipsoidSource ellipsoid_source = EllipsoidSource::kAttribute;
  // The ellipsoid the product states (its name null), when "-ellipsoid"
  // replaced it by one that differs (ellipsoids_differ): the run warns of
  // it. None otherwise.
  std::optional<Ellipsoid> replaced_ellipsoid;
  // False when the rate has no ssha: every epoch's stored ssha is then
  // ssha_fill, and reads as missing.
  bool has_ssha = true;

  std::size_t count = 0;          // epochs: the time dimension's length (times the cells of a 2-D rate)
  // The reference ellipsoid of the run, valid_ellipsoid once the header is
  // read (all zeros when the product states none and none was required);
  // its name is the named ellipsoid used ("wgs84"), null when given by numbers.
  Ellipsoid ellipsoid;

  double latitude_scale = 0.0;
  double longitude_scale = 0.0;
  double altitude_scale = 0.0;
  double altitude_offset = 0.0;
  std::int32_t altitude_fill = 0;  // stored value that marks a missing altitude
  double ssha_scale = 0.0;
  std::int32_t ssha_fill = 0;      // stored value that marks a missing ssha
};

// Where ProductReader::read puts the values of consecutive epochs: five
// arrays with room for as many values as it is asked to read.
struct ProductValues {
  double* time_tai;         // TAI s since 2000-01-01 00:00:00
  std::int32_t* latitude;   // packed, as in ProductHeader
  std::int32_t* longitude;
  std::int32_t* altitude;
  std::int32_t* ssha;
};

// The five arrays for the epochs first ... first + count - 1 of a product,
// as the comparison reads them; indices into the vectors are relative
// to `first`. The vectors keep their memory from slice to slice.
struct ProductSlice {
  std::size_t first = 0;  // index in the product of the slice's first epoch
  std::size_t count = 0;  // epochs in the slice
  std::vector<double> time_tai;         // TAI s since 2000-01-01 00:00:00
  std::vector<std::int32_t> latitude;   // packed, as in ProductHeader
  std::vector<std::int32_t> longitude;
  std::vector<std::int32_t> altitude;
  std::vector<std::int32_t> ssha;

  // Sizes the vectors for the `epochs` epochs from `first_epoch` and
  // returns where they are.
  ProductValues resize(std::size_t first_epoch, std::size_t epochs) {
    first = first_epoch;
    count = epochs;
    time_tai.resize(epochs);
    latitude.resize(epochs);
    longitude.resize(epochs);
    altitude.resize(epochs);
    ssha.resize(epochs);
    return values();
  }

  // Where the vectors are, as sized.
  ProductValues values() { return {time_tai.data(), latitude.data(), longitude.data(), altitude.data(), ssha.data()}; }
};
