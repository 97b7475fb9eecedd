#include "io/available_cpus.hpp"

#include <sched.h>

#include <algorithm>
#include <charconv>
#include <fstream>
#include <string>

namespace {

// Where the unified (v2) cgroup hierarchy is mounted.
constexpr const char* kCgroupRoot = "/sys/fs/cgroup";

// The processors the quota "<quota> <period>" of a cpu.max file grants,
// rounded up (at most 2^20), or 0 for no limit ("max ...") or a file that cannot be read.
int quota_cpus(const std::string& file) {
  std::ifstream in(file);
  std::string quota;
  long long period = 0;
  if (!(in >> quota >> period) || quota == "max" || period <= 0) return 0;
  long long microseconds = 0;
  const auto [end, error] = std::from_chars(quota.data(), quota.data() + quota.size(), microseconds);
  if (error != std::errc() || end != quota.data() + quota.size() || microseconds <= 0) return 0;
  return static_cast<int>(std::min<long long>((microseconds + period - 1) / period, 1 << 20));
}

// The path of this process's cgroup in the v2 hierarchy ("0::<path>" in
// /proc/self/cgroup), or "" when it has none.
std::string own_cgroup() {
  std::ifstream in("/proc/self/cgroup");
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("0::", 0) == 0) return line.substr(3);
  }
  return "";
}

}  // namespace

int available_cpus() {
  int cpus = 0;
  cpu_set_t set;
  if (sched_getaffinity(0, sizeof set, &set) == 0) cpus = CPU_COUNT(&set);
  if (cpus < 1) cpus = 1;

  // The tightest quota on the way from the process's cgroup to the root.
  std::string group = own_cgroup();
  while (!group.empty() && group != "/") {
    const int granted = quota_cpus(std::string(kCgroupRoot) + group + "/cpu.max");
    if (granted > 0) cpus = std::min(cpus, granted);
    const std::size_t parent = group.find_last_of('/');
    if (parent == std::string::npos) break;
    group.erase(parent);
  }
  return cpus;
}
