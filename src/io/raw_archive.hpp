// The libarchive reader of a file's whole content as one raw entry.
#pragma once

struct archive;

// A new libarchive reader (archive_read_new) that reads a file's content as
// one raw entry, through the gzip, Unix compress, bzip2 and xz filters
// (recognised by the content's magic bytes, all of them in-process): a
// compressed file reads as its uncompressed content, any other as it is.
// Returns null when libarchive cannot allocate it; the caller frees it
// with archive_read_free.
struct archive* new_raw_archive();
