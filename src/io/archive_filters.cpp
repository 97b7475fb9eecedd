#include "io/archive_filters.hpp"

#include <archive.h>

void support_compression_filters(struct archive* a) {
  archive_read_support_filter_gzip(a);
  archive_read_support_filter_compress(a);
  archive_read_support_filter_bzip2(a);
  archive_read_support_filter_xz(a);
}
