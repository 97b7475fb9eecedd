// quelmar --describe: what each of many files holds, one line of JSON each,
// found from its content and read by the readers of a run.
#pragma once

#include <vector>

#include "io/captured_output.hpp"
#include "orbit/orbit_table.hpp"
#include "quelmar/file_description.hpp"

// Describes each of `files` in the order given, writing one description_line
// per file to standard output:
//   - an orbit file (of a format of orbit_formats(), as file_kind tells
//     from the content) is read whole by its run's reader: its format
//     (OrbitFormat::json_name), satellites (OrbitFacts::satellites, each
//     resolved by OrbitFormat::satellite_of), class (orbit_class_of),
//     records, and first and last record in TAI (tai_from_gps). A file
//     of several satellites is described by the positions of the first it
//     lists (a run reads them with -sat of that satellite);
//   - an empty file, or one of blank lines only, is the pos_vek file of no
//     records that -posvek reads it as;
//   - anything else is read as the product a run's -netcdf reads (a product
//     folder through its measurement file): only its header, as
//     ProductReader checks it, and its first and last epoch at the rate a
//     run reads by default;
//   - a file that cannot be read so is an error line holding the "ERROR: "
//     lines its reading wrote (those of a run that reads it), joined by "; ".
// Whatever a reader writes is kept off the process's standard output and
// standard error (CapturedOutput), and a reader's end of the process ends
// only the file's description (run_contained). Returns kExitSuccess; or
// kExitFailure, after one "ERROR: ..." line on standard error and before
// any file is read, when `files` is empty or the messages cannot be taken
// aside; kExitFailure too, after "ERROR: Could not write the descriptions to
// standard output", when they could not all be written.
int describe_files(const std::vector<const char*>& files);

// The description of the one file `path`, as describe_files finds it (the
// error lines of a file it cannot read in `error`), its orbit read into
// `orbit`; `capture` (ok(), no capture under way) takes what the readers
// write aside. Nothing reaches standard output or standard error.
FileDescription describe_one(const char* path, OrbitTable* orbit, CapturedOutput* capture);
