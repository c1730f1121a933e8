// Byte-order reversal of a NUMBER over 16, 32 or 64 bits. Each gives NIL unless the argument is a
// NUMBER from 0 to the width's largest unsigned value whose reversal is at most 2^63 - 1 (for 64
// bits: unless its lowest byte is at most 127).
#pragma once

#include "values/dynamic.h"

namespace zv::siem::normalizer::details {

utils::Dynamic flipEndianness16(const utils::Dynamic& value);
utils::Dynamic flipEndianness32(const utils::Dynamic& value);
utils::Dynamic flipEndianness64(const utils::Dynamic& value);

}  // namespace zv::siem::normalizer::details
