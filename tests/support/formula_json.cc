/*
 * Builds formula JSON as plain strings by concatenation. Every node is an object whose type field
 * names its kind, and builders nest by taking Json text that was already built as arguments. The
 * local helpers join items with commas, wrap a typed value in an atom, write a named variable with
 * its namespace, and lay out switch cases. quote is the only function that escapes anything, so
 * names, keys and string values pass through it, while Json arguments are inserted as they are.
 */
#include "support/formula_json.h"

#include <cstdio>

namespace zv::siem::testing::formula {
namespace {

Json join(std::initializer_list<Json> items) {
    Json out;
    for (const Json& item : items) {
        // A comma goes before every item but the first, so no items give an empty string.
        if (!out.empty()) out += ',';
        out += item;
    }
    return out;
}

Json atom(const char* type, const Json& value) {
    // number(5), for instance, gives {"type":"Number","value":5}; the value is inserted raw, so it
    // must already be JSON text.
    return R"({"type":")" + std::string(type) + R"(","value":)" + value + "}";
}

Json named(const char* type, const std::string& name, int64_t space) {
    return R"({"type":")" + std::string(type) + R"(","name":)" + quote(name) + R"(,"namespace":)" +
           std::to_string(space) + "}";
}

Json cases(std::initializer_list<std::pair<Json, Json>> list) {
    Json out;
    for (const auto& [condition, body] : list) {
        if (!out.empty()) out += ',';
        out += R"({"case_cond":)" + condition + R"(,"case_body":)" + body + "}";
    }
    return "[" + out + "]";
}

}  // namespace

Json quote(const std::string& text) {
    Json out = "\"";
    for (const char c : text) {
        // Only the double quote and the backslash get a backslash, so a"b becomes "a\"b".
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
            out += escaped;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

Json number(int64_t value) { return atom("Number", std::to_string(value)); }
// The literal goes in unquoted, so "2.5" yields a JSON number written exactly as given, its digits
// never reformatted.
Json floating(const char* literal) { return atom("Float", literal); }
Json text(const std::string& value) { return atom("String", quote(value)); }
Json boolean(bool value) { return atom("Bool", value ? "true" : "false"); }
Json null() { return atom("Null", "null"); }
Json var(const std::string& name, int64_t space) { return named("Variable", name, space); }
Json varRef(const std::string& name, int64_t space) { return named("VariableRef", name, space); }
Json list(std::initializer_list<Json> elements) {
    Json value = "[";  // appended, not "[" + ...: g++ 12 warns falsely on that form at -O2
    value += join(elements);
    value += ']';
    return atom("List", value);
}

Json keyValue(std::initializer_list<std::pair<std::string, Json>> entries) {
    Json members;
    for (const auto& [key, value] : entries) {
        if (!members.empty()) members += ',';
        members += quote(key) + ":" + value;
    }
    // Keys are quoted while values go in as built, so keyValue({{"k", number(1)}}) gives a
    // KeyValue atom whose value is {"k":{"type":"Number","value":1}}.
    return atom("KeyValue", "{" + members + "}");
}

Json call(const std::string& name, std::initializer_list<Json> args) {
    return R"({"type":"Builtin","name":)" + quote(name) + R"(,"args":[)" + join(args) + "]}";
}

Json statementCall(const std::string& name, std::initializer_list<Json> args) {
    return R"({"type":"StBuiltin","name":)" + quote(name) + R"(,"args":[)" + join(args) + "]}";
}

Json conditional(const Json& predicate, const Json& yes, const Json& no) {
    return R"({"type":"If","predicate":)" + predicate + R"(,"yes":)" + yes + R"(,"no":)" + no + "}";
}

Json select(const Json& selector, std::initializer_list<std::pair<Json, Json>> list) {
    return R"({"type":"Switch","var":)" + selector + R"(,"cases":)" + cases(list) + "}";
}

Json index(const Json& container, const Json& key, bool listIllusion) {
    // list_illusion is always written, false by default.
    return R"({"type":"Index","expr":)" + container + R"(,"idx_expr":)" + key +
           R"(,"list_illusion":)" + (listIllusion ? "true" : "false") + "}";
}

Json indexIgnoringCase(const Json& container, const std::string& key) {
    // The key becomes a nested CaseInsensitiveString node rather than a String atom, and no
    // list_illusion field is written.
    return R"({"type":"Index","expr":)" + container +
           R"(,"idx_expr":{"type":"CaseInsensitiveString","value":)" + quote(key) + "}}";
}

Json assign(const std::string& target, const Json& value, int64_t space) {
    // Unlike the rvalue, the target is a quoted name, not a node.
    return R"({"type":"StAssign","lvalue":)" + quote(target) + R"(,"namespace":)" +
           std::to_string(space) + R"(,"rvalue":)" + value + "}";
}

Json statements(std::initializer_list<Json> list) {
    return R"({"type":"StatementList","substatements":[)" + join(list) + "]}";
}

Json statementIf(const Json& predicate, const Json& yes, const Json& no) {
    return R"({"type":"StIf","predicate":)" + predicate + R"(,"yes":)" + yes + R"(,"no":)" + no +
           "}";
}

Json statementSwitch(const Json& selector, std::initializer_list<std::pair<Json, Json>> list) {
    return R"({"type":"StSwitch","var":)" + selector + R"(,"cases":)" + cases(list) + "}";
}

Json exitStatement() { return R"({"type":"StExit"})"; }
Json unknownStatement() { return R"({"type":"StUnknown"})"; }

}  // namespace zv::siem::testing::formula
