#include "product/product_layout.hpp"

#include <cstring>

namespace {

// The layouts, from the mission handbooks and the public products of each.
constexpr ProductLayout kProductLayouts[] = {
    // Sentinel-3 SRAL Level-2 (SR_2_WAT, SR_2_LAN; standard, reduced and
    // enhanced measurement files): no groups, UTC epochs. Altitudes are
    // packed with an offset of 700 km; longitudes run 0..360. The reduced
    // file has no 20 Hz variables.
    {"sentinel3",
     "time_01",
     ProductTimeScale::kUtc,
     {"semi_major_ellipsoid_axis", nullptr},
     "ellipsoid_flattening",
     "mission_name",
     nullptr,
     {"", {nullptr, nullptr}, "time_01", "time_01", "lat_01", "lon_01", "alt_01", "ssha_01_ku", false},
     {"", {nullptr, nullptr}, "time_20_ku", "time_20_ku", "lat_20_ku", "lon_20_ku", "alt_20_ku", "ssha_20_ku", false}},
    // Jason-1 and Jason-2 GDR-D/E native: netCDF-3 classic (or netCDF-4
    // classic model), no groups, UTC epochs with the attributes
    // tai_utc_difference and leap_second. The 20 Hz positions are
    // (time, meas_ind) and have no ssha; the ellipsoid is TOPEX's.
    {"jason",
     "time",
     ProductTimeScale::kUtc,
     {"ellipsoid_axis", nullptr},
     "ellipsoid_flattening",
     "mission_name",
     "time",
     {"", {nullptr, nullptr}, "time", "time", "lat", "lon", "alt", "ssha", false},
     {"", {nullptr, nullptr}, "time", "time_20hz", "lat_20hz", "lon_20hz", "alt_20hz", nullptr, true}},
    // The grouped Level-2 standard that several missions share: TAI epochs
    // in data_01 and data_20, the ssha in the band subgroup; UTC epochs
    // beside the TAI ones state TAI - UTC.
    {"grouped",
     nullptr,
     ProductTimeScale::kTai,
     {"ellipsoid_semi_major_axis", "ellipsoid_axis"},
     "ellipsoid_flattening",
     "mission_name",
     "time",
     {"data_01", {"ku", "ka"}, "time", "time_tai", "latitude", "longitude", "altitude", "ssha", false},
     {"data_20", {"ku", "ka"}, "time", "time_tai", "latitude", "longitude", "altitude", "ssha", false}},
};

}  // namespace

const char* time_scale_name(ProductTimeScale scale) { return scale == ProductTimeScale::kTai ? "TAI" : "UTC"; }

std::span<const ProductLayout> product_layouts() { return kProductLayouts; }

const ProductLayout* find_product_layout(const char* name) {
  for (const ProductLayout& layout : kProductLayouts) {
    if (std::strcmp(layout.name, name) == 0) return &layout;
  }
  return nullptr;
}

std::string product_layout_names(const char* separator) {
  std::string names;
  for (const ProductLayout& layout : kProductLayouts) {
    if (!names.empty()) names += separator;
    names += layout.name;
  }
  return names;
}

std::string product_layout_signatures() {
  std::string text;
  for (const ProductLayout& layout : kProductLayouts) {
    if (!text.empty()) text += ", ";
    text += layout.name;
    text += layout.signature != nullptr ? std::string(" (variable ") + layout.signature + ")"
                                        : std::string(" (group ") + layout.rate_1hz.group + ")";
  }
  return text;
}

const RateItems& rate_items(const ProductLayout& layout, int rate_hz) {
  return rate_hz == kRate20Hz ? layout.rate_20hz : layout.rate_1hz;
}

int product_rate(const char* text) {
  if (std::strcmp(text, "1") == 0) return kRate1Hz;
  if (std::strcmp(text, "20") == 0) return kRate20Hz;
  return 0;
}
