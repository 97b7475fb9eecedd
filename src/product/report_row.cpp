#include "product/report_row.hpp"

#include <cstdio>

void write_report_row(const ReportRow& row) {
  std::printf("%6d  %18.6f  %12.6f  %12.6f  %15.3f  %12.6f  %12.6f  %15.3f  %12.6f  %12.6f  %12.6f\n", row.index,
              row.ttai, row.product_latitude, row.product_longitude, row.product_altitude, row.orbit_latitude,
              row.orbit_longitude, row.orbit_height, row.altitude_difference, row.ssha, row.corrected_ssha);
}
