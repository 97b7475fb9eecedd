// The decompression filters every orbit reader accepts, set up once for
// each libarchive reader.
#pragma once

#include <cstddef>
#include <string_view>

struct archive;

// Enables on the libarchive reader `a` the four filters the orbit files come
// compressed with: gzip, Unix compress, bzip2 and xz, all in-process (none
// runs an external program). libarchive recognises each by the content's
// magic bytes, not by the file name.
void support_compression_filters(struct archive* a);

// Opens `path` read-only for a libarchive reader: returns its descriptor, or
// -1 (nothing left open) when it cannot be opened or is a directory.
// `empty` tells a regular file of no bytes, which has no format for
// libarchive to recognise and reads as an empty content.
int open_archive_file(const char* path, bool* empty);

// The bytes of a file's start that starts_like_archive_compression needs.
inline constexpr std::size_t kArchiveMagicBytes = 10;

// Whether `start`, the first bytes of a file (kArchiveMagicBytes of them,
// or the whole file when shorter), begin as a stream that libarchive
// decompresses and zlib does not: Unix compress (1F 9D), bzip2 ("BZh", a
// block size '1' to '9', then the magic of a block or of the stream's end),
// xz (FD '7zXZ' 00), or a zip archive's first member ("PK" 03 04). Text
// never begins so, even a pos_vek line's first word.
bool starts_like_archive_compression(std::string_view start);

// The name of the compression `start` (as above) begins as: "gzip" (1F 8B),
// "compress", "bzip2", "xz" or "zip" (a zip archive); null for none.
const char* compression_name(std::string_view start);
