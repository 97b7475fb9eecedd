#include "sample_layouts.hpp"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace samplegen {
namespace {

using V = AttributeValue;

constexpr const char* kTimeUnits = "seconds since 2000-01-01 00:00:00.0";

// Grouped Level-2 (Sentinel-6, SWOT nadir): TAI epochs in data_01 or
// data_20, the ssha in the band group ku.
constexpr SampleAttribute kGroupedTime[] = {
    {"long_name", V::kText, "time in TAI"},
    {"standard_name", V::kText, "time"},
    {"units", V::kText, kTimeUnits},
};
constexpr SampleAttribute kGroupedLatitude[] = {
    {"long_name", V::kText, "latitude"},
    {"standard_name", V::kText, "latitude"},
    {"units", V::kText, "degrees_north"},
    {"scale_factor", V::kLatitudeScale, nullptr},
};
constexpr SampleAttribute kGroupedLongitude[] = {
    {"long_name", V::kText, "longitude"},
    {"standard_name", V::kText, "longitude"},
    {"units", V::kText, "degrees_east"},
    {"scale_factor", V::kLongitudeScale, nullptr},
};
constexpr SampleAttribute kGroupedAltitude[] = {
    {"_FillValue", V::kFill, nullptr},
    {"long_name", V::kText, "altitude of satellite above the reference ellipsoid"},
    {"units", V::kText, "m"},
    {"scale_factor", V::kAltitudeScale, nullptr},
    {"add_offset", V::kAltitudeOffset, nullptr},
};
constexpr SampleAttribute kGroupedSsha[] = {
    {"_FillValue", V::kFill, nullptr},
    {"long_name", V::kText, "sea surface height anomaly"},
    {"units", V::kText, "m"},
    {"scale_factor", V::kSshaScale, nullptr},
};

// Sentinel-3 SRAL Level-2 standard measurement: no groups, UTC epochs,
// 1 Hz variables *_01 and 20 Hz ones *_20_ku; both rates alike.
constexpr SampleAttribute kSentinel3Time[] = {
    {"units", V::kText, kTimeUnits},
    {"calendar", V::kText, "gregorian"},
};
constexpr SampleAttribute kSentinel3Latitude[] = {
    {"scale_factor", V::kLatitudeScale, nullptr},
    {"add_offset", V::kZero, nullptr},
};
constexpr SampleAttribute kSentinel3Longitude[] = {
    {"scale_factor", V::kLongitudeScale, nullptr},
    {"add_offset", V::kZero, nullptr},
};
// The altitude and ssha of Sentinel-3 and Jason (and Jason's 20 Hz altitude).
constexpr SampleAttribute kFlatAltitude[] = {
    {"_FillValue", V::kFill, nullptr},
    {"scale_factor", V::kAltitudeScale, nullptr},
    {"add_offset", V::kAltitudeOffset, nullptr},
};
constexpr SampleAttribute kFlatSsha[] = {
    {"_FillValue", V::kFill, nullptr},
    {"scale_factor", V::kSshaScale, nullptr},
};

// Jason-1/Jason-2 GDR-D/E native (and SARAL, HY-2B): netCDF-3, UTC epochs
// stating TAI - UTC, 1 Hz variables along time, 20 Hz ones along (time,
// meas_ind) without ssha, their empty cells holding fill values.
constexpr SampleAttribute kJasonTime[] = {
    {"units", V::kText, kTimeUnits},
    {"tai_utc_difference", V::kTaiUtcDifference, nullptr},
    {"leap_second", V::kNoLeapSecond, nullptr},
};
constexpr SampleAttribute kJasonLatitude[] = {
    {"scale_factor", V::kLatitudeScale, nullptr},
};
constexpr SampleAttribute kJasonLongitude[] = {
    {"scale_factor", V::kLongitudeScale, nullptr},
};
constexpr SampleAttribute kJasonTime20Hz[] = {
    {"_FillValue", V::kTimeFill, nullptr},
    {"units", V::kText, kTimeUnits},
};
constexpr SampleAttribute kJasonLatitude20Hz[] = {
    {"_FillValue", V::kFill, nullptr},
    {"scale_factor", V::kLatitudeScale, nullptr},
};
constexpr SampleAttribute kJasonLongitude20Hz[] = {
    {"_FillValue", V::kFill, nullptr},
    {"scale_factor", V::kLongitudeScale, nullptr},
};

// CryoSat-2 Level 1B and Level 2I (baselines D and E): flat netCDF-4, 20 Hz
// only, TAI epochs; the 1 Hz corrections' epochs time_cor_01 beside them.
// The ellipsoid (WGS 84) is named only in a comment. Every value is packed
// in int32 with the fill value -2^31.
constexpr Packing kCryosatPacking{
    1e-7,                                      // latitude, degrees per unit
    1e-7,                                      // longitude, degrees per unit, [-180, 180)
    1e-3,                                      // altitude, m per unit
    0.0,                                       // altitude offset, m
    1e-3,                                      // ssha, m per unit
    std::numeric_limits<std::int32_t>::min(),  // fill value
};
constexpr SampleAttribute kCryosatTime[] = {
    {"calendar", V::kText, "gregorian"},
    {"long_name", V::kText, "TAI time (sec. since 2000-01-01)"},
    {"standard_name", V::kText, "time"},
    {"units", V::kText, kTimeUnits},
};
constexpr SampleAttribute kCryosatLatitude[] = {
    {"_FillValue", V::kFill, nullptr},
    {"long_name", V::kText, "20 Hz latitude"},
    {"scale_factor", V::kLatitudeScale, nullptr},
    {"standard_name", V::kText, "latitude"},
    {"units", V::kText, "degrees_north"},
};
constexpr SampleAttribute kCryosatLongitude[] = {
    {"_FillValue", V::kFill, nullptr},
    {"long_name", V::kText, "20 Hz longitude"},
    {"scale_factor", V::kLongitudeScale, nullptr},
    {"standard_name", V::kText, "longitude"},
    {"units", V::kText, "degrees_east"},
};
constexpr SampleAttribute kCryosatAltitude[] = {
    {"_FillValue", V::kFill, nullptr},
    {"add_offset", V::kAltitudeOffset, nullptr},
    {"comment", V::kText, "Altitude of satellite CoM above reference ellipsoid (WGS84)."},
    {"long_name", V::kText, "altitude of CoM satellite above reference ellipsoid"},
    {"scale_factor", V::kAltitudeScale, nullptr},
    {"standard_name", V::kText, "height_above_reference_ellipsoid"},
    {"units", V::kText, "m"},
};
constexpr SampleAttribute kCryosatSsha[] = {
    {"_FillValue", V::kFill, nullptr},
    {"long_name", V::kText, "sea-surface height anomaly"},
    {"scale_factor", V::kSshaScale, nullptr},
    {"units", V::kText, "m"},
};

constexpr SampleVariable kNone{nullptr, {}};

constexpr SampleLayout kLayouts[] = {
    {"grouped", true, true, nullptr, "Sample", "ellipsoid_semi_major_axis", "ellipsoid_flattening", nullptr, false,
     false,
     {"data_01", "ku", "time", false, {"time_tai", kGroupedTime}, {"latitude", kGroupedLatitude},
      {"longitude", kGroupedLongitude}, {"altitude", kGroupedAltitude}, {"ssha", kGroupedSsha}},
     {"data_20", "ku", "time", false, {"time_tai", kGroupedTime}, {"latitude", kGroupedLatitude},
      {"longitude", kGroupedLongitude}, {"altitude", kGroupedAltitude}, {"ssha", kGroupedSsha}}},
    {"sentinel3", true, false, "mission_name", "Sample", "semi_major_ellipsoid_axis", "ellipsoid_flattening",
     nullptr, false, false,
     {"", nullptr, "time_01", false, {"time_01", kSentinel3Time}, {"lat_01", kSentinel3Latitude},
      {"lon_01", kSentinel3Longitude}, {"alt_01", kFlatAltitude}, {"ssha_01_ku", kFlatSsha}},
     {"", nullptr, "time_20_ku", false, {"time_20_ku", kSentinel3Time}, {"lat_20_ku", kSentinel3Latitude},
      {"lon_20_ku", kSentinel3Longitude}, {"alt_20_ku", kFlatAltitude}, {"ssha_20_ku", kFlatSsha}}},
    {"jason", false, false, "mission_name", "Sample", "ellipsoid_axis", "ellipsoid_flattening", nullptr, false,
     false,
     {"", nullptr, "time", false, {"time", kJasonTime}, {"lat", kJasonLatitude}, {"lon", kJasonLongitude},
      {"alt", kFlatAltitude}, {"ssha", kFlatSsha}},
     {"", nullptr, "meas_ind", true, {"time_20hz", kJasonTime20Hz}, {"lat_20hz", kJasonLatitude20Hz},
      {"lon_20hz", kJasonLongitude20Hz}, {"alt_20hz", kFlatAltitude}, kNone}},
    {"cryosat", true, true, "mission", "Cryosat", nullptr, nullptr, &kCryosatPacking, true, true,
     {"", nullptr, "time_cor_01", false, {"time_cor_01", kCryosatTime}, kNone, kNone, kNone, kNone},
     {"", nullptr, "time_20_ku", false, {"time_20_ku", kCryosatTime}, {"lat_20_ku", kCryosatLatitude},
      {"lon_20_ku", kCryosatLongitude}, {"alt_20_ku", kCryosatAltitude}, {"ssha_20_ku", kCryosatSsha}}},
};

}  // namespace

std::span<const SampleLayout> sample_layouts() { return kLayouts; }

const SampleLayout* find_sample_layout(const std::string& name) {
  for (const SampleLayout& layout : kLayouts) {
    if (name == layout.name) return &layout;
  }
  return nullptr;
}

const Packing* fixed_packing(const std::string& name) {
  const SampleLayout* layout = find_sample_layout(name);
  return layout != nullptr ? layout->packing : nullptr;
}

bool states_tai_utc(const SampleLayout& layout) {
  const auto stating = [](const SampleAttribute& a) {
    return a.value == AttributeValue::kTaiUtcDifference || a.value == AttributeValue::kNoLeapSecond;
  };
  return std::ranges::any_of(layout.rate_1hz.time.attributes, stating) ||
         std::ranges::any_of(layout.rate_20hz.time.attributes, stating);
}

}  // namespace samplegen
