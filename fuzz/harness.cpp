#include "harness.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// A duplicate of standard error made before libFuzzer redirects it.
int report_fd = 2;

// The scratch files made so far, removed at exit.
std::vector<std::string>& scratch_files() {
  static std::vector<std::string> files;
  return files;
}

void remove_scratch_files() {
  for (const std::string& f : scratch_files()) unlink(f.c_str());
}

void write_all(int fd, const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = write(fd, text.data() + done, text.size() - done);
    if (n <= 0) return;
    done += static_cast<std::size_t>(n);
  }
}

}  // namespace

void quiet_fuzzer_arguments(int* argc, char*** argv, std::initializer_list<const char*> defaults) {
  const int copy = dup(2);
  if (copy >= 0) {
    fcntl(copy, F_SETFD, FD_CLOEXEC);
    report_fd = copy;
  }
  std::vector<const char*> wanted;
  if (std::getenv("QUELMAR_FUZZ_VERBOSE") == nullptr) wanted.push_back("-close_fd_mask=3");
  wanted.insert(wanted.end(), defaults.begin(), defaults.end());
  // A new argument vector: libFuzzer parses its flags after this call.
  static std::vector<char*> args;
  args.assign(*argv, *argv + *argc);
  for (const char* flag : wanted) {
    const std::size_t name_length = std::strchr(flag, '=') - flag + 1;  // "-name="
    bool given = false;
    for (int i = 1; i < *argc; ++i) given = given || std::strncmp((*argv)[i], flag, name_length) == 0;
    if (!given) args.push_back(const_cast<char*>(flag));
  }
  *argc = static_cast<int>(args.size());
  args.push_back(nullptr);
  *argv = args.data();
}

int open_descriptors() {
  int count = 0;
  if (DIR* dir = opendir("/proc/self/fd")) {
    while (readdir(dir) != nullptr) ++count;
    closedir(dir);
  }
  return count;
}

std::string scratch_path(const char* name) {
  const char* dir = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : nullptr;
  if (dir == nullptr) dir = std::getenv("TMPDIR") != nullptr ? std::getenv("TMPDIR") : "/tmp";
  std::string path = std::string(dir) + "/quelmar-fuzz-" + std::to_string(getpid()) + "-" + name;
  if (scratch_files().empty()) std::atexit(remove_scratch_files);
  scratch_files().push_back(path);
  return path;
}

void write_scratch_file(const std::string& path, const std::uint8_t* data, std::size_t size) {
  FILE* f = std::fopen(path.c_str(), "wb");
  const bool ok = f != nullptr && (size == 0 || std::fwrite(data, 1, size, f) == size);
  if (f == nullptr || std::fclose(f) != 0 || !ok) {
    write_all(report_fd, "quelmar fuzz: cannot write the scratch file " + path + "\n");
    std::abort();
  }
}

void invariant_failed(const char* file, int line, const char* condition, const std::string& detail) {
  write_all(report_fd, std::string("quelmar fuzz: invariant broken at ") + file + ":" + std::to_string(line) +
                           ": " + condition + (detail.empty() ? "" : " (" + detail + ")") + "\n");
  std::abort();
}

// Leaks inside the netCDF and HDF5 libraries (a failed open of a damaged
// file loses some of their bookkeeping) are the libraries', not quelmar's:
// LeakSanitizer ignores allocations made from their frames. Leaks of memory
// the tool allocates are still found; a file the tool fails to close is not
// a leak (the library keeps it in its list of open files), and the product
// targets check the count of open descriptors for that.
extern "C" const char* __lsan_default_suppressions() { return "leak:libhdf5_serial.so\nleak:libnetcdf.so\n"; }

std::string gzip(const std::uint8_t* data, std::size_t size) {
  z_stream s{};
  if (deflateInit2(&s, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK) return {};
  std::string out(deflateBound(&s, size) + 64, '\0');
  s.next_in = const_cast<Bytef*>(data);
  s.avail_in = static_cast<uInt>(size);
  s.next_out = reinterpret_cast<Bytef*>(out.data());
  s.avail_out = static_cast<uInt>(out.size());
  const int rc = deflate(&s, Z_FINISH);
  out.resize(s.total_out);
  deflateEnd(&s);
  FUZZ_CHECK(rc == Z_STREAM_END, "deflate did not finish");
  return out;
}
