// Comparisons of whole outputs for the tests that runs differing only in
// their threads, or in the lengths they read and compute in, tell the same.
#pragma once

#include <filesystem>
#include <string>

namespace quelmar_test {

// The bytes of the -diffs file `path`, once its `history` (the date and the
// command line, which names the thread count) is replaced by a text of the
// same length: the rest of the file must not depend on how the run went.
std::string diffs_bytes(const std::filesystem::path& path);

// Expects `text` to be `expected`, naming the first line where it is not:
// GoogleTest's own diff of two strings takes memory of the product of their
// lengths, more than a machine has for two reports of megabytes.
void expect_same_text(const std::string& text, const std::string& expected, const char* what);

}  // namespace quelmar_test
