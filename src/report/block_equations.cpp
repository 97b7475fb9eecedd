#include "report/block_equations.hpp"

#include <algorithm>
#include <cmath>

#include "report/newey_west.hpp"

namespace {

// The shortest block, s: the seconds the epochs are summed by.
constexpr double kShortestBlock = 1.0;
// The most halvings of a block's length: 2^62 s is beyond any span.
constexpr int kMostLevel = 62;
// The variance's series of shares is summed over blocks twice as long, as
// often as its lag-one autocorrelation exceeds kMostCorrelation while the
// longer blocks would number at least kFewestBlocks (see variance below).
constexpr double kMostCorrelation = 0.3;
constexpr std::size_t kFewestBlocks = 16;
// The largest autocorrelation the prewhitening takes: Andrews and Monahan's
// bound, beyond which 1 / (1 - rho)^2 grows without bound.
constexpr double kLargestPrewhitening = 0.97;
// The fewest degrees of freedom a standard error is given with: from 2 on
// the quantile below is within 1 % of the exact one (4.2706 against 4.3027),
// at 1 it is 11 % short.
constexpr double kFewestDegreesOfFreedom = 2.0;

// The 97.5 % quantile of the standard normal distribution.
constexpr double kNormal975 = 1.959963984540054;

// The 97.5 % quantile of Student's t distribution of `nu` > 0 degrees of
// freedom, by the Cornish-Fisher expansion in 1 / nu to its fourth term
// (Abramowitz and Stegun, Handbook of Mathematical Functions, 26.7.5):
// within 1e-3 of the exact quantile from nu = 5 on (2.5706 there), 0.03
// at nu = 3; the widening of a standard error it gives is a correction of
// a few per cent where it matters.
double student_t_975(double nu) {
  const double z = kNormal975;
  const double z2 = z * z;
  const double g1 = (z2 + 1.0) * z / 4.0;
  const double g2 = ((5.0 * z2 + 16.0) * z2 + 3.0) * z / 96.0;
  const double g3 = (((3.0 * z2 + 19.0) * z2 + 17.0) * z2 - 15.0) * z / 384.0;
  const double g4 = ((((79.0 * z2 + 776.0) * z2 + 1482.0) * z2 - 1920.0) * z2 - 945.0) * z / 92160.0;
  return z + g1 / nu + g2 / (nu * nu) + g3 / (nu * nu * nu) + g4 / (nu * nu * nu * nu);
}

// The lag-one autocorrelation of `series` over the pairs of adjacent
// blocks; 0 when there is none.
double adjacent_correlation(const std::vector<std::int64_t>& index, const std::vector<double>& series) {
  double lagged = 0.0, own = 0.0;
  for (std::size_t i = 1; i < series.size(); ++i) {
    if (index[i] - index[i - 1] != 1) continue;
    lagged += series[i] * series[i - 1];
    own += series[i - 1] * series[i - 1];
  }
  return own > 0.0 ? lagged / own : 0.0;
}

// The series summed over blocks twice as long: indices halved, the shares
// of equal halved indices added (in order).
void merge_pairs(std::vector<std::int64_t>& index, std::vector<double>& series) {
  std::size_t kept = 0;
  for (std::size_t i = 0; i < index.size(); ++i) {
    const std::int64_t halved = index[i] >> 1;
    if (kept > 0 && index[kept - 1] == halved) {
      series[kept - 1] += series[i];
    } else {
      index[kept] = halved;
      series[kept++] = series[i];
    }
  }
  index.resize(kept);
  series.resize(kept);
}

// The number of blocks merge_pairs would leave.
std::size_t merged_count(const std::vector<std::int64_t>& index) {
  std::size_t count = 0;
  for (std::size_t i = 0; i < index.size(); ++i) {
    if (i == 0 || (index[i] >> 1) != (index[i - 1] >> 1)) ++count;
  }
  return count;
}

// The L of the smallest power of two seconds 2^L, at least kShortestBlock,
// not below `step` (s).
int level_for(double step) {
  int level = 0;
  for (double length = kShortestBlock; length < step && level < kMostLevel; length *= 2.0) ++level;
  return level;
}

// Merges the entries of `index` (and their `stride` sums each) pairwise by
// halves: the indices halved, the sums of entries of equal halved index
// that follow each other added, the first's plus the second's.
void halve(std::vector<std::int64_t>& index, std::vector<double>& sums, std::size_t stride) {
  std::size_t kept = 0;
  for (std::size_t i = 0; i < index.size(); ++i) {
    const std::int64_t halved = index[i] >> 1;  // floor(index / 2), negative indices too
    const double* from = sums.data() + i * stride;
    if (kept > 0 && index[kept - 1] == halved) {
      double* into = sums.data() + (kept - 1) * stride;
      for (std::size_t j = 0; j < stride; ++j) into[j] += from[j];
    } else {
      double* into = sums.data() + kept * stride;
      if (into != from) std::copy(from, from + stride, into);
      index[kept++] = halved;
    }
  }
  index.resize(kept);
  sums.resize(kept * stride);
}

// Adds `count` doubles of `from` to `into`.
void add_sums(double* into, const double* from, std::size_t count) {
  for (std::size_t j = 0; j < count; ++j) into[j] += from[j];
}

// Merges the open block's seconds `open_index`/`open_sums` (one block's at
// `level`, in the order they came) by halves down to the block: returns its
// index, its sums left in the first `stride` of `open_sums`.
std::int64_t merge_open_block(std::vector<std::int64_t>& open_index, std::vector<double>& open_sums,
                              std::size_t stride, int level) {
  // One second alone (an orbit's record every minute) is its block's sums as it is.
  if (open_index.size() == 1) return open_index.front() >>= level;
  for (int pass = 0; pass < level; ++pass) halve(open_index, open_sums, stride);
  // Seconds out of order may leave more than one entry: they are added in order.
  for (std::size_t i = 1; i < open_index.size(); ++i) add_sums(open_sums.data(), open_sums.data() + i * stride, stride);
  return open_index.front();
}

// Closes the open block: its seconds `open_index`/`open_sums` merged into
// the block (merge_open_block), whose sums join the closed blocks
// `index`/`blocks`: added to the last when it is the same block (its first
// half, closed before the blocks were lengthened), else appended, the
// blocks merged by halves first (`level` then one more) when they already
// number `most`. Empties the open block.
void close_block(std::vector<std::int64_t>& open_index, std::vector<double>& open_sums, std::size_t stride,
                 int& level, std::size_t most, std::vector<std::int64_t>& index, std::vector<double>& blocks) {
  if (open_index.empty()) return;
  std::int64_t k = merge_open_block(open_index, open_sums, stride, level);
  const auto add_or_append = [&] {
    if (!index.empty() && index.back() == k) {
      add_sums(blocks.data() + (index.size() - 1) * stride, open_sums.data(), stride);
      return true;
    }
    return false;
  };
  if (!add_or_append()) {
    if (index.size() == most) {
      halve(index, blocks, stride);
      ++level;
      k >>= 1;
    }
    if (!add_or_append()) {
      index.push_back(k);
      blocks.insert(blocks.end(), open_sums.begin(), open_sums.begin() + static_cast<std::ptrdiff_t>(stride));
    }
  }
  open_index.clear();
  open_sums.clear();
}

// The unknowns the fit takes from the series w . share over the blocks of
// equal index >> halvings (the blocks of step 1 of variance), 0 ... p: for
// each such block C, its shares a_C and leverages H_C summed over the blocks
// it holds, s_C = w . a_C its share of the estimate's error and q_C = w . H_C
// a_C the part of it the fit takes back (share_B = gross_B - H_B sum_D
// gross_D, so that q_C / s_C is C's leverage on the estimate); the
// leverages weighted by s_C^2 and summed, G sum q_C s_C / sum s_C^2. Some
// 1 for a mean (the time offset, a translation alone), near p where the
// unknowns' terms look alike over the blocks (the radial bias and the
// harmonics over few revolutions). p where every share is 0.
double taken_unknowns(const BlockEquations::Solution& s, std::span<const double> w, int halvings) {
  const std::size_t p = s.theta.size();
  std::vector<double> a(p), h(p * p);
  double taken = 0.0, own = 0.0;
  std::size_t blocks = 0;
  for (std::size_t b = 0; b < s.index.size(); ++b) {
    const double* share = s.shares.data() + b * p;
    const double* leverage = s.leverages.data() + b * p * p;
    for (std::size_t j = 0; j < p; ++j) a[j] += share[j];
    for (std::size_t j = 0; j < p * p; ++j) h[j] += leverage[j];
    const bool last = b + 1 == s.index.size() || (s.index[b + 1] >> halvings) != (s.index[b] >> halvings);
    if (!last) continue;
    double sc = 0.0, qc = 0.0;
    for (std::size_t j = 0; j < p; ++j) {
      sc += w[j] * a[j];
      double ha = 0.0;
      for (std::size_t k = 0; k < p; ++k) ha += h[j * p + k] * a[k];
      qc += w[j] * ha;
    }
    taken += qc * sc;
    own += sc * sc;
    ++blocks;
    std::fill(a.begin(), a.end(), 0.0);
    std::fill(h.begin(), h.end(), 0.0);
  }
  const double unknowns = static_cast<double>(p);
  if (!(own > 0.0)) return unknowns;
  return std::clamp(static_cast<double>(blocks) * taken / own, 0.0, unknowns);
}

}  // namespace

BlockEquations::BlockEquations(std::size_t unknowns)
    : unknowns_(unknowns), stride_(unknowns + unknowns * unknowns) {
  // Room for the most blocks at once: address space alone until the blocks
  // fill it (some 5.5 MB at 6 unknowns), where growing by doubling would copy
  // the blocks at every step.
  index_.reserve(kMaxBlocks);
  blocks_.reserve(kMaxBlocks * stride_);
}

void BlockEquations::add_terms(double* into, const double* g, const double* m) const {
  add_sums(into, g, unknowns_);
  add_sums(into + unknowns_, m, unknowns_ * unknowns_);
}

void BlockEquations::note_epoch(double ttai) {
  if (!started_) {
    started_ = true;
    first_ttai_ = ttai;
  } else if (level_ < 0 && ttai != first_ttai_) {
    level_ = level_for(std::fabs(ttai - first_ttai_));
  }
}

double* BlockEquations::second_sums(std::int64_t f) {
  if (!open_index_.empty()) {
    if (open_index_.back() == f) return open_sums_.data() + (open_index_.size() - 1) * stride_;
    // A second other than the first's comes after a step, which set the level.
    const int level = std::max(level_, 0);
    if ((f >> level) != (open_index_.front() >> level)) {
      int closing_level = level;
      close_block(open_index_, open_sums_, stride_, closing_level, kMaxBlocks, index_, blocks_);
      level_ = closing_level;
    }
  }
  open_index_.push_back(f);
  open_sums_.resize(open_sums_.size() + stride_, 0.0);
  return open_sums_.data() + (open_index_.size() - 1) * stride_;
}

void BlockEquations::add(double ttai, const double* g, const double* m) {
  note_epoch(ttai);
  add_terms(second_sums(static_cast<std::int64_t>(std::floor(ttai / kShortestBlock))), g, m);
  ++epochs_;
}

void BlockEquations::add_second(const SecondSums& second, const double* sums) {
  note_epoch(second.first_ttai);
  if (!std::isnan(second.next_ttai)) note_epoch(second.next_ttai);
  add_sums(second_sums(second.second), sums, stride_);
  epochs_ += second.epochs;
}

BlockEquations::Solution BlockEquations::solve() const {
  Solution s;
  const std::size_t p = unknowns_;
  if (epochs_ == 0) return s;
  // The blocks with the open one closed: the closed blocks as they are and
  // the open one merged apart, either added to the last (`last`) or one
  // more; only where closing it would merge the blocks by halves (at
  // kMaxBlocks) are they copied and closed as add() would close them.
  std::vector<std::int64_t> open_index = open_index_;
  std::vector<double> open_sums = open_sums_;
  std::vector<std::int64_t> merged_index;
  std::vector<double> merged_blocks;
  const std::vector<std::int64_t>* index = &index_;
  const double* closed = blocks_.data();
  std::size_t closed_count = index_.size();
  std::vector<double> last;  // the last block's sums with the open block's added
  std::int64_t extra_index = 0;
  bool extra = false;  // the open block is one more block, its sums in open_sums
  if (!open_index.empty()) {
    const int level = std::max(level_, 0);
    const std::int64_t k = open_index.front() >> level;  // the block's index, as merging it gives
    if (!index_.empty() && index_.back() == k) {
      merge_open_block(open_index, open_sums, stride_, level);
      last.assign(blocks_.end() - static_cast<std::ptrdiff_t>(stride_), blocks_.end());
      add_sums(last.data(), open_sums.data(), stride_);
    } else if (index_.size() < kMaxBlocks) {
      merge_open_block(open_index, open_sums, stride_, level);
      extra = true;
      extra_index = k;
    } else {
      merged_index = index_;
      merged_blocks = blocks_;
      int merged_level = level;
      close_block(open_index, open_sums, stride_, merged_level, kMaxBlocks, merged_index, merged_blocks);
      index = &merged_index;
      closed = merged_blocks.data();
      closed_count = merged_index.size();
    }
  }
  const std::size_t g = closed_count + (extra ? 1 : 0);
  const auto block_at = [&](std::size_t b) -> const double* {
    if (b == closed_count) return open_sums.data();
    if (!last.empty() && b + 1 == closed_count) return last.data();
    return closed + b * stride_;
  };
  // The sums over every epoch: the blocks' sums, in block order.
  std::vector<double> total(stride_, 0.0);
  for (std::size_t b = 0; b < g; ++b) {
    const double* block = block_at(b);
    for (std::size_t j = 0; j < stride_; ++j) total[j] += block[j];
  }
  s.theta.assign(p, 0.0);
  std::vector<double> inverse(p * p);
  if (!solve_small_system(p, total.data() + p, total.data(), s.theta.data()) ||
      !invert_small_matrix(p, total.data() + p, inverse.data())) {
    s.theta.clear();
    return s;
  }
  s.solved = true;
  s.index = *index;
  if (extra) s.index.push_back(extra_index);
  // Each block's residual sums psi_B = g_B - M_B theta, then A^-1 psi_B. The
  // residual sums subtract the fitted part from the block's sums; a bias of
  // B over a spread s loses some log10(B / s) of the double's 16 digits
  // there, harmless to an error's few digits.
  s.shares.assign(g * p, 0.0);
  s.leverages.assign(g * p * p, 0.0);
  std::vector<double> psi(p);
  for (std::size_t b = 0; b < g; ++b) {
    const double* block = block_at(b);
    for (std::size_t j = 0; j < p; ++j) {
      double r = block[j];
      for (std::size_t k = 0; k < p; ++k) r -= block[p + j * p + k] * s.theta[k];
      psi[j] = r;
    }
    for (std::size_t j = 0; j < p; ++j) {
      double share = 0.0;
      for (std::size_t k = 0; k < p; ++k) share += inverse[j * p + k] * psi[k];
      s.shares[b * p + j] = share;
    }
    // The block's leverages A^-1 M_B.
    for (std::size_t j = 0; j < p; ++j) {
      for (std::size_t k = 0; k < p; ++k) {
        double h = 0.0;
        for (std::size_t l = 0; l < p; ++l) h += inverse[j * p + l] * block[p + l * p + k];
        s.leverages[(b * p + j) * p + k] = h;
      }
    }
  }
  return s;
}

double BlockEquations::Solution::variance(std::span<const double> w) const {
  const std::size_t p = theta.size();
  if (!solved || w.size() != p || shares.size() != index.size() * p || leverages.size() != shares.size() * p) {
    return std::nan("");
  }
  std::vector<double> series(index.size());
  for (std::size_t b = 0; b < index.size(); ++b) {
    double x = 0.0;
    for (std::size_t j = 0; j < p; ++j) x += w[j] * shares[b * p + j];
    series[b] = x;
  }
  // 1. Longer blocks while the shares stay correlated.
  std::vector<std::int64_t> merged = index;
  int halvings = 0;
  while (adjacent_correlation(merged, series) > kMostCorrelation && merged_count(merged) >= kFewestBlocks) {
    merge_pairs(merged, series);
    ++halvings;
  }
  const double g = static_cast<double>(merged.size());
  if (!(g > static_cast<double>(p))) return std::nan("");
  // 2. Prewhitening; Kendall's correction takes out the downward bias of a
  // lag-one autocorrelation from few terms, some (1 + 3 rho) / G.
  const double rho_hat = adjacent_correlation(merged, series);
  const double rho = std::clamp(rho_hat + (1.0 + 3.0 * rho_hat) / g, 0.0, kLargestPrewhitening);
  std::vector<double> whitened(series.size());
  for (std::size_t i = 0; i < series.size(); ++i) {
    const bool follows = i > 0 && merged[i] - merged[i - 1] == 1;
    whitened[i] = series[i] - (follows ? rho * series[i - 1] : 0.0);
  }
  const double long_run = newey_west_variance(merged, whitened) / ((1.0 - rho) * (1.0 - rho));
  // 3. The degrees of freedom the fit takes: its unknowns in this estimate,
  // each the Bartlett kernel's span of L + 1 blocks.
  const double span = static_cast<double>(newey_west_lag(merged, whitened) + 1);
  const double left = g - taken_unknowns(*this, w, halvings) * span;
  if (!(left >= kFewestDegreesOfFreedom)) return std::nan("");
  const double widening = student_t_975(left) / kNormal975;
  return long_run * ((g - 1.0) / left) * widening * widening;
}
