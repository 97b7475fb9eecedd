#include "numerics/reference_ellipsoid.hpp"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

// The defining numbers of each named ellipsoid, to full precision.
constexpr NamedEllipsoid kNamedEllipsoids[] = {
    {"wgs84", 6378137.0, 298.257223563, "NIMA TR8350.2, World Geodetic System 1984 (3rd ed., 2000), table 3.1"},
    {"grs80", 6378137.0, 298.257222101, "Moritz, Geodetic Reference System 1980, Bull. Geod. 54 (1980)"},
    // The ellipsoid of TOPEX/Poseidon, kept by its successors (Jason-1/2/3,
    // SARAL) for their heights: the "ellipsoid_axis" and
    // "ellipsoid_flattening" their products state.
    {"topex", 6378136.3, 298.257, "TOPEX/Poseidon and Jason product handbooks"},
};

// Reads the whole of [first, last) as one decimal number into `value`.
bool whole_number(const char* first, const char* last, double* value) {
  if (first == last) return false;
  const auto [stop, error] = std::from_chars(first, last, *value, std::chars_format::general);
  return error == std::errc() && stop == last && std::isfinite(*value);
}

}  // namespace

std::string named_ellipsoid_names() {
  std::string names;
  for (const NamedEllipsoid& e : kNamedEllipsoids) {
    if (!names.empty()) names += ", ";
    names += e.name;
  }
  return names;
}

const NamedEllipsoid* find_named_ellipsoid(const std::string& name) {
  for (const NamedEllipsoid& e : kNamedEllipsoids) {
    if (name == e.name) return &e;
  }
  return nullptr;
}

double flattening_from_inverse(double inverse_flattening) {
  return inverse_flattening == 0.0 ? 0.0 : 1.0 / inverse_flattening;
}

Ellipsoid ellipsoid_of(const NamedEllipsoid& named) {
  return Ellipsoid{named.semi_major_axis, flattening_from_inverse(named.inverse_flattening), named.name};
}

std::optional<Ellipsoid> parse_ellipsoid(const char* text) {
  if (const NamedEllipsoid* named = find_named_ellipsoid(text)) {
    return ellipsoid_of(*named);
  }
  const char* const end = text + std::strlen(text);
  const char* const comma = std::strchr(text, ',');
  double a = 0.0;
  double inverse = 0.0;
  if (comma == nullptr || !whole_number(text, comma, &a) || !whole_number(comma + 1, end, &inverse)) return {};
  // A sphere has no inverse flattening: 0 stands for it, as it does in
  // most geodetic software. Between 0 and 1 no ellipsoid exists: 1/INVF
  // would be 1 or more, and a negative INVF a negative flattening, both of
  // which valid_ellipsoid refuses, as it refuses an A not above 0.
  const Ellipsoid e{a, flattening_from_inverse(inverse), nullptr};
  if (!valid_ellipsoid(e)) return {};
  return e;
}

std::string ellipsoid_figures(double a, double f) {
  char text[96];
  if (f == 0.0) {
    std::snprintf(text, sizeof text, "%.4f m, a sphere", a);
  } else {
    std::snprintf(text, sizeof text, "%.4f m, 1/f %.9f", a, 1.0 / f);
  }
  return text;
}

bool ellipsoids_differ(double a1, double f1, double a2, double f2) {
  return !(std::fabs(a1 - a2) <= kEllipsoidTolerance && a1 * std::fabs(f1 - f2) <= kEllipsoidTolerance);
}
