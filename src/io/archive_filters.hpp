// The decompression filters every orbit reader accepts, set up once for
// each libarchive reader.
#pragma once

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
