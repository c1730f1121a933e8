// mapAt: the checked lookup of the ordered maps keyed by vertex id. A missing key throws
// std::out_of_range with the fixed text "invalid map<K, T> key", which the rules loader reports.
#pragma once

#include <stdexcept>

namespace zv::siem::normalizer::logparser {

inline constexpr const char* kInvalidMapKey = "invalid map<K, T> key";

template <class Map>
auto& mapAt(Map& map, const typename Map::key_type& key) {
    auto found = map.find(key);
    if (found == map.end()) throw std::out_of_range(kInvalidMapKey);
    return found->second;
}

}  // namespace zv::siem::normalizer::logparser
