// A product read whole, as the tests and the fuzz targets compare it.
#pragma once

#include <cstdint>
#include <memory>

#include "product/ncproduct.hpp"
#include "product/product_reader.hpp"

// The whole of a product in memory, for the tests and the fuzz targets,
// which compare it with what the comparison reads slice by slice: the header
// and the five arrays, which hold exactly `count` elements each and are
// owned here, so they are released with the record.
struct ncproduct : ProductHeader {
  std::unique_ptr<double[]> time_tai;        // epochs, TAI seconds since 2000-01-01 00:00:00
  std::unique_ptr<std::int32_t[]> latitude;   // packed degrees
  std::unique_ptr<std::int32_t[]> longitude;  // packed degrees
  std::unique_ptr<std::int32_t[]> altitude;   // packed metres
  std::unique_ptr<std::int32_t[]> ssha;       // packed sea surface height anomaly, metres
};

// Reads the whole product `path` at once into `product`, through
// ProductReader with `choice`: any layout the reader reads, as it reads it
// (product_reader.hpp), its header as ProductReader::header gives it and
// every epoch's values as ProductReader::read gives them. The file is closed
// before the function returns.
//
// Returns only on success. Any fault is the reader's, reported and ended as
// it reports and ends it (an "ERROR: ..." line, then "ERROR: quelmar could
// not process <path>", and kExitNetcdf), and so are arrays for the epochs
// that cannot be allocated or would not fit in the machine's memory:
// "ERROR: Could not allocate memory for <count> epochs".
void readncproduct(const char* path, ncproduct* product, const ProductChoice& choice = {});
