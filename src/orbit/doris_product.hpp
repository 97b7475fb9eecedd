// The DORIS orbit products quelmar reads, as one table: what the product
// type at the start of a PDS product name (the PRODUCT field, and the file's
// name) says of its satellite, its records and its orbit's class.
#pragma once

#include <span>
#include <string_view>

#include "orbit/orbit_class.hpp"

// How a product's records are written (doris_record.hpp).
enum class DorisRecords {
  kEnvisat,       // Envisat DORIS orbit: blank-separated fields, UTC dates
  kCnesBulletin,  // CNES orbit bulletin: fixed-width fields, day since 1950 and second of day, time scale unstated
};

struct DorisProduct {
  const char* type;       // the first 10 characters of the product name: "DOR_VOR_AX"
  const char* satellite;  // its satellite, as the table of satellites names it (satellites.cpp)
  DorisRecords records;
  OrbitClass orbit_class;
  const char* kind_name;  // what messages call a file of it: "an Envisat DORIS orbit"
};

// The characters of a product type, at the start of a product name.
inline constexpr std::size_t kDorisProductTypeChars = 10;

// Every row of the table.
std::span<const DorisProduct> doris_products();

// The row whose type begins `product_name` (a PRODUCT value, "DOR_VOR_AXVF-P2002..."); null when none does.
const DorisProduct* doris_product_of(std::string_view product_name);

// The class of an orbit whose product type (OrbitFacts::stated_class) is
// `type`: its row's; kUnknown when no row has it.
OrbitClass doris_orbit_class(std::string_view type);
