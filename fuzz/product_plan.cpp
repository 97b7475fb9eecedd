#include "product_plan.hpp"

#include <netcdf.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace {

// ---------------------------------------------------------------- encoding

// Reads or writes every field of a plan in one order, so that decoding and
// encoding cannot drift apart. A choice among `count` is stored as one byte
// (decoded modulo `count`).
struct Decoder {
  ByteStream& in;
  void choice(std::uint8_t& v, unsigned count) { v = static_cast<std::uint8_t>(in.pick(count)); }
  void f64(double& v) { v = in.f64(); }
  void i16(std::int16_t& v) { v = in.i16(); }
  void i32(std::int32_t& v) { v = in.i32(); }
};

struct Encoder {
  ByteStreamWriter out;
  void choice(std::uint8_t& v, unsigned) { out.u8(v); }
  void f64(double& v) { out.f64(v); }
  void i16(std::int16_t& v) { out.i16(v); }
  void i32(std::int32_t& v) { out.i32(v); }
};

constexpr unsigned kTypeChoices = 16;  // entries of the type list, natural included
constexpr unsigned kSpecialChoices = 12;

// A number chosen by `kind`: 1, a literal double; 2, the index of a special
// value (stored in `value` as that index); otherwise nothing is stored.
template <class IO>
void number(IO& io, std::uint8_t kind, double& value) {
  if (kind == 1) io.f64(value);
  if (kind == 2) {
    std::uint8_t which = static_cast<std::uint8_t>(value);
    io.choice(which, kSpecialChoices);
    value = which;
  }
}

template <class IO>
void transfer(IO& io, ProductPlan& p, std::size_t epoch_count_hint) {
  io.choice(p.format, 8);
  io.choice(p.data_group, 6);
  io.choice(p.ku_group, 6);
  io.choice(p.time_dim, 8);
  io.choice(p.unlimited, 2);
  io.choice(p.claim, 64);  // mostly no claim
  io.choice(p.orbit, kOrbitChoices);
  io.choice(p.other_length, 16);
  for (AttributePlan& a : p.attributes) {
    io.choice(a.presence, 6);
    io.choice(a.type, kTypeChoices);
    io.choice(a.length, 5);
    io.choice(a.value_kind, 3);
    number(io, a.value_kind, a.value);
  }
  for (VariablePlan& v : p.variables) {
    io.choice(v.placement, 5);
    io.choice(v.type, kTypeChoices);
    io.choice(v.shape, 7);
    io.choice(v.storage, 7);
    io.choice(v.data, 4);
    io.choice(v.values, 4);
  }
  std::uint8_t count = static_cast<std::uint8_t>(epoch_count_hint);
  io.choice(count, kMaxPlanEpochs + 1);
  p.epochs.resize(count);
  for (EpochPlan& e : p.epochs) {
    io.choice(e.time_kind, 6);
    number(io, e.time_kind, e.time);
    if (e.time_kind == 3) io.i16(e.offset);
    io.i32(e.latitude);
    io.i32(e.longitude);
    io.i32(e.altitude);
    io.i32(e.ssha);
  }
}

// ------------------------------------------------------------- the values

// TAI epoch of the first record of the fixed J2 orbit (GPS 762523200 s) plus
// 19 s and 43200 s, and 40 s into the orbit: the generator's sample product.
constexpr double kNaturalFirstEpoch = 762566459.0;  // TAI s

// Special values of attributes and epochs: where conversion and arithmetic change character.
double special_value(unsigned which) {
  static const double values[kSpecialChoices] = {
      std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
      -std::numeric_limits<double>::infinity(), 0.0, -0.0, 1e308, 4.9e-324, 2147483647.0, -2147483648.0,
      4294967296.0, 1.0, -1.0};
  return values[which % kSpecialChoices];
}

double natural_attribute(PlanAttribute a) {
  switch (a) {
    case kSemiMajorAxis: return 6378137.0;
    case kFlattening: return 0.0033528106647474805;
    case kLatitudeScale:
    case kLongitudeScale: return 1e-6;
    case kAltitudeScale: return 1e-4;
    case kAltitudeOffset: return 1300000.0;
    case kSshaScale: return 1e-4;
    default: return 2147483647.0;  // the fill values
  }
}

const char* const kAttributeNames[kAttributeCount] = {
    "ellipsoid_semi_major_axis", "ellipsoid_flattening", "scale_factor", "scale_factor", "scale_factor",
    "add_offset", "_FillValue", "scale_factor", "_FillValue"};
const char* const kAttributeOtherCase[kAttributeCount] = {
    "Ellipsoid_Semi_Major_Axis", "ELLIPSOID_FLATTENING", "Scale_Factor", "scale_Factor", "SCALE_FACTOR",
    "Add_Offset", "_fillvalue", "ScaleFactor", "_FILLVALUE"};
// The variable each attribute belongs to; -1 for the global ones.
const int kAttributeOwner[kAttributeCount] = {-1, -1, kLatitude, kLongitude, kAltitude, kAltitude, kAltitude, kSsha, kSsha};
const char* const kVariableNames[kVariableCount] = {"time_tai", "latitude", "longitude", "altitude", "ssha"};

// Epoch counts a "time" dimension may claim without holding the data: all
// above the 2^31 - 1 epochs a product may hold, so that the reader refuses
// them before allocating, whatever the machine's memory; and all small
// enough that a variable of 16 x 8 bytes per epoch stays below 2^63 bytes
// (beyond, the library cannot create the variable, fails to close the file
// and leaves it open).
const std::size_t kClaims[] = {2147483648u, 3000000000u, 4294967301u, std::size_t{1} << 40, 2147483650u,
                               std::size_t{1} << 44, 4000000000u, 2147483649u, 6000000000u, 8589934592u,
                               std::size_t{1} << 50};

// ---------------------------------------------------------------- writing

// Ids of what the writer made; -1 when not made.
struct Layout {
  int root = -1;
  int data = -1;   // the group the data_01 variables go into (root when data_01 is missing)
  int ku = -1;     // the group ssha goes into (data when ku is missing)
  int time_group = -1;
  int time = -1;   // the dimension the variables use as "time"
  int other = -1;  // the "other" dimension, in the data group
  bool netcdf4 = false;
  int user_types[3] = {-1, -1, -1};  // enum, compound, opaque
};

// The type of entry `choice` of the type list (0: `natural`). The classic
// formats get their six types only: a variable of another type makes the
// library's nc_def_var fail halfway in the netCDF-4 classic model, after
// which closing the file fails and abandoning it (nc_abort) crashes inside
// the library. Their files are refused at the first group anyway.
nc_type list_type(unsigned choice, nc_type natural, const Layout& l) {
  static const nc_type atomic[] = {NC_BYTE, NC_SHORT, NC_INT, NC_FLOAT, NC_DOUBLE, NC_UBYTE, NC_USHORT,
                                   NC_UINT, NC_INT64, NC_UINT64, NC_CHAR, NC_STRING};
  static const nc_type classic[] = {NC_BYTE, NC_SHORT, NC_INT, NC_FLOAT, NC_DOUBLE, NC_CHAR};
  if (choice == 0) return natural;
  if (!l.netcdf4) return classic[choice % 6];
  if (choice <= 12) return atomic[choice - 1];
  return l.user_types[choice - 13];  // -1 when the format has none: the definition fails
}

bool is_user_type(nc_type t, const Layout& l) {
  return t >= 0 && (t == l.user_types[0] || t == l.user_types[1] || t == l.user_types[2]);
}

void define_user_types(Layout* l) {
  if (!l->netcdf4) return;
  int id;
  if (nc_def_enum(l->root, NC_INT, "flag_t", &id) == NC_NOERR) {
    const int zero = 0, one = 1;
    nc_insert_enum(l->root, id, "zero", &zero);
    nc_insert_enum(l->root, id, "one", &one);
    l->user_types[0] = id;
  }
  if (nc_def_compound(l->root, sizeof(std::int32_t), "pair_t", &id) == NC_NOERR) {
    nc_insert_compound(l->root, id, "value", 0, NC_INT);
    l->user_types[1] = id;
  }
  if (nc_def_opaque(l->root, sizeof(std::int32_t), "blob_t", &id) == NC_NOERR) l->user_types[2] = id;
}

// A small int from any double (0 for NaN and infinities): `v` modulo `m`.
int small_int(double v, double m) { return std::isfinite(v) ? static_cast<int>(std::fmod(v, m)) : 0; }

// Values as text, for character and string types.
std::string as_text(double v) {
  char text[40];
  std::snprintf(text, sizeof text, "%.17g", v);
  return text;
}

// Writes `values` as an attribute of type `type`, whatever that type is.
void put_attribute(int group, int varid, const char* name, nc_type type, const std::vector<double>& values,
                   const Layout& l) {
  const std::size_t n = values.size();
  if (type == NC_CHAR) {
    std::string text;
    for (double v : values) text += (text.empty() ? "" : " ") + as_text(v);
    nc_put_att_text(group, varid, name, n == 0 ? 0 : text.size(), text.c_str());
  } else if (type == NC_STRING) {
    std::vector<std::string> texts;
    std::vector<const char*> pointers;
    for (double v : values) texts.push_back(as_text(v));
    for (const std::string& t : texts) pointers.push_back(t.c_str());
    nc_put_att_string(group, varid, name, n, pointers.data());
  } else if (is_user_type(type, l)) {
    std::vector<std::int32_t> raw(n + 1);
    for (std::size_t i = 0; i < n; ++i) raw[i] = small_int(values[i], 2.0);
    nc_put_att(group, varid, name, type, n, raw.data());
  } else {
    nc_put_att_double(group, varid, name, type, n, values.data());
  }
}

// The number of elements along each of a variable's dimensions when writing
// `epochs` epochs along "time".
std::vector<std::size_t> shape_counts(int group, int varid, std::size_t epochs, const Layout& l) {
  int ndims = 0;
  nc_inq_varndims(group, varid, &ndims);
  std::vector<int> dims(static_cast<std::size_t>(ndims));
  if (ndims > 0) nc_inq_vardimid(group, varid, dims.data());
  std::vector<std::size_t> counts;
  for (int d : dims) {
    std::size_t len = 0;
    if (d == l.time) {
      len = epochs;
    } else {
      nc_inq_dimlen(group, d, &len);  // visible from the variable's group
    }
    counts.push_back(len);
  }
  return counts;
}

void write_values(int group, int varid, nc_type type, const std::vector<double>& epoch_values, std::size_t epochs,
                  const Layout& l) {
  const std::vector<std::size_t> counts = shape_counts(group, varid, epochs, l);
  std::size_t total = 1;
  for (std::size_t c : counts) total *= c;
  if (total == 0 || epoch_values.empty()) return;
  std::vector<double> values(total);
  for (std::size_t i = 0; i < total; ++i) values[i] = epoch_values[i % epoch_values.size()];
  const std::vector<std::size_t> start(counts.size() + 1, 0);
  if (type == NC_CHAR) {
    std::string text(total, ' ');
    for (std::size_t i = 0; i < total; ++i) text[i] = static_cast<char>('0' + std::abs(small_int(values[i], 10.0)));
    nc_put_vara_text(group, varid, start.data(), counts.data(), text.data());
  } else if (type == NC_STRING) {
    std::vector<std::string> texts;
    std::vector<const char*> pointers;
    for (double v : values) texts.push_back(as_text(v));
    for (const std::string& t : texts) pointers.push_back(t.c_str());
    nc_put_vara_string(group, varid, start.data(), counts.data(), pointers.data());
  } else if (is_user_type(type, l)) {
    std::vector<std::int32_t> raw(total);
    for (std::size_t i = 0; i < total; ++i) raw[i] = small_int(values[i], 2.0);
    nc_put_vara(group, varid, start.data(), counts.data(), raw.data());
  } else {
    nc_put_vara_double(group, varid, start.data(), counts.data(), values.data());
  }
}

void define_storage(int group, int varid, const VariablePlan& v, std::size_t claim, const Layout& l) {
  if (!l.netcdf4) return;
  int ndims = 0;
  nc_inq_varndims(group, varid, &ndims);
  if (claim > 0 && ndims > 0) {
    // A dimension claiming billions of elements: chunked, so that nothing is
    // allocated for data that is never written.
    std::vector<std::size_t> chunks(static_cast<std::size_t>(ndims), 1);
    chunks[0] = 1024;
    nc_def_var_chunking(group, varid, NC_CHUNKED, chunks.data());
    return;
  }
  switch (v.storage) {
    case 1: nc_def_var_chunking(group, varid, NC_CONTIGUOUS, nullptr); break;
    case 2: {
      std::vector<std::size_t> chunks(static_cast<std::size_t>(ndims) + 1, 3);
      nc_def_var_chunking(group, varid, NC_CHUNKED, chunks.data());
      break;
    }
    case 3: nc_def_var_deflate(group, varid, 1, 1, 5); break;
    case 4: nc_def_var_endian(group, varid, NC_ENDIAN_BIG); break;
    case 5: nc_def_var_fill(group, varid, NC_NOFILL, nullptr); break;
    case 6: nc_def_var_fletcher32(group, varid, NC_FLETCHER32); break;
    default: break;
  }
}

// The stored value of variable `v` at epoch `e`, as the plan makes it.
double planned_value(const ProductPlan& p, int v, std::size_t e) {
  const EpochPlan& ep = p.epochs[e];
  double value;
  switch (v) {
    case kTimeTai:
      switch (ep.time_kind) {
        case 1: value = ep.time; break;
        case 2: value = special_value(static_cast<unsigned>(ep.time)); break;
        case 3: value = natural_epoch(e) + ep.offset / 4.0; break;
        default: value = natural_epoch(e); break;
      }
      break;
    case kLatitude: value = ep.latitude; break;
    case kLongitude: value = ep.longitude; break;
    case kAltitude: value = ep.altitude; break;
    default: value = ep.ssha; break;
  }
  switch (p.variables[v].values) {
    case 1: return value * 4294967296.0;
    case 2: return value + 0.5;
    default: return value;
  }
}

}  // namespace

double natural_epoch(std::size_t i) { return kNaturalFirstEpoch + static_cast<double>(i); }

ProductPlan decode_plan(ByteStream& in) {
  ProductPlan p;
  Decoder d{in};
  transfer(d, p, 0);
  return p;
}

std::string encode_plan(const ProductPlan& plan) {
  ProductPlan copy = plan;
  Encoder e;
  transfer(e, copy, plan.epochs.size());
  return e.out.bytes();
}

bool write_product(const ProductPlan& p, const std::string& path) {
  static const int kFormats[] = {NC_NETCDF4, NC_NETCDF4 | NC_CLASSIC_MODEL, NC_CLASSIC_MODEL, NC_64BIT_OFFSET,
                                 NC_64BIT_DATA, NC_NETCDF4, NC_NETCDF4, NC_NETCDF4};
  const int mode = kFormats[p.format % 8];
  Layout l;
  l.netcdf4 = (mode & NC_NETCDF4) != 0 && (mode & NC_CLASSIC_MODEL) == 0;
  if (nc_create(path.c_str(), mode | NC_CLOBBER, &l.root) != NC_NOERR) return false;
  if (!l.netcdf4) nc_set_fill(l.root, NC_NOFILL, nullptr);
  define_user_types(&l);

  // Groups.
  int extra = -1;
  switch (p.data_group) {
    case 1: l.data = l.root; break;
    case 2: nc_def_grp(l.root, "Data_01", &l.data); break;
    case 3:
      if (nc_def_grp(l.root, "extra", &extra) == NC_NOERR) nc_def_grp(extra, "data_01", &l.data);
      break;
    default: nc_def_grp(l.root, "data_01", &l.data); break;
  }
  if (l.data < 0) l.data = l.root;  // groups need netCDF-4: everything goes to the root group
  switch (p.ku_group) {
    case 1: l.ku = l.data; break;
    case 2: nc_def_grp(l.root, "ku", &l.ku); break;
    case 3: nc_def_grp(l.data, "Ku", &l.ku); break;
    default: nc_def_grp(l.data, "ku", &l.ku); break;
  }
  if (l.ku < 0) l.ku = l.data;

  // Dimensions.
  const std::size_t claim = l.netcdf4 && p.claim > 0 && p.claim <= sizeof kClaims / sizeof kClaims[0]
                                ? kClaims[p.claim - 1] : 0;
  const bool unlimited = p.unlimited == 1;
  const std::size_t epochs = p.epochs.size();
  const std::size_t time_length = unlimited ? NC_UNLIMITED : (claim > 0 ? claim : epochs);
  switch (p.time_dim) {
    case 1: l.time_group = l.root; break;
    case 2: l.time_group = l.ku; break;
    case 3: l.time_group = -1; break;
    case 5: {
      int shadow;
      nc_def_dim(l.data, "time", epochs + 1, &shadow);
      l.time_group = l.root;
      break;
    }
    default: l.time_group = l.data; break;
  }
  if (l.time_group >= 0) {
    nc_def_dim(l.time_group, p.time_dim == 4 ? "Time" : "time", time_length, &l.time);
  } else {
    nc_def_dim(l.data, "epoch", time_length, &l.time);
  }
  nc_def_dim(l.data, "other", p.other_length, &l.other);

  // Variables and their attributes.
  int groups[kVariableCount];
  int ids[kVariableCount];
  nc_type types[kVariableCount];
  for (int v = 0; v < kVariableCount; ++v) {
    const VariablePlan& vp = p.variables[v];
    ids[v] = -1;
    const int natural_group = v == kSsha ? l.ku : l.data;
    const int other_group = v == kSsha ? l.data : (l.ku != l.data ? l.ku : l.root);
    groups[v] = vp.placement == 2 ? other_group : natural_group;
    if (vp.placement == 1) continue;
    types[v] = list_type(vp.type, v == kTimeTai ? NC_DOUBLE : NC_INT, l);
    int dims[2];
    int ndims;
    switch (vp.shape) {
      case 1: ndims = 0; break;
      case 2: ndims = 1; dims[0] = l.other; break;
      case 3: ndims = 2; dims[0] = l.time; dims[1] = l.other; break;
      case 4: ndims = 2; dims[0] = l.other; dims[1] = l.time; break;
      default: ndims = 1; dims[0] = l.time; break;
    }
    if (nc_def_var(groups[v], kVariableNames[v], types[v], ndims, dims, &ids[v]) != NC_NOERR) {
      ids[v] = -1;
      continue;
    }
    define_storage(groups[v], ids[v], vp, claim, l);
  }
  for (int a = 0; a < kAttributeCount; ++a) {
    const AttributePlan& ap = p.attributes[a];
    if (ap.presence == 1) continue;
    const int owner = kAttributeOwner[a];
    int group = l.root;
    int varid = NC_GLOBAL;
    if (owner >= 0) {
      if (ids[owner] < 0) continue;
      group = groups[owner];
      varid = ap.presence == 2 ? NC_GLOBAL : ids[owner];
    } else if (ap.presence == 2) {
      group = l.data;
    }
    const char* name = ap.presence == 3 ? kAttributeOtherCase[a] : kAttributeNames[a];
    const bool fill = a == kAltitudeFill || a == kSshaFill;
    const nc_type natural = fill && owner >= 0 ? types[owner] : NC_DOUBLE;
    const nc_type type = list_type(ap.type, natural, l);
    const double value = ap.value_kind == 1 ? ap.value
                         : ap.value_kind == 2 ? special_value(static_cast<unsigned>(ap.value))
                                              : natural_attribute(static_cast<PlanAttribute>(a));
    const std::size_t length = ap.length == 0 ? 1 : ap.length - 1u;
    put_attribute(group, varid, name, type, std::vector<double>(length, value), l);
  }
  nc_enddef(l.root);

  // Data.
  if (claim > 0) {
    // At most the last element of time_tai, far out: the dimension claims
    // the rest (an unlimited one up to that element), and nothing else is
    // written.
    if (unlimited && ids[kTimeTai] >= 0 && p.variables[kTimeTai].shape == 0) {
      const std::size_t far = claim - 1;
      const double value = 0.0;
      nc_put_var1_double(groups[kTimeTai], ids[kTimeTai], &far, &value);
    }
  } else {
    for (int v = 0; v < kVariableCount; ++v) {
      const VariablePlan& vp = p.variables[v];
      if (ids[v] < 0 || vp.data == 1) continue;
      const std::size_t written = vp.data == 2 ? epochs / 2 : epochs;
      std::vector<double> values;
      for (std::size_t e = 0; e < written; ++e) values.push_back(planned_value(p, v, e));
      // A fixed "time" takes all epochs; fewer written values repeat.
      write_values(groups[v], ids[v], types[v], values, unlimited ? written : epochs, l);
    }
  }
  // A close can fail (a user type the library cannot fill, say) and leave
  // the file open: abandon it then. The library may keep the file's
  // descriptor even so; such a plan counts as not written, a fault of the
  // library's on a file no product is, not of the tool's.
  if (nc_close(l.root) != NC_NOERR) {
    nc_abort(l.root);
    return false;
  }
  return true;
}
