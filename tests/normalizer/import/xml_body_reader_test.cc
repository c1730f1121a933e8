/*
 * Checks how parseXml maps an XML body into a target dictionary. The root goes under "$" plus its
 * name, attributes under "@" plus their names and text under "!", repeated children become lists
 * in document order, and values stay strings. Fields already in the target are kept, and a root
 * name that is already present becomes a list or is appended to. Past the mapping table, the tests
 * cover trimming, partial results from malformed input, where library messages go, external
 * entities and DTDs never being loaded, entity bombs, deep nesting, lengths past int, and a file
 * of real event records. Each readXml call starts with new PlainXmlBuffers.
 */
#include "normalizer/import/xml_body_reader.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <string_view>

#include "support/temp_file.h"
#include "values/json_reader.h"
#include "values/json_writer.h"

namespace zv::siem::normalizer {
namespace {

using utils::Dynamic;

// Expectations must be JSON objects; a mistyped expectation fails here as a bad expectation
// instead of as a confusing mismatch.
Dynamic fromJson(std::string_view json) {
    Dynamic seed;
    Dynamic value = utils::parseJson(json.data(), json.size(), seed, false);
    EXPECT_EQ(value.kind(), Dynamic::DICTIONARY) << "bad expectation: " << json;
    return value;
}

std::string toJson(const Dynamic& value) {
    // A NIL result is printed as "NIL" so that failure messages show it plainly.
    if (value.kind() == Dynamic::NIL) return "NIL";
    std::string out;
    utils::writeCompactJson(value, out);
    return out;
}

// Reads the body into a target that starts as the given JSON object.
Dynamic readXml(std::string_view body, std::string_view target = "{}", bool trim = true) {
    Dynamic record = fromJson(target);
    PlainXmlBuffers buffers;
    // The returned value is compared with the whole expected record, so the fields the target
    // started with are checked too.
    return parseXml(body.data(), body.size(), record.asDictionary(), trim, buffers);
}

struct XmlCase {
    const char* what;
    std::string_view body;
    std::string_view expected;  // the whole result, as JSON; member order does not matter
    std::string_view target = "{}";
    bool trim = true;
};

// Worked example for the comment case: " x " is the first text and is trimmed to "x", then " y "
// is appended untrimmed, giving "x y ". A body the library cannot read, or one that fails before
// its first node, leaves the target as it was.
const XmlCase kMappingCases[] = {
    {"attributes and a repeated child", R"(<a x="1"><b>t1</b><b>t2</b></a>)",
     R"({"$a":{"@x":"1","b":[{"!":"t1"},{"!":"t2"}]}})"},
    {"a repeated name stays in document order around another child",
     "<r><x>1</x><y/><x>2</x><x>3</x></r>",
     R"({"$r":{"x":[{"!":"1"},{"!":"2"},{"!":"3"}],"y":{}}})"},
    {"only the first text is trimmed", "<a> hello <b/> world </a>",
     R"({"$a":{"!":"hello world ","b":{}}})"},
    {"text after a comment is appended", "<a> x <!-- c --> y </a>", R"({"$a":{"!":"x y "}})"},
    {"blank-only text gives no text entry", "<a>\n  <b/>\r\n\t</a>", R"({"$a":{"b":{}}})"},
    {"a CDATA section gives no text entry", "<a><![CDATA[x]]></a>", R"({"$a":{}})"},
    {"untrimmed first text", "<a> t </a>", R"({"$a":{"!":" t "}})", "{}", false},
    {"prefixed names and namespace declarations",
     R"(<p:a xmlns:p="urn:p" xmlns="urn:d" p:k="v"><p:b/></p:a>)",
     R"({"$p:a":{"@xmlns:p":"urn:p","@xmlns":"urn:d","@p:k":"v","p:b":{}}})"},
    {"nested elements", "<a><b><c>deep</c></b><d/></a>",
     R"({"$a":{"b":{"c":{"!":"deep"}},"d":{}}})"},
    {"nothing is converted", R"(<a n="1"><t>2020-10-05T20:43:58Z</t><f>1.5</f></a>)",
     R"({"$a":{"@n":"1","t":{"!":"2020-10-05T20:43:58Z"},"f":{"!":"1.5"}}})"},
    {"declaration, comments and processing instructions are passed over",
     "<?xml version=\"1.0\" encoding=\"UTF-8\"?><!-- c --><?pi x?><a><?pi y?>t</a>",
     R"({"$a":{"!":"t"}})"},
    {"the document's own encoding is honoured",
     "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a>caf\xE9</a>",
     R"({"$a":{"!":"caf\u00e9"}})"},
    {"the record keeps its fields", "<a/>", R"({"m":"x","$a":{}})", R"({"m":"x"})"},
    {"a root name already in the record turns into a list", "<a>t</a>", R"({"$a":[1,{"!":"t"}]})",
     R"({"$a":1})"},
    {"a root name already holding a list is appended to", "<a/>", R"({"$a":[1,2,{}]})",
     R"({"$a":[1,2]})"},
    {"an empty body adds nothing", "", R"({"m":"x"})", R"({"m":"x"})"},
    {"a body that is not XML adds nothing", "hello", R"({"m":"x"})", R"({"m":"x"})"},
    {"a JSON body adds nothing", R"({"a":1})", R"({})"},
    {"a body failing on the first node adds nothing", "<r><x>1</x><y></z></r>", R"({})"},
    // Entities: the predefined ones and character references are text; references to
    // declared entities are passed over, in element text and in attribute values alike.
    {"predefined entities and character references",
     "<a v=\"&amp;&#65;&lt;\">x &amp; &lt;y&gt; &#65;</a>",
     R"({"$a":{"@v":"&A<","!":"x & <y> A"}})"},
    {"internal entities are not expanded",
     R"(<!DOCTYPE a [<!ENTITY e "hello">]><a v="1&e;2">x&e;y</a>)",
     R"({"$a":{"@v":"12","!":"xy"}})"},
};

TEST(XmlBodyReaderTest, MapsDocumentsToDictionaries) {
    for (const XmlCase& c : kMappingCases) {
        // The whole result is compared, so stray fields, missing fields and kind changes in the
        // target all fail.
        const Dynamic result = readXml(c.body, c.target, c.trim);
        EXPECT_EQ(result, fromJson(c.expected))
            << c.what << "\n  body: " << c.body << "\n  got:  " << toJson(result);
    }
}

TEST(XmlBodyReaderTest, TrimsOnlyTheFourBlanks) {
    EXPECT_EQ(trimXmlText(" \t\r\n x y \n"), "x y");
    EXPECT_EQ(trimXmlText(" \t\r\n"), "");
    EXPECT_EQ(trimXmlText(""), "");
    // Only space, tab, carriage return and line feed count as blanks, so vertical tab and form
    // feed are kept and the text comes back unchanged.
    EXPECT_EQ(trimXmlText("\v x \f"), "\v x \f");
}

TEST(XmlBodyReaderTest, TheStringFormReadsTheWholeText) {
    Dynamic::Dictionary target;
    PlainXmlBuffers buffers;
    // The Dynamic::String overload must read the whole string, giving the same mapping as the
    // pointer-and-length form.
    const Dynamic result = parseXml(Dynamic::String("<a>t</a>"), target, true, buffers);
    EXPECT_EQ(result, fromJson(R"({"$a":{"!":"t"}})")) << toJson(result);
}

TEST(XmlBodyReaderTest, KeepsWhatWasReadBeforeTheDocumentTurnsMalformed) {
    // Long enough for the reader to hand out nodes before it parses the broken end tag.
    std::string body = "<r>";
    // 300 short children come to a few thousand bytes, which is enough for nodes to be handed out
    // before the mismatched end tag is reached. The short body in the table fails on its first
    // node and adds nothing.
    for (int i = 0; i < 300; ++i) body += "<x>" + std::to_string(i) + "</x>";
    body += "<y></z><late/></r>";
    const Dynamic result = readXml(body);
    ASSERT_EQ(result.kind(), Dynamic::DICTIONARY);
    const Dynamic* root = result.asDictionary().findValue("$r");
    ASSERT_NE(root, nullptr) << toJson(result);
    const Dynamic* xs = root->asDictionary().findValue("x");
    ASSERT_NE(xs, nullptr) << toJson(result);
    const Dynamic::List& list = xs->asList();
    ASSERT_GT(list.size(), 1u);
    // In document order; the last element may have lost its text to the failing read.
    for (size_t i = 0; i + 1 < list.size(); ++i) {
        // Element i must hold its own index as text, so order and completeness are checked
        // together.
        EXPECT_EQ(list[i], fromJson(R"({"!":")" + std::to_string(i) + R"("})")) << i;
    }
    const Dynamic& last = list.back();
    EXPECT_TRUE(last == fromJson("{}") ||
                last == fromJson(R"({"!":")" + std::to_string(list.size() - 1) + R"("})"))
        << toJson(last);
    // Nothing after the point of failure may be added.
    EXPECT_FALSE(root->asDictionary().contains("late"));
}

TEST(XmlBodyReaderTest, TheLibrarysReportOfABrokenDocumentGoesToStdCerr) {
    // Not to descriptor 2 itself: the tool writes std::cerr through its standard-error buffer, so
    // the library's lines keep their place among the tool's own. The words are the library's.
    std::ostringstream captured;
    // std::cerr's buffer must be put back, as at the line restoring it, before captured is
    // destroyed at the end of the test; otherwise later writes to std::cerr would go to a dead
    // buffer.
    std::streambuf* const previous = std::cerr.rdbuf(captured.rdbuf());
    ::testing::internal::CaptureStderr();
    const Dynamic result = readXml("<a><b></a>");
    const std::string direct = ::testing::internal::GetCapturedStderr();
    std::cerr.rdbuf(previous);
    EXPECT_EQ(result.kind(), Dynamic::DICTIONARY);
    // Nothing may reach descriptor 2 directly, so the whole report has to arrive through
    // std::cerr.
    EXPECT_EQ(direct, "");
    EXPECT_EQ(captured.str(),
              "Entity: line 1: parser error : Opening and ending tag mismatch: b line 1 and a\n"
              "<a><b></a>\n"
              "          ^\n");
}

TEST(XmlBodyReaderTest, LoadsNoExternalEntityOrDtd) {
    // Each file holds a marker string. If any marker shows up in the output, an external resource
    // was read.
    const zv::siem::testing::TempFile secret("xml_secret.txt");
    const zv::siem::testing::TempFile dtd("xml_external.dtd");
    std::ofstream(secret.path()) << "SECRETMARKER";
    std::ofstream(dtd.path())
        << "<!ENTITY leak \"DTDMARKER\"><!ATTLIST a d CDATA \"DEFAULTMARKER\">";
    const std::string secretUrl = "file://" + secret.path();
    const std::string dtdUrl = "file://" + dtd.path();
    // Each body tries a different route: an external general entity in an attribute and in text,
    // an external parameter entity, an external DTD subset with an entity and an attribute
    // default, XInclude, and a DTD over the network.
    const std::string bodies[] = {
        "<!DOCTYPE a [<!ENTITY e SYSTEM \"" + secretUrl + "\">]><a v=\"&e;\">x&e;y</a>",
        "<!DOCTYPE a [<!ENTITY % p SYSTEM \"" + dtdUrl + "\"> %p;]><a>x&leak;y</a>",
        "<!DOCTYPE a SYSTEM \"" + dtdUrl + "\"><a>x&leak;y</a>",
        "<a xmlns:xi=\"http://www.w3.org/2001/XInclude\"><xi:include href=\"" + secretUrl +
            "\" parse=\"text\"/></a>",
        // Network access is off: this must neither hang nor fetch anything.
        "<!DOCTYPE a SYSTEM \"http://192.0.2.1/x.dtd\"><a>x</a>",
    };
    for (const std::string& body : bodies) {
        const std::string json = toJson(readXml(body));
        EXPECT_EQ(json.find("MARKER"), std::string::npos) << body << "\n  got: " << json;
    }
}

// lol0 is "lol", and each lolN holds ten references to lol(N-1), so lol9 would expand to 10^9
// copies of "lol", which is 3,000,000,000 bytes.
std::string billionLaughs(std::string_view use) {
    std::string body = R"(<?xml version="1.0"?><!DOCTYPE lolz [<!ENTITY lol0 "lol">)";
    for (int level = 1; level <= 9; ++level) {
        std::string refs;
        for (int i = 0; i < 10; ++i) refs += "&lol" + std::to_string(level - 1) + ";";
        body += "<!ENTITY lol" + std::to_string(level) + " \"" + refs + "\">";
    }
    return body + "]>" + std::string(use);
}

TEST(XmlBodyReaderTest, ExpandsNoEntityBombs) {
    // Exponential expansion, which the library stops, and quadratic expansion to a megabyte,
    // which only passing references over prevents; in element text and in attribute values.
    const std::string big(1000, 'x');
    std::string manyRefs;
    for (int i = 0; i < 1000; ++i) manyRefs += "&e;";
    const std::string bodies[] = {
        billionLaughs("<lolz>&lol9;</lolz>"),
        billionLaughs(R"(<lolz a="&lol9;"/>)"),
        billionLaughs(R"(<lolz>&lol9;<b a="&lol9;"/></lolz>)"),
        "<!DOCTYPE a [<!ENTITY e \"" + big + "\">]><a>" + manyRefs + "</a>",
        "<!DOCTYPE a [<!ENTITY e \"" + big + "\">]><a v=\"" + manyRefs + "\"/>",
    };
    for (const std::string& body : bodies) {
        const Dynamic result = readXml(body);
        EXPECT_EQ(result.kind(), Dynamic::DICTIONARY);
        // A result under 100 bytes shows that the references were passed over, not expanded.
        EXPECT_LT(toJson(result).size(), 100u) << body.substr(0, 200);
    }
}

TEST(XmlBodyReaderTest, SurvivesDeepNesting) {
    std::string body;
    // 100,000 start tags that are never closed; the test checks only that reading returns a
    // dictionary without crashing.
    for (int i = 0; i < 100000; ++i) body += "<a>";
    const Dynamic result = readXml(body);
    EXPECT_EQ(result.kind(), Dynamic::DICTIONARY);
}

TEST(XmlBodyReaderTest, ALengthBeyondIntIsNotHandedToTheLibrary) {
    // The bytes past the text are never read: the library is not called at all.
    const std::string body = "<a>t</a>";
    PlainXmlBuffers buffers;
    // INT_MAX + 1 is 2^31. UINT32_MAX + 9 is 2^32 + 8, whose low 32 bits equal 8, the body's real
    // length, so the check must use the full 64-bit value. Every length must leave the record as
    // it was.
    for (uint64_t length : {uint64_t{INT_MAX} + 1, uint64_t{UINT32_MAX} + 9, UINT64_MAX}) {
        Dynamic record = fromJson(R"({"m":"x"})");
        const Dynamic result = parseXml(body.data(), length, record.asDictionary(), true, buffers);
        EXPECT_EQ(result, fromJson(R"({"m":"x"})")) << length << ": " << toJson(result);
    }
}

TEST(XmlBodyReaderTest, ReadsRealWindowsEventRecords) {
    const std::filesystem::path path =
        std::filesystem::path(BRENNICK_SHARED_DATA) / "windows-events-xml" / "events.xml.lines";
    std::ifstream in(path);
    // Skipped, not failed, when the data file is absent.
    if (!in) GTEST_SKIP() << "no Windows event records at " << path;
    int records = 0;
    std::string line;
    // Each line of the file is one complete record.
    while (std::getline(in, line)) {
        ++records;
        // The library reports what it finds wrong on standard error.
        ::testing::internal::CaptureStderr();
        const Dynamic result = readXml(line);
        const std::string errors = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(errors, "") << "record " << records;
        ASSERT_EQ(result.kind(), Dynamic::DICTIONARY) << "record " << records;

        // The record id near the end of System came through the walk.
        const size_t open = line.find("<EventRecordID>");
        ASSERT_NE(open, std::string::npos);
        const size_t start = open + std::string_view("<EventRecordID>").size();
        // The expected id is the raw text between the opening tag and the next "<".
        const std::string id = line.substr(start, line.find('<', start) - start);
        const Dynamic* event = result.asDictionary().findValue("$Event");
        ASSERT_NE(event, nullptr) << "record " << records;
        const Dynamic* system = event->asDictionary().findValue("System");
        ASSERT_NE(system, nullptr) << "record " << records;
        const Dynamic* recordId = system->asDictionary().findValue("EventRecordID");
        ASSERT_NE(recordId, nullptr) << "record " << records;
        // The record id must arrive as untouched text under "!".
        EXPECT_EQ(recordId->asDictionary().findValue("!")->asString(), id.c_str());
    }
    // The data file is expected to hold exactly 1000 records.
    EXPECT_EQ(records, 1000);
}

}  // namespace
}  // namespace zv::siem::normalizer
