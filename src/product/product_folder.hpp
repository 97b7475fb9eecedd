// Product folders: the Sentinel-3 (*.SEN3) and Sentinel-6 (*.SEN6) products
// that are folders of files, one of them the measurement file.
#pragma once

#include <string>

// The name of the measurement file in a Sentinel-3 SRAL product folder.
inline constexpr const char* kStandardMeasurementFile = "standard_measurement.nc";

// The file to read for the product `path`: `path` itself when it names no
// folder; for a folder, its kStandardMeasurementFile, or else its only file
// ending in ".nc", as `path` + "/" + name. Returns false, `file` untouched
// and `fault` set to a one-line description, for a folder that has neither
// or cannot be listed.
bool product_measurement_file(const std::string& path, std::string* file, std::string* fault);
