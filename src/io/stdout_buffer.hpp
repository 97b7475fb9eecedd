// Standard output for the report: its text written to file descriptor 1
// with write(2), not copied through stdio. Small pieces gather in one buffer
// into larger writes; large ones go out as they are. Anything stdio holds
// for standard output is flushed before this module's first bytes, so the
// two keep their order as long as stdio is not written to while this
// module holds bytes; a terminal gets each piece at once.
#pragma once

#include <cstddef>

// Writes everything gathered so far to standard output. Returns false when
// this or any earlier write failed (a full disk, a closed pipe); output after
// a failure is dropped.
bool stdout_flush();

// Appends the `size` bytes at `data` to standard output, after everything
// written or gathered so far. Returns false when this or any earlier write
// failed.
bool stdout_write(const char* data, std::size_t size);

// Starts afresh on whatever file descriptor 1 is now (another file, made so
// with dup2 for the next run of a batch), as a new process would: forgets
// an earlier write failure, and the next bytes flush stdio first and look
// again whether it is a terminal. Call stdout_flush first: bytes still held
// are dropped.
void stdout_restart();
