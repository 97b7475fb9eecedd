// Many runs of quelmar in one process: "quelmar --batch LIST".
//
// LIST holds one run per line: an output PREFIX, then the words of the run,
// all separated by TABs; empty lines and lines that begin with '#' are
// skipped. Each run is the run a separate process would make of
// "quelmar WORDS -summary PREFIX.summary.json >PREFIX.report.txt
// 2>PREFIX.errors.txt": the same files, byte for byte, and the same exit
// status, written to PREFIX.status (decimal digits and a line end, the last
// file of the line: once it is there, the run is over). A run that fails
// ends itself, not the batch (run_contained, process_exit.hpp). After each
// run the batch prints "STATUS<TAB>PREFIX" and a line end on its own
// standard output, flushed, for a caller that follows its progress. The
// runs are made in a worker process, a new one every 1000 lines: a run that
// kills its process ends only its line (status 128 + the signal), and what
// the libraries keep of the files opened is given back.
#pragma once

// The batch's status when --batch has no LIST or other words come with it.
inline constexpr int kExitBatchUsage = 2;

// Runs the batch that the `argc` words of `argv` ask for: argv[0], then
// "--batch" and LIST (a path, or "-" for standard input), nothing else; any
// other command line writes "ERROR: --batch takes one LIST ..." to standard
// error and returns kExitBatchUsage. Returns kExitSuccess when every line
// was run, whatever the runs' statuses; kExitFailure when LIST cannot be
// read, or a line is malformed (no TAB after its prefix, an empty prefix, a
// NUL byte) or its report or errors file cannot be created: a message naming
// LIST and the line number on standard error, and the other lines still run.
// Not reentrant: a line whose words ask for a batch gets the usage error (it
// has -summary after them).
int run_batch(int argc, const char* const argv[]);
