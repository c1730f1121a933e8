// Reading plain XML bodies without the XML library: a document of elements, attributes and
// character data only, in UTF-8, with ASCII names without prefixes, no carriage return, and no
// references but the five predefined entities and character references. For such a document the
// library walk of xml_body_reader.h adds exactly what this reader adds, at a small part of the
// cost; it reads everything else (a DTD, comments, processing instructions, CDATA, other
// encodings, anything malformed or that the library would warn about).
#pragma once

#include <cstdint>

#include "values/dynamic.h"

namespace zv::siem::normalizer {

// True when the document is plain: its root element has then been added to the target as the
// library walk adds it. False for any other document, the target untouched.
bool readPlainXml(const char* data, uint64_t length, utils::Dynamic::Dictionary& target, bool trim);

// The bytes the reader keeps on this thread between documents (its reused buffers). A document
// that made them larger than a megabyte gives them back, so an unusually large body does not hold
// its memory for the rest of the run.
uint64_t plainXmlKeptBytes();

}  // namespace zv::siem::normalizer
