// The -diffs file's compression measured on its own series: reads every
// variable of a -diffs file and times, on one thread, the shuffle and the
// zlib stream of each chunk (processor time) for each chunk length, encoder and level, with
// the total compressed size. Chooses the encoder and the chunk length of the
// writer (src/report/diffs_file.cpp).
//   build-bench/bench/bench_diffs_deflate DIFFS.nc [REPEATS]
#include <netcdf.h>
#include <zlib.h>

#include <algorithm>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "report/shuffle_deflate.hpp"

namespace {

struct Series {
  std::string name;
  std::size_t element_size;
  std::vector<unsigned char> bytes;
};

void check(int status, const char* what) {
  if (status != NC_NOERR) {
    std::fprintf(stderr, "%s: %s\n", what, nc_strerror(status));
    std::exit(1);
  }
}

std::vector<Series> read_series(const char* path) {
  int ncid = -1;
  check(nc_open(path, NC_NOWRITE, &ncid), path);
  int nvars = 0;
  check(nc_inq_nvars(ncid, &nvars), "nc_inq_nvars");
  std::vector<Series> all;
  for (int v = 0; v < nvars; ++v) {
    char name[NC_MAX_NAME + 1];
    nc_type type;
    int ndims = 0, dim = 0;
    check(nc_inq_var(ncid, v, name, &type, &ndims, nullptr, nullptr), "nc_inq_var");
    if (ndims != 1) continue;
    check(nc_inq_vardimid(ncid, v, &dim), "nc_inq_vardimid");
    std::size_t n = 0, size = 0;
    check(nc_inq_dimlen(ncid, dim, &n), "nc_inq_dimlen");
    check(nc_inq_type(ncid, type, nullptr, &size), "nc_inq_type");
    Series s{name, size, std::vector<unsigned char>(n * size)};
    check(nc_get_var(ncid, v, s.bytes.data()), name);
    all.push_back(std::move(s));
  }
  nc_close(ncid);
  return all;
}

// Processor time of this thread, s: fairer than wall time on a shared machine.
double thread_seconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: bench_diffs_deflate DIFFS.nc [REPEATS]\n");
    return 2;
  }
  const int repeats = argc > 2 ? std::atoi(argv[2]) : 3;
  const std::vector<Series> series = read_series(argv[1]);
  std::size_t raw = 0;
  for (const Series& s : series) raw += s.bytes.size();
  std::printf("%zu variables, %.1f MB of values; processor time, the least of %d runs, one thread\n", series.size(), raw / 1e6,
              repeats);
  std::printf("%-11s %5s %7s %10s %9s\n", "encoder", "level", "chunk", "MB", "seconds");
  struct Encoder {
    const char* name;
    DeflateEncoder encoder;
    int level;
  };
  const Encoder encoders[] = {{"zlib", DeflateEncoder::kZlib, 1},
                              {"libdeflate", DeflateEncoder::kLibdeflate, 1},
                              {"libdeflate", DeflateEncoder::kLibdeflate, 2},
                              {"noise-st", DeflateEncoder::kLibdeflateNoiseStored, 1},
                              {"noise-st", DeflateEncoder::kLibdeflateNoiseStored, 2}};
  std::vector<unsigned char> scratch, out;
  for (const std::size_t chunk : {8192, 16384, 32768}) {
    for (const Encoder& e : encoders) {
      double best = 1e30;
      std::size_t total = 0;
      for (int r = 0; r < repeats; ++r) {
        total = 0;
        const double start = thread_seconds();
        for (const Series& s : series) {
          const std::size_t chunk_bytes = chunk * s.element_size;
          for (std::size_t at = 0; at < s.bytes.size(); at += chunk_bytes) {
            const std::size_t n = std::min(chunk_bytes, s.bytes.size() - at);
            if (!shuffle_deflate(s.bytes.data() + at, n, s.element_size, e.level, e.encoder, &scratch, &out)) return 1;
            total += out.size();
            // Once: the stream decodes to the shuffled bytes (zlib's own decoder).
            if (r == 0) {
              std::vector<unsigned char> back(n);
              uLongf length = n;
              if (uncompress(back.data(), &length, out.data(), out.size()) != Z_OK || length != n ||
                  back != scratch) {
                std::fprintf(stderr, "%s level %d: a chunk of %s does not decode\n", e.name, e.level, s.name.c_str());
                return 1;
              }
            }
          }
        }
        best = std::min(best, thread_seconds() - start);
      }
      std::printf("%-11s %5d %7zu %10.2f %9.3f\n", e.name, e.level, chunk, total / 1e6, best);
    }
  }
  // Where the time goes with the writer's choice: each variable's share.
  std::printf("\nper variable, noise-st level 2, chunks of 16384: MB in, MB out, stored planes, seconds\n");
  for (const Series& s : series) {
    const std::size_t chunk_bytes = 16384 * s.element_size;
    double best = 1e30;
    std::size_t total = 0, planes = 0, chunks = 0;
    for (int r = 0; r < repeats; ++r) {
      total = planes = chunks = 0;
      const double start = thread_seconds();
      for (std::size_t at = 0; at < s.bytes.size(); at += chunk_bytes) {
        const std::size_t n = std::min(chunk_bytes, s.bytes.size() - at);
        if (!shuffle_deflate(s.bytes.data() + at, n, s.element_size, 2, DeflateEncoder::kLibdeflateNoiseStored,
                             &scratch, &out)) {
          return 1;
        }
        total += out.size();
        planes += noise_planes(scratch.data(), n, s.element_size);
        ++chunks;
      }
      best = std::min(best, thread_seconds() - start);
    }
    std::printf("  %-24s %7.2f %7.2f %5.2f %7.3f\n", s.name.c_str(), s.bytes.size() / 1e6, total / 1e6,
                static_cast<double>(planes) / chunks, best);
  }
  return 0;
}
