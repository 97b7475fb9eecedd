#include "orbit/doris_product.hpp"

#include <array>

namespace {

// The products. Where each field comes from:
//   types and satellites: the real files (DOR_VOR_AXVF-P20020906_..., an
//     Envisat orbit, its SPH_DESCRIPTOR "ORBITE POE_REST SAT ENV1";
//     JA2_POR_AXPCNE20080625_..., a Jason-2 one, "ORBITE MOE_PRED SAT
//     jason2") and the orbits the products name (a SARAL IGDR's
//     xref_orbit_data "SRL_POR_AXVCNE20130718_..."); JA2_VOR_AX and
//     SRL_VOR_AX as the same ground segment names the precise orbits of the
//     two missions beside Envisat's DOR_VOR_AX.
//   classes: VOR is the precise orbit, as ESA's catalogue of the Envisat
//     DORIS products says ("The Envisat Precise Orbits products (POE or
//     DOR_VOR_AX)"); POR the medium-accuracy (restituted) one, as the
//     Jason-2 file's SPH_DESCRIPTOR says (MOE) and as the interim products
//     that name an SRL_POR orbit are made with the medium-accuracy orbit.
//     The public archive the real files come from files the Jason-2 ones
//     the same way: JA2_VOR_AX... under JASON2/POE, JA2_POR_AX... under
//     JASON2/MOE, and JA2_PRE_AX... under JASON2/MOE_EXTRA_7J, the
//     medium-accuracy orbit extrapolated seven days: a prediction.
//   records: the two real files, read byte by byte; JA2_PRE_AX's as the
//     bulletins of the same ground segment (no such file was read: one of
//     other records is refused at its first record).
constexpr std::array<DorisProduct, 7> kProducts = {{
    {"DOR_VOR_AX", "Envisat", DorisRecords::kEnvisat, OrbitClass::kPrecise, "an Envisat DORIS orbit"},
    {"DOR_POR_AX", "Envisat", DorisRecords::kEnvisat, OrbitClass::kRestituted, "an Envisat DORIS orbit"},
    {"JA2_VOR_AX", "Jason-2", DorisRecords::kCnesBulletin, OrbitClass::kPrecise, "a CNES orbit bulletin"},
    {"JA2_POR_AX", "Jason-2", DorisRecords::kCnesBulletin, OrbitClass::kRestituted, "a CNES orbit bulletin"},
    {"JA2_PRE_AX", "Jason-2", DorisRecords::kCnesBulletin, OrbitClass::kPredicted, "a CNES orbit bulletin"},
    {"SRL_VOR_AX", "SARAL", DorisRecords::kCnesBulletin, OrbitClass::kPrecise, "a CNES orbit bulletin"},
    {"SRL_POR_AX", "SARAL", DorisRecords::kCnesBulletin, OrbitClass::kRestituted, "a CNES orbit bulletin"},
}};

}  // namespace

std::span<const DorisProduct> doris_products() { return kProducts; }

const DorisProduct* doris_product_of(std::string_view product_name) {
  for (const DorisProduct& p : kProducts) {
    if (product_name.substr(0, kDorisProductTypeChars) == p.type) return &p;
  }
  return nullptr;
}

OrbitClass doris_orbit_class(std::string_view type) {
  const DorisProduct* product = type.size() == kDorisProductTypeChars ? doris_product_of(type) : nullptr;
  return product != nullptr ? product->orbit_class : OrbitClass::kUnknown;
}
