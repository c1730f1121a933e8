// Reading an XML message body into a dictionary: the root element becomes "$" + its name, each
// element a nested dictionary of its "@" attributes, child elements (a repeated name turns into a
// LIST in document order) and its "!" text. Only the first text of an element is trimmed.
// The body is untrusted: it is read with network access off and no DTD or external entity
// loaded, and entity references are not expanded. The bytes must outlive the call. What the
// library reports about a broken document goes to std::cerr in its own words, as the text of an
// exception caught during a read does.
#pragma once

#include <cstdint>

#include "normalizer/import/plain_xml_reader.h"
#include "normalizer/import/xml_fields.h"
#include "values/dynamic.h"

namespace zv::siem::normalizer {

// DICTIONARY: the read ended, also on a malformed document (what was read before the fault
// stays) and on a body that is empty or longer than the library takes (nothing is added); the
// target's entries have been moved into it and the target is left fit only to be assigned or
// destroyed. NIL: an exception stopped the read and its text went to standard error; the target
// keeps what the walk had added.
utils::Dynamic parseXml(const utils::Dynamic::String& body, utils::Dynamic::Dictionary& target,
                        bool trim, PlainXmlBuffers& buffers);
utils::Dynamic parseXml(const char* data, uint64_t length, utils::Dynamic::Dictionary& target,
                        bool trim, PlainXmlBuffers& buffers);
// The same through the library's pull reader whatever the document; parseXml reads plain
// documents without it (plain_xml_reader.h, with the buffers given) and gives the same.
utils::Dynamic parseXmlWithLibrary(const char* data, uint64_t length,
                                   utils::Dynamic::Dictionary& target, bool trim);

}  // namespace zv::siem::normalizer
