// One run of quelmar: everything its command line asks for, as the process
// of its own that the executable is, or as one line of a batch.
#pragma once

#include "quelmar/command_line.hpp"
#include "report/interpPosVekToncfile.hpp"

// Runs quelmar with the `argc` words of `argv` (argv[0], the program name,
// included; it is named in the -diffs file's history): scans the command
// line, opens the summary file and creates the -diffs file if they are asked
// for, reads the orbit file into the orbit table, runs the product step,
// finishes the -diffs file, writes the summary. Returns the exit status
// (process_exit.hpp) when the run goes to its end: kExitSuccess, or
// kExitNothingCompared when no product epoch was compared. Every failure,
// and a help text, ends the run through exit_process with its status: the
// process, or within run_contained the run, whose unwinding then closes the
// files the run had open and removes its unfinished -diffs file.
// "--batch LIST" runs the batch instead (batch.hpp).
int run_quelmar(int argc, const char* const argv[]);

// The settings of the command line's -threads, -layout, -rate and
// -ellipsoid, each checked: a value an option does not take writes its
// "ERROR: -X takes ..." line and ends the run with kExitFailure.
ComparisonSettings checked_settings(const CommandLine& options);
