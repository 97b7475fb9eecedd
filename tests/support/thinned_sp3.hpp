// The check of the SP3 interpolation through the tool itself: from a real
// SP3 file, an SP3 file keeping every second epoch, and a product whose
// epochs are the epochs left out and whose positions are the left-out
// records'. quelmar run on the two interpolates the kept records at the
// left-out epochs, so its differences are the interpolation's error (and
// the product's packing, far below it). Shared by the end-to-end test and
// the bench tool that builds the pair for whole files.
//
// The left-out epochs and positions are read from the SP3 text here, apart
// from quelmar's SP3 reader, and their epochs converted to TAI with the C
// library's calendar: a fault in the reader's time scales or records shows
// as differences of metres, rather than cancelling out.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "samplegen/packed_product.hpp"

namespace quelmar_test {

// An SP3 file thinned to every second epoch, and the records left out.
struct ThinnedSp3 {
  // The SP3 text keeping epochs 0, 2, 4, ... of the file with all their
  // records (positions, velocities, correlations) as they are: the header
  // unchanged but for the number of epochs (columns 33-39 of its first line),
  // lines ending in LF, "EOF" last.
  std::string text;
  std::int64_t epochs = 0;       // epochs of the original file
  std::int64_t kept_epochs = 0;  // epochs of `text`
  // The left-out epochs 1, 3, 5, ... where the file holds a position of the
  // satellite (a missing one, 0 0 0 or no record, is passed over): TAI
  // seconds since 2000-01-01 00:00:00, and the Earth-fixed position, m.
  std::vector<double> left_out_tai;
  std::vector<std::array<double, 3>> left_out_position;
};

// Thins the SP3 file `path` (plain text; SP3-c or SP3-d) for `satellite`
// ("L27"; a blank letter means G), or, when it is empty, for the one
// satellite whose positions the file holds. Epochs in TAI or in a GNSS time
// (GPS, GAL, QZS, IRN, BDT) are converted to TAI; UTC and GLO are refused.
// Returns nothing, with `*error` set to a message naming the file (and the
// line), when the file cannot be read, a line does not parse, the time
// system is not one of these, the satellite is not unique (no `satellite`
// given) or has no position at the left-out epochs.
std::optional<ThinnedSp3> thin_sp3(const std::string& path, const std::string& satellite, std::string* error);

// The packing of the check's product. The differences measured are tenths of
// a millimetre to centimetres, and the packing must stay well below them:
//   latitude 5e-8 deg (the finest that holds +-90 deg in int32): rounding
//     moves a position at most 3.4 mm along the meridian at 7700 km from the
//     Earth's centre, which is 90 deg from the radial direction but for the
//     angle between the geodetic and geocentric verticals (under 2.8e-3 rad):
//     at most 0.01 mm radially, nothing in height;
//   longitude 1e-7 deg in [-180, 180): at most 6.7 mm east-west, normal to
//     the radial direction and to the vertical (nothing at first order);
//   altitude 1e-4 m: at most 0.05 mm (RMS 0.03 mm) in height and radially.
inline constexpr double kCheckLatitudeScale = 5e-8;   // deg per unit
inline constexpr double kCheckLongitudeScale = 1e-7;  // deg per unit
inline constexpr double kCheckAltitudeScale = 1e-4;   // m per unit

// The product of the left-out records of `thinned`: their epochs, and their
// positions converted to geodetic coordinates on WGS 84 by quelmar's own
// xyz2gd, packed as above around an altitude offset of their mean height
// (whole km); ssha missing throughout. Returns nothing, with `*error` set,
// when there is no left-out record, a conversion fails, or a height lies
// beyond the packing's range (+-214 km about the offset).
std::optional<samplegen::PackedProduct> left_out_product(const ThinnedSp3& thinned, std::string* error);

}  // namespace quelmar_test
