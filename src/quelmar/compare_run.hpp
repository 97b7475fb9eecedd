// The comparison of position sources (--compare): orbit files and products
// compared with the first, the reference.
#pragma once

#include "quelmar/command_line.hpp"

// Runs the comparison that `options` (scanned from the `argc` words of
// `argv`, named in the -diffs file's history) asks for: checks the options
// and the sources' number, opens the summary and creates the -diffs file,
// reads every source by its content (an orbit file through its format's
// reader, a product through the product reader), refuses sources of
// different satellites, compares every pair, and writes the report (each
// source against the reference; for three or more, the table of every
// pair), the -diffs file and the summary. Returns kExitSuccess, or
// kExitNothingCompared when a pair compared no epoch, kExitBeyondOrbitError
// when a pair's 3-D RMS is beyond any orbit's error; every failure ends the
// run through exit_process with its status (doc/outputs.md lists them).
int run_compare(const CommandLine& options, int argc, const char* const argv[]);
