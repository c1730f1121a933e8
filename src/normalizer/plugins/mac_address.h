// The three MAC address notations brought to the canonical text: six pairs of upper-case
// hexadecimal digits joined by colons (00:1A:2B:3C:4D:5E). Each function expects its notation's
// length (12, 14 and 17 bytes) and returns whether the text fits the notation; on success the
// string holds the canonical text, on failure a partly converted text the caller drops.
#pragma once

#include "values/dynamic.h"

namespace zv::siem::normalizer::details {

// 001a2b3c4d5e
bool normalizeMacPlainHex(utils::Dynamic::String& text);
// 001a.2b3c.4d5e
bool normalizeMacDotted(utils::Dynamic::String& text);
// 00-1a-2b-3c-4d-5e or 00:1a:2b:3c:4d:5e; one separator throughout.
bool normalizeMacSeparated(utils::Dynamic::String& text);

}  // namespace zv::siem::normalizer::details
