// What the end-to-end tests of the orbit formats share: one generated orbit
// with a hole and a product across it, quelmar's report with that orbit read
// as pos_vek (which the same records in any other format must give byte for
// byte, but for the reader's line), the packing of a format's file, and the
// comparison of a run on it with the pos_vek run.
#pragma once

#include <string>
#include <vector>

#include "orbit/orbit_format.hpp"
#include "run_tool.hpp"

namespace quelmar_test {

// The row of orbit_formats() whose json_name is `json_name`; fails the
// calling test fatally (and ends it) when there is none.
const OrbitFormat& orbit_format_named(const char* json_name);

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

// The file to give quelmar for the file `name` in `dir` packed by `packer`,
// into `*file`: with no packer `name` itself; otherwise `name`.packed, a name
// that says nothing of the packing (the content decides), which "gzip" and
// "compress" write as their -c output, "zip" as an archive holding the file,
// and "tgz" as a gzip-compressed tar archive of the file and, when `dir`
// holds one, its header file (the name's stem and ".HDR"). Fails the
// calling test fatally when the packer fails.
void packed_file(const TempDir& dir, const std::string& name, const std::string& packer, std::string* file);

// The outcome of a run on the orbit file `orbit_file`, the orbit of
// orbit.pos in another format: exit status 0, nothing on standard error,
// `reader_line` and then pos_vek's `report` on standard output, and the
// summary `summary_name` in `dir` posvek.json's but for the orbit file's
// name, what it names of its satellite and what it says of the file itself
// (its "orbit": format, class, provenance). Fails the calling test fatally when the summary does not name the
// orbit file.
void expect_posvek_results(const TempDir& dir, const ToolRun& run, const std::string& reader_line,
                           const std::string& report, const std::string& summary_name, const std::string& orbit_file);

// Packs the file `name` in `dir`, the orbit of orbit.pos in `format`, by
// `packer` (packed_file), runs quelmar on it with that format's option, the
// product product.nc, the summary "<json_name>.json" and `more_args`, and
// expects pos_vek's results but for `reader_line` (expect_posvek_results).
// Fails the calling test fatally as those do.
void expect_posvek_results_in_format(const TempDir& dir, const OrbitFormat& format, const std::string& name,
                                     const std::string& packer, const std::vector<std::string>& more_args,
                                     const std::string& reader_line, const std::string& report);

}  // namespace quelmar_test
