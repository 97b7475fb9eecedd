/*
 * Merges the pairs of a recurring key and spells keys as attribute name endings, building a new
 * result each time and leaving the argument as it was.
 */
#include "orbit/orbit_provenance.hpp"

#include <algorithm>

OrbitProvenance provenance_by_key(const OrbitProvenance& provenance) {
  OrbitProvenance by_key;
  for (const auto& pair : provenance) {
    const std::string& key = pair.first;
    // A linear search of the result itself, with no map, keeps the keys in first-seen order.
    const auto same = std::find_if(by_key.begin(), by_key.end(), [&key](const auto& kept) { return kept.first == key; });
    if (same == by_key.end()) {
      by_key.push_back(pair);
    } else {
      same->second.append(kProvenanceJoin).append(pair.second);
    }
  }
  return by_key;
}

std::string provenance_attribute_key(std::string_view key) {
  if (key.empty()) return "_";
  std::string name(key);
  for (char& c : name) {
    if (c >= 'A' && c <= 'Z') {
      c = static_cast<char>(c - 'A' + 'a');
    } else if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_')) {
      c = '_';
    }
  }
  return name;
}
