// How an XML body's elements and texts become fields: the rules that both the library walk
// (xml_body_reader.h) and the plain reader (plain_xml_reader.h) follow, so that the two give the
// same dictionaries.
#pragma once

#include <cstddef>
#include <string_view>

#include "values/dynamic.h"

namespace zv::siem::normalizer {

// Adds an element's dictionary under its key: a new key holds it; a repeated one turns into a
// LIST, in document order, that it is appended to. Returns the element's dictionary where it now
// lies.
utils::Dynamic::Dictionary& addXmlElement(utils::Dynamic::Dictionary& parent, std::string_view key,
                                          utils::Dynamic::Dictionary element);

// Adds a text of the element under "!": the first one, trimmed of spaces, tabs, carriage returns
// and line feeds at both ends when asked; later ones appended as they are (to a STRING only).
void addXmlText(utils::Dynamic::Dictionary& element, const char* text, size_t length, bool trim);

// The text without spaces, tabs, carriage returns and line feeds at either end.
utils::Dynamic::String trimXmlText(utils::Dynamic::String text);

}  // namespace zv::siem::normalizer
