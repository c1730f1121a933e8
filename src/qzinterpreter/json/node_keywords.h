// The keywords of the formula reader's dispatch: the node classes that a "type" (or the "name"
// of a "Builtin"/"StBuiltin" object) can select, in dispatch order, each with its keyword or its
// aliases in stored order. Both the class list and the keywords are generated from the one
// dispatch table of node_list.h, so they cannot drift apart.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <iterator>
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
    std::array<const char*, kMaxAliases> keywords;  // stored order, unused slots null
};

// The dispatch table's keywords, row by row in dispatch order. Where two classes share a keyword
// ("remove", "append") the earlier position wins in every chain that tests both; only the
// statement-builtin chain reaches RemoveProc and AppendProc.
inline constexpr KeywordEntry kKeywordTable[] = {
#define QZ_KEYWORD_ENTRY(Name, ...) {{__VA_ARGS__}},
    QZ_DISPATCH_KEYWORDS(QZ_KEYWORD_ENTRY)
#undef QZ_KEYWORD_ENTRY
};

static_assert(std::size(kKeywordTable) == kDispatchCount, "one keyword entry per dispatch class");
static_assert(std::all_of(std::begin(kKeywordTable), std::end(kKeywordTable),
                          [](const KeywordEntry& entry) { return entry.keywords[0] != nullptr; }),
              "every dispatch class has a keyword");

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
