// The run summary's file: opened before the work starts, written after it.
#pragma once

#include <cstdio>
#include <memory>
#include <span>
#include <string>

// Closes a summary file that a run ending early leaves open (empty, as the
// end of a process leaves it).
struct CloseSummaryFile {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
// An open summary file, closed when it goes away unless released to write_summary.
using SummaryFile = std::unique_ptr<std::FILE, CloseSummaryFile>;

// Opens the summary file `path` for writing, created or emptied, before any
// work starts, so that a summary that could not be written fails the run at
// once rather than after it. A path that names one of the inputs
// (`orbit_path`, `product_path`: the same device and inode) is refused, since
// opening it for writing would empty that input. Returns the open file;
// either failure writes "ERROR: Summary file <path> is an input file" or
// "ERROR: Could not open summary file <path>" to standard error and ends the
// process with kExitFailure.
std::FILE* open_summary(const char* path, const char* orbit_path, const char* product_path);

// The same for a run of any number of inputs `inputs` (a comparison of
// sources): a path that names any of them is refused.
std::FILE* open_summary(const char* path, std::span<const char* const> inputs);

// Writes `text` to the summary file `file` (named `path`) and closes it. A
// summary that did not reach the file writes "ERROR: Could not write summary
// file <path>" and ends the process with kExitFailure.
void write_summary(std::FILE* file, const std::string& text, const char* path);
