// splitKeyValues: a list of key-value pairs into a dictionary of STRING values; a pair enters only
// when key and value are both non-empty and the key is new (the first pair of a key wins).
// valueDelimiter 255 selects the nearest-separator mode (a value ends at the next external
// separator); any other value the next-key mode (a value runs to the last external separator
// before the next key, and 0 means values are never enclosed, any other byte the byte that may
// enclose one, with backslash escapes kept). Callers start it at a non-blank byte or at end.
// An empty separator never occurs. Shared by the KEYVALUE token and the keyvalue plugins; never
// throws but for exhausted memory.
#pragma once

#include <cstdint>

#include "values/dynamic.h"

namespace zv::siem::normalizer::logparser::core {

inline constexpr uint8_t kNearestSeparatorMode = 255;

utils::Dynamic::Dictionary splitKeyValues(const char* begin, const char* end,
                                          const utils::Dynamic::String& externalSeparator,
                                          const utils::Dynamic::String& internalSeparator,
                                          uint8_t valueDelimiter);

}  // namespace zv::siem::normalizer::logparser::core
