// One row of the comparison report.
#pragma once

#include "io/text_buffer.hpp"

// The values of one compared epoch, in the order of the report's columns.
struct ReportRow {
  int index;                   // epoch index in the product, from 0
  double ttai;                 // product epoch, TAI seconds since 2000-01-01 00:00:00
  double product_latitude;     // deg
  double product_longitude;    // deg
  double product_altitude;     // m
  double orbit_latitude;       // deg
  double orbit_longitude;      // deg, [0, 360)
  double orbit_height;         // m
  double altitude_difference;  // m, orbit minus product
  double ssha;                 // m, or the missing-value marker
  double corrected_ssha;       // m, ssha plus the altitude difference, or the marker
};

// Appends `row` to `out` as one line:
// "%6d  %18.6f  %12.6f  %12.6f  %15.3f  %12.6f  %12.6f  %15.3f  %12.6f  %12.6f  %12.6f\n".
void write_report_row(TextBuffer& out, const ReportRow& row);

// Appends one warning line to `out`: `text`, then `ttai` as "%f" prints it,
// then a line end; the same bytes as printf("<text>%f\n", ttai).
void write_warning(TextBuffer& out, const char* text, double ttai);
