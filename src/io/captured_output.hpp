// The standard output and standard error of a stretch of code taken aside, so
// that what a reader writes about one file stays with the caller instead of
// reaching the process's own streams.
#pragma once

#include <string>

// Holds the process's own standard output and standard error (duplicates of
// descriptors 1 and 2), a memory file for what is written to standard error
// meanwhile, and /dev/null for standard output. One object serves any number
// of captures, one after the other, at the cost of a few system calls each:
// nothing grows with their number.
//
// Not thread-safe: descriptors 1 and 2 are the process's. Nothing else may
// write to them in another thread during a capture.
class CapturedOutput {
 public:
  // Opens what the captures need. ok() says whether it could (the system's
  // message in error() when not); the object is then of no use.
  CapturedOutput();
  // Ends a capture under way, then closes what it opened.
  ~CapturedOutput();
  CapturedOutput(const CapturedOutput&) = delete;
  CapturedOutput& operator=(const CapturedOutput&) = delete;

  bool ok() const { return ok_; }
  const std::string& error() const { return error_; }

  // Flushes what stdio and the report's buffer hold for standard output and
  // standard error to where they go now, then points descriptor 1 at
  // /dev/null and descriptor 2 at the empty memory file. Only when ok() and
  // no capture is under way.
  void begin();

  // Flushes stdio and the report's buffer into the capture, points
  // descriptors 1 and 2 back at the process's own, and returns every byte
  // written to standard error since begin() (standard output's are dropped).
  // Returns "" when no capture is under way.
  std::string end();

 private:
  bool ok_ = false;
  bool capturing_ = false;
  std::string error_;
  int saved_out_ = -1;  // the process's own descriptors 1 and 2
  int saved_err_ = -1;
  int null_ = -1;       // /dev/null, written only
  int memory_ = -1;     // the memory file that takes standard error
};
