// The -diffs file of a comparison of sources: CF netCDF-4, every epoch of
// the reference, and for each other source its differences there.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <vector>

#include "compare/compared_pair.hpp"
#include "compare/position_source.hpp"
#include "report/pair_differences.hpp"

// Dimensions "pair" (the sources after the reference, in order) and "time"
// (the reference's epochs, or the grid's); variables as doc/outputs.md lists
// them (comparison_diffs_file.cpp defines them). The file is a temporary
// beside `path` until finish() renames it (diffs_file.hpp: a run that ends
// early leaves nothing); every failure writes "ERROR: ..." naming `path`
// and ends the process with kExitFailure.
class ComparisonDiffsFile {
 public:
  // Refuses a path that names one of `inputs` or a directory and creates
  // the temporary (create_diffs_temporary), before any work starts.
  ComparisonDiffsFile(const char* path, std::span<const char* const> inputs, std::string command_line);
  ComparisonDiffsFile(const ComparisonDiffsFile&) = delete;
  ComparisonDiffsFile& operator=(const ComparisonDiffsFile&) = delete;
  ~ComparisonDiffsFile();

  // Sets the number of pairs (sources after the reference) and of epochs.
  void begin(std::size_t pairs, std::size_t epochs);

  // Adds the next block of epochs of the pair `pair` (0: the second source
  // against the reference), in the reference's order; the first pair's
  // blocks also give the epochs themselves.
  void add(std::size_t pair, std::span<const ComparedEpoch> block);

  // Defines and writes the file, its global attributes from `sources` and
  // `description`, and each pair's RMS from `pairs` (those against the
  // reference, in order), then renames it to its path.
  void finish(const std::vector<PositionSource>& sources, const std::vector<const ComparedPair*>& pairs,
              const ComparisonDescription& description);

 private:
  void check(int status) const;

  std::string path_;
  std::string temporary_;
  std::string history_;
  bool finished_ = false;
  std::size_t pairs_ = 0;
  std::size_t epochs_ = 0;
  std::vector<double> tai_;
  std::vector<int> index_;
  // Per pair, every epoch: pair p's epoch i at [p * epochs_ + i].
  std::vector<signed char> status_;
  std::vector<double> radial_, along_track_, cross_track_, norm_, argument_of_latitude_;
  std::vector<std::size_t> filled_;  // epochs added, per pair
};
