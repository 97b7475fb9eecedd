#include "product/product_file.hpp"

#include <netcdf.h>
#include <netcdf_mem.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <type_traits>
#include <utility>

#include "product/classic_header.hpp"
#include "product/ncerr.hpp"
#include "product/stated_size.hpp"

// The library reads "int" variables and attributes; the product's packed
// values are 32-bit.
static_assert(std::is_same_v<std::int32_t, int>, "std::int32_t must be the library's int");

namespace {

// Slots of the hash table of a variable's chunk cache: a prime well above
// the few chunks the cache holds, and the library's share of the cache that
// is freed first for a chunk read in full (its own default).
constexpr std::size_t kCacheSlots = 101;
constexpr float kCachePreemption = 0.75f;

// The library's types of numbers, and which of them are integer types.
constexpr struct {
  nc_type type;
  bool integer;
} kNumberTypes[] = {
    {NC_BYTE, true}, {NC_UBYTE, true}, {NC_SHORT, true},  {NC_USHORT, true}, {NC_INT, true},
    {NC_UINT, true}, {NC_INT64, true}, {NC_UINT64, true}, {NC_FLOAT, false}, {NC_DOUBLE, false},
};

// Whether `type` is a type of numbers (of integers, when `integer`).
bool number_type(nc_type type, bool integer) {
  for (const auto& t : kNumberTypes) {
    if (t.type == type) return t.integer || !integer;
  }
  return false;
}

// Whether `bytes` begin with the signature of a netCDF-3 file (classic,
// 64-bit offset or CDF-5): "CDF" and the version byte 1, 2 or 5.
bool netcdf3_signature(const unsigned char* bytes, std::size_t size) {
  return size >= 4 && bytes[0] == 'C' && bytes[1] == 'D' && bytes[2] == 'F' &&
         (bytes[3] == 1 || bytes[3] == 2 || bytes[3] == 5);
}

// Whether the file `path` begins with the netCDF-3 signature. A file that
// cannot be read does not: nc_open then describes the fault.
bool netcdf3_file(const char* path) {
  unsigned char head[4];
  std::FILE* f = std::fopen(path, "rb");
  if (f == nullptr) return false;
  const std::size_t got = std::fread(head, 1, sizeof head, f);
  std::fclose(f);
  return netcdf3_signature(head, got);
}

// Whether the netCDF-3 file `path`, or the image `bytes` of `size` bytes of
// one, has a header the library can parse safely.
bool sound_classic_image(const unsigned char* bytes, std::size_t size) {
  return !classic_header_fault(bytes, size).has_value();
}
bool sound_classic_file(const char* path) { return !classic_file_fault(path).has_value(); }

}  // namespace

ProductFile::ProductFile(const char* path) : path_(path) {
  // Some damaged netCDF-3 headers crash the library's parser (a division by
  // zero for a variable of type 0): a netCDF-3 file is opened only once its
  // header has been checked against the file's size, and refused otherwise,
  // with the library's message for a netCDF-4 request on a netCDF-3 file.
  // Opening reads the file's header (groups, variables, attributes): an HDF5
  // fault there is a damaged header, named as the item being read.
  const auto check_open = [this](int status) {
    if (status == NC_EHDFERR) item_ = "the file's header (its groups, variables and attributes)";
    check(status);
  };
  // A file whose header states more bytes than it holds is refused as cut
  // short, before the library meets its end somewhere in its reading.
  const auto refuse_cut = [this](const StatedSize& size) {
    if (!size.cut()) return;
    std::fprintf(stderr, "ERROR: %s\n", cut_short_text(size).c_str());
    fail();
  };
  // A compressed product's content, opened from memory.
  const auto open_image = [&](void* data, std::size_t size) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    refuse_cut(stated_size(bytes, size));
    classic_ = netcdf3_signature(bytes, size);
    in_memory_ = true;
    if (classic_ && !sound_classic_image(bytes, size)) refuse_classic();
    check_open(nc_open_mem(path, NC_NOWRITE, size, data, &root_));
  };
  switch (image_.load(path)) {
    case GzipImage::Load::kNotGzip:
      switch (archive_image_.load(path)) {
        case ArchiveImage::Load::kNotArchive:
          refuse_cut(file_stated_size(path));
          classic_ = netcdf3_file(path);
          if (classic_ && !sound_classic_file(path)) refuse_classic();
          check_open(nc_open(path, NC_NOWRITE, &root_));
          break;
        case ArchiveImage::Load::kLoaded:
          open_image(archive_image_.data(), archive_image_.size());
          break;
        case ArchiveImage::Load::kFailed:
          product_unreadable(path);
      }
      break;
    case GzipImage::Load::kInflated:
      open_image(image_.data(), image_.size());
      break;
    case GzipImage::Load::kFailed:
      product_unreadable(path);
  }
  open_ = true;
}

ProductFile::~ProductFile() { close_quietly(); }

void ProductFile::check(int status) {
  if (status == NC_NOERR) return;
  std::fprintf(stderr, "ERROR: %s\n", nc_strerror(status));
  show_hint_ = status == NC_ENOGRP || status == NC_EBADDIM || status == NC_ENOTVAR || status == NC_ENOTATT;
  fail_item();
}

void ProductFile::refuse_classic() {
  item_.clear();
  check(NC_ENOTNC4);
  fail();  // not reached
}

void ProductFile::fail() {
  close_quietly();
  product_unreadable(path_, show_hint_ ? hint_ : std::string());
}

void ProductFile::fail_item() {
  if (!item_.empty()) std::fprintf(stderr, "ERROR: While reading %s\n", item_.c_str());
  fail();
}

std::string ProductFile::group_path(int group) {
  // The library's full name of a group starts at the root, "/" itself.
  std::size_t length = 0;
  if (nc_inq_grpname_full(group, &length, nullptr) != NC_NOERR) return "?";
  std::string name(length + 1, '\0');  // room for the NUL the library writes too
  if (nc_inq_grpname_full(group, &length, name.data()) != NC_NOERR) return "?";
  name.resize(std::strlen(name.c_str()));
  if (!name.empty() && name.front() == '/') name.erase(0, 1);
  return name;
}

std::string ProductFile::item_path(int group, const char* name) {
  const std::string parent = group_path(group);
  return parent.empty() ? name : parent + "/" + name;
}

std::string ProductFile::attribute_path(int group, int varid, const char* name) {
  if (varid == NC_GLOBAL) return group_path(group) + ":" + name;
  char variable[NC_MAX_NAME + 1] = "?";
  static_cast<void>(nc_inq_varname(group, varid, variable));
  return item_path(group, variable) + ":" + name;
}

void ProductFile::reading(const char* kind, const std::string& path) { item_ = std::string(kind) + " " + path; }

std::string ProductFile::variable_path(int group, int varid) {
  char name[NC_MAX_NAME + 1] = "?";
  static_cast<void>(nc_inq_varname(group, varid, name));
  return item_path(group, name);
}

void ProductFile::reading_variable(int group, int varid) { reading("variable", variable_path(group, varid)); }

int ProductFile::group(int parent, const char* name) {
  reading("group", item_path(parent, name));
  int id = -1;
  check(nc_inq_grp_ncid(parent, name, &id));
  // In a netCDF-3 dataset the library answers the lookup of any group name
  // with the dataset itself, so a flat dataset would pass for the product's
  // layout. netCDF-3 files are refused before they are opened; this keeps
  // out any other flat dataset the library may open. A child group never
  // shares its parent's id.
  if (id == parent) check(NC_ENOGRP);
  return id;
}

bool ProductFile::has_group(int parent, const char* name, int* id) {
  // A netCDF-3 dataset answers any group name with itself.
  return nc_inq_grp_ncid(parent, name, id) == NC_NOERR && *id != parent;
}

bool ProductFile::has_variable(int group, const char* name) {
  int varid = -1;
  return nc_inq_varid(group, name, &varid) == NC_NOERR;
}

bool ProductFile::has_attribute(int group, int varid, const char* name) {
  int attnum = -1;
  return nc_inq_attid(group, varid, name, &attnum) == NC_NOERR;
}

int ProductFile::dimension(int group, const char* name) {
  reading("dimension", item_path(group, name));
  int id = -1;
  check(nc_inq_dimid(group, name, &id));
  return id;
}

std::size_t ProductFile::dimension_length(int group, int dimid) {
  std::size_t length = 0;
  check(nc_inq_dimlen(group, dimid, &length));
  return length;
}

int ProductFile::variable_of_rank(int group, const char* name, int time_dim, int dims, std::size_t* cells) {
  reading("variable", item_path(group, name));
  int varid = -1;
  check(nc_inq_varid(group, name, &varid));
  // Reading a variable of more elements than the array holds would write
  // past its end: its shape must be exactly (time) or (time, cells).
  int ndims = 0;
  check(nc_inq_varndims(group, varid, &ndims));
  int dimids[2] = {-1, -1};
  if (ndims == dims) check(nc_inq_vardimid(group, varid, dimids));
  bool shaped = ndims == dims && dimids[0] == time_dim;
  if (shaped && dims == 2) {
    std::size_t length = 0;
    check(nc_inq_dimlen(group, dimids[1], &length));
    shaped = length > 0 && (*cells == 0 || length == *cells);
    if (shaped) *cells = length;
  }
  if (!shaped) {
    std::fprintf(stderr, dims == 1 ? "ERROR: Variable %s is not one-dimensional along time\n"
                                   : "ERROR: Variable %s is not two-dimensional along time\n",
                 name);
    fail_item();
  }
  return varid;
}

int ProductFile::variable(int group, const char* name, int time_dim) {
  const int varid = variable_of_rank(group, name, time_dim, 1, nullptr);
  require_number(group, varid, name);
  return varid;
}

int ProductFile::variable_2d(int group, const char* name, int time_dim, std::size_t* cells) {
  const int varid = variable_of_rank(group, name, time_dim, 2, cells);
  require_number(group, varid, name);
  return varid;
}

void ProductFile::require_number(int group, int varid, const char* name) {
  // Text the library refuses to convert, but only once it reads a value: a
  // product of no epochs would pass, one of some fail as they are read.
  nc_type type = NC_NAT;
  check(nc_inq_vartype(group, varid, &type));
  if (!number_type(type, false)) {
    std::fprintf(stderr, "ERROR: Variable %s must be of a numeric type\n", name);
    fail_item();
  }
}

void ProductFile::require_integer(int group, int varid, const char* name) {
  // Packed values must be integers. Integer types of any width convert
  // exactly, or fail with the library's range error. Floating-point values
  // the library converts by truncation, without a word: an altitude of
  // 1311704.9 m or an ssha of 0.07 m kept as a double would come back as
  // 1311704 and 0, and the report would be wrong with nothing to show for
  // it. Text and other types it refuses, but only after reading them (and
  // losing the strings of a string variable on the way).
  nc_type type = NC_NAT;
  check(nc_inq_vartype(group, varid, &type));
  if (!number_type(type, true)) {
    std::fprintf(stderr, "ERROR: Variable %s must be of an integer type\n", name);
    fail_item();
  }
}

int ProductFile::packed_variable(int group, const char* name, int time_dim) {
  const int varid = variable_of_rank(group, name, time_dim, 1, nullptr);
  require_integer(group, varid, name);
  return varid;
}

int ProductFile::packed_variable_2d(int group, const char* name, int time_dim, std::size_t* cells) {
  const int varid = variable_of_rank(group, name, time_dim, 2, cells);
  require_integer(group, varid, name);
  return varid;
}

std::size_t ProductFile::chunk_length(int group, int varid) {
  int storage = NC_CONTIGUOUS;
  std::size_t lengths[2] = {0, 0};  // one length per dimension: one or two
  check(nc_inq_var_chunking(group, varid, &storage, lengths));
  if (storage != NC_CHUNKED) return 0;
  int ndims = 0;
  check(nc_inq_varndims(group, varid, &ndims));
  return ndims == 2 ? lengths[0] * lengths[1] : lengths[0];
}

void ProductFile::cache_chunks(int group, int varid, std::size_t bytes) {
  static_cast<void>(nc_set_var_chunk_cache(group, varid, bytes, kCacheSlots, kCachePreemption));
}

int ProductFile::read_range(int group, int varid, std::size_t first, std::size_t count, double values[]) {
  const std::size_t start[1] = {first};
  const std::size_t counts[1] = {count};
  return nc_get_vara_double(group, varid, start, counts, values);
}

int ProductFile::read_range(int group, int varid, std::size_t first, std::size_t count, std::int32_t values[]) {
  const std::size_t start[1] = {first};
  const std::size_t counts[1] = {count};
  return nc_get_vara_int(group, varid, start, counts, values);
}

bool ProductFile::first_value(int group, int varid, double* value) {
  reading_variable(group, varid);
  int ndims = 0;
  check(nc_inq_varndims(group, varid, &ndims));
  int dimids[NC_MAX_VAR_DIMS];
  check(nc_inq_vardimid(group, varid, dimids));
  std::size_t start[NC_MAX_VAR_DIMS] = {};
  std::size_t count[NC_MAX_VAR_DIMS];
  for (int d = 0; d < ndims; ++d) {
    std::size_t length = 0;
    check(nc_inq_dimlen(group, dimids[d], &length));
    if (length == 0) return false;
    count[d] = 1;
  }
  check(nc_get_vara_double(group, varid, start, count, value));
  return true;
}

int ProductFile::read_rows(int group, int varid, std::size_t first_row, std::size_t rows, std::size_t cells,
                           double values[]) {
  const std::size_t start[2] = {first_row, 0};
  const std::size_t counts[2] = {rows, cells};
  return nc_get_vara_double(group, varid, start, counts, values);
}

int ProductFile::read_rows(int group, int varid, std::size_t first_row, std::size_t rows, std::size_t cells,
                           std::int32_t values[]) {
  const std::size_t start[2] = {first_row, 0};
  const std::size_t counts[2] = {rows, cells};
  return nc_get_vara_int(group, varid, start, counts, values);
}

template <typename T>
T ProductFile::read_single(int group, int varid, const char* name, int (*get)(int, int, const char*, T*)) {
  reading("attribute", attribute_path(group, varid, name));
  // The destination holds one value; a longer attribute would be written past it.
  std::size_t length = 0;
  check(nc_inq_attlen(group, varid, name, &length));
  if (length != 1) {
    std::fprintf(stderr, "ERROR: Attribute %s must hold exactly one value\n", name);
    fail_item();
  }
  T value{};
  check(get(group, varid, name, &value));
  return value;
}

double ProductFile::attribute_double(int group, int varid, const char* name) {
  return read_single(group, varid, name, nc_get_att_double);
}

std::int32_t ProductFile::attribute_int(int group, int varid, const char* name) {
  return read_single(group, varid, name, nc_get_att_int);
}

bool ProductFile::attribute_text(int group, int varid, const char* name, std::string* text) {
  reading("attribute", attribute_path(group, varid, name));
  nc_type type = NC_NAT;
  std::size_t length = 0;
  const int status = nc_inq_att(group, varid, name, &type, &length);
  if (status == NC_ENOTATT) return false;
  check(status);
  if (type == NC_CHAR) {
    std::string value(length, '\0');
    check(nc_get_att_text(group, varid, name, value.data()));
    // A C writer may have stored the terminating NUL too.
    value.resize(std::strlen(value.c_str()));
    *text = std::move(value);
    return true;
  }
  if (type == NC_STRING && length == 1) {
    char* value = nullptr;
    check(nc_get_att_string(group, varid, name, &value));
    *text = value != nullptr ? value : "";
    nc_free_string(1, &value);
    return true;
  }
  std::fprintf(stderr, "ERROR: Attribute %s must be text\n", name);
  fail_item();
}

void ProductFile::close() {
  item_.clear();
  open_ = false;
  check(nc_close(root_));
}

void ProductFile::close_quietly() {
  if (!open_) return;
  open_ = false;
  nc_close(root_);
}
