// The two inputs of the EOF check through quelmar itself, from a real EOF
// file: the file with every second record left out, and a product whose
// epochs are the left-out epochs and whose positions are the left-out
// records (tests/support/thinned_eof.hpp). bench/sp3_product_check.sh runs
// quelmar on them and sums up its differences file.
//   eof_thin_product FILE.EOF THINNED.EOF PRODUCT.nc
#include <cstdio>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "io/process_exit.hpp"
#include "samplegen/product_writer.hpp"
#include "thinned_eof.hpp"

namespace {

[[noreturn]] void fail(const std::string& message) {
  std::fprintf(stderr, "ERROR: %s\n", message.c_str());
  exit_process(kExitFailure);
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() != 3) fail("usage: eof_thin_product FILE.EOF THINNED.EOF PRODUCT.nc");
  std::string error;
  const std::optional<quelmar_test::ThinnedSp3> thinned = quelmar_test::thin_eof(args[0], &error);
  if (!thinned) fail(error);
  const std::optional<samplegen::PackedProduct> product = quelmar_test::left_out_product(*thinned, &error);
  if (!product) fail(error);
  std::ofstream out(args[1], std::ios::binary | std::ios::trunc);
  out << thinned->text;
  out.close();
  if (!out) fail("Could not write file " + args[1]);
  samplegen::write_product(args[2], *product);
  std::printf("%s: %lld records, %lld kept in %s, %zu left-out records in %s\n", args[0].c_str(),
              static_cast<long long>(thinned->epochs), static_cast<long long>(thinned->kept_epochs), args[1].c_str(),
              product->time_tai.size(), args[2].c_str());
  exit_process(kExitSuccess);
}
