// quelmar: compares an altimetry product's positions with a precise orbit.
//
// Scans the command line, opens the summary file if one is asked for, reads
// the orbit file into the orbit table, runs the product step, writes the
// summary, and turns the outcome into the exit status.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include <sys/stat.h>

#include "orbit/orbit_table.hpp"
#include "orbit/readposvekfile.hpp"
#include "process_exit.hpp"
#include "product/interpPosVekToncfile.hpp"
#include "product/run_summary.hpp"
#include "product/summary_json.hpp"

namespace {

// The orbit table, filled once by the orbit reader and read by the product step.
double torb[kOrbitCapacity];
double Xorb[kOrbitCapacity];
double Yorb[kOrbitCapacity];
double Zorb[kOrbitCapacity];

// Writes the usage text to standard output.
void usage() {
  std::fputs(
      "\n"
      "Usage: this routine will interpolate a QXL 418Q pos_vek orbit file to epochs specified in an input netCDF file.\n"
      "       The routine returns the geodetic coordinates of the interpolated orbit.\n"
      "       The latitude, longitude and altitude are computed using the Earth's flattening coefficient and semi-major axis\n"
      "       specified in the global attributes of the netCDF file input.\n"
      "       The epochs in pos_vek orbit files are in GPS time since Jan 1, 2000 12:00:00.\n"
      "       The TAI epochs from the altimetry product files is used which are TAI time since Jan 1, 2000 00:00:00.\n"
      "       TAI time - GPS time = 19.0 secondsOptions:\n"
      "   -posvek: name of pos_vek orbit file in uncompressed format (required)\n"
      "   -netcdf:  name of netCDF altimetry file (required)\n"
      "Example:\n"
      "   ./quelmar.e -posvek 2016-05-16.QMR7.leo_ef.pos \\ \n",
      stdout);
  std::fputs("\n", stdout);
}

bool is_help(const char* word) {
  return std::strcmp(word, "-h") == 0 || std::strcmp(word, "-H") == 0 || std::strcmp(word, "-help") == 0;
}

// Whether `a` and `b` name one existing file (the same device and inode).
bool same_file(const char* a, const char* b) {
  struct stat sa;
  struct stat sb;
  return stat(a, &sa) == 0 && stat(b, &sb) == 0 && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

// Opens the summary file `path` for writing, created or emptied, before any
// work starts, so that a summary that could not be written fails the run at
// once rather than after it. Opening an input for writing would empty it:
// that is refused too. Either failure writes its "ERROR: ..." line and ends
// the process with kExitFailure.
std::FILE* open_summary(const char* path, const char* orbit_path, const char* product_path) {
  if (same_file(path, orbit_path) || same_file(path, product_path)) {
    std::fprintf(stderr, "ERROR: Summary file %s is an input file\n", path);
    exit_process(kExitFailure);
  }
  std::FILE* file = std::fopen(path, "w");
  if (file == nullptr) {
    std::fprintf(stderr, "ERROR: Could not open summary file %s\n", path);
    exit_process(kExitFailure);
  }
  return file;
}

// Writes `text` to the summary file `file` (named `path`) and closes it. A
// summary that did not reach the file writes "ERROR: Could not write summary
// file <path>" and ends the process with kExitFailure.
void write_summary(std::FILE* file, const std::string& text, const char* path) {
  const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
  // fclose flushes: a full disk shows here at the latest.
  const bool closed = std::fclose(file) == 0;
  if (!written || !closed) {
    std::fprintf(stderr, "ERROR: Could not write summary file %s\n", path);
    exit_process(kExitFailure);
  }
}

}  // namespace

int main(int argc, char* argv[]) {
  if (argc < 2) {
    usage();
    exit_process(kExitSuccess);
  }

  // Positions in argv of the file names; 0 (the program name) means not given.
  std::int32_t posvek_at = 0;
  std::int32_t netcdf_at = 0;
  std::int32_t summary_at = 0;
  for (std::int32_t i = 1; i < argc;) {
    if (is_help(argv[i])) {
      usage();
      exit_process(kExitSuccess);
    }
    std::int32_t next = i + 1;
    const char* word = argv[i];
    if (std::strcmp(word, "-posvek") == 0) {
      if (next >= argc) break;
      posvek_at = next;
      // The value just taken is examined as a word of its own below, so an
      // orbit file named "-netcdf" also acts as that option.
      word = argv[next];
      next = i + 2;
    }
    if (std::strcmp(word, "-netcdf") == 0) {
      if (next >= argc) break;
      netcdf_at = next;
      ++next;
    }
    // Like "-netcdf": its value is taken whatever it is spelled, and an
    // orbit file named "-summary" acts as this option too.
    if (std::strcmp(word, "-summary") == 0) {
      if (next >= argc) break;
      summary_at = next;
      ++next;
    }
    i = next;
  }
  if (posvek_at == 0) {
    std::fputs("-posvek option is required.\n", stdout);
    exit_process(kExitFailure);
  }
  if (netcdf_at == 0) {
    std::fputs("-netcdf option is required.\n", stdout);
    exit_process(kExitFailure);
  }
  const char* orbit_path = argv[posvek_at];
  const char* product_path = argv[netcdf_at];
  const char* summary_path = summary_at != 0 ? argv[summary_at] : nullptr;
  std::FILE* summary_file = summary_path != nullptr ? open_summary(summary_path, orbit_path, product_path) : nullptr;

  std::int32_t count = 0;
  if (readposvekfile(torb, Xorb, Yorb, Zorb, &count, orbit_path, kOrbitCapacity) == 1) {
    std::fprintf(stderr, "ERROR: Could not read file %s\n", orbit_path);
    exit_process(kExitFailure);
  }
  RunSummary summary;
  if (interpPosVekToncfile(product_path, torb, Xorb, Yorb, Zorb, count,
                           summary_file != nullptr ? &summary : nullptr) == 1) {
    std::fprintf(stderr, "ERROR: Could not interpolate orbit file to times on netCDF file %s\n", product_path);
    exit_process(kExitFailure);
  }
  // After the report's final line, which has reached standard output.
  if (summary_file != nullptr) {
    write_summary(summary_file, summary_json(summary, orbit_path, product_path), summary_path);
  }
  exit_process(kExitSuccess);
}
