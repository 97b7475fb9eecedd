// Standard output for the report: one large buffer written to file
// descriptor 1 with write(2), so that rows are formatted in place instead of
// being copied through stdio. Anything stdio holds for standard output is
// flushed before this buffer's first bytes, so the two keep their order as
// long as stdio is not written to while this buffer holds bytes; a terminal
// gets each committed line at once.
#pragma once

#include <cstddef>

// The largest room one stdout_room call may ask for.
inline constexpr std::size_t kStdoutMaxRoom = std::size_t{1} << 16;  // 64 KiB

// Returns where the next `bytes` characters of standard output are to be
// written, with room for at least `bytes` (at most kStdoutMaxRoom) of them.
// Nothing is output until stdout_commit is called with their end.
char* stdout_room(std::size_t bytes);

// Takes the characters from the last stdout_room position up to `end` into
// the output.
void stdout_commit(const char* end);

// Writes everything committed so far to standard output. Returns false when
// this or any earlier write failed (a full disk, a closed pipe); output after
// a failure is dropped.
bool stdout_flush();

// Appends the `size` bytes at `data` to standard output, after everything
// committed so far. Returns false when this or any earlier write failed.
// Never used while a stdout_room position is open.
bool stdout_write(const char* data, std::size_t size);

// Starts afresh on whatever file descriptor 1 is now (another file, made so
// with dup2 for the next run of a batch), as a new process would: forgets
// an earlier write failure, and the next bytes asked for flush stdio first
// and look again whether it is a terminal. Call stdout_flush first: bytes
// still held are dropped.
void stdout_restart();
