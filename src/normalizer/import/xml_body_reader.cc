#include "normalizer/import/xml_body_reader.h"

#include <libxml/parser.h>
#include <libxml/xmlreader.h>

#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <exception>
#include <iostream>
#include <stdexcept>
#include <string>
#include <utility>

#include "normalizer/import/plain_xml_reader.h"
#include "normalizer/import/xml_fields.h"

namespace zv::siem::normalizer {
namespace {

using utils::Dynamic;

// The reader's node types that carry fields; every other type is passed over.
constexpr int kElementNode = XML_READER_TYPE_ELEMENT;
constexpr int kTextNode = XML_READER_TYPE_TEXT;

// Network off; no NOENT, DTDLOAD, DTDATTR, DTDVALID, XINCLUDE or HUGE: entity references stay
// references, no DTD or external entity is fetched, and the library's size and depth limits hold.
constexpr int kReaderOptions = XML_PARSE_NONET;

const char* text(const xmlChar* value) { return reinterpret_cast<const char*>(value); }

// Owns the pull reader of one read. The reader reads the caller's bytes in place through an
// input buffer of its own, which it frees with itself; the bytes outlive it. No encoding is
// forced: UTF-8 unless the document declares another, which the library converts.
class XmlReaderHolder {
  public:
    XmlReaderHolder(const char* data, int length)
        : reader_(xmlReaderForMemory(data, length, nullptr, nullptr, kReaderOptions)) {}
    XmlReaderHolder(const XmlReaderHolder&) = delete;
    XmlReaderHolder& operator=(const XmlReaderHolder&) = delete;
    ~XmlReaderHolder() {
        if (reader_ != nullptr) xmlFreeTextReader(reader_);
    }

    xmlTextReaderPtr reader() const { return reader_; }

    // Moves to the next node; false once the document has ended or the library has failed,
    // after which the walk looks at no further node.
    bool read() {
        if (!ended_ && (reader_ == nullptr || xmlTextReaderRead(reader_) != 1)) ended_ = true;
        return !ended_;
    }
    bool ended() const { return ended_; }

  private:
    xmlTextReaderPtr reader_;
    bool ended_ = false;
};

Dynamic::String elementKey(const XmlReaderHolder& holder) {
    const xmlChar* name = xmlTextReaderConstName(holder.reader());
    if (name == nullptr) return Dynamic::String();
    Dynamic::String key(xmlTextReaderDepth(holder.reader()) == 0 ? "$" : "");
    key.append(text(name));
    return key;
}

// Appends the value of the attribute the reader is on; false when the reader reports none.
// Entity references in it are passed over, as they are in element text: the library's own value
// would expand them, and one internal entity referenced many times over blows a small body up to
// hundreds of megabytes.
bool appendAttributeValue(xmlTextReaderPtr reader, Dynamic::String& value) {
    const xmlNode* node = xmlTextReaderCurrentNode(reader);
    if (node == nullptr) return false;
    // A namespace declaration is an xmlNs, whose type field sits where an xmlNode's does.
    if (node->type == XML_NAMESPACE_DECL) {
        const xmlChar* href = reinterpret_cast<const xmlNs*>(node)->href;
        if (href == nullptr) return false;
        value.append(text(href));
        return true;
    }
    if (node->type != XML_ATTRIBUTE_NODE) return false;
    for (const xmlNode* child = node->children; child != nullptr; child = child->next) {
        if (child->type == XML_TEXT_NODE && child->content != nullptr) {
            value.append(text(child->content));
        }
    }
    return true;
}

// Leaves the reader on the last attribute; the next read continues after the element.
Dynamic::Dictionary readXmlAttributes(const XmlReaderHolder& holder) {
    xmlTextReaderPtr reader = holder.reader();
    Dynamic::Dictionary attributes;
    if (xmlTextReaderNodeType(reader) != kElementNode) return attributes;
    while (xmlTextReaderMoveToNextAttribute(reader) == 1) {
        const xmlChar* name = xmlTextReaderConstName(reader);
        Dynamic::String value;
        if (name == nullptr || !appendAttributeValue(reader, value)) {
            throw std::runtime_error("Internal error");
        }
        attributes.insert(utils::withPrefix("@", Dynamic::String(text(name))),
                          Dynamic(std::move(value)));
    }
    return attributes;
}

// Adds the element the reader is on to the dictionary and returns the element's own dictionary.
Dynamic::Dictionary& addElement(Dynamic::Dictionary& dictionary, XmlReaderHolder& holder) {
    const Dynamic::String key = elementKey(holder);
    return addXmlElement(dictionary, key.view(), readXmlAttributes(holder));
}

void addText(Dynamic::Dictionary& dictionary, const XmlReaderHolder& holder, bool trim) {
    const xmlChar* value = xmlTextReaderConstValue(holder.reader());
    const char* bytes = value == nullptr ? "" : text(value);
    addXmlText(dictionary, bytes, std::strlen(bytes), trim);
}

// Walks the nodes of the reader's current depth into the dictionary. It returns at the first
// node of another depth, or as soon as the walk has ended; the library bounds the nesting, so
// the recursion is bounded too.
void readXmlLevel(Dynamic::Dictionary& dictionary, XmlReaderHolder& holder, bool trim) {
    xmlTextReaderPtr reader = holder.reader();
    const int level = xmlTextReaderDepth(reader);
    while (xmlTextReaderDepth(reader) == level) {
        switch (xmlTextReaderNodeType(reader)) {
            case kElementNode: {
                Dynamic::Dictionary& element = addElement(dictionary, holder);
                if (!holder.read()) return;
                // A deeper node is the element's first child; the child level comes back on the
                // element's end tag, which the next turn passes over.
                if (xmlTextReaderDepth(reader) > level) {
                    readXmlLevel(element, holder, trim);
                    if (holder.ended()) return;
                }
                break;
            }
            case kTextNode:
                addText(dictionary, holder, trim);
                if (!holder.read()) return;
                break;
            default:
                if (!holder.read()) return;
                break;
        }
    }
}

// The library's generic error handler: its reports of a broken document ("Entity: line 1: parser
// error : ...", the line and a caret under the place), a piece at a time, worded as the library's
// default handler words them. The pieces go to std::cerr, which the tool writes through its
// standard-error buffer, so that they stand in input order among the tool's own lines instead of
// jumping ahead of them on descriptor 2; a flush after each piece hands on its whole lines.
void writeLibraryMessage(void*, const char* format, ...) {
    char text[1024];
    va_list arguments;
    va_start(arguments, format);
    const int length = std::vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);
    if (length < 0) return;
    if (static_cast<size_t>(length) < sizeof text) {
        std::cerr.write(text, length);
    } else {
        std::string longer(static_cast<size_t>(length) + 1, '\0');
        va_start(arguments, format);
        std::vsnprintf(longer.data(), longer.size(), format, arguments);
        va_end(arguments);
        std::cerr.write(longer.data(), length);
    }
    std::cerr.flush();
}

void initLibrary() {
    static const bool initialised = [] {
        xmlInitParser();
        // For this thread and for threads made later.
        xmlSetGenericErrorFunc(nullptr, writeLibraryMessage);
        xmlThrDefSetGenericErrorFunc(nullptr, writeLibraryMessage);
        return true;
    }();
    (void)initialised;
}

}  // namespace

Dynamic parseXml(const Dynamic::String& body, Dynamic::Dictionary& target, bool trim,
                 PlainXmlBuffers& buffers) {
    return parseXml(body.data(), body.length(), target, trim, buffers);
}

Dynamic parseXml(const char* data, uint64_t length, Dynamic::Dictionary& target, bool trim,
                 PlainXmlBuffers& buffers) {
    // The library takes the length as an int: a longer body is not handed to it at all, and an
    // empty one has nothing to read.
    if (length == 0 || length > static_cast<uint64_t>(INT_MAX)) return Dynamic(std::move(target));
    // Most bodies are plain documents, which are read without the library at a small part of its
    // cost and with the same result.
    if (readPlainXml(data, length, target, trim, buffers)) return Dynamic(std::move(target));
    return parseXmlWithLibrary(data, length, target, trim);
}

Dynamic parseXmlWithLibrary(const char* data, uint64_t length, Dynamic::Dictionary& target,
                            bool trim) {
    if (length == 0 || length > static_cast<uint64_t>(INT_MAX)) return Dynamic(std::move(target));
    initLibrary();
    try {
        XmlReaderHolder holder(data, static_cast<int>(length));
        if (holder.read()) readXmlLevel(target, holder, trim);
        return Dynamic(std::move(target));
    } catch (const std::exception& error) {
        std::cerr << error.what() << '\n' << std::flush;
        return Dynamic();
    }
}

}  // namespace zv::siem::normalizer
