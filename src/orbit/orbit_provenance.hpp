// Who made an orbit and how, as the outputs write it: the (key, value) pairs
// an orbit reader gives in OrbitFacts::provenance, whatever the format.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

// (key, value) pairs, in the order a reader met them.
using OrbitProvenance = std::vector<std::pair<std::string, std::string>>;

// What joins the values of a key that recurs (an SP3 file's comment lines).
inline constexpr std::string_view kProvenanceJoin = "\n";

// `provenance` with one pair per key: the keys in the order of their first
// pair, the values of a key that recurs joined with kProvenanceJoin in
// their order. The --describe line, the summary and the -diffs file all
// write this.
OrbitProvenance provenance_by_key(const OrbitProvenance& provenance);

// `key` as it ends a netCDF attribute name (orbit_provenance_KEY): ASCII
// letters in lower case, digits and '_' as they are, every other byte '_';
// "_" for an empty key.
std::string provenance_attribute_key(std::string_view key);
