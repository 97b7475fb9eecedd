// The reference ellipsoids a product's heights may be given on, by name or
// by their two defining numbers.
#pragma once

#include <optional>
#include <string>

#include "numerics/ellipsoid.hpp"

// One reference ellipsoid of the named ones: its name as "-ellipsoid" takes
// it, its semi-major axis (m) and its inverse flattening (1/f).
struct NamedEllipsoid {
  const char* name;
  double semi_major_axis;     // m
  double inverse_flattening;  // 1/f, > 1
  const char* source;         // where the two numbers are defined
};

// The names of every named ellipsoid, joined by ", ": "wgs84, grs80, topex".
std::string named_ellipsoid_names();

// The named ellipsoid `name` (lower case, as listed), or null.
const NamedEllipsoid* find_named_ellipsoid(const std::string& name);

// The flattening of an ellipsoid of inverse flattening `inverse_flattening`
// (> 1): 1 / inverse_flattening, the one division every ellipsoid of the
// tool is made with, so that a name and its numbers give the same double.
double flattening_from_inverse(double inverse_flattening);

// The named ellipsoid `named` as the conversions take it: its semi-major
// axis, the flattening of its inverse flattening, and its name.
Ellipsoid ellipsoid_of(const NamedEllipsoid& named);

// The ellipsoid that an "-ellipsoid" value `text` names: a name of
// the named ellipsoids, or "A,INVF", the semi-major axis in m and the inverse
// flattening, two decimal numbers (INVF 0 for a sphere) joined by one comma
// without blanks. Returns nothing for any other text, or for numbers that
// make no valid ellipsoid (A not > 0, INVF neither 0 nor > 1, either not
// finite: valid_ellipsoid, which is the same test on A and 1/INVF).
std::optional<Ellipsoid> parse_ellipsoid(const char* text);

// The ellipsoid of semi-major axis `a` (m) and flattening `f` as a message
// names it: "6378137.0000 m, 1/f 298.257223563", or "6378137.0000 m, a sphere".
std::string ellipsoid_figures(double a, double f);

// Whether the ellipsoids (a1, f1) and (a2, f2) (m, flattening) differ by
// more than kEllipsoidTolerance in the heights they give: by more than that
// in semi-major axis, or by more than that in a1 * |f1 - f2|, the most a
// change of flattening moves a height. Decimal spellings of the same
// ellipsoid (298.257 against a flattening of 0.0033528131778969) agree.
bool ellipsoids_differ(double a1, double f1, double a2, double f2);

// Largest height difference, m, at which two ellipsoids count as the same:
// a micrometre, far below any product's packing.
inline constexpr double kEllipsoidTolerance = 1e-6;
