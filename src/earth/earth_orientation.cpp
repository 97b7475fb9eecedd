#include "earth/earth_orientation.hpp"

#include <cmath>
#include <cstdint>

#include "numerics/intlagrange.hpp"
#include "time/gps_tai.hpp"
#include "time/tai_text.hpp"

namespace {

// Radians in a second of arc: pi / (180 * 3600).
constexpr double kRadiansPerArcsec = 4.848136811095359935899141e-6;

// The parameters interpolated: UT1 - TAI, x_p, y_p, dX, dY.
constexpr int kParameters = 5;

// The order of the interpolating polynomial.
constexpr std::int32_t kOrder = static_cast<std::int32_t>(kEarthOrientationPoints) - 1;

}  // namespace

bool earth_orientation_at(const EarthOrientationTable& table, double epoch, EarthOrientation* eo,
                          std::string* fault) {
  const std::int32_t n = static_cast<std::int32_t>(table.size());
  if (table.size() < kEarthOrientationPoints) {
    *fault = "The Earth orientation file " + table.path + " holds " + std::to_string(table.size()) +
             " daily values: the interpolation needs at least " + std::to_string(kEarthOrientationPoints);
    return false;
  }
  if (!std::isfinite(epoch) || epoch < table.t.front() || epoch > table.t.back()) {
    *fault = tai_text(tai_from_gps(epoch)) + " lies outside the Earth orientation file " +
             table.path + ", which covers " + tai_text(tai_from_gps(table.t.front())) + " to " +
             tai_text(tai_from_gps(table.t.back()));
    return false;
  }
  // The five parameters share their abscissae and the epoch: intlagrange
  // computes the window's weights for the first and reuses them for the
  // others.
  double value[kParameters];
  const std::vector<double>* columns[kParameters] = {&table.ut1_minus_tai, &table.xp, &table.yp, &table.dx, &table.dy};
  for (int i = 0; i < kParameters; ++i) {
    if (intlagrange(&value[i], n, table.t.data(), columns[i]->data(), kOrder, 0, epoch, nullptr) != kLagrangeOk) {
      *fault = "The Earth orientation of " + table.path + " could not be interpolated at " +
               tai_text(tai_from_gps(epoch));
      return false;
    }
  }
  eo->ut1_minus_tai = value[0];
  eo->xp = value[1] * kRadiansPerArcsec;
  eo->yp = value[2] * kRadiansPerArcsec;
  eo->dx = value[3] * kRadiansPerArcsec;
  eo->dy = value[4] * kRadiansPerArcsec;
  return true;
}
