// Reading plain XML bodies without the XML library: a document of elements, attributes and
// character data only, in UTF-8, with ASCII names without prefixes, no carriage return, and no
// references but the five predefined entities and character references. For such a document the
// library walk of xml_body_reader.h adds exactly what this reader adds, at a small part of the
// cost; it reads everything else (a DTD, comments, processing instructions, CDATA, other
// encodings, anything malformed or that the library would warn about).
#pragma once

#include <cstdint>
#include <memory>

#include "values/dynamic.h"

namespace zv::siem::normalizer {

// What the reader reuses from document to document, with the memory it grew to: a decoded text,
// the attributes of the tag being read, a key put together, and the last namespace name found
// plain (documents of a run mostly declare the same one). Nothing in them decides a result: the
// buffers are written before they are read, and the namespace name only spares asking the library
// again. The runner keeps one for all its messages; it serves one document at a time. A document
// that made them larger than a megabyte gives them back, so an unusually large body does not hold
// its memory for the rest of the run.
class PlainXmlBuffers {
  public:
    PlainXmlBuffers();
    PlainXmlBuffers(PlainXmlBuffers&&) noexcept;
    PlainXmlBuffers& operator=(PlainXmlBuffers&&) noexcept;
    ~PlainXmlBuffers();

    // The bytes they hold.
    uint64_t bytes() const;

  private:
    friend bool readPlainXml(const char* data, uint64_t length, utils::Dynamic::Dictionary& target,
                             bool trim, PlainXmlBuffers& buffers);
    // The reader's own layout, in plain_xml_reader.cc.
    struct Held;
    std::unique_ptr<Held> held_;
};

// True when the document is plain: its root element has then been added to the target as the
// library walk adds it. False for any other document, the target untouched.
bool readPlainXml(const char* data, uint64_t length, utils::Dynamic::Dictionary& target, bool trim,
                  PlainXmlBuffers& buffers);

}  // namespace zv::siem::normalizer
