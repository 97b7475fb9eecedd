// One common epoch of a pair of position sources, and what it adds to their
// signatures (orbit_signatures.hpp).
#pragma once

#include "report/orbit_frame.hpp"

// One common epoch of a pair of sources: the reference (whose epochs and
// orbit frame the comparison takes) and the other.
struct PairEpoch {
  double ttai = 0.0;           // s, TAI since 2000-01-01 00:00:00
  double position[3] = {};     // m, the reference's Earth-fixed position
  double velocity[3] = {};     // m/s, the reference's Earth-fixed velocity
  double difference[3] = {};   // m, other minus reference, Earth-fixed X, Y, Z
  double radial = 0.0;         // m, the difference along the reference's radial,
  double along_track = 0.0;    // m, ... along the track,
  double cross_track = 0.0;    // m, ... and across it, in the frame the caller names (SignatureFrame)
};

// Which velocity the orbit frame of the components is made with.
enum class SignatureFrame {
  kEarthFixed,  // the Earth-fixed velocity (the -diffs file's frame)
  kInertial,    // the inertial velocity, v + w x r (earth/earth_rotation.hpp)
};

// The argument of latitude of the Earth-fixed state `r` (m), `v` (m/s): the
// angle in the orbit plane from the ascending node to the position, rad in
// [0, 2 pi), with the plane and the node of the inertial velocity v + w x r
// (earth_rotation.hpp). The Earth-fixed axes turn from the inertial ones
// about z alone, which keeps the node and the angle from it, so that the
// Earth-fixed axes give the inertial argument of latitude. NaN when r is
// zero, parallel to the velocity, or the orbit equatorial (no node).
double argument_of_latitude(const double r[3], const double v[3]);

// What one epoch adds to the signatures: its PairEpoch's figures that the
// fits take, formed apart from the adding, so that a caller may form them
// in parallel and add them in order.
struct PairTerms {
  bool usable = false;         // false: a figure not finite, or no frame or argument of latitude
  double ttai = 0.0;           // s
  double cos_u = 0.0;          // of the argument of latitude
  double sin_u = 0.0;
  double radial_rate = 0.0;    // m/s, the Earth-fixed velocity along the frame's radial
  double along_speed = 0.0;    // m/s, ... along its along-track axis
  double radial = 0.0;         // m, the difference's components, as given
  double along_track = 0.0;    // m
  double position[3] = {};     // m, the reference's Earth-fixed position
  double difference[3] = {};   // m, other minus reference, Earth-fixed
};

// The terms of `epoch` with its components in the frame `frame`.
PairTerms pair_terms(const PairEpoch& epoch, SignatureFrame frame);

// The same with the orbit frame of the epoch's reference already formed
// (orbit_frame of its position and of the velocity `frame` names), as a
// caller that split the difference along it has: the terms are those of
// the call above, bit for bit.
PairTerms pair_terms(const PairEpoch& epoch, const OrbitFrame& frame);
