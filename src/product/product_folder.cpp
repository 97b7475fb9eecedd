/*
 * Turns a product path into the one file to read, trying the cheap answers first and listing the
 * folder only when the standard name is absent.
 */
#include "product/product_folder.hpp"

#include <filesystem>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

bool product_measurement_file(const std::string& path, std::string* file, std::string* fault) {
  std::error_code error;
  // A path that does not exist also takes this branch, so its fault surfaces only when the file is
  // opened.
  if (!fs::is_directory(path, error)) {
    *file = path;
    return true;
  }
  const std::string folder = path.ends_with('/') ? path : path + "/";
  if (fs::is_regular_file(folder + kStandardMeasurementFile, error)) {
    *file = folder + kStandardMeasurementFile;
    return true;
  }
  std::vector<std::string> candidates;
  for (fs::directory_iterator it(path, error), end; !error && it != end; it.increment(error)) {
    const fs::path name = it->path().filename();
    if (name.extension() == ".nc" && it->is_regular_file(error)) candidates.push_back(name.string());
  }
  // Tested before the count, because a listing cut short could leave one candidate that merely
  // looks like the only one.
  if (error) {
    *fault = "Could not list the product folder " + path + ": " + error.message();
    return false;
  }
  if (candidates.size() != 1) {
    *fault = "Product folder " + path + " holds no " + kStandardMeasurementFile + " and " +
             (candidates.empty() ? std::string("no") : std::to_string(candidates.size())) +
             " .nc files: name the measurement file itself";
    return false;
  }
  *file = folder + candidates.front();
  return true;
}
