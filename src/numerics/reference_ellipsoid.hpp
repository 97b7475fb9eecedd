// The reference ellipsoids a product's heights may be given on, by name or
// by their two defining numbers.
#pragma once

#include <optional>
#include <span>
#include <string>

// One reference ellipsoid of the named ones: its name as "-ellipsoid" takes
// it, its semi-major axis (m) and its inverse flattening (1/f).
struct NamedEllipsoid {
  const char* name;
  double semi_major_axis;     // m
  double inverse_flattening;  // 1/f, > 1
  const char* source;         // where the two numbers are defined
};

// Every named ellipsoid, in the order the help lists them: wgs84, grs80, topex.
std::span<const NamedEllipsoid> named_ellipsoids();

// The names of every named ellipsoid, joined by ", ": "wgs84, grs80, topex".
std::string named_ellipsoid_names();

// The named ellipsoid `name` (lower case, as listed), or null.
const NamedEllipsoid* find_named_ellipsoid(const std::string& name);

// An ellipsoid as the geodetic conversion takes it.
struct Ellipsoid {
  double semi_major_axis = 0.0;  // m, finite and > 0
  double flattening = 0.0;       // finite, in [0, 1)
  const char* name = nullptr;    // the named ellipsoid it is, or null when given by its numbers
};

// The flattening of an ellipsoid of inverse flattening `inverse_flattening`
// (> 1): 1 / inverse_flattening, the one division every ellipsoid of the
// tool is made with, so that a name and its numbers give the same double.
double flattening_from_inverse(double inverse_flattening);

// Whether `a` (m) and flattening `f` describe an ellipsoid the geodetic
// conversion can work on: a finite and > 0, f finite and in [0, 1). NaN
// fails every test.
bool valid_ellipsoid(double a, double f);

// The ellipsoid that an "-ellipsoid" value `text` names: a name of
// named_ellipsoids(), or "A,INVF", the semi-major axis in m and the inverse
// flattening, two decimal numbers (INVF 0 for a sphere) joined by one comma
// without blanks. Returns nothing for any other text, or for numbers that
// make no valid ellipsoid (A not > 0, INVF neither 0 nor > 1, either not finite).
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
