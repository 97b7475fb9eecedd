#include "product/classic_header.hpp"

#include <algorithm>
#include <cstdint>
#include <set>
#include <string_view>
#include <vector>

#include "io/mapped_file.hpp"

// The netCDF classic format, as its grammar reads:
//   header    = magic numrecs dim_list gatt_list var_list
//   magic     = 'C' 'D' 'F' VERSION        (1: classic, 2: 64-bit offset)
//   numrecs   = NON_NEG | STREAMING
//   dim_list  = ABSENT | NC_DIMENSION nelems [dim ...]
//   att_list  = ABSENT | NC_ATTRIBUTE nelems [attr ...]
//   var_list  = ABSENT | NC_VARIABLE nelems [var ...]
//   ABSENT    = ZERO ZERO
//   dim       = name dim_length               (length 0: the record dimension)
//   attr      = name nc_type nelems [values]  (values padded to 4 bytes)
//   var       = name nelems [dimid ...] vatt_list nc_type vsize begin
//   name      = nelems namestring             (padded to 4 bytes)
//   begin     = OFFSET                        (32 bits in CDF-1, 64 in CDF-2)
// Every integer is big-endian, 32 bits but the CDF-2 begin.
//
// The data section follows the header: each non-record variable's values at
// its begin, then the records, each holding one slab of every record
// variable at its begin plus the record's index times the record size. The
// record size is the sum of the record variables' slabs, each padded to 4
// bytes, but for a file with a single record variable, whose slabs follow
// each other unpadded.

namespace {

constexpr std::uint32_t kTagAbsent = 0x00;
constexpr std::uint32_t kTagDimension = 0x0A;
constexpr std::uint32_t kTagVariable = 0x0B;
constexpr std::uint32_t kTagAttribute = 0x0C;
// numrecs of a file written as a stream, whose record count is not stated.
constexpr std::uint32_t kStreaming = 0xFFFFFFFFu;
// vsize of a variable whose size does not fit in 32 bits.
constexpr std::uint32_t kVsizeTooLarge = 0xFFFFFFFFu;
// The largest size in bytes of a variable, or of a record's slab of a record
// variable, in CDF-1 and in CDF-2 (rounded up to 4 bytes, it must fit in
// the signed or unsigned 32-bit vsize), but for the last non-record
// variable of a file without record variables and the last record variable.
constexpr std::uint64_t kCdf1MaxVariableBytes = 0x7FFFFFFFu - 3;
constexpr std::uint64_t kCdf2MaxVariableBytes = 0xFFFFFFFFu - 3;
// The largest NON_NEG, counts and lengths being signed 32-bit integers.
constexpr std::uint64_t kNonNegMax = 0x7FFFFFFFu;
// The library's limits on a name's bytes (NC_MAX_NAME) and on a variable's
// dimensions (NC_MAX_VAR_DIMS).
constexpr std::uint64_t kMaxNameBytes = 256;
constexpr std::uint64_t kMaxVariableDims = 1024;
// Fields are padded to multiples of 4 bytes.
constexpr std::uint64_t kAlignment = 4;
// The largest 64-bit OFFSET (signed).
constexpr std::uint64_t kOffset64Max = 0x7FFFFFFFFFFFFFFFu;
// The sizes in bytes of the external types NC_BYTE (1) to NC_DOUBLE (6).
constexpr std::uint64_t kTypeBytes[] = {0, 1, 1, 2, 4, 4, 8};
constexpr std::uint32_t kLastType = 6;

// The first fault met; thrown from deep in the parse to its entry point.
struct Fault {
  std::string text;
};

[[noreturn]] void fail(std::string text) { throw Fault{std::move(text)}; }

std::string number(std::uint64_t n) { return std::to_string(n); }

std::uint64_t round_up(std::uint64_t n) { return (n + kAlignment - 1) / kAlignment * kAlignment; }

// a * b, or a fault `what` when it does not fit in 64 bits.
std::uint64_t times(std::uint64_t a, std::uint64_t b, const std::string& what) {
  std::uint64_t product = 0;
  if (__builtin_mul_overflow(a, b, &product)) fail(what);
  return product;
}

// a + b, or a fault `what` when it does not fit in 64 bits.
std::uint64_t plus(std::uint64_t a, std::uint64_t b, const std::string& what) {
  std::uint64_t sum = 0;
  if (__builtin_add_overflow(a, b, &sum)) fail(what);
  return sum;
}

// A name as it may be printed on one line.
std::string printable(std::string_view name) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (const unsigned char c : name) {
    if (c < 0x20 || c == 0x7F) {
      out += "\\x";
      out += kHex[c >> 4];
      out += kHex[c & 0xF];
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

struct Dimension {
  std::uint64_t length;  // 0 for the record dimension
};

struct Variable {
  std::string label;  // "variable lat"
  std::vector<std::uint32_t> dims;
  std::uint32_t type;
  std::uint32_t vsize;
  std::uint64_t begin;
};

// Reads the header field after field, each checked against the bytes left.
class HeaderParser {
 public:
  HeaderParser(const unsigned char* file, std::size_t size) : file_(file), size_(size) {}

  void parse() {
    if (size_ < 4) fail("the file is too short for a netCDF classic header (" + number(size_) + " bytes)");
    if (file_[0] != 'C' || file_[1] != 'D' || file_[2] != 'F') fail("not a netCDF classic file (no CDF signature)");
    if (file_[3] == 5) fail("CDF-5 is not read");
    if (file_[3] != 1 && file_[3] != 2) fail("unknown netCDF classic version byte " + number(file_[3]));
    wide_offsets_ = file_[3] == 2;
    pos_ = 4;
    numrecs_ = u32("number of records", "the header");
    // The netCDF library takes a streaming count literally, as four billion
    // records, so such a file cannot be read.
    if (numrecs_ == kStreaming) fail("the number of records is not stated (a streaming file), which is not read");
    if (numrecs_ > kNonNegMax) fail("the number of records " + number(numrecs_) + " is negative");
    dimensions();
    attributes("global attribute", "");
    variables();
    data();
  }

  // The bytes the header has shown the file must hold so far.
  std::uint64_t stated() const { return stated_; }

 private:
  // The next big-endian 32-bit integer, `what` of `item`.
  std::uint32_t u32(const std::string& what, const std::string& item) {
    need(4, what, item);
    const unsigned char* p = file_ + pos_;
    pos_ += 4;
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
  }

  std::uint64_t u64(const std::string& what, const std::string& item) {
    const std::uint64_t high = u32(what, item);
    return (high << 32) | u32(what, item);
  }

  // A count or length: a NON_NEG.
  std::uint64_t non_neg(const std::string& what, const std::string& item) {
    const std::uint32_t n = u32(what, item);
    if (n > kNonNegMax) fail(item + ": " + what + " " + number(n) + " is negative");
    return n;
  }

  // Fails unless `bytes` more bytes follow.
  void need(std::uint64_t bytes, const std::string& what, const std::string& item) {
    stated_ = std::max(stated_, bytes > kOffset64Max - pos_ ? kOffset64Max : pos_ + bytes);
    if (bytes > size_ - pos_) {
      fail(item + ": the file ends inside " + what + " (offset " + number(pos_) + ", " + number(bytes) +
           " bytes needed, file of " + number(size_) + " bytes)");
    }
  }

  // A list's tag and count: 0 for an absent list.
  std::uint64_t list_header(std::uint32_t tag, const std::string& list) {
    const std::uint32_t got = u32("its tag", list);
    const std::uint64_t count = non_neg("count", list);
    if (got == kTagAbsent) {
      if (count != 0) fail(list + ": absent, but with a count of " + number(count));
    } else if (got != tag) {
      fail(list + ": tag " + number(got) + " where " + number(tag) + " or an absent list belongs");
    }
    return count;
  }

  // A name, checked, printable; `item` names what it belongs to.
  std::string name(const std::string& item) {
    const std::uint64_t length = non_neg("the length of its name", item);
    if (length == 0) fail(item + ": empty name");
    if (length > kMaxNameBytes) {
      fail(item + ": name of " + number(length) + " bytes, longer than the " + number(kMaxNameBytes) + " allowed");
    }
    need(round_up(length), "its name", item);
    const std::string_view text(reinterpret_cast<const char*>(file_ + pos_), length);
    pos_ += round_up(length);
    if (text.find('\0') != std::string_view::npos) fail(item + ": name holds a NUL byte");
    return printable(text);
  }

  // Adds `name` to `names`, failing when it is there already.
  static void unique(std::set<std::string>& names, const std::string& name, const std::string& item) {
    if (!names.insert(name).second) fail(item + ": name " + name + " used twice");
  }

  std::uint32_t type(const std::string& item) {
    const std::uint32_t t = u32("its type", item);
    if (t == 0 || t > kLastType) fail(item + ": unknown type " + number(t));
    return t;
  }

  void dimensions() {
    const std::uint64_t count = list_header(kTagDimension, "dimension list");
    std::set<std::string> names;
    // Each dimension takes at least 12 bytes, so the loop ends with the file.
    for (std::uint64_t id = 0; id < count; ++id) {
      const std::string item = "dimension " + number(id);
      const std::string n = name(item);
      const std::string named = item + " (" + n + ")";
      unique(names, n, named);
      const std::uint64_t length = non_neg("length", named);
      if (length == 0) {
        if (record_dim_) {
          fail(named + ": length 0 for a non-record dimension (dimension " + number(*record_dim_) +
               " is the record dimension)");
        }
        record_dim_ = static_cast<std::uint32_t>(id);
      }
      dims_.push_back(Dimension{length});
    }
  }

  // An attribute list; `kind` is "global attribute" or "attribute",
  // `owner` the variable's name ("" for global attributes).
  void attributes(const std::string& kind, const std::string& owner) {
    const std::string list = owner.empty() ? "global attribute list" : "attribute list of variable " + owner;
    const std::uint64_t count = list_header(kTagAttribute, list);
    std::set<std::string> names;
    for (std::uint64_t i = 0; i < count; ++i) {
      const std::string n = name(owner.empty() ? kind + " " + number(i) : kind + " " + number(i) + " of variable " + owner);
      const std::string item = "attribute " + owner + ":" + n;
      unique(names, n, item);
      const std::uint32_t t = type(item);
      const std::uint64_t values = non_neg("its number of values", item);
      // Both factors are below 2^31 and 8: no overflow.
      const std::uint64_t bytes = values * kTypeBytes[t];
      need(round_up(bytes), "its " + number(values) + " values", item);
      pos_ += round_up(bytes);
    }
  }

  void variables() {
    const std::uint64_t count = list_header(kTagVariable, "variable list");
    std::set<std::string> names;
    for (std::uint64_t id = 0; id < count; ++id) {
      const std::string n = name("variable " + number(id));
      Variable v;
      v.label = "variable " + n;
      unique(names, n, v.label);
      const std::uint64_t rank = non_neg("its number of dimensions", v.label);
      if (rank > kMaxVariableDims) {
        fail(v.label + ": " + number(rank) + " dimensions, more than the " + number(kMaxVariableDims) + " allowed");
      }
      need(rank * 4, "its " + number(rank) + " dimension ids", v.label);
      for (std::uint64_t k = 0; k < rank; ++k) {
        const std::uint32_t dim = u32("its dimension ids", v.label);
        if (dim >= dims_.size()) {
          fail(v.label + ": dimension id " + number(dim) + " where the file has " + number(dims_.size()) + " dimensions");
        }
        if (record_dim_ && dim == *record_dim_ && k != 0) {
          fail(v.label + ": the record dimension (dimension " + number(dim) + ") is its dimension " + number(k) +
               ", not its first");
        }
        v.dims.push_back(dim);
      }
      attributes("attribute", n);
      v.type = type(v.label);
      v.vsize = u32("its size (vsize)", v.label);
      if (wide_offsets_) {
        v.begin = u64("its data offset", v.label);
        if (v.begin > kOffset64Max) fail(v.label + ": data offset " + number(v.begin) + " is negative");
      } else {
        v.begin = non_neg("data offset", v.label);
      }
      vars_.push_back(std::move(v));
    }
  }

  // The data of every variable: in the order of the variables, non-record
  // ones first, then the record ones within each record, none overlapping
  // another or the header; each within the size the format allows; each
  // within the file.
  void data() {
    struct Extent {
      const Variable* var;
      std::uint64_t bytes;  // of the whole variable, or of one record's slab
    };
    std::vector<Extent> fixed, record;
    for (const Variable& v : vars_) {
      const bool is_record = !v.dims.empty() && record_dim_ && v.dims.front() == *record_dim_;
      const std::string overflow = v.label + ": the product of its dimension lengths overflows";
      std::uint64_t values = 1;
      for (std::size_t k = is_record ? 1 : 0; k < v.dims.size(); ++k) {
        values = times(values, dims_[v.dims[k]].length, overflow);
      }
      // Sizes are file offsets, which are signed 64-bit integers.
      const std::uint64_t bytes = times(values, kTypeBytes[v.type], overflow);
      if (bytes > kOffset64Max) fail(overflow);
      if (v.vsize != kVsizeTooLarge && v.vsize < bytes) {
        fail(v.label + ": vsize " + number(v.vsize) + " is smaller than its data (" + number(bytes) + " bytes" +
             (is_record ? " per record)" : ")"));
      }
      (is_record ? record : fixed).push_back(Extent{&v, bytes});
    }
    const std::uint64_t max_bytes = wide_offsets_ ? kCdf2MaxVariableBytes : kCdf1MaxVariableBytes;
    for (const std::vector<Extent>* part : {&fixed, &record}) {
      for (std::size_t i = 0; i < part->size(); ++i) {
        const bool last = i + 1 == part->size() && (part == &record || record.empty());
        if ((*part)[i].bytes > max_bytes && !last) {
          fail((*part)[i].var->label + ": " + number((*part)[i].bytes) + " bytes" +
               (part == &record ? " per record" : "") + ", more than the " + number(max_bytes) +
               " bytes this format allows for any but the last variable");
        }
      }
    }
    // Each variable's data begins at or after the end of the one before
    // (each padded to 4 bytes), the first after the header.
    std::uint64_t end = pos_;
    std::string before = "the header";
    for (const std::vector<Extent>* part : {&fixed, &record}) {
      for (const Extent& e : *part) {
        if (e.var->begin < end) {
          fail(e.var->label + ": data (offset " + number(e.var->begin) + ") begins inside " + before +
               ", which ends at offset " + number(end));
        }
        end = plus(e.var->begin, round_up(e.bytes), e.var->label + ": the end of its data overflows");
        before = "the data of " + e.var->label;
      }
    }
    // Every variable's data is measured against the file, the first fault
    // told after, so that stated_ is the end of them all.
    std::optional<std::string> past_end;
    for (const Extent& e : fixed) {
      stated_ = std::max(stated_, e.var->begin + e.bytes);  // no overflow: within `end` above
      if (!past_end && (e.bytes > size_ || e.var->begin > size_ - e.bytes)) {
        past_end = e.var->label + ": data (offset " + number(e.var->begin) + ", " + number(e.bytes) +
                   " bytes) runs past the end of the file (" + number(size_) + " bytes)";
      }
    }
    if (numrecs_ == 0) {
      if (past_end) fail(*past_end);
      return;
    }
    // A single record variable's slabs follow each other unpadded.
    std::uint64_t record_size = 0;
    // No overflow: the sum is at most the end of the last one's data, computed above.
    for (const Extent& e : record) record_size += round_up(e.bytes);
    if (record.size() == 1) record_size = record.front().bytes;
    for (const Extent& e : record) {
      const std::string overflow = e.var->label + ": the end of its data overflows";
      const std::uint64_t last_begin = plus(e.var->begin, times(numrecs_ - 1, record_size, overflow), overflow);
      stated_ = std::max(stated_, plus(last_begin, e.bytes, overflow));
      if (!past_end && (e.bytes > size_ || last_begin > size_ - e.bytes)) {
        past_end = e.var->label + ": data of record " + number(numrecs_ - 1) + " (offset " + number(last_begin) +
                   ", " + number(e.bytes) + " bytes) runs past the end of the file (" + number(size_) + " bytes)";
      }
    }
    if (past_end) fail(*past_end);
  }

  const unsigned char* file_;
  std::uint64_t size_;
  std::uint64_t pos_ = 0;
  bool wide_offsets_ = false;
  std::uint64_t numrecs_ = 0;
  std::optional<std::uint32_t> record_dim_;
  std::uint64_t stated_ = 0;
  std::vector<Dimension> dims_;
  std::vector<Variable> vars_;
};

}  // namespace

std::optional<std::string> classic_header_fault(const unsigned char* file, std::size_t size,
                                                std::uint64_t* stated_bytes) {
  HeaderParser parser(file, size);
  std::optional<std::string> fault;
  try {
    parser.parse();
  } catch (const Fault& f) {
    fault = f.text;
  }
  if (stated_bytes != nullptr) *stated_bytes = parser.stated();
  return fault;
}

std::optional<std::string> classic_file_fault(const char* path, std::uint64_t* stated_bytes) {
  if (stated_bytes != nullptr) *stated_bytes = 0;
  const MappedFile mapped(path);
  if (!mapped.ok()) return std::nullopt;
  return classic_header_fault(mapped.data(), mapped.size(), stated_bytes);
}
