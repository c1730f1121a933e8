// The keywords of the formula reader's dispatch: one constexpr table of the 65 node classes that a
// "type" (or the "name" of a "Builtin"/"StBuiltin" object) can select, in dispatch order, each
// with its keyword or its aliases in stored order. The class side of the table is checked at
// build time against the known node types, so the table and the dispatch list cannot drift.
#pragma once

#include <array>
#include <cstddef>
#include <iterator>
#include <string_view>
#include <type_traits>

#include "qzinterpreter/ast/node_list.h"
#include "qzinterpreter/ast/nodes.h"
#include "values/dynamic.h"

namespace zv::siem::qzinterpreter::details {

template <class... Ts>
struct TypeList {
    static constexpr size_t size = sizeof...(Ts);
};

// The known node types without their first two entries (the bases Statement and Expression).
// The leading void only lets the generated list start with a comma.
template <class Void, class Statement, class Expression, class... Dispatchable>
struct DispatchListOf {
    static_assert(std::is_same_v<Statement, core::Statement> &&
                  std::is_same_v<Expression, core::Expression>);
    using type = TypeList<Dispatchable...>;
};
#define QZ_KNOWN_TYPE_ARGUMENT(Name) , core::Name
using DispatchList = DispatchListOf<void QZ_KNOWN_NODE_TYPES(QZ_KNOWN_TYPE_ARGUMENT)>::type;
#undef QZ_KNOWN_TYPE_ARGUMENT

inline constexpr size_t kDispatchCount = DispatchList::size;

template <class X, class... Ts>
constexpr size_t indexOfType(TypeList<Ts...>) {
    constexpr bool matches[] = {std::is_same_v<X, Ts>...};
    for (size_t i = 0; i < sizeof...(Ts); ++i) {
        if (matches[i]) return i;
    }
    return sizeof...(Ts);
}

// X's position in the dispatch list, counted from 0.
template <class X>
inline constexpr size_t kDispatchPosition = indexOfType<X>(DispatchList{});

inline constexpr size_t kMaxAliases = 8;

struct KeywordEntry {
    std::string_view className;
    std::array<const char*, kMaxAliases> keywords;  // stored order, unused slots null
};

// Where two classes share a keyword ("remove", "append") the earlier position wins in every
// chain that tests both; only the statement-builtin chain reaches RemoveProc and AppendProc.
inline constexpr KeywordEntry kKeywordTable[] = {
    {"Plus", {"+"}},
    {"Minus", {"-"}},
    {"Multiply", {"*"}},
    {"Divide", {"div"}},
    {"Mod", {"mod"}},
    {"Equals", {"=="}},
    {"NotEqual", {"!="}},
    {"Greater", {">"}},
    {"GreaterEqual", {">="}},
    {"Less", {"<"}},
    {"LessEqual", {"<="}},
    {"And", {"and"}},
    {"Or", {"or"}},
    {"Not", {"not"}},
    {"ToString", {"string"}},
    {"ToBool", {"bool"}},
    {"ToNumber", {"number", "maybe_number"}},
    {"Str8ToNumber", {"number8", "maybe_number8"}},
    {"Str16ToNumber", {"number16", "maybe_number16"}},
    {"ToFloat", {"float", "maybe_float"}},
    {"Duration", {"duration", "maybe_duration"}},
    {"IsIPv4", {"ipv4", "maybe_ipv4"}},
    {"IsIPv6", {"ipv6", "maybe_ipv6"}},
    {"Strip", {"strip"}},
    {"Substr", {"substr"}},
    {"Length", {"length"}},
    {"Append", {"append"}},
    {"Remove", {"remove"}},
    {"InList", {"in_list"}},
    {"FindSubStr", {"find_substr"}},
    {"EpochToDateTime", {"epoch_to_datetime"}},
    {"EpochMsToDateTime", {"epoch_ms_to_datetime"}},
    {"DateTimeToEpoch", {"datetime_to_epoch"}},
    {"DateTimeToEpochMs", {"datetime_to_epoch_ms"}},
    {"Year", {"year"}},
    {"Month", {"month"}},
    {"Day", {"day"}},
    {"Hour", {"hour"}},
    {"Minute", {"minute"}},
    {"Second", {"second"}},
    {"TimeZone", {"timezone"}},
    {"InSubnet", {"in_subnet"}},
    {"Coalesce", {"coalesce"}},
    {"Upper", {"upper"}},
    {"Lower", {"lower"}},
    {"Replace", {"replace"}},
    {"RemoveProc", {"remove"}},
    {"AppendProc", {"append"}},
    {"If", {"If"}},
    {"Atom", {"Bool", "Number", "Float", "String", "IPv4", "IPv6", "DateTime", "Null"}},
    {"CaseInsensitiveString", {"CaseInsensitiveString"}},
    {"KeyValue", {"KeyValue"}},
    {"List", {"List"}},
    {"Switch", {"Switch"}},
    {"Variable", {"Variable"}},
    {"VariableRef", {"VariableRef"}},
    {"StAssign", {"StAssign"}},
    {"StatementList", {"StatementList"}},
    {"StExit", {"StExit"}},
    {"StUnknown", {"StUnknown"}},
    {"StIf", {"StIf", "StCondIf"}},
    {"StSwitch", {"StSwitch", "StCondSwitch"}},
    {"Index", {"Index"}},
    {"EqualsVariableString", {"EqualsVariableString"}},
    {"NotEqualsVariableNull", {"NotEqualsVariableNull"}},
};

namespace keyword_checks {
#define QZ_KNOWN_TYPE_NAME(Name) #Name,
inline constexpr std::string_view kKnownTypeNames[] = {QZ_KNOWN_NODE_TYPES(QZ_KNOWN_TYPE_NAME)};
#undef QZ_KNOWN_TYPE_NAME

constexpr bool tableFollowsDispatchList() {
    for (size_t i = 0; i < kDispatchCount; ++i) {
        if (kKeywordTable[i].className != kKnownTypeNames[i + 2]) return false;
        if (kKeywordTable[i].keywords[0] == nullptr) return false;
    }
    return true;
}
}  // namespace keyword_checks

static_assert(kDispatchCount == 65, "65 classes can be selected by a keyword");
static_assert(std::size(kKeywordTable) == kDispatchCount, "one keyword entry per dispatch class");
static_assert(keyword_checks::tableFollowsDispatchList(),
              "keyword entries must follow the dispatch list's order");

// Tests the text against an entry's keywords in stored order. Keyword comparison: the text's
// bytes up to its first NUL must be the keyword's; letter case counts, nothing is trimmed.
inline bool matchesEntry(const KeywordEntry& entry, const utils::Dynamic::String& text) {
    for (const char* keyword : entry.keywords) {
        if (keyword == nullptr) break;
        if (text == keyword) return true;
    }
    return false;
}

template <class X>
bool matchesKeyword(const utils::Dynamic::String& text) {
    static_assert(kDispatchPosition<X> < kDispatchCount, "X is not in the dispatch list");
    return matchesEntry(kKeywordTable[kDispatchPosition<X>], text);
}

}  // namespace zv::siem::qzinterpreter::details
