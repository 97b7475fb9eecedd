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
     nullptr,
     nullptr,
     {"mission_name", nullptr},
     nullptr,
     false,
     false,
     {"", {nullptr, nullptr}, "time_01", "time_01", "lat_01", "lon_01", "alt_01", "ssha_01_ku", false},
     {"", {nullptr, nullptr}, "time_20_ku", "time_20_ku", "lat_20_ku", "lon_20_ku", "alt_20_ku", "ssha_20_ku", false}},
    // CryoSat-2 SIRAL Level 1B and Level 2 (baselines D and E): no groups,
    // 20 Hz positions alone, TAI epochs; the ssha in Level 2 files only.
    // Level 1B files write their attributes as strings, Level 2 ones as
    // characters. The files state no ellipsoid: their variables' comments
    // name WGS84, as the mission's product handbooks do. Found by the 1 Hz
    // time of the corrections, which no other layout has; time_20_ku alone
    // is shared with Sentinel-3.
    {"cryosat",
     "time_cor_01",
     ProductTimeScale::kTai,
     {nullptr, nullptr},
     nullptr,
     "wgs84",
     "CryoSat-2 product handbooks; the products' own comments (alt_20_ku: \"above reference ellipsoid (WGS84)\")",
     {"mission", nullptr},
     nullptr,
     true,
     true,
     {"", {nullptr, nullptr}, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, false},
     {"", {nullptr, nullptr}, "time_20_ku", "time_20_ku", "lat_20_ku", "lon_20_ku", "alt_20_ku", "ssha_20_ku", false}},
    // The Jason family's native GDR, IGDR and OGDR: Jason-1 and Jason-2
    // GDR-D/E, SARAL/AltiKa, HY-2B. netCDF-3 classic (or netCDF-4 classic
    // model), no groups, UTC epochs with the attributes tai_utc_difference
    // and leap_second. The 20 Hz positions are (time, meas_ind) and have no
    // ssha; reduced files have 1 Hz positions alone. The ellipsoid is
    // TOPEX's where stated; HY-2B GDR states none and has no ssha, and
    // spells its mission attribute Mission_Name.
    {"jason",
     "time",
     ProductTimeScale::kUtc,
     {"ellipsoid_axis", nullptr},
     "ellipsoid_flattening",
     nullptr,
     nullptr,
     {"mission_name", "Mission_Name"},
     "time",
     true,
     false,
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
     nullptr,
     nullptr,
     {"mission_name", nullptr},
     "time",
     false,
     false,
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
                                        : std::string(" (group ") + rate_items(layout, kRate1Hz).group + ")";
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
