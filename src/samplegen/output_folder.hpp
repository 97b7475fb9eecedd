// The folders the generator writes into, checked before anything is written.
#pragma once

#include <string>

namespace samplegen {

// Returns when the folder that is to hold `path` (its parent, or the working
// folder for a bare name) exists and is a folder; otherwise writes
// "quelmar-samplegen: cannot create PATH: ..." naming the folder and what is
// wrong with it (missing, not a folder) to standard error and ends the
// process with kExitFailure. Whether the folder may be written is left to the
// writers, whose messages then say so.
void check_output_folder(const std::string& path);

}  // namespace samplegen
