// Inputs of the product tests: a straight-line orbit, the base product
// fixture, and variants of it made by small text edits.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "run_tool.hpp"

namespace quelmar_test {

// The test orbit: record k at GPS epoch kFirstOrbitEpoch + 10 k s, moving on
// a straight line through (7628.137, 0, 0) km, reached at record 5, with
// 7 km/s along Y and 5 km/s along Z. Every coordinate is a whole number of
// metres, and the 8-point interpolation of a straight line is exact to
// rounding, so expected positions follow from the line itself.
inline constexpr long kFirstOrbitEpoch = 516672000;  // GPS s since 2000-01-01 12:00:00

// The pos_vek text of the records k of the test orbit, in the given order.
inline std::string straight_orbit(const std::vector<int>& records) {
  std::string text;
  for (const int k : records) {
    char line[128];
    std::snprintf(line, sizeof line, "2016-05-16 00:00:00 %ld 0.000000 7628.137000 %.6f %.6f\n",
                  kFirstOrbitEpoch + 10L * k, 70.0 * (k - 5), 50.0 * (k - 5));
    text += line;
  }
  return text;
}

// Records 0 ... count-1 of the test orbit.
inline std::vector<int> first_records(int count) {
  std::vector<int> records;
  for (int k = 0; k < count; ++k) records.push_back(k);
  return records;
}

// The base product: tests/fixtures/product/product.cdl.
inline std::string base_product() { return read_fixture("product/product.cdl"); }

// A text edit of a CDL file: every occurrence of `from` becomes `to`.
struct Edit {
  std::string from;
  std::string to;
};

// `cdl` with `edits` applied in order; an edit that matches nothing fails the
// calling test, so that no case silently tests the unedited product.
inline std::string edited(std::string cdl, const std::vector<Edit>& edits) {
  for (const Edit& e : edits) {
    std::size_t at = cdl.find(e.from);
    EXPECT_NE(at, std::string::npos) << "edit matches nothing: " << e.from;
    while (at != std::string::npos) {
      cdl.replace(at, e.from.size(), e.to);
      at = cdl.find(e.from, at + e.to.size());
    }
  }
  return cdl;
}

// The stored values of one product epoch. `ttai` is CDL text, so that it can
// also be NaN, Infinity or -Infinity.
struct Epoch {
  std::string ttai;
  int latitude;   // 1e-6 deg
  int longitude;  // 1e-6 deg
  int altitude;   // 1e-4 m above 1300000 m
  int ssha;       // 1e-3 m
};

// The fill value of the base product's altitude and ssha.
inline constexpr int kFill = 2147483647;

// The base product with its epochs replaced by `epochs` (none at all when empty).
inline std::string product_with(const std::vector<Epoch>& epochs) {
  std::string values[5];
  for (std::size_t i = 0; i < epochs.size(); ++i) {
    const Epoch& e = epochs[i];
    const std::string fields[5] = {e.ttai, std::to_string(e.latitude), std::to_string(e.longitude),
                                   std::to_string(e.altitude), std::to_string(e.ssha)};
    for (int v = 0; v < 5; ++v) values[v] += (i == 0 ? "" : ", ") + fields[v];
  }
  const char* names[5] = {"time_tai", "latitude", "longitude", "altitude", "ssha"};
  std::istringstream in(base_product());
  std::string out;
  for (std::string line; std::getline(in, line);) {
    const std::size_t indent = line.find_first_not_of(' ');
    bool data_line = false;
    for (int v = 0; v < 5; ++v) {
      if (indent != std::string::npos && line.compare(indent, std::string(names[v]).size() + 3,
                                                      std::string(names[v]) + " = ") == 0) {
        data_line = true;
        if (!epochs.empty()) out += line.substr(0, indent) + names[v] + " = " + values[v] + " ;\n";
      }
    }
    if (line == "    time = 6 ;") {
      out += "    time = " + std::to_string(epochs.size()) + " ;\n";
    } else if (!data_line) {
      out += line + "\n";
    }
  }
  return out;
}

// Runs quelmar on the orbit text `orbit` and the product made from `cdl` in a
// fresh directory, with standard output captured or sent to `stdout_path`.
// The product file is "product.nc", the orbit file "orbit.pos", both given
// to quelmar as paths relative to that directory.
inline ToolRun run_report(const std::string& orbit, const std::string& cdl, const std::string& stdout_path = {}) {
  TempDir dir;
  dir.write("orbit.pos", orbit);
  cdl_to_netcdf4(cdl, dir.path() / "product.nc");
  return run_quelmar({"-posvek", "orbit.pos", "-netcdf", "product.nc"}, dir.path(), stdout_path);
}

}  // namespace quelmar_test
