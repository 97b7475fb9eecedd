// Checked, read-only access to one netCDF product file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "io/archive_image.hpp"
#include "io/gzip_image.hpp"

// One product file opened read-only. Every fault closes the file before it
// ends the process with kExitNetcdf, so the file is closed on every path.
//
// Each reading member records the item it reads, as a path in the file:
// "group data_01/ku", "dimension data_01/time", "variable data_01/altitude",
// "attribute data_01/altitude:add_offset", "attribute :ellipsoid_flattening"
// (a global one). A fault while reading it (a library failure, or a shape
// the member refuses) writes, after its own "ERROR: ..." line,
// "ERROR: While reading <item>", and then, as every fault does,
// "ERROR: quelmar could not process <path>". The item stays recorded until
// the next member records another, so any library status checked with
// check() after a lookup (a part of a variable read after find_variable)
// names that item too.
class ProductFile {
 public:
  // Opens `path` read-only: with nc_open, or, when the file's content is
  // gzip-compressed, by inflating it into memory and opening that with
  // nc_open_mem under the same path, which every message keeps naming;
  // likewise for content compressed with Unix compress, bzip2 or xz, or
  // zipped (ArchiveImage, its "ERROR: ..." line for a stream it cannot read). A
  // stream that cannot be inflated ends the process like a library failure:
  // GzipImage's "ERROR: ..." line, then "ERROR: quelmar could not process
  // <path>", status kExitNetcdf. A netCDF-3 file (compressed or not), which
  // cannot hold groups, is refused before the library reads it, with the
  // library's message for NC_ENOTNC4. `path` must outlive the object.
  //
  // A netCDF-3 classic or 64-bit-offset file whose header is sound is opened
  // too (classic() then says so), for the one layout stored that way; one
  // whose header is damaged is refused as above, before the library parses it.
  explicit ProductFile(const char* path);
  // Closes the file unless close() already did; the status is not examined.
  ~ProductFile();
  ProductFile(const ProductFile&) = delete;
  ProductFile& operator=(const ProductFile&) = delete;

  // The id of the root group.
  int root() const { return root_; }

  // Whether the file is a netCDF-3 file (which holds no groups).
  bool classic() const { return classic_; }

  // Whether the library reads the file from memory (its content was
  // compressed) rather than from `path` on disk.
  bool in_memory() const { return in_memory_; }

  // The path in the file of the variable `varid` of `group`: "data_01/ku/ssha".
  std::string variable_path(int group, int varid);

  // Refuses the file as a netCDF-3 file that is no product of a layout
  // stored that way: the library's message for NC_ENOTNC4, then the line
  // naming the path, status kExitNetcdf, as every netCDF-3 file once was.
  [[noreturn]] void refuse_classic();

  // Lookups that ask without failing: whether `parent` has the child group
  // `name` (its id then in `id`), whether `group` has the variable `name`,
  // and whether variable `varid` of `group` (NC_GLOBAL: the group itself)
  // has the attribute `name`. Nothing is recorded as being read.
  bool has_group(int parent, const char* name, int* id);
  bool has_variable(int group, const char* name);
  bool has_attribute(int group, int varid, const char* name);

  // A line for standard error (without its "ERROR: " and line end) that is
  // written after the last line of a fault whose library status says that a
  // group, dimension or variable was not found: which layout the
  // file was read as and which others there are. Empty: none.
  void set_missing_item_hint(std::string hint) { hint_ = std::move(hint); }

  // Returns at once for a zero status. Any other closes the file and ends
  // the process: "ERROR: <the library's text for it>", the line naming the
  // item last recorded (none before the first), "ERROR: quelmar could not
  // process <path>", status kExitNetcdf.
  void check(int status);

  // For a fault the caller has already described with its own "ERROR: ..."
  // line, about the file's content as a whole: closes the file, then writes
  // "ERROR: quelmar could not process <path>" and ends the process with
  // kExitNetcdf. No item is named.
  [[noreturn]] void fail();

  // The id of the child group `name` of `parent` (nc_inq_grp_ncid); a
  // netCDF-3 file has no groups, whatever the name.
  int group(int parent, const char* name);

  // The id of the dimension `name` as seen from `group` (nc_inq_dimid), and
  // the length of the dimension `dimid` (nc_inq_dimlen).
  int dimension(int group, const char* name);
  std::size_t dimension_length(int group, int dimid);

  // The id of the variable `name` of `group` (nc_inq_varid), which must have
  // exactly one dimension, `time_dim`; otherwise "ERROR: Variable <name> is
  // not one-dimensional along time" ends the process. It must be of a type
  // of numbers (integer or floating-point), whatever the dimension's length;
  // otherwise "ERROR: Variable <name> must be of a numeric type" ends the
  // process. packed_variable instead
  // requires an integer type (of any width), the only ones that convert to
  // the int32 packed values exactly; otherwise "ERROR: Variable <name> must
  // be of an integer type" ends the process.
  int variable(int group, const char* name, int time_dim);
  int packed_variable(int group, const char* name, int time_dim);

  // The same for a variable of exactly two dimensions, `time_dim` first:
  // "ERROR: Variable <name> is not two-dimensional along time" ends the
  // process for any other shape. `cells` gets the length of the second
  // dimension, which must equal the `cells` given unless that is 0.
  int variable_2d(int group, const char* name, int time_dim, std::size_t* cells);
  int packed_variable_2d(int group, const char* name, int time_dim, std::size_t* cells);

  // The length along its first dimension of a chunk of the variable `varid`
  // (nc_inq_var_chunking) times the chunk's length along the second one if
  // it has two, or 0 when it is not stored in chunks.
  std::size_t chunk_length(int group, int varid);

  // Gives the variable `varid` a chunk cache of `bytes` (nc_set_var_chunk_cache).
  // A hint only: a variable without chunks has no cache, and reading goes on
  // either way, so the status is not examined.
  void cache_chunks(int group, int varid, std::size_t bytes);

  // Reads the first value (in storage order) of the variable `varid` of
  // `group`, of any shape, as a double into `value`, recording it as the item
  // being read. Returns false, `value` untouched, when the variable holds no
  // value; a library failure ends the process as check() does.
  bool first_value(int group, int varid, double* value);

  // Records the variable `varid` of `group` as the item being read, so that
  // a failing status of a read_range of it, passed to check() later, names it.
  void reading_variable(int group, int varid);

  // Reads `count` values of the variable `varid` (one-dimensional, as
  // variable() checked) from index `first`, converted to the type of
  // `values`, into `values` (room for `count`). Returns the library's status
  // unexamined, so that the caller may end the process through check() at a
  // point of its choosing (elements of `values` are then unspecified).
  int read_range(int group, int varid, std::size_t first, std::size_t count, double values[]);
  int read_range(int group, int varid, std::size_t first, std::size_t count, std::int32_t values[]);

  // The same for a two-dimensional variable of `cells` cells per row: reads
  // the `rows` rows from row `first_row`, rows * cells values in storage order.
  int read_rows(int group, int varid, std::size_t first_row, std::size_t rows, std::size_t cells, double values[]);
  int read_rows(int group, int varid, std::size_t first_row, std::size_t rows, std::size_t cells,
                std::int32_t values[]);

  // Reads the attribute `name` of variable `varid` in `group` (NC_GLOBAL for
  // a global one), converted to double or int. The attribute must hold
  // exactly one value; otherwise "ERROR: Attribute <name> must hold exactly
  // one value" ends the process before it is read.
  double attribute_double(int group, int varid, const char* name);
  std::int32_t attribute_int(int group, int varid, const char* name);

  // Reads the text attribute `name` of variable `varid` in `group` into
  // `text` and returns true; returns false, `text` untouched, when the
  // variable has no such attribute. A text attribute is of type char (its
  // bytes up to the first NUL) or a single string; one of another type ends
  // the process with "ERROR: Attribute <name> must be text".
  bool attribute_text(int group, int varid, const char* name, std::string* text);

  // For a fault the caller has found in the item it read last (a value out
  // of range, units that do not fit) and has described with its own
  // "ERROR: ..." line: closes the file, names the item, and ends the process
  // like fail().
  [[noreturn]] void fail_item();

  // Closes the file (nc_close), its status checked.
  void close();

 private:
  // nc_inq_attlen and the check that the attribute holds one value, then
  // `get` (an nc_get_att_* function).
  template <typename T>
  T read_single(int group, int varid, const char* name, int (*get)(int, int, const char*, T*));
  // Closes the file if it is open, ignoring the status: the process is ending.
  void close_quietly();
  // The path in the file of `group` ("" for the root group, "data_01/ku").
  std::string group_path(int group);
  // The path in the file of the item `name` of `group`: "data_01/time".
  std::string item_path(int group, const char* name);
  // The path in the file of the attribute `name` of variable `varid` in
  // `group`: "data_01/altitude:add_offset", ":ellipsoid_flattening".
  std::string attribute_path(int group, int varid, const char* name);
  // Records the item of kind `kind` ("variable") at `path` as the one being read.
  void reading(const char* kind, const std::string& path);
  // variable() and variable_2d(): the variable `name` of `group`, of `dims`
  // dimensions with `time_dim` first; `cells` as for variable_2d.
  int variable_of_rank(int group, const char* name, int time_dim, int dims, std::size_t* cells);
  // Ends the process, as fail_item() does, when `varid` is not of an integer type.
  void require_integer(int group, int varid, const char* name);
  // The same when `varid` is not of a type of numbers.
  void require_number(int group, int varid, const char* name);

  const char* path_;
  // The inflated content of a compressed file (empty otherwise). The library
  // reads it in place until nc_close; the destructor's body closes the file
  // before any member is destroyed.
  GzipImage image_;
  // The same for a file compressed otherwise, or zipped.
  ArchiveImage archive_image_;
  int root_ = -1;
  bool open_ = false;
  bool classic_ = false;
  bool in_memory_ = false;
  std::string hint_;
  // Set by check() for a status of an item not found while a hint is set.
  bool show_hint_ = false;
  // The item being read, "variable data_01/altitude"; empty before the first.
  std::string item_;
};
