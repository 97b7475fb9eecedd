// The figures of the JSON documents the tool writes: numbers that may be
// undefined, and estimates with their standard errors.
#pragma once

#include <nlohmann/json.hpp>

#include "report/difference_estimates.hpp"

// Keys keep the documented order rather than an alphabetical one.
using Json = nlohmann::ordered_json;

// `value`, or null when the figure is undefined or not finite.
Json figure(bool defined, double value);

// {value_key: x, spread_key: x, "epochs": n}, figures null when not finite.
Json estimate(const Estimate& e, const char* value_key, const char* spread_key);

// {"value": x, "standard_error": x}, each null when not finite: an estimate
// whose epochs its object states once.
Json value_and_error(const Estimate& e);
