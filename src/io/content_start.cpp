#include "io/content_start.hpp"

#include <archive.h>
#include <archive_entry.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "io/archive_filters.hpp"

namespace {

// Bytes libarchive reads from the file at a time.
constexpr std::size_t kReadBlockBytes = 1 << 14;

// The file descriptor and reader of one read, released together.
struct OpenFile {
  int fd = -1;
  struct archive* reader = nullptr;
  ~OpenFile() {
    if (reader != nullptr) archive_read_free(reader);
    if (fd >= 0) ::close(fd);
  }
};

}  // namespace

ContentStart read_content_start(const char* path, std::size_t size, std::string* start) {
  start->clear();
  OpenFile file;
  file.fd = ::open(path, O_RDONLY | O_CLOEXEC);
  if (file.fd < 0) return ContentStart::kUnreadable;
  struct stat st;
  if (::fstat(file.fd, &st) != 0) return ContentStart::kUnreadable;
  if (S_ISDIR(st.st_mode)) return ContentStart::kDirectory;
  // An empty file has no format for libarchive to recognise.
  if (S_ISREG(st.st_mode) && st.st_size == 0) return ContentStart::kRead;
  file.reader = archive_read_new();
  if (file.reader == nullptr) return ContentStart::kUnreadable;
  support_compression_filters(file.reader);
  archive_read_support_format_raw(file.reader);
  struct archive_entry* entry = nullptr;
  if (archive_read_open_fd(file.reader, file.fd, kReadBlockBytes) != ARCHIVE_OK ||
      archive_read_next_header(file.reader, &entry) != ARCHIVE_OK) {
    return ContentStart::kUnreadable;
  }
  start->resize(size);
  std::size_t filled = 0;
  while (filled < size) {
    const la_ssize_t got = archive_read_data(file.reader, start->data() + filled, size - filled);
    if (got < 0) {
      start->resize(filled);
      return ContentStart::kUnreadable;
    }
    if (got == 0) break;
    filled += static_cast<std::size_t>(got);
  }
  start->resize(filled);
  return ContentStart::kRead;
}
