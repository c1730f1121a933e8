/*
 * Turns parse-graph vertices into text parse tree nodes and links them. Each vertex's "token"
 * keyword is looked up in one table whose rows hold a plain and a traced maker. TokenFactory picks
 * the maker by its trace level, runs the FORMAT-once check, and stores the node under the vertex
 * id. buildTextParseTree walks depth first from the FORMAT vertex. It creates each reachable
 * vertex once and links each child to its parent after the child's subtree is built.
 */
#include "normalizer/logparser/tokens/token_factory.h"

#include <cstring>
#include <iterator>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "normalizer/logparser/datetime/date_time_tokens.h"
#include "normalizer/logparser/map_at.h"
#include "normalizer/logparser/tokens/address_tokens.h"
#include "normalizer/logparser/tokens/csv_token.h"
#include "normalizer/logparser/tokens/end_token.h"
#include "normalizer/logparser/tokens/format_token.h"
#include "normalizer/logparser/tokens/hostname_token.h"
#include "normalizer/logparser/tokens/key_value_token.h"
#include "normalizer/logparser/tokens/number_token.h"
#include "normalizer/logparser/tokens/pattern_tokens.h"
#include "normalizer/logparser/tokens/rest_token.h"
#include "normalizer/logparser/tokens/string_token.h"
#include "normalizer/logparser/tokens/token_tracer.h"
#include "normalizer/logparser/tokens/until_token.h"
#include "normalizer/logparser/tokens/word_token.h"
#include "values/value_text.h"

namespace zv::siem::normalizer::logparser::core {

namespace {

using normalizer::FormulaProgramMaker;
using normalizer::details::TokenTracer;
using utils::Dynamic;

using TokenMaker = std::unique_ptr<TextParseTreeNode> (*)(const Dynamic::Dictionary*,
                                                          const FormulaProgramMaker&);

// Only the END token compiles a formula; every other class is made from its properties alone.
template <class Token, class... Extra>
std::unique_ptr<TextParseTreeNode> construct(const Dynamic::Dictionary* properties,
                                             const FormulaProgramMaker& makeFormula) {
    // The traced END needs the formula maker as well, so both forms of END receive it.
    if constexpr (std::is_same_v<Token, EndToken> || std::is_same_v<Token, TokenTracer<EndToken>>) {
        return std::make_unique<Token>(properties, makeFormula);
    } else {
        return std::make_unique<Token>(properties);
    }
}

template <class T>
std::unique_ptr<TextParseTreeNode> plainTokenMaker(const Dynamic::Dictionary* properties,
                                                   const FormulaProgramMaker& makeFormula) {
    return construct<T>(properties, makeFormula);
}

template <class T>
std::unique_ptr<TextParseTreeNode> tracedTokenMaker(const Dynamic::Dictionary* properties,
                                                    const FormulaProgramMaker& makeFormula) {
    // A traced row builds the same class wrapped in TokenTracer, so plain and traced tokens of one
    // keyword share their behaviour.
    return construct<TokenTracer<T>>(properties, makeFormula);
}

// Both maker pointers of a row come from the same Token type through kind, so the plain and traced
// lookups cannot name different classes.
struct TokenKind {
    const char* keyword;
    TokenMaker plain;
    TokenMaker traced;
};

template <class T>
constexpr TokenKind kind(const char* keyword) {
    return {keyword, &plainTokenMaker<T>, &tracedTokenMaker<T>};
}

// The keywords in the order they are compared; the one list from which both makers work. The
// date-time rows come from the layout list.
// clang-format off
constexpr TokenKind kTokenKinds[] = {
    kind<FormatToken>("FORMAT"),
    kind<EndToken>("END"),
    kind<IPv4Token>("IPV4"),
    kind<IPv6Token>("IPV6"),
    kind<HostnameToken>("HOSTNAME"),
    kind<KeyValueToken>("KEYVALUE"),
    kind<LiteralToken>("LITERAL"),
    kind<NumberToken>("NUMBER"),
    kind<WordToken>("WORD"),
    kind<DateMMDDYYYYToken>("DATE_MMDDYYYY"),
    kind<DurationToken>("DURATION"),
    kind<TimeHHMMSSToken>("TIME_HHMMSS"),
    kind<RestToken>("REST"),
    kind<NtUserToken>("NTUSER"),
    kind<WordDashToken>("WORDDASH"),
#define BRENNICK_DATETIME_KIND(id, Name, Token) kind<Token>("DATETIME_" #Name),
    BRENNICK_DATETIME_LAYOUTS(BRENNICK_DATETIME_KIND)
#undef BRENNICK_DATETIME_KIND
    kind<MacAddrToken>("MACADDR"),
    kind<StringToken>("STRING"),
    kind<CsvToken>("CSV"),
    kind<UntilToken>("UNTIL"),
};
// clang-format on
static_assert(std::size(kTokenKinds) == 31, "31 token kinds");
// FORMAT may stand once in a graph: make finds it as the first row.
constexpr const TokenKind& kFormatKind = kTokenKinds[0];
// make recognizes FORMAT by row address, so this assert fails if a reorder moves FORMAT off index
// 0.
static_assert(std::string_view(kFormatKind.keyword) == "FORMAT", "FORMAT is the first row");

// This is a linear search in table order, and only an exact match wins, so "Format" in the wrong
// case ends in the unknown-token error.
const TokenKind& tokenKind(const Dynamic::Dictionary& properties) {
    const Dynamic* token = properties.findValue(Dynamic::String("token"));
    // Compared as NUL-terminated texts; a missing or non-STRING "token" is the empty keyword.
    const char* keyword =
        token != nullptr && token->kind() == Dynamic::STRING ? token->asString().data() : "";
    for (const TokenKind& kind : kTokenKinds) {
        if (std::strcmp(keyword, kind.keyword) == 0) return kind;
    }
    // Reached for an empty or unlisted keyword. The message appends the whole property dictionary
    // as text.
    throw std::runtime_error(kUnknownTokenError + utils::toStdString(properties));
}

std::unique_ptr<TextParseTreeNode> make(const Dynamic::Dictionary& properties,
                                        const FormatCheck& formatOnceCheck,
                                        const FormulaProgramMaker& makeFormula, bool traced) {
    const TokenKind& kind = tokenKind(properties);
    // The row's identity, not its text, triggers the check. It runs before construction, so a
    // second FORMAT throws before any node is made.
    if (&kind == &kFormatKind) formatOnceCheck();
    // Properties are passed by address; only the END rows read the formula maker.
    return (traced ? kind.traced : kind.plain)(&properties, makeFormula);
}

}  // namespace

// The maker is moved in once and then lent by reference to every END token this factory makes.
TokenFactory::TokenFactory(TraceLevel traceLevel, FormulaProgramMaker makeFormulaProgram)
    : traceLevel(traceLevel), makeFormulaProgram(std::move(makeFormulaProgram)) {}

void TokenFactory::formatOnceCheck() {
    // The flag is set only after the check passes, so the first FORMAT succeeds and any later one
    // throws.
    if (formatSeen) throw std::runtime_error(kFormatTwiceError);
    formatSeen = true;
}

void TokenFactory::createToken(int64_t id, const Dynamic::Dictionary& properties) {
    // Other levels throw before any token is made, leaving formatSeen unchanged.
    if (traceLevel != 0 && traceLevel != 1) throw std::runtime_error(kUnsupportedTraceLevelError);
    // The lambda captures this and is used only within this call.
    const FormatCheck check = [this] { formatOnceCheck(); };
    std::unique_ptr<TextParseTreeNode> token =
        traceLevel == 0 ? makeToken(properties, check, makeFormulaProgram)
                        : makeTracedToken(properties, check, makeFormulaProgram);
    // An id already present has its entry overwritten.
    tokens[id] = std::move(token);
}

std::unique_ptr<TextParseTreeNode> makeToken(const Dynamic::Dictionary& properties,
                                             const FormatCheck& formatOnceCheck,
                                             const FormulaProgramMaker& makeFormula) {
    return make(properties, formatOnceCheck, makeFormula, false);
}

std::unique_ptr<TextParseTreeNode> makeTracedToken(const Dynamic::Dictionary& properties,
                                                   const FormatCheck& formatOnceCheck,
                                                   const FormulaProgramMaker& makeFormula) {
    return make(properties, formatOnceCheck, makeFormula, true);
}

void linkTokens(TokenMap& tokens, int64_t parentId, int64_t childId) {
    // Both ids are looked up with mapAt. The child stays in the map and is passed to the parent by
    // reference.
    mapAt(tokens, parentId)->addChild(*mapAt(tokens, childId));
}

// Every reached vertex's properties are dereferenced, so they must not be null. Vertices not
// reachable from format are never built.
void buildTextParseTree(const ParseGraph& graph, const ParseGraphVertex& format,
                        TokenFactory& factory) {
    // Depth-first with an explicit stack, so a long chain of vertices cannot exhaust the call
    // stack. A frame links its previous child once that child's whole subtree is built.
    struct Frame {
        const ParseGraphVertex* vertex;
        // Index of the next adjacent entry to visit. After the increment, next - 1 is the child
        // whose link is pending.
        size_t next;
        // The link is deferred to the frame's next turn, which comes only after every frame the
        // child pushed has been popped.
        bool linkPending;
    };
    // A vertex reached twice, as in a diamond or a cycle, is created once but still linked from
    // each parent, because the pending link does not depend on visit.
    std::set<int64_t> visited;
    std::vector<Frame> stack;
    const auto visit = [&](const ParseGraphVertex& vertex) {
        if (!visited.insert(vertex.id).second) return;
        factory.createToken(vertex.id, *vertex.properties);
        // A vertex without an adjacent list is a leaf and gets no frame.
        if (vertex.adjacent != nullptr) stack.push_back({&vertex, 0, false});
    };
    visit(format);
    while (!stack.empty()) {
        Frame& top = stack.back();
        const Dynamic::List& adjacent = *top.vertex->adjacent;
        if (top.linkPending) {
            // For adjacent [5, 7], the first turn visits 5 and sets next to 1. A later turn links
            // adjacent[0] = 5 and visits 7. The last turn links 7 and pops the frame.
            linkTokens(factory.tokens, top.vertex->id, adjacent[top.next - 1].asNumber());
            top.linkPending = false;
        }
        // The exhaustion test comes after the link, so the last child is linked before its
        // parent's frame is popped.
        if (top.next == adjacent.size()) {
            stack.pop_back();
            continue;
        }
        const int64_t childId = adjacent[top.next].asNumber();
        ++top.next;
        top.linkPending = true;
        // May push a frame and so move `top`: nothing of it is used after this call.
        visit(graph.vertex(childId));
    }
}

}  // namespace zv::siem::normalizer::logparser::core
