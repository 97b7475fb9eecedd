// Writes seed inputs for fuzz_product: plans that describe the
// repository's own products (the test fixture, the generator's sample) and
// a few of their structural variants.
//   make_product_seeds OUTPUT_DIR PRODUCT.nc:ORBIT NAME ...
// The committed seeds in fuzz/corpus/fuzz_product were made with
//   ncgen -4 -o fixture.nc tests/fixtures/product/product.cdl
//   quelmar-samplegen --orbit orbit.pos --product sample.nc --orbit-duration 400 \
//     --product-start 40 --product-duration 32     (orbit.pos is fuzz/fixed_orbit.pos)
//   make_product_seeds fuzz/corpus/fuzz_product fixture.nc:1 fixture sample.nc:0 sample
// Each PRODUCT.nc (read with the real reader, at most 64 epochs kept) gives
// a seed NAME with orbit choice ORBIT (see fuzz_product.cpp), plus
// variants NAME-<variant> of its structure.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "process_exit_throw.hpp"
#include "product/ncproduct.hpp"
#include "readncproduct.hpp"
#include "product_plan.hpp"

namespace {

void write_seed(const std::string& dir, const std::string& name, const ProductPlan& plan) {
  std::ofstream out(dir + "/" + name, std::ios::binary);
  out << encode_plan(plan);
  if (!out) {
    std::fprintf(stderr, "cannot write %s/%s\n", dir.c_str(), name.c_str());
    std::exit(1);
  }
}

// The plan of a product as read, every structure choice natural.
ProductPlan plan_of(const ncproduct& p, unsigned orbit) {
  ProductPlan plan;
  plan.orbit = static_cast<std::uint8_t>(orbit);
  const double values[kAttributeCount] = {p.ellipsoid.semi_major_axis, p.ellipsoid.flattening, p.latitude_scale, p.longitude_scale,
                                          p.altitude_scale, p.altitude_offset, static_cast<double>(p.altitude_fill),
                                          p.ssha_scale, static_cast<double>(p.ssha_fill)};
  for (int a = 0; a < kAttributeCount; ++a) {
    plan.attributes[a].value_kind = 1;
    plan.attributes[a].value = values[a];
  }
  const std::size_t count = p.count < kMaxPlanEpochs ? p.count : kMaxPlanEpochs;
  for (std::size_t i = 0; i < count; ++i) {
    EpochPlan e;
    e.time_kind = 1;
    e.time = p.time_tai[i];
    e.latitude = p.latitude[i];
    e.longitude = p.longitude[i];
    e.altitude = p.altitude[i];
    e.ssha = p.ssha[i];
    plan.epochs.push_back(e);
  }
  return plan;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4 || argc % 2 != 0) {
    std::fprintf(stderr, "usage: make_product_seeds OUTPUT_DIR PRODUCT.nc:ORBIT NAME ...\n");
    return 2;
  }
  const std::string dir = argv[1];
  for (int i = 2; i + 1 < argc; i += 2) {
    const std::string argument = argv[i];
    const std::size_t colon = argument.rfind(':');
    const std::string path = argument.substr(0, colon);
    const unsigned orbit = static_cast<unsigned>(std::atoi(argument.c_str() + colon + 1));
    const std::string name = argv[i + 1];
    ncproduct product;
    try {
      readncproduct(path.c_str(), &product);
    } catch (const ProcessExit&) {
      std::fprintf(stderr, "cannot read %s\n", path.c_str());
      return 1;
    }
    const ProductPlan plan = plan_of(product, orbit);
    write_seed(dir, name, plan);

    ProductPlan v = plan;
    v.ku_group = 1;  // no "ku": ssha beside the others
    write_seed(dir, name + "-no-ku", v);
    v = plan;
    v.unlimited = 1;
    v.variables[kSsha].data = 2;  // ssha shorter than the others along an unlimited "time"
    write_seed(dir, name + "-unlimited", v);
    v = plan;
    v.variables[kLatitude].type = 5;  // double latitude
    v.variables[kTimeTai].type = 9;   // int64 time
    v.variables[kSsha].type = 2;      // short ssha
    write_seed(dir, name + "-types", v);
    v = plan;
    v.format = 2;  // classic: no groups
    write_seed(dir, name + "-classic", v);
    v = plan;
    v.attributes[kSshaScale].value_kind = 2;  // special value 0: NaN
    v.attributes[kSshaScale].value = 0;
    write_seed(dir, name + "-nan-scale", v);
  }
  ProductPlan claim;
  claim.unlimited = 1;
  claim.claim = 2;  // three billion epochs
  write_seed(dir, "claim", claim);
  write_seed(dir, "empty", ProductPlan{});
  return 0;
}
