#include "report/json_figures.hpp"

#include <cmath>

Json figure(bool defined, double value) { return defined && std::isfinite(value) ? Json(value) : Json(nullptr); }

Json estimate(const Estimate& e, const char* value_key, const char* spread_key) {
  return {{value_key, figure(true, e.value)}, {spread_key, figure(true, e.spread)}, {"epochs", e.epochs}};
}

Json value_and_error(const Estimate& e) {
  return {{"value", figure(true, e.value)}, {"standard_error", figure(true, e.spread)}};
}
