// The Earth's orientation as the IERS publishes it, one value a day, and its
// interpolation to any epoch between them.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

// The Earth orientation parameters of one file, on the orbit table's time
// scale. Every array holds size() values, in increasing epoch:
//   t              epochs, GPS seconds since 2000-01-01 12:00:00 (the file's
//                  UTC dates through the leap-second table);
//   ut1_minus_tai  UT1 - TAI, s: UT1 - UTC less TAI - UTC, which has no step
//                  at a leap second, so that it can be interpolated across one;
//   xp, yp         the pole's coordinates, arcsec;
//   dx, dy         the celestial pole offsets dX, dY with respect to the IAU
//                  2006/2000A precession-nutation, arcsec.
struct EarthOrientationTable {
  std::vector<double> t;
  std::vector<double> ut1_minus_tai;
  std::vector<double> xp;
  std::vector<double> yp;
  std::vector<double> dx;
  std::vector<double> dy;
  std::string path;    // the file it was read from, as given
  std::string series;  // what the file is ("IERS EOP 20 C04"): series_name of earth_orientation_file.hpp

  std::size_t size() const { return t.size(); }

  // Appends one day's values, in the units above.
  void append(double epoch, double ut1_tai, double x_pole, double y_pole, double dx_pole, double dy_pole) {
    t.push_back(epoch);
    ut1_minus_tai.push_back(ut1_tai);
    xp.push_back(x_pole);
    yp.push_back(y_pole);
    dx.push_back(dx_pole);
    dy.push_back(dy_pole);
  }
};

// The parameters at one epoch, in the units ERFA takes.
struct EarthOrientation {
  double ut1_minus_tai = 0.0;  // s
  double xp = 0.0;             // rad
  double yp = 0.0;             // rad
  double dx = 0.0;             // rad
  double dy = 0.0;             // rad
};

// Values an interpolation takes: a cubic through the two daily values on
// either side of the epoch.
inline constexpr std::size_t kEarthOrientationPoints = 4;

// The parameters at `epoch` (GPS s since 2000-01-01 12:00:00), each
// interpolated in `table` by the Lagrange polynomial through
// kEarthOrientationPoints consecutive values around it (intlagrange, order
// 3: the window centred on the interval that holds the epoch, shifted inwards
// at the table's ends), and turned from arcsec to radians.
//
// Accuracy, at 7000 km from the geocentre (a satellite of 600 km or so):
// at noon of every day of the real 14 C04 series from 2010 to 2022, the
// cubic differs from the polynomial through the eight days around it by
// 0.61 mm rms and 4.7 mm at most in UT1 (the Earth's rotation rate times the
// radius times the UT1 error), 0.47 mm rms and 1.4 mm at most in the pole;
// a straight line between the two days errs by 7.8 mm rms and 23 mm at most
// in UT1, which the zonal tides of 5 to 14 days bend. Measured by
// tests/earth/earth_orientation_test.cpp.
//
// Returns false, `eo` untouched and `fault` (not null) saying why ("TAI
// 762523237.0 = 2024-02-29T23:59:23Z lies outside the Earth orientation file
// FILE, which covers TAI ... = 1972-01-01T00:00:00Z to TAI ... = ...", the
// epochs as tai_text writes them), for an epoch that is not finite or lies
// outside [t.front(), t.back()], or a table of fewer than
// kEarthOrientationPoints values.
bool earth_orientation_at(const EarthOrientationTable& table, double epoch, EarthOrientation* eo,
                          std::string* fault);
