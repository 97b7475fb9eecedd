// The -diffs file: the comparison of every product epoch as a CF netCDF-4
// file, written chunk by chunk as the run goes.
#pragma once

#include <array>
#include <cstdint>
#include <cstddef>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "product/ncproduct.hpp"
#include "report/difference_estimates.hpp"
#include "report/diffs_schema.hpp"
#include "report/epoch_differences.hpp"
#include "report/run_summary.hpp"
#include "time/utc_from_tai.hpp"

// The environment variable that, when set, has the chunks written through
// HDF5's own filters (H5Dwrite), as the library writes them, instead of
// compressed by the file: for the tests, which compare the two files.
inline constexpr const char* kThroughFiltersVariable = "QUELMAR_DIFFS_THROUGH_FILTERS";

// Epochs per chunk of each variable (the last chunk may hold fewer). Chosen
// with bench/bench_diffs_deflate on the 20 Hz day: see diffs_file.cpp.
inline constexpr std::size_t kDiffsChunkEpochs = 16384;

// One chunk of every variable of the file: filled epoch by epoch, each in
// its place, on any threads (DiffsFile::fill), then prepared and compressed
// variable by variable on any threads (DiffsFile::compress), then written in
// chunk order (DiffsFile::write).
struct DiffsChunk {
  std::size_t first = 0;  // the product index of its first epoch
  std::size_t count = 0;  // its epochs: chunk_epochs, fewer for the product's last chunk
  std::size_t filled = 0;  // epochs filled so far (DiffsFile::filled)
  std::vector<double> time, time_tai, orbit_latitude, orbit_longitude, orbit_height, altitude_difference,
      corrected_ssha;
  std::vector<float> radial, along_track, cross_track, along_speed;
  std::vector<int> latitude, longitude, altitude, ssha;
  std::vector<signed char> status, warnings;
  // Each variable's chunk as stored, once compressed: shuffled, then a zlib stream.
  std::array<std::vector<unsigned char>, kDiffsVariables> stored;
  // Each variable's stored chunk is made (false after compress(): the encoder failed).
  std::array<bool, kDiffsVariables> compressed{};

  // The values of `variable` and their size in bytes.
  const void* values(DiffsVariable variable, std::size_t* element_size) const;
  // Every series sized for `epochs` epochs from `first_epoch`, none filled.
  void reset(std::size_t first_epoch, std::size_t epochs);
};

// Life of the file: created (before any work starts), begun (once the
// product is read), fed every product epoch in order, its chunks compressed
// and written in order, finished (after the report). Until finished, the
// file is a temporary one beside `path` ("<path>.XXXXXX"); finish() renames
// it to `path`. A process that ends before (through exit_process or any
// std::exit) removes the temporary, and so does the destructor of a file not
// finished (a run of a batch that ended early), so a failed run leaves
// nothing at `path` and nothing beside it.
//
// The netCDF library defines the file (dimension, variables with their
// chunking and their shuffle and deflate filters, attributes); the chunks
// are compressed as HDF5's standard filters would, on the comparison's
// threads, and written as they are through HDF5 (direct chunk write) into
// the file the library defined; the library reopens it at the end for the
// estimates. The file is the same byte for byte however the chunks were
// scheduled, as they are written in order.
//
// Every failure writes one "ERROR: ..." line naming `path` to standard error
// and ends the process with kExitFailure:
//   "ERROR: Diffs file <path> is an input file"         path names the orbit file or the product
//   "ERROR: Could not open diffs file <path>"           the temporary cannot be created there
//   "ERROR: Could not write diffs file <path>: <why>"   a netCDF or HDF5 call, the encoder or the rename failed
// The life of a -diffs file's temporary, which every writer of one shares:
// create_diffs_temporary refuses a `path` that names one of `inputs` or a
// directory ("ERROR: Diffs file <path> is an input file", "ERROR: Could not
// open diffs file <path>", status kExitFailure), creates the temporary
// "<path>.XXXXXX" with the mode of a new file and returns its name; from
// then on the end of the process (keep_diffs_at_exit registers it, once the
// libraries are initialised), a fatal end, or abandon_diffs_temporary
// removes it, until rename_diffs_temporary moves it to `path` (failing with
// "ERROR: Could not write diffs file <path>: cannot rename the temporary
// file to it"). One temporary at a time.
std::string create_diffs_temporary(const char* path, std::span<const char* const> inputs);
void keep_diffs_at_exit();
void abandon_diffs_temporary();
void rename_diffs_temporary(const char* path);

// "YYYY-MM-DDThh:mm:ssZ", the current UTC time, for a file's history.
std::string utc_now();

class DiffsFile {
 public:
  // Creates the temporary beside `path` and keeps the global attributes
  // known now: `history` (a line "<UTC date> <command line>"), the two input
  // paths as given.
  DiffsFile(const char* path, const char* orbit_path, const char* product_path, const std::string& command_line);
  DiffsFile(const DiffsFile&) = delete;

  // Keeps what was read of the orbit (its format, class and provenance) for
  // the global attributes begin() writes; an orbit never described writes
  // them empty.
  void describe_orbit(const OrbitDescription& orbit) { orbit_ = orbit; }
  DiffsFile& operator=(const DiffsFile&) = delete;
  ~DiffsFile();

  // Defines the dimension, the variables and the global attributes of the
  // schema (diffs_schema.hpp) from the product read: its epoch count, its packing (the product's own values are
  // stored packed as it stores them) and its ellipsoid; then opens the file
  // for its chunks.
  void begin(const ProductHeader& product);

  // The chunk that holds the product epoch `epoch` (< the product's epoch
  // count), made (from a spare, or new) at the first call for it. Safe on
  // any number of threads at once.
  DiffsChunk* chunk_of(std::size_t epoch);
  // Fills the product epoch `epoch` of `chunk` (chunk_of(epoch)) with its
  // outcome (epoch, status, warnings and report row) and its differences.
  // The packed product values of `differences` are those of `product` given
  // to begin(). Safe on any number of threads at once, each with epochs of
  // its own.
  void fill(DiffsChunk* chunk, std::size_t epoch, const EpochOutcome& outcome,
            const EpochDifferences& differences) const;
  // Counts `epochs` more epochs of `chunk` filled, one thread at a time,
  // after their fill() (the caller orders the two). Returns the chunk when
  // this completes it (every epoch filled), null otherwise; the caller then
  // compresses and writes it.
  std::unique_ptr<DiffsChunk> filled(DiffsChunk* chunk, std::size_t epochs);
  // Fills the chunk's UTC times and brings its series to the chunk length,
  // for compress(): on one thread, before it.
  void prepare(DiffsChunk* chunk) const;

  // Makes the stored chunk of `variable` of the prepared `chunk`. Safe on any
  // number of threads at once, each with a variable of its own: the
  // variables of a chunk are independent, so that a chunk is compressed on
  // several threads side by side.
  void compress(DiffsChunk* chunk, DiffsVariable variable) const;

  // Frees the values of `chunk`, every variable compressed: from now on only
  // its stored chunks are written (but for the tests' writes through HDF5's
  // filters, which keep them), and the chunks waiting to be written in
  // order hold no more than that. chunk_of() makes room again when it reuses it.
  void drop_values(DiffsChunk* chunk) const;

  // Writes the compressed chunk, which must be the next in product order,
  // through HDF5 (holding the library's lock), and takes it back for reuse.
  // Returns false when the chunk could not be compressed or written: the
  // caller then stops and calls finish() or fail_written(), which report it.
  bool write(std::unique_ptr<DiffsChunk> chunk);

  // Ends the process with the failure of write(), if there was one.
  void fail_written() const;

  // Writes the estimates as global attributes (NaN where a figure cannot be
  // formed), closes the file and renames it to `path`. Every epoch of the
  // product must have been added and its chunk written.
  void finish(const DifferenceEstimates& estimates);

 private:
  void check(int status) const;
  // Writes `attribute` of the variable `var` (NC_GLOBAL: of the file), of
  // values of `type`, with its value from `product`, the run and `leaps`;
  // writes nothing when the run has no such value (DiffsValue).
  void put_attribute(int var, DiffsType type, const DiffsAttribute& attribute, const ProductHeader& product,
                     const LeapSecondTable& leaps) const;
  [[noreturn]] void fail_write(const std::string& why) const;
  // Closes the HDF5 ids still open (none: -1); returns false if one fails.
  bool close_chunks();

  std::string path_;
  std::string orbit_path_;
  OrbitDescription orbit_;
  std::string product_path_;
  std::string history_;
  int ncid_ = -1;
  std::size_t epochs_ = 0;        // the product's epoch count
  std::size_t chunk_epochs_ = 0;  // epochs per chunk
  std::size_t written_ = 0;       // epochs in chunks written
  std::string write_failure_;     // why write() failed, empty if it has not
  bool through_filters_ = false;  // kThroughFiltersVariable is set
  std::optional<UtcFromTai> utc_;
  std::string leap_source_;
  // The HDF5 file and its datasets (the variables), -1 when not open.
  std::int64_t h5_file_ = -1;
  std::array<std::int64_t, kDiffsVariables> h5_variables_;

  // The chunks being filled, made by chunk_of and handed on by filled().
  std::mutex filling_mutex_;
  std::vector<std::unique_ptr<DiffsChunk>> filling_;
  // Chunks written, kept for reuse so that their memory is allocated once.
  std::mutex spare_mutex_;
  std::vector<std::unique_ptr<DiffsChunk>> spare_;
};
