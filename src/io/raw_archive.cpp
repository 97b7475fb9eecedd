#include "io/raw_archive.hpp"

#include <archive.h>

struct archive* new_raw_archive() {
  struct archive* reader = archive_read_new();
  if (reader == nullptr) return nullptr;
  archive_read_support_filter_gzip(reader);
  archive_read_support_filter_compress(reader);
  archive_read_support_filter_bzip2(reader);
  archive_read_support_filter_xz(reader);
  archive_read_support_format_raw(reader);
  return reader;
}
