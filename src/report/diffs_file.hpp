// The -diffs file: the comparison of every product epoch as a CF netCDF-4
// file, written block by block as the run goes.
#pragma once

#include <cstddef>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "product/ncproduct.hpp"
#include "report/difference_estimates.hpp"
#include "report/epoch_differences.hpp"

// Epochs per block held in memory and per chunk of each variable.
inline constexpr std::size_t kDiffsBlockEpochs = 65536;

// Life of the file: created (before any work starts), begun (once the
// product is read), fed every product epoch in order, finished (after the
// report). Until finished, the file is a temporary one beside `path`
// ("<path>.XXXXXX"); finish() renames it to `path`. A process that ends
// before (through exit_process or any std::exit) removes the temporary, so
// a failed run leaves nothing at `path` and nothing beside it.
//
// Every failure writes one "ERROR: ..." line naming `path` to standard error
// and ends the process with kExitFailure:
//   "ERROR: Diffs file <path> is an input file"         path names the orbit file or the product
//   "ERROR: Could not open diffs file <path>"           the temporary cannot be created there
//   "ERROR: Could not write diffs file <path>: <why>"   a netCDF call or the rename failed
class DiffsFile {
 public:
  // Creates the temporary beside `path` and keeps the global attributes
  // known now: `history` (a line "<UTC date> <command line>"), the two input
  // paths as given.
  DiffsFile(const char* path, const char* orbit_path, const char* product_path, const std::string& command_line);
  DiffsFile(const DiffsFile&) = delete;
  DiffsFile& operator=(const DiffsFile&) = delete;

  // Defines the dimension, the variables and the global attributes from the
  // product read: its epoch count, its packing (the product's own values are
  // stored packed as it stores them) and its ellipsoid.
  void begin(const ProductHeader& product);

  // Adds the next product epoch, in product order: its outcome (epoch, status,
  // warnings and report row) and its differences. The packed product values
  // of `differences` are those of `product` given to begin().
  void add(const EpochOutcome& outcome, const EpochDifferences& differences);

  // Writes the last block and the estimates as global attributes (NaN where
  // a figure cannot be formed), closes the file and renames it to `path`.
  void finish(const DifferenceEstimates& estimates);

  // Ends the writer thread after the block it is writing; the file is not
  // finished (for a process that ends early, so that the library is no
  // longer in use as it shuts down). The destructor does the same.
  void stop_writer();
  ~DiffsFile();

 private:
  // One block of each variable's values, in the order of the file's variables.
  struct Block {
    std::vector<double> time, orbit_latitude, orbit_longitude, orbit_height, altitude_difference, corrected_ssha;
    std::vector<float> radial, along_track, cross_track, along_speed;
    std::vector<int> latitude, longitude, altitude, ssha;
    std::vector<signed char> status, warnings;
    void reserve(std::size_t n);
    void clear();
  };

  // Hands the full block over to the writer thread, once it has written the
  // one before; ends the process if that one failed.
  void hand_over();
  // Waits until the writer thread has written every block handed over; ends
  // the process if one failed.
  void wait_written();
  // The writer thread: writes each block handed over, in order.
  void write_blocks();
  // Writes `block` at epoch written_; returns the netCDF status.
  int write_block(Block& block);
  void check(int status) const;

  std::string path_;
  std::string orbit_path_;
  std::string product_path_;
  std::string history_;
  int ncid_ = -1;
  std::size_t written_ = 0;  // epochs already in the file (writer thread)
  // The process-wide chunk cache setting before the constructor, restored by finish().
  std::size_t cache_size_ = 0, cache_slots_ = 0;
  float cache_preemption_ = 0.0f;
  // The variables' ids.
  int time_id_ = -1, orbit_latitude_id_ = -1, orbit_longitude_id_ = -1, orbit_height_id_ = -1,
      altitude_difference_id_ = -1, corrected_ssha_id_ = -1, radial_id_ = -1, along_track_id_ = -1,
      cross_track_id_ = -1, along_speed_id_ = -1, latitude_id_ = -1, longitude_id_ = -1, altitude_id_ = -1,
      ssha_id_ = -1, status_id_ = -1, warnings_id_ = -1;

  // Compression takes most of the file's cost: a thread of its own does the
  // netCDF writes (only it calls the library between begin() and finish()),
  // while the comparison fills the next block.
  Block filling_;  // the run's thread
  Block writing_;  // the writer thread, while pending_
  std::thread writer_;
  std::mutex mutex_;
  std::condition_variable changed_;
  bool pending_ = false;    // writing_ holds a block not yet written
  bool stopping_ = false;   // the writer thread is to end once nothing is pending
  int write_status_ = 0;    // the first failed netCDF status of the writer thread (NC_NOERR: none)

};
