// Builders of formula JSON for tests: each returns the JSON text of one node in the form the rules
// file holds, so that a table row reads as the formula it stands for. Shared by the compiler's
// and the normalizer's suites.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>

namespace zv::siem::testing::formula {

using Json = std::string;

// A JSON string literal of the bytes (control bytes and bytes from 0x80 up escaped as \u00XX
// only where JSON requires; high bytes pass through).
Json quote(const std::string& text);

Json number(int64_t value);
Json floating(const char* literal);  // the literal as written, e.g. "2.5"
Json text(const std::string& value);
Json boolean(bool value);
Json null();
Json var(const std::string& name, int64_t space = 0);
Json varRef(const std::string& name, int64_t space = 0);
Json list(std::initializer_list<Json> elements);
Json keyValue(std::initializer_list<std::pair<std::string, Json>> entries);

// {"type": "Builtin", "name": name, "args": [...]}: builtins and plugin functions.
Json call(const std::string& name, std::initializer_list<Json> args);
// {"type": "StBuiltin", ...}: the list statements and plugin procedures.
Json statementCall(const std::string& name, std::initializer_list<Json> args);

Json conditional(const Json& predicate, const Json& yes, const Json& no);
Json select(const Json& selector, std::initializer_list<std::pair<Json, Json>> cases);
Json index(const Json& container, const Json& key, bool listIllusion = false);
Json indexIgnoringCase(const Json& container, const std::string& key);

Json assign(const std::string& target, const Json& value, int64_t space = 0);
Json statements(std::initializer_list<Json> list);
Json statementIf(const Json& predicate, const Json& yes, const Json& no);
Json statementSwitch(const Json& selector, std::initializer_list<std::pair<Json, Json>> cases);
Json exitStatement();
Json unknownStatement();

}  // namespace zv::siem::testing::formula
