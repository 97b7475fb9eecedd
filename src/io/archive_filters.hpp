// The decompression filters every orbit reader accepts, set up once for
// each libarchive reader.
#pragma once

struct archive;

// Enables on the libarchive reader `a` the four filters the orbit files come
// compressed with: gzip, Unix compress, bzip2 and xz, all in-process (none
// runs an external program). libarchive recognises each by the content's
// magic bytes, not by the file name.
void support_compression_filters(struct archive* a);
