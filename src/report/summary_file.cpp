#include "report/summary_file.hpp"

#include "io/process_exit.hpp"
#include "io/same_file.hpp"

std::FILE* open_summary(const char* path, const char* orbit_path, const char* product_path) {
  const char* const inputs[] = {orbit_path, product_path};
  return open_summary(path, inputs);
}

std::FILE* open_summary(const char* path, std::span<const char* const> inputs) {
  for (const char* input : inputs) {
    if (same_file(path, input)) {
      std::fprintf(stderr, "ERROR: Summary file %s is an input file\n", path);
      exit_process(kExitFailure);
    }
  }
  std::FILE* file = std::fopen(path, "w");
  if (file == nullptr) {
    std::fprintf(stderr, "ERROR: Could not open summary file %s\n", path);
    exit_process(kExitFailure);
  }
  return file;
}

void write_summary(std::FILE* file, const std::string& text, const char* path) {
  const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
  // fclose flushes: a full disk shows here at the latest.
  const bool closed = std::fclose(file) == 0;
  if (!written || !closed) {
    std::fprintf(stderr, "ERROR: Could not write summary file %s\n", path);
    exit_process(kExitFailure);
  }
}
