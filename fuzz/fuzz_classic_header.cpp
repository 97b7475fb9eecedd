// netCDF classic headers: the input bytes are a whole classic file. They go
// through classic_header_fault(); when it finds them sound, the netCDF
// library opens them, as a file (nc_open) and from memory (nc_open_mem), and
// each time everything in them is inquired and read: the file, every dimension, every attribute (global or of a
// variable) with nc_get_att of its type, every variable's whole data with
// nc_get_var of its type (but data above kMaxReadBytes, which the check has
// already placed within the file). The property: a header the check passes
// never crashes the library, trips a sanitizer or leaks, and the library
// opens it.
//
// Seeds (fuzz/corpus/fuzz_classic_header/): small sound files written by
// ncgen, CDF-1 and CDF-2, with record and non-record variables of every
// type and attributes of every type (cdf1-records, cdf2-records), one record
// variable of short whose records are unpadded (cdf1-single-record-variable),
// the Jason-1 fixture's header with 3 of its records (ja1-3-records) and
// without any data (ja1-header-only), and the damaged header of
// tests/fixtures/broken/damaged_netcdf3.nc (damaged-type-12). And the inputs
// that shaped the check and this target: a streaming record count
// (regression-streaming), an attribute name that is not UTF-8
// (regression-non-utf8-attribute-name), a file the in-memory reader refuses
// (regression-memory-reader-eperm).
#include <netcdf.h>
#include <netcdf_mem.h>

#include <cerrno>
#include <cstdint>
#include <string>
#include <vector>

#include "harness.hpp"
#include "product/classic_header.hpp"

namespace {

// Data read at most per variable or attribute, in bytes: above it, the
// value is inquired but not read, to keep each input fast.
constexpr std::size_t kMaxReadBytes = std::size_t{4} << 20;

// The size in bytes of one value of the classic types NC_BYTE (1) to
// NC_DOUBLE (6).
constexpr std::size_t kTypeBytes[] = {0, 1, 1, 2, 4, 4, 8};

std::size_t type_bytes(nc_type type) {
  FUZZ_CHECK(type >= NC_BYTE && type <= NC_DOUBLE, "type " + std::to_string(type) + " in a file the check found sound");
  return kTypeBytes[type];
}

// `count` values of `type` fit within kMaxReadBytes.
bool readable(nc_type type, std::size_t count) {
  std::size_t bytes = 0;
  return !__builtin_mul_overflow(count, type_bytes(type), &bytes) && bytes <= kMaxReadBytes;
}

// Whether `name` holds only ASCII bytes.
bool ascii(const char* name) {
  for (const char* c = name; *c != '\0'; ++c) {
    if (static_cast<unsigned char>(*c) >= 0x80) return false;
  }
  return true;
}

// Reads the attribute `name` of `var` with the getter of its type.
void read_attribute(int nc, int var, const char* name) {
  nc_type type = NC_NAT;
  std::size_t count = 0;
  // The library looks names up in Unicode normal form: a name with bytes
  // that are not valid UTF-8 (the check allows any bytes but NUL) is not
  // found, or refused as a bad name.
  const int found = nc_inq_att(nc, var, name, &type, &count);
  if ((found == NC_ENOTATT || found == NC_EBADNAME) && !ascii(name)) return;
  FUZZ_CHECK(found == NC_NOERR, std::string(name) + ": " + nc_strerror(found));
  if (!readable(type, count)) return;
  // One spare value: an attribute of no values is read into a valid buffer.
  std::vector<double> buffer(count + 1);
  void* p = buffer.data();
  int status = NC_NOERR;
  switch (type) {
    case NC_BYTE: status = nc_get_att_schar(nc, var, name, static_cast<signed char*>(p)); break;
    case NC_CHAR: status = nc_get_att_text(nc, var, name, static_cast<char*>(p)); break;
    case NC_SHORT: status = nc_get_att_short(nc, var, name, static_cast<short*>(p)); break;
    case NC_INT: status = nc_get_att_int(nc, var, name, static_cast<int*>(p)); break;
    case NC_FLOAT: status = nc_get_att_float(nc, var, name, static_cast<float*>(p)); break;
    default: status = nc_get_att_double(nc, var, name, static_cast<double*>(p)); break;
  }
  FUZZ_CHECK(status == NC_NOERR, std::string("attribute ") + name + ": " + nc_strerror(status));
}

// Reads every attribute of `var` (NC_GLOBAL for the file's own).
void read_attributes(int nc, int var, int count) {
  for (int i = 0; i < count; ++i) {
    char name[NC_MAX_NAME + 1] = {};
    FUZZ_CHECK(nc_inq_attname(nc, var, i, name) == NC_NOERR, "attribute name");
    read_attribute(nc, var, name);
  }
}

// Reads the whole data of `var` with the getter of its type.
void read_variable(int nc, int var) {
  nc_type type = NC_NAT;
  int rank = 0, natts = 0;
  int dims[NC_MAX_VAR_DIMS];
  char name[NC_MAX_NAME + 1] = {};
  FUZZ_CHECK(nc_inq_var(nc, var, name, &type, &rank, dims, &natts) == NC_NOERR, "variable");
  read_attributes(nc, var, natts);
  std::size_t count = 1;
  for (int k = 0; k < rank; ++k) {
    std::size_t length = 0;
    FUZZ_CHECK(nc_inq_dimlen(nc, dims[k], &length) == NC_NOERR, name);
    if (__builtin_mul_overflow(count, length, &count)) return;
  }
  if (!readable(type, count)) return;
  std::vector<double> buffer(count + 1);
  void* p = buffer.data();
  int status = NC_NOERR;
  switch (type) {
    case NC_BYTE: status = nc_get_var_schar(nc, var, static_cast<signed char*>(p)); break;
    case NC_CHAR: status = nc_get_var_text(nc, var, static_cast<char*>(p)); break;
    case NC_SHORT: status = nc_get_var_short(nc, var, static_cast<short*>(p)); break;
    case NC_INT: status = nc_get_var_int(nc, var, static_cast<int*>(p)); break;
    case NC_FLOAT: status = nc_get_var_float(nc, var, static_cast<float*>(p)); break;
    default: status = nc_get_var_double(nc, var, static_cast<double*>(p)); break;
  }
  // The check has placed the data within the file, so every read succeeds
  // (or meets a value out of range of its own type, which is no fault).
  FUZZ_CHECK(status == NC_NOERR || status == NC_ERANGE, std::string("variable ") + name + ": " + nc_strerror(status));
}

// Inquires and reads everything in the open file `nc`, then closes it.
void read_everything(int nc) {
  int ndims = 0, nvars = 0, natts = 0, unlimited = -1, format = 0;
  FUZZ_CHECK(nc_inq(nc, &ndims, &nvars, &natts, &unlimited) == NC_NOERR, "nc_inq");
  FUZZ_CHECK(nc_inq_format(nc, &format) == NC_NOERR, "nc_inq_format");
  for (int d = 0; d < ndims; ++d) {
    char name[NC_MAX_NAME + 1] = {};
    std::size_t length = 0;
    FUZZ_CHECK(nc_inq_dim(nc, d, name, &length) == NC_NOERR, "dimension");
  }
  read_attributes(nc, NC_GLOBAL, natts);
  for (int v = 0; v < nvars; ++v) read_variable(nc, v);
  FUZZ_CHECK(nc_close(nc) == NC_NOERR, "nc_close");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  quiet_fuzzer_arguments(argc, argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (classic_header_fault(data, size)) return 0;
  // As a file, the way the tool opens a product (nc_open).
  static const std::string path = scratch_path("classic.nc");
  write_scratch_file(path, data, size);
  int nc = -1;
  int opened = nc_open(path.c_str(), NC_NOWRITE, &nc);
  FUZZ_CHECK(opened == NC_NOERR, std::string("a sound header the library does not open: ") + nc_strerror(opened));
  read_everything(nc);
  // From memory, the way the tool opens a gzip-compressed product
  // (nc_open_mem); the library is given its own copy, which it may keep
  // until nc_close.
  std::vector<unsigned char> bytes(data, data + size);
  opened = nc_open_mem("classic.nc", NC_NOWRITE, size, bytes.data(), &nc);
  // The library's in-memory reader refuses some small files that end a few
  // bytes after their header (a header of 56 bytes needs a file of 64, one
  // of 136 bytes a file of 144, when no variable follows), with EPERM: an
  // I/O refusal of a fetch past the end, not a verdict on the header (those
  // are NC_ENOTNC, NC_EVARSIZE, NC_EBADTYPE...), so it is let through.
  if (opened == EPERM) return 0;
  FUZZ_CHECK(opened == NC_NOERR, std::string("a sound header the library does not open from memory: ") +
                                     nc_strerror(opened));
  read_everything(nc);
  return 0;
}
