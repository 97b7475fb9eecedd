// The altimetry product read a slice of epochs at a time.
#pragma once

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "io/fatal_guard.hpp"
#include "numerics/reference_ellipsoid.hpp"
#include "product/decoded_chunk.hpp"
#include "product/header_probe.hpp"
#include "product/ncproduct.hpp"
#include "product/product_file.hpp"
#include "product/product_layout.hpp"
#include "product/stored_chunks.hpp"
#include "time/utc_epochs.hpp"

// How a product is to be read: the layout (null: the one the file's content
// shows, product_layouts() in order), the rate of the positions, and the
// ellipsoid.
struct ProductChoice {
  const ProductLayout* layout = nullptr;
  int rate_hz = kRate1Hz;  // kRate1Hz or kRate20Hz
  // The ellipsoid of "-ellipsoid", used whatever the product states; none:
  // the product's own, or its layout's mission default.
  std::optional<Ellipsoid> ellipsoid;
  // Whether a product with no ellipsoid from any of these is refused; when
  // false (a description of the file), its header says kNone.
  bool ellipsoid_required = true;
  // Whether a product without positions at rate_hz is read at the other
  // rate instead (1 Hz asked, 20 Hz alone held: a description of the file).
  bool first_rate_held = false;
  // How long the header's reading may take before the file counts as
  // damaged (header_probe.hpp); lowered only by the tests. Zero: the header
  // is read in this process alone, unguarded, as for a file the library has
  // itself just written (the fuzz target of product structures).
  std::chrono::milliseconds header_bound = kHeaderReadBound;
  // Whether the header is read first in a child process, so that this
  // process goes on past a damaged file (a description of many files, the
  // fuzz target of raw bytes); otherwise it is read here alone, under a
  // FatalGuard that ends the run as damaged (a run, which ends there anyway).
  bool header_in_child = false;
  // Whether the chunks of a netCDF-4 product read from disk are read as
  // they are stored and decoded outside the library (read_stored, finish);
  // false: the library reads and decodes every value, as it does for any
  // product this does not handle (the tests compare the two).
  bool stored_chunks = true;
};

// What is wrong with a slice that ProductReader::finish could not complete,
// for ProductReader::fail: the variable (0 to 4, in the reader's order)
// and, for a damaged chunk or an epoch not converted, the text of the fault.
struct SliceFault {
  std::size_t variable = 0;
  std::string text;
};

// A slice of epochs as ProductReader::read_stored leaves it for finish:
// for each of the five variables, the stored chunks its epochs lie in, still
// to be decoded, or none when the library has read its values already.
struct StoredSlice {
  std::size_t first = 0;
  std::size_t count = 0;
  std::array<std::vector<std::shared_ptr<DecodedChunk>>, 5> chunks;
  // The chunk after the slice's last one, for the variables whose next chunk
  // is read ahead: decoded by finish() if no other thread is at it.
  std::array<std::shared_ptr<DecodedChunk>, 5> ahead;
  int status = 0;          // the first failing library status of the reading, or 0
  std::size_t failed = 5;  // the variable it failed at (5: none)
  SliceFault fault;        // set by finish when it fails
};

// Opens the product and checks everything about it but the values of its
// five arrays; then reads those arrays in slices of consecutive epochs, so
// that the product is never held whole.
//
// What is read is the layout's (product_layout.hpp) at the chosen rate:
// the ellipsoid's global attributes (the semi-major axis in m, the
// flattening) where the product states them, else the layout's mission
// default; the time dimension; the variables of the epochs (double,
// seconds since 2000-01-01 00:00:00 of the layout's time scale; UTC ones are
// converted to TAI with the leap-second table as they are read), latitude
// and longitude (integers, each with double "scale_factor", and an
// "add_offset" of 0 or none), altitude (integer, double "scale_factor" and
// "add_offset", integer "_FillValue") and ssha (integer, double
// "scale_factor", integer "_FillValue", an "add_offset" of 0 or none), in
// the band subgroup where the layout has one (a layout whose ssha is
// optional may lack it). Each variable must have the
// time dimension alone (or first, with the same cells for all, for a
// two-dimensional rate) and each attribute exactly one value. A UTC product
// that states TAI - UTC (the epochs' "tai_utc_difference" and "leap_second")
// must agree with the leap-second table: the difference in magnitude, since
// some missions write it with the sign of UTC - TAI, and the leap second in
// any of its spellings (leap_second_stamp.hpp). Text attributes are read up
// to their first NUL byte.
//
// Not thread-safe, like the library underneath: one thread at a time, and
// no other netCDF call in the process meanwhile.
class ProductReader {
 public:
  // Opens `path` (`path` must outlive the object) and reads and checks its
  // header. Any fault (a failing library call; a missing group, dimension,
  // variable or attribute; a netCDF-3 file of no layout stored that way, or
  // with a damaged header; a variable of another shape; a packed variable
  // not of an integer type; an attribute of several values; more than
  // kMaxProductEpochs epochs; an ellipsoid with a semi-major axis not finite
  // and > 0 or a flattening not finite and in [0, 1), or none at all when
  // one is required (the message names "-ellipsoid"); a scale_factor or
  // add_offset that is not finite, or a latitude, longitude or ssha offset
  // other than 0; epochs in other units; a TAI - UTC that contradicts the
  // leap-second table; no 20 Hz positions when they are asked for; a corrupt
  // or truncated gzip stream) writes an "ERROR: ..." line and then "ERROR:
  // quelmar could not process <path>" to standard error and ends the
  // process with kExitNetcdf. When an item was not found, one more line
  // says which layout the file was read as, and which layouts there are.
  //
  // A file on which the libraries crash, or whose header's reading has not
  // ended after choice.header_bound, is refused as damaged, with status
  // kExitNetcdf too (not with a choice.header_bound of zero): with
  // choice.header_in_child, by a first reading in a child process
  // (check_header_ends, header_probe.hpp), before it is opened here; without,
  // by a FatalGuard (io/fatal_guard.hpp) around the reading here, which ends
  // the process at once with the same messages.
  explicit ProductReader(const char* path, const ProductChoice& choice = {});

  const ProductHeader& header() const { return header_; }

  // The longest chunk, in epochs, of the five variables, or 0 when none is
  // stored in chunks.
  std::size_t chunk_epochs() const { return chunk_epochs_; }

  // Sizes each variable's chunk cache for reading slices of `slice_epochs`
  // (> 0) epochs, so that every chunk is decompressed once: one chunk when
  // slices and chunks divide one another, two otherwise (a chunk that a
  // slice ends in stays cached while that slice reads the next). Slices read
  // before this call decompress their chunks once each time.
  void cache_for_slices(std::size_t slice_epochs);

  // Reads the values of the epochs first ... first + count - 1 (within
  // header().count) of the five arrays into `into`, the epochs in TAI.
  // Returns the first failing library status, unexamined (the values are
  // then unspecified), kEpochNotConverted for a UTC epoch the leap-second
  // table cannot convert, or 0. A failure is reported by passing its status
  // to fail().
  int read(std::size_t first, std::size_t count, const ProductValues& into);

  // read() in two halves, for a reading that holds the library's lock for
  // the first alone: read_stored, under the lock, reads into `into` the
  // values of the variables that the library reads, and for the others the
  // chunks as they are stored into `slice`; finish, on any thread and
  // without the lock, concurrently for distinct slices, decodes those chunks
  // (each once, whichever slice needs it first), puts their values into
  // `into` and converts the epochs to TAI. Then `into` holds what read()
  // gives, to the bit. read_stored returns the first failing library status
  // (0: none); finish returns 0, or the status of the first variable in
  // read()'s order that failed: kChunkDamaged for a chunk that does not
  // decode, kEpochNotConverted, or the library's. A failure is reported by
  // passing it, with slice->fault, to fail(). Slices are read in product
  // order; a chunk that slices share is read once.
  int read_stored(std::size_t first, std::size_t count, StoredSlice* slice, const ProductValues& into);
  int finish(StoredSlice* slice, const ProductValues& into) const;

  // Reads the epochs first ... first + count - 1 (within header().count)
  // alone, in TAI as read() gives them, into `tai` (room for `count`), for a
  // look at a product's span without its positions. Returns as read() does,
  // and a failure is reported the same way, through fail().
  int read_epochs(std::size_t first, std::size_t count, double tai[]);

  // Whether the product holds positions at `rate_hz` (kRate1Hz or
  // kRate20Hz) in the layout it is read as: the layout has that rate, and
  // the file has the rate's group (for a rate kept in the root group, its
  // epochs variable). Nothing else of the rate is checked; a library failure
  // counts as not holding it.
  bool holds_rate(int rate_hz);

  // The status read() returns for an epoch that could not be converted to
  // TAI: none of the library's, which are 0 or negative below 1000 in magnitude.
  static constexpr int kEpochNotConverted = -100000;
  // The status finish() returns for a stored chunk that does not decode.
  static constexpr int kChunkDamaged = -100001;

  // How many of the five variables have their chunks read as stored.
  std::size_t stored_variables() const;

  // Ends the process for the failing `status` that read() returned: the
  // library's message (or the conversion's), then "ERROR: quelmar could not
  // process <path>", status kExitNetcdf; the file is closed first.
  [[noreturn]] void fail(int status);
  // The same for a failing status of finish(), with the slice's fault.
  [[noreturn]] void fail(int status, const SliceFault& fault);

  // Ends the process after a fault whose own "ERROR: ..." line is written:
  // "ERROR: quelmar could not process <path>", status kExitNetcdf.
  [[noreturn]] void fail() { file_.fail(); }

  // Closes the file, its status checked (HDF5's own access to it first).
  void close();

 private:
  // The constructor's reading and checking of the header, in this process
  // alone: once in the child of check_header_ends, then for good.
  struct InThisProcess {};
  ProductReader(const char* path, const ProductChoice& choice, InThisProcess);
  // Returns `path` once check_header_ends has found that reading its header
  // comes to an end; ends the process when it does not.
  static const char* header_ends(const char* path, const ProductChoice& choice);
  // The layout the product is read as: the chosen one, or the first whose
  // signature the file has. `why` gets the reason, for the hint of a fault.
  const ProductLayout& find_layout(const ProductChoice& choice, std::string* why);
  // Reads and checks the ellipsoid and mission global attributes, and
  // chooses the ellipsoid of the run (ProductHeader::ellipsoid_source).
  void read_global_attributes(const ProductLayout& layout, const ProductChoice& choice);
  // Finds the rate's groups; ends the process when the rate is not there.
  void find_groups(const ProductLayout& layout, const RateItems& items);
  // Refuses more epochs than kMaxProductEpochs.
  void check_epoch_count();
  // Checks the TAI - UTC the product states, if it does, against the table.
  void check_stated_tai_utc(const ProductLayout& layout);
  // Finds and checks the five variables and their packing.
  void find_variables(const RateItems& items);
  // Checks the units of the epochs, their fill value, and for a UTC product
  // the TAI - UTC it states.
  void check_epochs(const RateItems& items);
  // Reads the one value of an item of a variable of the layout's
  // (packing and fill attributes), naming it in a fault.
  double packing(int k, const char* attribute);
  // The library reads of one variable, k of the five, for the epochs
  // first ... first + count - 1, through the scratch rows when two-dimensional.
  template <typename T>
  int read_variable(std::size_t k, std::size_t first, std::size_t count, T* values, std::vector<T>& rows);
  // read_stored's part for variable k: its stored chunks into
  // slice->chunks[k] (and the next one, once read ahead, into
  // slice->ahead[k]) when it is read that way and all are in the file, else
  // its values read by the library into `values`.
  template <typename T>
  int take_variable(std::size_t k, std::size_t first, std::size_t count, T* values, std::vector<T>& rows,
                    StoredSlice* slice);
  // Chunk `index` of stored variable k as read_stored shares it: the last
  // one read, the one read ahead, or read now; null when it is not in the
  // file or HDF5 cannot read it.
  std::shared_ptr<DecodedChunk> stored_chunk(std::size_t k, std::size_t index);
  // Finds which of the five variables can have their chunks read as stored.
  void find_stored_variables(const char* path);

  // Armed for the header's reading alone, before the file is opened (the
  // first member), and ended once the constructor has read it.
  std::unique_ptr<FatalGuard> guard_;
  ProductFile file_;
  ProductHeader header_;
  std::optional<UtcToTai> utc_;       // set for UTC epochs
  std::optional<double> time_fill_;   // the epochs' _FillValue: an empty cell, left as it is
  std::string conversion_fault_;      // the last epoch conversion's fault, for fail()
  std::size_t cells_ = 0;             // cells per row of a two-dimensional rate; 0: one-dimensional
  std::vector<double> row_doubles_;   // scratch rows of a two-dimensional rate
  std::vector<std::int32_t> row_ints_;

  // The five variables in the order they are read: time, latitude,
  // longitude, altitude, ssha; their groups, ids (-1: the rate has no
  // ssha) and chunk lengths (0: not chunked).
  static constexpr std::size_t kVariables = 5;
  static constexpr std::size_t kTime = 0, kLatitude = 1, kLongitude = 2, kAltitude = 3, kSsha = 4;
  int data_group_ = -1;
  int band_group_ = -1;
  int time_dim_ = -1;
  int groups_[kVariables] = {-1, -1, -1, -1, -1};
  int ids_[kVariables] = {-1, -1, -1, -1, -1};
  const char* names_[kVariables] = {};
  std::size_t chunks_[kVariables] = {};
  std::size_t chunk_epochs_ = 0;
  // The file as HDF5 stores it, when its chunks are read that way; each
  // variable read so, and the last chunk read of each, which the next slice
  // may share.
  std::unique_ptr<StoredChunks> stored_;
  std::array<std::optional<StoredVariable>, kVariables> stored_variables_;
  std::array<std::shared_ptr<DecodedChunk>, kVariables> last_chunk_;
  std::array<std::shared_ptr<DecodedChunk>, kVariables> next_chunk_;  // read ahead
};
