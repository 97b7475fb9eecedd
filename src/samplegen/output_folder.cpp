#include "output_folder.hpp"

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "io/process_exit.hpp"

namespace samplegen {

void check_output_folder(const std::string& path) {
  namespace fs = std::filesystem;
  const fs::path folder = fs::path(path).parent_path();
  if (folder.empty()) return;
  std::error_code error;
  const fs::file_status status = fs::status(folder, error);
  std::string fault;
  if (status.type() == fs::file_type::not_found) {
    fault = "there is no folder " + folder.string();
  } else if (!error && !fs::is_directory(status)) {
    fault = folder.string() + " is not a folder";
  } else {
    return;  // a folder, or one that cannot be looked at: the writer says why it fails
  }
  std::fprintf(stderr, "quelmar-samplegen: cannot create %s: %s\n", path.c_str(), fault.c_str());
  exit_process(kExitFailure);
}

}  // namespace samplegen
