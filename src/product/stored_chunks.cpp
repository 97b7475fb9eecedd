#include "product/stored_chunks.hpp"

#include <hdf5.h>

#include <type_traits>

static_assert(std::is_same_v<hid_t, std::int64_t>, "HDF5 ids are 64-bit");

namespace {

// The prefix under which netCDF-4 stores a variable that has the name of a
// dimension without being its coordinate variable: the dataset of the plain
// name is then the dimension's, which holds no values.
constexpr const char* kNonCoordinatePrefix = "_nc4_non_coord_";

// The most bytes a stored chunk may take, in chunk sizes, and bytes more: a
// filter that would make a chunk larger than it is (deflate on noise, by at
// most 0.1 % and a few bytes) is skipped for it (HDF5's optional filters),
// so that a chunk stored larger is damaged, and its size, read from the
// file, is not allocated. Such a chunk is left to the library.
constexpr std::size_t kMostStoredChunks = 2;
constexpr std::size_t kMostStoredExtraBytes = 4096;

// The stored element types read here: HDF5's class, size and sign of each,
// and whether it reads into an int32 exactly (every value fits), as the
// netCDF library's conversion gives it; all read into a double as a C cast
// gives it, which is the library's conversion too.
constexpr struct {
  H5T_class_t type_class;
  std::size_t size;
  bool is_signed;
  StoredType type;
  bool fits_int32;
} kTypes[] = {
    {H5T_INTEGER, 1, true, StoredType::kInt8, true},      {H5T_INTEGER, 1, false, StoredType::kUint8, true},
    {H5T_INTEGER, 2, true, StoredType::kInt16, true},     {H5T_INTEGER, 2, false, StoredType::kUint16, true},
    {H5T_INTEGER, 4, true, StoredType::kInt32, true},     {H5T_INTEGER, 4, false, StoredType::kUint32, false},
    {H5T_INTEGER, 8, true, StoredType::kInt64, false},    {H5T_FLOAT, 4, true, StoredType::kFloat32, false},
    {H5T_FLOAT, 8, true, StoredType::kFloat64, false},
};

// Closes an HDF5 id with `close` when it goes.
class Id {
 public:
  Id(hid_t id, herr_t (*close)(hid_t)) : id_(id), close_(close) {}
  ~Id() {
    if (id_ >= 0) close_(id_);
  }
  Id(const Id&) = delete;
  Id& operator=(const Id&) = delete;
  hid_t get() const { return id_; }
  // Gives the id up: it is no longer closed here.
  hid_t release() {
    const hid_t id = id_;
    id_ = -1;
    return id;
  }

 private:
  hid_t id_;
  herr_t (*close_)(hid_t);
};

// The element type of `dataset` as kTypes has it, if it is one of them,
// little-endian, and reads into an int32 exactly when `integer`.
std::optional<StoredType> element_type(hid_t dataset, bool integer) {
  const Id type(H5Dget_type(dataset), H5Tclose);
  if (type.get() < 0 || H5Tget_order(type.get()) != H5T_ORDER_LE) return std::nullopt;
  const H5T_class_t type_class = H5Tget_class(type.get());
  const std::size_t size = H5Tget_size(type.get());
  const bool is_signed = type_class == H5T_FLOAT || H5Tget_sign(type.get()) == H5T_SGN_2;
  for (const auto& t : kTypes) {
    if (t.type_class == type_class && t.size == size && t.is_signed == is_signed && (t.fits_int32 || !integer)) {
      return t.type;
    }
  }
  return std::nullopt;
}

// The filters of the chunked dataset creation properties `plist`, when all
// are in the table of chunk_filters.hpp.
std::optional<ChunkFilters> filters_of(hid_t plist) {
  const int count = H5Pget_nfilters(plist);
  if (count < 0 || static_cast<std::size_t>(count) > kMaxChunkFilters) return std::nullopt;
  ChunkFilters filters;
  for (int i = 0; i < count; ++i) {
    unsigned flags = 0;
    std::size_t values = 0;
    unsigned config = 0;
    const H5Z_filter_t id = H5Pget_filter2(plist, static_cast<unsigned>(i), &flags, &values, nullptr, 0, nullptr,
                                           &config);
    const std::optional<ChunkFilter> filter = chunk_filter(id);
    if (!filter) return std::nullopt;
    filters.filter[filters.count++] = *filter;
  }
  return filters;
}

}  // namespace

std::size_t stored_type_size(StoredType type) {
  for (const auto& t : kTypes) {
    if (t.type == type) return t.size;
  }
  return 0;
}

StoredChunks::StoredChunks(const char* path) {
  // The library has the file open read-only: HDF5 opens it once more on the
  // same shared file, with the close degree the library chose.
  file_ = H5Fopen(path, H5F_ACC_RDONLY, H5P_DEFAULT);
}

StoredChunks::~StoredChunks() {
  for (const std::int64_t dataset : datasets_) H5Dclose(dataset);
  if (file_ >= 0) H5Fclose(file_);
}

std::optional<StoredVariable> StoredChunks::variable(const std::string& path, bool integer, std::size_t elements,
                                                     std::size_t cells) {
  if (file_ < 0) return std::nullopt;
  // The group's path with its final "/", and the variable's name after it.
  const std::string full = "/" + path;
  const std::size_t name_at = full.rfind('/') + 1;
  std::string hidden = full;
  hidden.insert(name_at, kNonCoordinatePrefix);
  const bool renamed = H5Lexists(file_, hidden.c_str(), H5P_DEFAULT) > 0;
  Id dataset(H5Dopen2(file_, renamed ? hidden.c_str() : full.c_str(), H5P_DEFAULT), H5Dclose);
  if (dataset.get() < 0) return std::nullopt;

  StoredVariable v;
  const std::optional<StoredType> type = element_type(dataset.get(), integer);
  if (!type) return std::nullopt;
  v.type = *type;
  const Id space(H5Dget_space(dataset.get()), H5Sclose);
  const int rank = space.get() >= 0 ? H5Sget_simple_extent_ndims(space.get()) : -1;
  if (rank != (cells > 1 ? 2 : 1)) return std::nullopt;
  hsize_t dims[2] = {0, 1};
  if (H5Sget_simple_extent_dims(space.get(), dims, nullptr) != rank) return std::nullopt;
  if (dims[0] * dims[1] != elements || (rank == 2 && dims[1] != cells)) return std::nullopt;

  const Id plist(H5Dget_create_plist(dataset.get()), H5Pclose);
  if (plist.get() < 0 || H5Pget_layout(plist.get()) != H5D_CHUNKED) return std::nullopt;
  hsize_t chunk[2] = {0, 1};
  if (H5Pget_chunk(plist.get(), rank, chunk) != rank || chunk[0] == 0) return std::nullopt;
  if (rank == 2 && chunk[1] != cells) return std::nullopt;
  const std::optional<ChunkFilters> filters = filters_of(plist.get());
  if (!filters) return std::nullopt;
  v.filters = *filters;
  v.chunk_rows = chunk[0];
  v.cells = cells;
  v.chunk_elements = chunk[0] * chunk[1];
  v.elements = elements;
  v.dataset = dataset.release();
  datasets_.push_back(v.dataset);
  return v;
}

bool StoredChunks::read(const StoredVariable& variable, std::size_t index, StoredChunk* chunk) {
  const hsize_t offset[2] = {static_cast<hsize_t>(index * variable.chunk_rows), 0};
  unsigned mask = 0;
  haddr_t address = HADDR_UNDEF;
  hsize_t size = 0;
  if (H5Dget_chunk_info_by_coord(variable.dataset, offset, &mask, &address, &size) < 0) return false;
  chunk->allocated = address != HADDR_UNDEF;
  if (!chunk->allocated) return true;
  const std::size_t bytes = variable.chunk_elements * stored_type_size(variable.type);
  if (size > kMostStoredChunks * bytes + kMostStoredExtraBytes) return false;
  chunk->bytes.resize(size);
  std::uint32_t skipped = 0;
  if (H5Dread_chunk(variable.dataset, H5P_DEFAULT, offset, &skipped, chunk->bytes.data()) < 0) return false;
  chunk->skipped = skipped;
  return true;
}
