// Building the token tree of a TEXT graph. buildTextParseTree walks the graph depth-first from the
// TEXT FORMAT vertex and lets the TokenFactory make one token per vertex reached (plain, or wrapped
// in a tracer at trace level 1) from the keyword in its "token" property, then links each token to
// its children in "adjacent_vertices" order. A vertex reached again is linked, never made twice, so
// tokens may be shared and cycles kept. Every fault throws std::runtime_error; the tokens already
// made stay in the factory's map and die with it.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "normalizer/interfaces/formula_program.h"
#include "normalizer/logparser/parse_graph.h"
#include "normalizer/logparser/text_parse_tree.h"
#include "values/dynamic.h"

namespace zv::siem::normalizer::logparser::core {

// 0: plain tokens; 1: every token wrapped in a tracer; anything else is refused.
using TraceLevel = int32_t;

inline constexpr const char* kUnsupportedTraceLevelError =
    "Unsupported TraceLevel has been encountered.";
inline constexpr const char* kFormatTwiceError =
    "parse-graph node, token 'FORMAT' appears more than one times";
inline constexpr const char* kUnknownTokenError = "parse-graph, unknown token: ";

// The state of one tree build.
class TokenFactory {
  public:
    // makeFormulaProgram compiles the formulas of the END tokens; it must not be empty.
    TokenFactory(TraceLevel traceLevel, normalizer::FormulaProgramMaker makeFormulaProgram);

    // Makes the vertex's token by the trace level and keeps it under the id.
    void createToken(int64_t id, const utils::Dynamic::Dictionary& properties);

    TokenMap tokens;
    bool formatSeen = false;
    TraceLevel traceLevel;
    normalizer::FormulaProgramMaker makeFormulaProgram;

  private:
    // Refuses a second FORMAT token of this build.
    void formatOnceCheck();
};

using FormatCheck = std::function<void()>;

// The token of the vertex's keyword: "parse-graph, unknown token: " and the vertex's JSON for a
// keyword outside the table (a missing "token", "BEGIN" and other letter cases included). For
// FORMAT the check runs before the token is made.
std::unique_ptr<TextParseTreeNode> makeToken(const utils::Dynamic::Dictionary& properties,
                                             const FormatCheck& formatOnceCheck,
                                             const normalizer::FormulaProgramMaker& makeFormula);
// The same, wrapped in TokenTracer.
std::unique_ptr<TextParseTreeNode> makeTracedToken(
    const utils::Dynamic::Dictionary& properties, const FormatCheck& formatOnceCheck,
    const normalizer::FormulaProgramMaker& makeFormula);

// addChild of the parent's token with the child's token; both ids are in the map.
void linkTokens(TokenMap& tokens, int64_t parentId, int64_t childId);

// Fills factory.tokens with the tokens of every vertex reachable from format, linked.
void buildTextParseTree(const ParseGraph& graph, const ParseGraphVertex& format,
                        TokenFactory& factory);

}  // namespace zv::siem::normalizer::logparser::core
