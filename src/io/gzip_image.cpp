#include "io/gzip_image.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>

namespace {

// The two bytes every gzip member begins with (RFC 1952, ID1 and ID2).
constexpr unsigned char kGzipId1 = 0x1f;
constexpr unsigned char kGzipId2 = 0x8b;
constexpr std::size_t kGzipIdBytes = 2;

// inflateInit2's window bits: MAX_WBITS takes any window up to 32 KiB, and
// adding 16 makes zlib expect (and check) the gzip wrapper and its CRC-32.
constexpr int kGzipWindowBits = 16 + MAX_WBITS;

// Smallest heap block, and the first guess of the uncompressed size as a
// multiple of the compressed one; a block that fills up is doubled.
constexpr std::size_t kSmallestBlock = std::size_t{1} << 16;
constexpr std::size_t kFirstExpansion = 4;
// zlib counts the bytes of one call in an unsigned int.
constexpr std::size_t kLargestZlibSpan = std::numeric_limits<uInt>::max();

// The machine's physical memory in bytes: no block may grow beyond it, so
// that a stream inflating to more than the machine holds fails cleanly
// instead of swapping or waking the out-of-memory killer.
std::size_t memory_limit() {
  const long pages = sysconf(_SC_PHYS_PAGES);
  const long page_size = sysconf(_SC_PAGESIZE);
  if (pages <= 0 || page_size <= 0) return std::numeric_limits<std::size_t>::max();
  const std::uint64_t bytes = static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(page_size);
  return static_cast<std::size_t>(std::min<std::uint64_t>(bytes, std::numeric_limits<std::size_t>::max()));
}

// A heap block of bytes that grows by doubling, up to the machine's memory.
class Block {
 public:
  Block() = default;
  ~Block() { std::free(data_); }
  Block(const Block&) = delete;
  Block& operator=(const Block&) = delete;

  // Makes room for at least `wanted` bytes in all. Returns false, the block
  // unchanged, when it cannot.
  bool reserve(std::size_t wanted) {
    if (wanted <= capacity_) return true;
    if (wanted > limit_) return false;
    const std::size_t doubled = capacity_ > limit_ / 2 ? limit_ : 2 * capacity_;
    const std::size_t capacity = std::max({wanted, doubled, kSmallestBlock});
    auto* grown = static_cast<unsigned char*>(std::realloc(data_, std::min(capacity, limit_)));
    if (grown == nullptr) return false;
    data_ = grown;
    capacity_ = std::min(capacity, limit_);
    return true;
  }
  // Room for one more byte at least.
  bool grow() { return capacity_ < std::numeric_limits<std::size_t>::max() && reserve(capacity_ + 1); }

  unsigned char* data() const { return data_; }
  std::size_t size() const { return size_; }
  std::size_t capacity() const { return capacity_; }
  unsigned char* end() const { return data_ + size_; }
  void added(std::size_t bytes) { size_ += bytes; }

  // Gives the block away; the Block is empty afterwards.
  unsigned char* release() {
    unsigned char* data = data_;
    data_ = nullptr;
    size_ = capacity_ = 0;
    return data;
  }

 private:
  unsigned char* data_ = nullptr;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
  std::size_t limit_ = memory_limit();
};

// A file descriptor, closed when it goes out of scope.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

// How reading or inflating a gzip file ended.
enum class Outcome { kDone, kReadError, kNoMemory, kTruncated, kCorrupt };

// Reads up to `size` bytes into `into`, across short reads and interruptions.
// Returns the bytes read (fewer only at the end of the file), or -1 with
// errno set on a read error.
ssize_t read_up_to(int fd, unsigned char* into, std::size_t size) {
  std::size_t got = 0;
  while (got < size) {
    const ssize_t n = ::read(fd, into + got, size - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return -1;
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  return static_cast<ssize_t>(got);
}

// Puts the `id` bytes already read from `fd` and everything after them into
// `block`. kReadError sets `*why` to the system's description.
Outcome read_whole(int fd, const unsigned char (&id)[kGzipIdBytes], Block* block, const char** why) {
  struct stat st;
  const std::size_t file_size =
      fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0 ? static_cast<std::size_t>(st.st_size) : 0;
  // One byte beyond the file's size, so that its end is seen without growing.
  if (!block->reserve(std::max(file_size, kGzipIdBytes) + 1)) return Outcome::kNoMemory;
  std::memcpy(block->data(), id, kGzipIdBytes);
  block->added(kGzipIdBytes);
  for (;;) {
    if (block->size() == block->capacity() && !block->grow()) return Outcome::kNoMemory;
    const ssize_t n = read_up_to(fd, block->end(), block->capacity() - block->size());
    if (n < 0) {
      *why = std::strerror(errno);
      return Outcome::kReadError;
    }
    if (n == 0) return Outcome::kDone;
    block->added(static_cast<std::size_t>(n));
  }
}

// A zlib inflation stream for gzip members, ended when it goes out of scope.
class Inflater {
 public:
  Inflater() { ready_ = inflateInit2(&stream_, kGzipWindowBits) == Z_OK; }
  ~Inflater() {
    if (ready_) inflateEnd(&stream_);
  }
  Inflater(const Inflater&) = delete;
  Inflater& operator=(const Inflater&) = delete;
  bool ready() const { return ready_; }
  z_stream& stream() { return stream_; }

 private:
  z_stream stream_{};
  bool ready_ = false;
};

// Whether the bytes [at, end) begin with the gzip magic bytes.
bool starts_member(const unsigned char* at, const unsigned char* end) {
  return end - at >= static_cast<std::ptrdiff_t>(kGzipIdBytes) && at[0] == kGzipId1 && at[1] == kGzipId2;
}

// Inflates the gzip members in `in` (which begins with one) into `out`, one
// member after another; bytes after a member that begin no other member end
// the content. kCorrupt sets `*why` to zlib's description.
Outcome inflate_members(const Block& in, Block* out, const char** why) {
  Inflater inflater;
  if (!inflater.ready()) return Outcome::kNoMemory;
  z_stream& s = inflater.stream();
  const unsigned char* const end = in.end();
  // The input is one contiguous block; zlib gets it in spans it can count.
  // zlib only reads through next_in, which its interface does not mark const.
  s.next_in = const_cast<unsigned char*>(in.data());
  s.avail_in = 0;
  // Only a first guess: when it cannot be had, the block grows as it fills.
  static_cast<void>(
      out->reserve(std::min(in.size(), std::numeric_limits<std::size_t>::max() / kFirstExpansion) * kFirstExpansion));
  for (;;) {
    if (s.avail_in == 0) s.avail_in = static_cast<uInt>(std::min<std::size_t>(end - s.next_in, kLargestZlibSpan));
    if (out->size() == out->capacity() && !out->grow()) return Outcome::kNoMemory;
    const uInt room = static_cast<uInt>(std::min(out->capacity() - out->size(), kLargestZlibSpan));
    s.next_out = out->end();
    s.avail_out = room;
    const int status = inflate(&s, Z_NO_FLUSH);
    out->added(room - s.avail_out);
    switch (status) {
      case Z_OK:
        break;
      case Z_STREAM_END:
        // The member's CRC-32 and length have been checked. Another member
        // may follow; anything else after it is not part of the content.
        if (!starts_member(s.next_in, end)) return Outcome::kDone;
        if (inflateReset(&s) != Z_OK) {
          *why = zError(Z_STREAM_ERROR);
          return Outcome::kCorrupt;
        }
        s.avail_in = 0;  // recounted from next_in above
        break;
      case Z_BUF_ERROR:
        // No progress with room left for output: the input ended inside a member.
        if (s.avail_out > 0 && s.next_in + s.avail_in == end) return Outcome::kTruncated;
        break;
      case Z_MEM_ERROR:
        return Outcome::kNoMemory;
      default:  // Z_DATA_ERROR, and Z_NEED_DICT, which no gzip member may ask for
        *why = s.msg != nullptr ? s.msg : zError(status);
        return Outcome::kCorrupt;
    }
  }
}

}  // namespace

GzipImage::Load GzipImage::load(const char* path) {
  bytes_.reset();
  size_ = 0;

  const Descriptor file(::open(path, O_RDONLY | O_CLOEXEC));
  if (file.get() < 0) return Load::kNotGzip;
  unsigned char id[kGzipIdBytes];
  // A file that cannot be read (a directory) or is shorter than the magic
  // bytes is left to the netCDF library, which names the fault itself.
  if (read_up_to(file.get(), id, kGzipIdBytes) != static_cast<ssize_t>(kGzipIdBytes)) return Load::kNotGzip;
  if (!starts_member(id, id + kGzipIdBytes)) return Load::kNotGzip;

  Block inflated;
  const char* why = "";
  Outcome outcome;
  {
    // The compressed bytes are released as soon as they are inflated.
    Block compressed;
    outcome = read_whole(file.get(), id, &compressed, &why);
    if (outcome == Outcome::kDone) outcome = inflate_members(compressed, &inflated, &why);
  }
  switch (outcome) {
    case Outcome::kDone:
      size_ = inflated.size();
      bytes_.reset(inflated.release());
      return Load::kInflated;
    case Outcome::kReadError:
      std::fprintf(stderr, "ERROR: Could not read the gzip stream: %s\n", why);
      break;
    case Outcome::kTruncated:
      std::fputs("ERROR: Truncated gzip stream\n", stderr);
      break;
    case Outcome::kCorrupt:
      std::fprintf(stderr, "ERROR: Corrupt gzip stream: %s\n", why);
      break;
    case Outcome::kNoMemory:
      std::fputs("ERROR: Could not allocate memory for the uncompressed product\n", stderr);
      break;
  }
  return Load::kFailed;
}
