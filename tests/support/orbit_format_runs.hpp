// What the end-to-end tests of the orbit formats share: one generated orbit
// with a hole and a product across it, quelmar's report with that orbit read
// as pos_vek (which the same records in any other format must give byte for
// byte, but for the reader's line), and the packing of a format's file.
#pragma once

#include <string>

#include "run_tool.hpp"

namespace quelmar_test {

// quelmar-samplegen (the program `samplegen`) writes into `dir` two hours of
// orbit from 2024-03-01 at 10 s with a 5-minute hole, 691 records, as the
// pos_vek file `orbit_name`, and product.nc: ten minutes of 1 Hz product
// across the hole, two epochs beyond each end of the orbit. Fails the
// calling test fatally when it does not succeed.
void generate_orbit_with_hole(const std::string& samplegen, const TempDir& dir, const std::string& orbit_name);

// quelmar's standard output on product.nc with the pos_vek file orbit.pos
// in `dir` (the summary written to posvek.json), but for the reader's first
// line, into `*report`. Fails the calling test fatally when the run does not
// succeed cleanly or the report does not show the orbit's hole and ends.
void posvek_report(const TempDir& dir, std::string* report);

// Packs the file `name` in `dir` into `name`.packed, a name that says
// nothing of the packing (the content decides): "gzip" and "compress" write
// their -c output, "zip" an archive holding the file. Fails the calling test
// fatally when the packer fails.
void pack(const TempDir& dir, const std::string& name, const std::string& packer);

// The summary `summary_name` in `dir`, written by a run on the orbit file
// `orbit_file`, is posvek.json but for the orbit file's name.
void expect_summary_as_posvek(const TempDir& dir, const std::string& summary_name, const std::string& orbit_file);

}  // namespace quelmar_test
