#include "normalizer/import/plain_xml_reader.h"

#include <libxml/uri.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "normalizer/import/xml_fields.h"
#include "values/ascii.h"

namespace zv::siem::normalizer {

namespace {

using utils::ArgRef;
using utils::Dynamic;

// Deeper documents, and longer names, are left to the library, which has limits of its own.
constexpr int kMaxDepth = 128;
constexpr size_t kMaxNameLength = 256;

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n'; }

// The blank bytes of a text node as the library tells them (a character reference can give a
// carriage return); a text of them alone is no text node for the walk.
bool isTextBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

bool isNameStart(char c) { return utils::isAsciiLetter(c) || c == '_'; }

constexpr bool isNameCharByte(char c) {
    return utils::isAsciiLetter(c) || c == '_' || utils::isAsciiDigit(c) || c == '-' || c == '.';
}

// The bytes that character data copies as they are.
constexpr bool isPlainTextByteOf(char c) {
    const auto b = static_cast<unsigned char>(c);
    return (b >= 0x20 && b < 0x80 && c != '<' && c != '&' && c != '>') || c == '\t' || c == '\n';
}

// The bytes of an attribute value copied as they are: the others end a run (the quotes, a
// reference, a tab or line feed that becomes a space, a byte of 0x80 and up, a byte that fails
// the read).
constexpr bool isPlainValueByteOf(char c) {
    const auto b = static_cast<unsigned char>(c);
    return b >= 0x20 && b < 0x80 && c != '<' && c != '&' && c != '"' && c != '\'';
}

// The classes above as one table, so that the scans test a byte with one load.
enum ByteClass : uint8_t { kNameChar = 1, kPlainText = 2, kPlainValue = 4 };

constexpr auto kByteClasses = [] {
    struct Table {
        uint8_t bytes[256];
    } table{};
    for (int i = 0; i < 256; ++i) {
        const char c = static_cast<char>(i);
        table.bytes[i] = static_cast<uint8_t>((isNameCharByte(c) ? kNameChar : 0) |
                                              (isPlainTextByteOf(c) ? kPlainText : 0) |
                                              (isPlainValueByteOf(c) ? kPlainValue : 0));
    }
    return table;
}();

bool hasClass(char c, ByteClass byteClass) {
    return (kByteClasses.bytes[static_cast<unsigned char>(c)] & byteClass) != 0;
}

bool isNameChar(char c) { return hasClass(c, kNameChar); }

// A code point the document may hold (XML's Char production).
bool isXmlChar(uint32_t c) {
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) ||
           (c >= 0xE000 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0x10FFFF);
}

void appendUtf8(std::string& out, uint32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

struct Attribute {
    std::string_view name;
    std::string value;
};

// The reader's buffers (plain_xml_reader.h): a decoded text, the attributes of the tag being
// read, a key put together, the last namespace name found plain.
struct ReaderBuffers {
    std::string decoded;
    std::vector<Attribute> declarations;
    std::vector<Attribute> others;
    std::string key;
    std::string lastPlainNamespace;

    uint64_t bytes() const {
        uint64_t total = decoded.capacity() + key.capacity() + lastPlainNamespace.capacity() +
                         (declarations.capacity() + others.capacity()) * sizeof(Attribute);
        for (const Attribute& attribute : declarations) total += attribute.value.capacity();
        for (const Attribute& attribute : others) total += attribute.value.capacity();
        return total;
    }
    // Swapped out rather than assigned: a string assigned an empty one keeps its memory.
    void giveBack() {
        std::string().swap(decoded);
        std::vector<Attribute>().swap(declarations);
        std::vector<Attribute>().swap(others);
        std::string().swap(key);
        std::string().swap(lastPlainNamespace);
    }
};

constexpr uint64_t kKeptBufferBytes = 1 << 20;

// A recursive descent over the document that gives up, returning false, at the first thing that
// is not plain. Texts are decoded into one reused buffer.
class PlainReader {
  public:
    PlainReader(const char* data, uint64_t length, bool trim, ReaderBuffers& buffers)
        : p_(data),
          end_(data + length),
          trim_(trim),
          decoded_(buffers.decoded),
          declarations_(buffers.declarations),
          others_(buffers.others),
          key_(buffers.key),
          lastPlainNamespace_(buffers.lastPlainNamespace) {}

    // The whole document: the prolog, the root element (its name and dictionary), and nothing
    // but blanks after it.
    bool read(std::string_view& rootName, Dynamic::Dictionary& root) {
        if (!prolog() || !element(0, rootName, root)) return false;
        skipBlanks();
        return p_ == end_;
    }

  private:
    bool at(std::string_view text) const {
        return static_cast<size_t>(end_ - p_) >= text.size() &&
               std::memcmp(p_, text.data(), text.size()) == 0;
    }

    // The end of the run of bytes of the class from p on. The scans run over locals: a store to
    // the member position could change any byte as far as the compiler knows.
    const char* runEnd(const char* p, ByteClass byteClass) const {
        const char* const end = end_;
        // Four bytes a turn while four are left: one end test for four bytes.
        for (; end - p >= 4; p += 4) {
            if (!hasClass(p[0], byteClass)) return p;
            if (!hasClass(p[1], byteClass)) return p + 1;
            if (!hasClass(p[2], byteClass)) return p + 2;
            if (!hasClass(p[3], byteClass)) return p + 3;
        }
        while (p != end && hasClass(*p, byteClass)) ++p;
        return p;
    }

    bool skipBlanks() {
        const char* start = p_;
        const char* p = start;
        const char* const end = end_;
        while (p != end && isBlank(*p)) ++p;
        p_ = p;
        return p != start;
    }

    bool name(std::string_view& out) {
        const char* start = p_;
        if (p_ == end_ || !isNameStart(*p_)) return false;
        p_ = runEnd(start + 1, kNameChar);
        if (static_cast<size_t>(p_ - start) > kMaxNameLength) return false;
        out = std::string_view(start, static_cast<size_t>(p_ - start));
        return true;
    }

    // An optional XML declaration (version 1.0; optionally the encoding UTF-8 and a standalone
    // flag, in that order), then blanks before the root element.
    bool prolog() {
        if (at("<?xml") && end_ - p_ > 5 && isBlank(p_[5])) {
            p_ += 5;
            std::string_view key;
            std::string value;
            skipBlanks();
            if (!pseudoAttribute(key, value) || key != "version" || value != "1.0") return false;
            for (const std::string_view optional : {"encoding", "standalone"}) {
                const char* before = p_;
                if (!skipBlanks() || at("?>")) break;
                if (!pseudoAttribute(key, value)) return false;
                if (key != optional) {
                    if (optional == "standalone" || key != "standalone") return false;
                    p_ = before;  // no encoding: read the standalone flag in the next turn
                    continue;
                }
                if (key == "encoding" && !isUtf8Name(value)) return false;
                if (key == "standalone" && value != "yes" && value != "no") return false;
            }
            skipBlanks();
            if (!at("?>")) return false;
            p_ += 2;
        }
        skipBlanks();
        return true;
    }

    static bool isUtf8Name(const std::string& value) {
        return utils::equalsIgnoringAsciiCase(value, "utf-8");
    }

    // name Eq quoted-value, as in the XML declaration (plain ASCII values only).
    bool pseudoAttribute(std::string_view& key, std::string& value) {
        if (!name(key)) return false;
        skipBlanks();
        if (p_ == end_ || *p_ != '=') return false;
        ++p_;
        skipBlanks();
        if (p_ == end_ || (*p_ != '"' && *p_ != '\'')) return false;
        const char quote = *p_++;
        const char* start = p_;
        while (p_ != end_ && *p_ != quote) {
            if (!isNameChar(*p_)) return false;
            ++p_;
        }
        if (p_ == end_) return false;
        value.assign(start, p_);
        ++p_;
        return true;
    }

    // Decodes one character or entity reference after its '&' into out.
    bool reference(std::string& out) {
        static constexpr std::pair<std::string_view, char> kEntities[] = {
            {"lt;", '<'}, {"gt;", '>'}, {"amp;", '&'}, {"quot;", '"'}, {"apos;", '\''}};
        for (const auto& [entity, c] : kEntities) {
            if (at(entity)) {
                p_ += entity.size();
                out += c;
                return true;
            }
        }
        if (p_ == end_ || *p_ != '#') return false;
        ++p_;
        const bool hex = p_ != end_ && *p_ == 'x';
        if (hex) ++p_;
        uint32_t code = 0;
        int digits = 0;
        for (; p_ != end_ && *p_ != ';'; ++p_, ++digits) {
            const char c = *p_;
            uint32_t digit;
            if (utils::isAsciiDigit(c)) {
                digit = static_cast<uint32_t>(c - '0');
            } else if (hex && utils::isAsciiHexDigit(c)) {
                digit = static_cast<uint32_t>(utils::toAsciiLower(c) - 'a' + 10);
            } else {
                return false;
            }
            if (digits >= 7) return false;
            code = code * (hex ? 16 : 10) + digit;
        }
        if (p_ == end_ || digits == 0 || !isXmlChar(code)) return false;
        ++p_;
        appendUtf8(out, code);
        return true;
    }

    // Copies one UTF-8 sequence of a character the document may hold.
    bool multibyte(std::string& out) {
        const auto* s = reinterpret_cast<const unsigned char*>(p_);
        const auto left = static_cast<size_t>(end_ - p_);
        uint32_t code;
        size_t size;
        if (s[0] >= 0xC2 && s[0] <= 0xDF) {
            size = 2;
            code = s[0] & 0x1Fu;
        } else if (s[0] >= 0xE0 && s[0] <= 0xEF) {
            size = 3;
            code = s[0] & 0x0Fu;
        } else if (s[0] >= 0xF0 && s[0] <= 0xF4) {
            size = 4;
            code = s[0] & 0x07u;
        } else {
            return false;
        }
        if (left < size) return false;
        for (size_t i = 1; i < size; ++i) {
            if ((s[i] & 0xC0) != 0x80) return false;
            code = (code << 6) | (s[i] & 0x3Fu);
        }
        // Overlong forms and values beyond U+10FFFF; surrogates and the non-characters fail the
        // character test.
        if ((size == 3 && code < 0x800) || (size == 4 && code < 0x10000) || !isXmlChar(code)) {
            return false;
        }
        out.append(p_, size);
        p_ += size;
        return true;
    }

    // Character data up to the next '<' (or the end), as text_: the bytes in the document when
    // they need no decoding (most texts), else decoded into decoded_.
    bool characterData() {
        const char* start = p_;
        p_ = runEnd(start, kPlainText);
        if (p_ == end_ || *p_ == '<') {
            text_ = std::string_view(start, static_cast<size_t>(p_ - start));
            return true;
        }
        decoded_.assign(start, p_);
        if (!decodeCharacterData(decoded_)) return false;
        text_ = decoded_;
        return true;
    }

    // The rest of character data, from a byte that is not copied as it is, appended to text.
    bool decodeCharacterData(std::string& text) {
        while (p_ != end_ && *p_ != '<') {
            const char* run = p_;
            p_ = runEnd(run, kPlainText);
            text.append(run, p_);
            if (p_ == end_ || *p_ == '<') break;
            const char c = *p_;
            if (static_cast<unsigned char>(c) >= 0x80) {
                if (!multibyte(text)) return false;
            } else if (c == '&') {
                ++p_;
                if (!reference(text)) return false;
            } else if (c == '>') {
                // "]]>" may not stand in content. A text follows a tag, so two bytes precede it.
                if (p_[-1] == ']' && p_[-2] == ']') return false;
                text += c;
                ++p_;
            } else {
                return false;  // a control byte other than a tab or a line feed
            }
        }
        return true;
    }

    // A quoted attribute value: literal blanks become spaces, references are decoded.
    bool attributeValue(std::string& value) {
        if (p_ == end_ || (*p_ != '"' && *p_ != '\'')) return false;
        const char quote = *p_++;
        value.clear();
        while (p_ != end_ && *p_ != quote) {
            // A run of bytes copied as they are, then the byte that ended it.
            const char* run = p_;
            p_ = runEnd(run, kPlainValue);
            value.append(run, p_);
            if (p_ == end_ || *p_ == quote) break;
            const char c = *p_;
            if (static_cast<unsigned char>(c) >= 0x80) {
                if (!multibyte(value)) return false;
            } else if (c == '&') {
                ++p_;
                if (!reference(value)) return false;
            } else if (c == '<' ||
                       (static_cast<unsigned char>(c) < 0x20 && c != '\t' && c != '\n')) {
                return false;
            } else {
                value += isBlank(c) ? ' ' : c;
                ++p_;
            }
        }
        if (p_ == end_) return false;
        ++p_;
        return true;
    }

    // A namespace name the library takes without a word: a URI with a scheme, and not one of the
    // two names reserved for the xml and xmlns prefixes.
    bool isPlainNamespace(const std::string& uri) {
        if (uri.empty() || uri == "http://www.w3.org/XML/1998/namespace" ||
            uri == "http://www.w3.org/2000/xmlns/") {
            return false;
        }
        if (uri == lastPlainNamespace_) return true;
        xmlURIPtr parsed = xmlParseURI(uri.c_str());
        const bool absolute = parsed != nullptr && parsed->scheme != nullptr;
        if (parsed != nullptr) xmlFreeURI(parsed);
        if (absolute) lastPlainNamespace_ = uri;
        return absolute;
    }

    // The next attribute of the list, reusing an earlier tag's (and the memory of its value).
    static Attribute& nextAttribute(std::vector<Attribute>& list, size_t& count) {
        if (count == list.size()) list.emplace_back();
        return list[count++];
    }

    // The attributes of a start tag, up to its '>' or "/>": namespace declarations first, then
    // the others, each in document order, as the library walk visits them. They are the first
    // declarationCount_ and otherCount_ entries of the two lists.
    bool attributes() {
        declarationCount_ = 0;
        otherCount_ = 0;
        while (true) {
            const bool blanks = skipBlanks();
            if (p_ == end_) return false;
            if (*p_ == '>' || *p_ == '/') return true;
            if (!blanks) return false;
            std::string_view attributeName;
            if (!name(attributeName)) return false;
            bool declaration = attributeName == "xmlns";
            if (p_ != end_ && *p_ == ':') {
                // Only a prefix declaration may have a prefix.
                std::string_view prefix;
                ++p_;
                if (!declaration || !name(prefix) || prefix == "xml" || prefix == "xmlns") {
                    return false;
                }
                attributeName = std::string_view(attributeName.data(),
                                                 static_cast<size_t>(p_ - attributeName.data()));
            }
            skipBlanks();
            if (p_ == end_ || *p_ != '=') return false;
            ++p_;
            skipBlanks();
            for (const auto& [seen, count] :
                 {std::pair{&declarations_, declarationCount_}, std::pair{&others_, otherCount_}}) {
                for (size_t i = 0; i < count; ++i) {
                    if ((*seen)[i].name == attributeName) return false;
                }
            }
            Attribute& attribute = declaration ? nextAttribute(declarations_, declarationCount_)
                                               : nextAttribute(others_, otherCount_);
            attribute.name = attributeName;
            const char* rawValue = p_;
            if (!attributeValue(attribute.value)) return false;
            // The library keeps an ampersand of a namespace name as a character reference.
            if (declaration && (std::memchr(rawValue, '&', static_cast<size_t>(p_ - rawValue)) ||
                                !isPlainNamespace(attribute.value))) {
                return false;
            }
        }
    }

    // The element at the '<' of its start tag: its name and its dictionary (attributes, child
    // elements, text), read to the end of its end tag.
    bool element(int depth, std::string_view& elementName, Dynamic::Dictionary& fields) {
        if (depth > kMaxDepth || p_ == end_ || *p_ != '<') return false;
        ++p_;
        if (!name(elementName) || (p_ != end_ && *p_ == ':')) return false;
        if (!attributes()) return false;
        for (const auto& [list, count] :
             {std::pair{&declarations_, declarationCount_}, std::pair{&others_, otherCount_}}) {
            for (size_t i = 0; i < count; ++i) {
                const Attribute& attribute = (*list)[i];
                // The names of one tag are distinct and the element's dictionary is new: every
                // key is added.
                key_.assign(1, '@');
                key_.append(attribute.name);
                const auto [slot, added] = fields.findOrAdd(
                    key_.data(), key_.size(), Dynamic::Dictionary::hash(key_.data(), key_.size()));
                if (added) {
                    // A new entry holds a NIL, which owns nothing: the value is built over it.
                    ::new (static_cast<void*>(slot))
                        Dynamic(Dynamic::String(attribute.value.data(), attribute.value.size()));
                }
            }
        }
        if (*p_ == '/') {
            ++p_;
            if (p_ == end_ || *p_ != '>') return false;
            ++p_;
            return true;
        }
        ++p_;
        return content(depth, elementName, fields);
    }

    // Texts and child elements up to the element's end tag, which is read too.
    bool content(int depth, std::string_view elementName, Dynamic::Dictionary& fields) {
        while (true) {
            if (!characterData()) return false;
            if (p_ == end_) return false;
            if (!std::all_of(text_.begin(), text_.end(), isTextBlank)) {
                addXmlText(fields, text_.data(), text_.size(), trim_);
            }
            if (end_ - p_ >= 2 && p_[1] == '/') {
                p_ += 2;
                std::string_view closing;
                if (!name(closing) || closing != elementName) return false;
                skipBlanks();
                if (p_ == end_ || *p_ != '>') return false;
                ++p_;
                return true;
            }
            std::string_view childName;
            Dynamic::Dictionary child;
            if (!element(depth + 1, childName, child)) return false;
            addXmlElement(fields, childName, std::move(child));
        }
    }

    const char* p_;
    const char* const end_;
    const bool trim_;
    std::string_view text_;
    std::string& decoded_;
    // The attributes of the start tag being read, and a key put together for the dictionary.
    std::vector<Attribute>& declarations_;
    std::vector<Attribute>& others_;
    size_t declarationCount_ = 0;
    size_t otherCount_ = 0;
    std::string& key_;
    std::string& lastPlainNamespace_;
};

}  // namespace

// The header names the buffers without their layout.
struct PlainXmlBuffers::Held : ReaderBuffers {};

PlainXmlBuffers::PlainXmlBuffers() : held_(std::make_unique<Held>()) {}
PlainXmlBuffers::PlainXmlBuffers(PlainXmlBuffers&&) noexcept = default;
PlainXmlBuffers& PlainXmlBuffers::operator=(PlainXmlBuffers&&) noexcept = default;
PlainXmlBuffers::~PlainXmlBuffers() = default;

uint64_t PlainXmlBuffers::bytes() const { return held_->bytes(); }

bool readPlainXml(const char* data, uint64_t length, Dynamic::Dictionary& target, bool trim,
                  PlainXmlBuffers& kept) {
    ReaderBuffers& buffers = *kept.held_;
    std::string_view rootName;
    Dynamic::Dictionary root;
    const bool plain = PlainReader(data, length, trim, buffers).read(rootName, root);
    if (buffers.bytes() > kKeptBufferBytes) buffers.giveBack();
    if (!plain) return false;
    std::string key("$");
    key.append(rootName);
    addXmlElement(target, key, std::move(root));
    return true;
}

}  // namespace zv::siem::normalizer
