// The reference ellipsoid as the geodetic conversions take it, and the test
// that it is one they can work on.
#pragma once

// An ellipsoid: made once where a run chooses it, checked there by
// valid_ellipsoid, then passed whole to xyz2gd, gd2xyz and interporb.
struct Ellipsoid {
  double semi_major_axis = 0.0;  // m, finite and > 0 once valid_ellipsoid holds
  double flattening = 0.0;       // 0 for a sphere; finite, in [0, 1) once valid_ellipsoid holds
  const char* name = nullptr;    // the named ellipsoid it is, or null when given by its numbers
};

// Whether `e` is an ellipsoid the geodetic conversions can work on: its
// semi-major axis finite and > 0, its flattening finite and in [0, 1). NaN
// fails every test. The name plays no part.
bool valid_ellipsoid(const Ellipsoid& e);
