// The plain XML reader against the library walk: every document it takes must give exactly the
// dictionary the library walk gives, and be one the library reads without an error or a warning;
// every other document must be left to the library, the target untouched. Hand-picked documents
// on both sides of the line, then many generated ones.
#include "normalizer/import/plain_xml_reader.h"

#include <gtest/gtest.h>
#include <libxml/xmlerror.h>

#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "normalizer/import/xml_body_reader.h"
#include "values/json_reader.h"
#include "values/json_writer.h"

namespace zv::siem::normalizer {
namespace {

using utils::Dynamic;

// Renders a dictionary as compact JSON so that two results can be compared as strings and printed
// in failure messages; both sides go through the same writer, so equal strings mean the writer saw
// nothing to tell them apart.
std::string toJson(const Dynamic::Dictionary& dictionary) {
    std::string out;
    utils::writeCompactJson(dictionary, out);
    return out;
}

// Builds a fresh target from JSON text, falling back to an empty dictionary when the text is not
// an object. The helper below calls it once per reader, so the plain reader and the library each
// start from an identical copy and a refused attempt cannot leak into the library's input.
Dynamic::Dictionary targetOf(std::string_view json) {
    Dynamic seed;
    Dynamic value = utils::parseJson(json.data(), json.size(), seed, false);
    return value.kind() == Dynamic::DICTIONARY ? std::move(value.asDictionary())
                                               : Dynamic::Dictionary();
}

// Counts what the library reports (errors and warnings alike) while it is installed.
class LibraryReports {
  public:
    // Registers a pointer to count_ as the handler's context, so the object must stay where it was
    // built for as long as it is installed. The handler counts every structured report the library
    // raises while this guard lives.
    LibraryReports() { xmlSetStructuredErrorFunc(&count_, &LibraryReports::count); }
    // Clears the handler so that later library calls cannot write through a pointer into this
    // destroyed object.
    ~LibraryReports() { xmlSetStructuredErrorFunc(nullptr, nullptr); }
    int total() const { return count_; }

  private:
    // Static because the library takes a plain function pointer; the report itself is ignored and
    // only the number of reports matters.
    static void count(void* counter, xmlErrorPtr) { ++*static_cast<int*>(counter); }
    int count_ = 0;
};

// Whether the plain reader took the document; when it did, the result must be the library's.
// The buffers serve document after document, as the runner's do.
bool takenAndSameAsTheLibrary(const std::string& body, std::string_view target, bool trim,
                              PlainXmlBuffers& buffers) {
    Dynamic::Dictionary plain = targetOf(target);
    // Snapshot taken before the attempt, so a refusal can be checked to have left the target
    // exactly as it was.
    const std::string before = toJson(plain);
    if (!readPlainXml(body.data(), body.size(), plain, trim, buffers)) {
        EXPECT_EQ(toJson(plain), before) << "a refused document changed the target: " << body;
        return false;
    }
    // The library runs only on documents the plain reader took; refused ones are not compared,
    // since the library may report on them or read them differently.
    Dynamic::Dictionary library = targetOf(target);
    // Created after the plain reader has run, so only the library's own reports are counted.
    LibraryReports reports;
    const Dynamic result = parseXmlWithLibrary(body.data(), body.size(), library, trim);
    // A taken document must be one the library reads with no report at all, warnings included.
    EXPECT_EQ(reports.total(), 0) << "the library reports on a document taken as plain: " << body;
    EXPECT_EQ(result.kind(), Dynamic::DICTIONARY) << body;
    // Guarded so that asDictionary is never called on a result of another kind; the kind mismatch
    // has already been reported above.
    if (result.kind() == Dynamic::DICTIONARY) {
        EXPECT_EQ(toJson(plain), toJson(result.asDictionary())) << body;
    }
    return true;
}

// Builds depth nested elements whose names cycle through d0, d1 and d2, each with its index as
// attribute n, and innermost text "x". For example, nested(2) gives "<d0 n='0'><d1
// n='1'>x</d1></d0>". The table takes depth 100 and refuses depth 200, so the plain reader's limit
// lies between the two.
std::string nested(int depth) {
    std::string body;
    for (int i = 0; i < depth; ++i)
        body += "<d" + std::to_string(i % 3) + " n='" + std::to_string(i) + "'>";
    body += "x";
    for (int i = depth - 1; i >= 0; --i) body += "</d" + std::to_string(i % 3) + ">";
    return body;
}

// Builds one empty element with count attributes. For example, manyAttributes(2) gives "<a k0='0'
// k1='1'/>".
std::string manyAttributes(int count) {
    std::string body = "<a";
    for (int i = 0; i < count; ++i)
        body += " k" + std::to_string(i) + "='" + std::to_string(i) + "'";
    return body + "/>";
}

struct PlainCase {
    const char* what;
    std::string body;
    // Whether readPlainXml must take the document; when it must not, it has to leave the document
    // to the library.
    bool plain;
};

// Cases up to the "Left to the library" marker must be taken, and the rest refused. Taken cases
// cover what the plain reader must reproduce exactly, such as blank normalisation in attribute
// values and trimming of only the first text.
const PlainCase kCases[] = {
    {"elements, attributes and texts", R"(<a x="1" y='2'><b>t1</b><b> t2 </b><c/></a>)", true},
    {"a declaration with encoding and standalone",
     R"(<?xml version="1.0" encoding="utf-8" standalone="yes"?> <a/>)", true},
    {"a declaration with the version alone", "<?xml version='1.0'?><a>x</a>", true},
    {"a declaration with a standalone flag alone", R"(<?xml version="1.0" standalone="no"?><a/>)",
     true},
    {"the predefined entities and character references",
     "<a q=\"&lt;&gt;&amp;&quot;&apos;&#65;&#x42;\">&lt;b&gt; &amp; &#233;&#x1F600;</a>", true},
    {"the other quote and a greater-than sign inside attribute values",
     R"(<a x="it's > 1" y='say "hi"' z=""/>)", true},
    {"literal blanks of attribute values become spaces, referenced ones stay",
     "<a v=\"x\ty\nz&#9;&#10;\"/>", true},
    {"mixed content: first text trimmed, the rest appended", "<a> hello <b/> world </a>", true},
    {"blank texts and a carriage return by reference", "<a>\n\t <b/>&#13; </a>", true},
    {"multibyte texts", "<a>\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80</a>", true},
    {"a repeated child around another", "<r><x>1</x><y/><x>2</x><x>3</x></r>", true},
    {"namespace declarations come before the attributes",
     R"(<Event b="2" xmlns="http://schemas.microsoft.com/win/2004/08/events/event" )"
     R"(xmlns:p="urn:x:y" a="1"/>)",
     true},
    {"a greater-than sign in text", "<a>x > y ]> z</a>", true},
    {"long texts with references across the library's reading chunks",
     "<a v='" + std::string(1500, 'v') + "&amp;'>" + std::string(700, 't') + "&lt;&#233;" +
         std::string(900, ' ') + "<b>" + std::string(1200, 'u') + "</b>x</a>",
     true},
    {"deep nesting", nested(100), true},
    {"nesting deeper than the plain reader goes", nested(200), false},
    {"many attributes", manyAttributes(60), true},
    {"blanks in tags", "<a  x = \"1\" \n><b\t/></a  >", true},
    // Left to the library.
    {"a comment", "<a><!-- c --></a>", false},
    {"a processing instruction", "<?pi x?><a/>", false},
    {"CDATA", "<a><![CDATA[x]]></a>", false},
    {"a DTD", "<!DOCTYPE a><a/>", false},
    {"a prefixed element", R"(<p:a xmlns:p="urn:x"/>)", false},
    {"a prefixed attribute", R"(<a xml:lang="en"/>)", false},
    {"a carriage return", "<a>x\r\ny</a>", false},
    {"an undefined entity", "<a>&nbsp;</a>", false},
    {"a character reference to NUL", "<a>&#0;</a>", false},
    {"a relative namespace name, which the library warns about", R"(<a xmlns="x/y"/>)", false},
    {"an empty namespace name", R"(<a xmlns=""/>)", false},
    {"a relative namespace name after an absolute one",
     R"(<a xmlns="urn:x"><b xmlns="urn:x"/><c xmlns="x/y"/></a>)", false},
    {"the xml prefix declared", R"(<a xmlns:xml="urn:x"/>)", false},
    {"a repeated attribute", R"(<a x="1" x="2"/>)", false},
    {"attributes without a blank between", R"(<a x="1"y="2"/>)", false},
    {"a mismatched end tag", "<a></b>", false},
    {"an unclosed element", "<a><b></b>", false},
    {"text after the root", "<a/>x", false},
    {"a second root", "<a/><b/>", false},
    {"\"]]>\" in text", "<a>x]]>y</a>", false},
    {"a lone less-than sign in an attribute", R"(<a x="<"/>)", false},
    {"a control byte", std::string("<a>x\x01y</a>"), false},
    {"a NUL byte", std::string("<a>x\0y</a>", 9), false},
    {"bad UTF-8", "<a>\xc3\x28</a>", false},
    {"an overlong form", "<a>\xc0\xaf</a>", false},
    {"a non-character", "<a>\xef\xbf\xbe</a>", false},
    {"a name beyond ASCII", "<\xc3\xa9/>", false},
    {"another version", R"(<?xml version="1.1"?><a/>)", false},
    {"another encoding", R"(<?xml version="1.0" encoding="ISO-8859-1"?><a/>)", false},
    {"blanks before the declaration", R"( <?xml version="1.0"?><a/>)", false},
    {"a byte order mark", "\xef\xbb\xbf<a/>", false},
    {"nothing but blanks", "  ", false},
};

TEST(PlainXmlReaderTest, TakesPlainDocumentsAndGivesWhatTheLibraryGives) {
    // One set of buffers serves every case, so state left over from one document would show up in
    // the next.
    PlainXmlBuffers buffers;
    for (const PlainCase& c : kCases) {
        SCOPED_TRACE(c.what);
        // The trim flag changes only the text that is produced, never whether a document is taken,
        // so both runs must agree with the table.
        for (const bool trim : {true, false}) {
            EXPECT_EQ(takenAndSameAsTheLibrary(c.body, "{}", trim, buffers), c.plain);
        }
        // A target that already holds the root's field turns it into a list.
        takenAndSameAsTheLibrary(c.body, R"({"$a":1,"$r":[1],"x":2})", true, buffers);
    }
}

// Random documents: mostly plain, with now and then one thing the plain reader must refuse.
class DocumentMaker {
  public:
    // A fixed seed makes mt19937 give the same sequence on every run, so a failing document comes
    // back each time.
    explicit DocumentMaker(uint32_t seed) : random_(seed) {}

    // Declarations, leading blanks and trailing content each appear in about one document in ten.
    // A blank before the root is taken, while "x", a second element or a comment after the root
    // must be refused.
    std::string document() {
        std::string out;
        if (chance(10))
            out += pick({"<?xml version=\"1.0\"?>", "<?xml version='1.0' encoding='UTF-8'?>\n",
                         "<?xml version=\"1.0\" standalone=\"yes\"?>"});
        if (chance(10)) out += pick({" ", "\n", "\t"});
        element(out, 0);
        if (chance(10)) out += pick({" ", "\n", "x", "<b/>", "<!--c-->"});
        return out;
    }

  private:
    // Draws 0 to 99 and compares it with percent, so chance(10) is true about one time in ten.
    bool chance(int percent) { return static_cast<int>(random_() % 100) < percent; }
    // Picks a uniformly drawn entry and copies it into a std::string, so picks can be joined with
    // +.
    std::string pick(std::initializer_list<const char*> options) {
        const size_t i = random_() % options.size();
        return *(options.begin() + static_cast<std::ptrdiff_t>(i));
    }

    void element(std::string& out, int depth) {
        // In about 3 percent of elements a suffix is added, either empty, a prefix-like ":p", or
        // bytes beyond ASCII; the last two are names the plain reader refuses.
        const std::string name = pick({"a", "b", "Data", "System", "x1", "_y", "n.m", "k-v"}) +
                                 (chance(3) ? pick({"", ":p", "\xc3\xa9"}) : std::string());
        out += "<" + name;
        // Up to three attributes drawn from four names, so a repeated attribute can come up by
        // chance and must be refused. About 15 percent are namespace declarations that mix
        // absolute, relative and empty names.
        const int attributes = static_cast<int>(random_() % 4);
        for (int i = 0; i < attributes; ++i) {
            out += pick({" ", "  ", "\n", "\t"});
            if (chance(15)) {
                out += pick({"xmlns=", "xmlns:q=", "xmlns:p="});
                out += pick({"\"urn:a\"", "'http://h.example/p'", "\"rel/x\"", "\"\"",
                             "\"http://a:b/\"", "\"urn:a&amp;b\""});
            } else {
                out += pick({"x", "y", "Name", "id"}) + pick({"=", " = ", "="});
                attributeValue(out);
            }
        }
        // A rare attribute or bare name glued on without a blank before it, which must be refused.
        if (chance(2)) out += pick({"y='1'", "x"});
        out += pick({"", " ", "\n"});
        // Beyond depth 4 every element is empty, so no document nests deeper than six elements.
        if (depth > 4 || chance(20)) {
            out += "/>";
            return;
        }
        out += ">";
        // Zero to four parts, each a child in 40 percent of cases and text otherwise. Adjacent
        // texts and children give mixed content, where only the first text is trimmed.
        const int parts = static_cast<int>(random_() % 5);
        for (int i = 0; i < parts; ++i) {
            if (chance(40)) {
                element(out, depth + 1);
            } else {
                text(out);
            }
        }
        // A rare comment, CDATA section, processing instruction, undefined entity or carriage
        // return just before the end tag; each of these is left to the library.
        if (chance(2)) out += pick({"<!-- c -->", "<![CDATA[c]]>", "<?p?>", "&nbsp;", "\r\n"});
        // In about 2 percent of elements the end tag reads "zz" and no longer matches the start
        // tag.
        out += "</" + (chance(2) ? std::string("zz") : name) + pick({">", " >", ">"});
    }

    void text(std::string& out) {
        const int pieces = 1 + static_cast<int>(random_() % 4);
        for (int i = 0; i < pieces; ++i) {
            // Pieces can also join into a refused sequence: "]", "]" and ">" drawn in a row give
            // "]]>".
            out += pick({"t", " ", "\n", "\t", "word", " two words ", "&lt;", "&amp;", "&gt;",
                         "&quot;", "&#65;", "&#x20;", "&#13;", "&#9;", "\xc3\xa9", ">", "]",
                         "\xf0\x9f\x98\x80", "1700000000"});
        }
        // A rare addition that the plain reader must refuse: a literal "]]>", a control or stray
        // byte, a reference to NUL, an undefined entity or a surrogate reference.
        if (chance(2)) out += pick({"]]>", "\x01", "\xc3", "&#0;", "&bad;", "&#xD800;"});
    }

    void attributeValue(std::string& out) {
        // The quote is chosen per value, and the other quote is offered as a literal piece, since
        // it is allowed inside. Literal tabs and newlines exercise the rule that literal blanks
        // become spaces while referenced ones stay.
        const std::string quote = chance(50) ? "\"" : "'";
        out += quote;
        const int pieces = static_cast<int>(random_() % 4);
        for (int i = 0; i < pieces; ++i) {
            out += pick({"v", " ", "\t", "\n", "&amp;", "&#9;", "&#10;", "&lt;", "\xc3\xa9", ">",
                         quote == "\"" ? "'" : "\""});
        }
        // A rare less-than sign, carriage return or undefined entity, each of which must be
        // refused.
        if (chance(2)) out += pick({"<", "\r", "&x;"});
        out += quote;
    }

    std::mt19937 random_;
};

TEST(PlainXmlReaderTest, GeneratedDocumentsGiveWhatTheLibraryGives) {
    DocumentMaker maker(1678);
    PlainXmlBuffers buffers;
    int taken = 0;
    const int total = 4000;
    for (int i = 0; i < total; ++i) {
        const std::string body = maker.document();
        SCOPED_TRACE(body);
        // Every seventh document starts from a target that already holds "$a", so a root named a
        // turns it into a list; every fifth runs without trimming.
        if (takenAndSameAsTheLibrary(body, i % 7 == 0 ? R"({"$a":"old"})" : "{}", i % 5 != 0,
                                     buffers)) {
            ++taken;
        }
    }
    // Both sides of the line are exercised.
    EXPECT_GT(taken, total / 10);
    EXPECT_LT(taken, total - total / 10);
}

TEST(PlainXmlReaderTest, GivesBackTheBuffersOfAHugeDocument) {
    // A 4 MB text and a 4 MB attribute value grow the reused buffers; the next document must not
    // find them still that large.
    const std::string huge(4 << 20, 'x');
    PlainXmlBuffers buffers;
    for (const std::string& body : {"<a>" + huge + "&amp;</a>", "<a b='" + huge + "&amp;'/>"}) {
        Dynamic::Dictionary target;
        ASSERT_TRUE(readPlainXml(body.data(), body.size(), target, false, buffers));
        // After the huge read the buffers must hold under 1 << 20 (1,048,576) bytes, so grown
        // storage is given back rather than kept.
        EXPECT_LT(buffers.bytes(), uint64_t{1} << 20);
        const std::string small = "<a b='c&amp;'>d&amp;</a>";
        // The same target is read into again, so its "$a" becomes a list; only the buffer sizes
        // are checked here.
        ASSERT_TRUE(readPlainXml(small.data(), small.size(), target, false, buffers));
        // A small document with references still leaves some storage in use, but well under the
        // limit.
        EXPECT_GT(buffers.bytes(), 0u);
        EXPECT_LT(buffers.bytes(), uint64_t{1} << 20);
    }
}

}  // namespace
}  // namespace zv::siem::normalizer
