// Malformed formulas and the exact texts they are refused with. The JSON shown in a text lists a
// node's members in dictionary iteration order (bucket of the key's hash, newest first), which is
// in general not their order in the formula's text.
#include <gtest/gtest.h>

#include <string>

#include "support/formula_test_support.h"

namespace zv::siem::qzinterpreter::testing {
namespace {

// One refused formula and the exact message it must produce. All rows are checked in one loop, so
// name serves only to identify a failing row in the failure message.
struct ErrorCase {
    // Streamed after a failed comparison; nothing else reads it.
    const char* name;
    // Formula text handed to readFormula as it stands. Its member order need not match the order
    // shown in node.
    const char* formula;
    // The loop puts "error: " in front of it and, when node is not null, a line break after it.
    const char* error;  // the text's first line
    // An empty text is not null: the loop still adds the line break, so the expected message ends
    // in a newline with nothing after it. The rows whose refused value is not a dictionary at all
    // expect exactly that.
    const char* node;   // the node shown below it, as compact JSON; null when the text ends there
};

// The compact JSON text indented as the reader shows a node: four blanks a level, one member or
// element a line, ": " after a key, empty containers kept on their line. Only the layout is
// touched, so the members keep the order the row gives.
std::string indented(const std::string& compact) {
    // Built up while the input is read once, left to right, a character at a time.
    std::string out;
    // Number of open containers that were not empty. It sets the indent of each new line at four
    // blanks per level, and it is back at 0 after the last closer of well-formed input.
    int depth = 0;
    // True between a string's quotes, where brackets, commas and colons are text and must be
    // copied unchanged. For example, a value "a:b" gets no blank after its colon.
    bool inString = false;
    // Starts a line at the current depth. Callers change depth first, so after an opener the new
    // line is one level deeper, and before a closer it is one level shallower.
    const auto newLine = [&out, &depth] { out += '\n' + std::string(4 * depth, ' '); };
    // An index loop rather than a range loop, because the escape and empty-container branches
    // consume the following character themselves by advancing i.
    for (size_t i = 0; i < compact.size(); ++i) {
        const char c = compact[i];
        // Inside a string every character is copied; only a backslash or a closing quote changes
        // what happens next.
        if (inString) {
            out += c;
            if (c == '\\') {
                out += compact[++i];
            } else if (c == '"') {
                // The unescaped quote closes the string, and structural characters count again
                // from the next character on.
                inString = false;
            }
        } else if (c == '{' || c == '[') {
            // An opener is always copied; what follows depends on whether its container is empty.
            out += c;
            // An empty container, {} or [], stays on its line: the closer is copied at once, depth
            // is unchanged and no line break is made, as in "args": [] in the reader's texts. The
            // bounds check keeps an opener at the very end from looking past the input.
            if (i + 1 < compact.size() && (compact[i + 1] == '}' || compact[i + 1] == ']')) {
                out += compact[++i];
            } else {
                // A non-empty container opens a level, and its first member or element starts on a
                // new line one indent deeper. For example, {"a":1} continues as a line break, four
                // blanks, then "a": 1.
                ++depth;
                newLine();
            }
        } else if (c == '}' || c == ']') {
            // The closer gets its own line at the enclosing level, so it lines up with the line
            // holding its opener. {"a":1} therefore ends with a line break, no blanks, then }.
            --depth;
            newLine();
            out += c;
        } else if (c == ',') {
            // A separator between members or elements outside a string. It stays at the end of its
            // line, and the next item starts on a fresh line at the same depth.
            out += c;
            newLine();
        } else if (c == ':') {
            // The key separator becomes a colon and one blank, as the reader prints "name": "x"; a
            // colon inside a string is handled in the string branch instead.
            out += ": ";
        } else {
            // Everything else is copied as it is: digits, signs, the letters of true, false and
            // null, and an opening quote. Blanks outside strings would be copied too, which is why
            // the rows give their nodes as compact JSON.
            out += c;
            // Only an opening quote starts a string; for any other character this leaves inString
            // false.
            inString = c == '"';
        }
    }
    // Worked trace: {"a":[1,2],"b":[]} gives { on the first line. Then "a": [ one level in, 1, and
    // 2 two levels in, ], and "b": [] one level in, then } at the margin. An empty input gives an
    // empty text, and a bare value such as 5 comes back unchanged.
    return out;
}

// clang-format off
const ErrorCase kErrorCases[] = {
    {"MissingTypeIsAPropertyError",
     R"json({"name": "x"})json",
     "Can't instantiate AST node. Reason: the property 'type' contains unexpected value type. Corresponding AST node:",
     R"json({"name":"x"})json"},
    {"TypeOfAnotherKindIsAPropertyError",
     R"json({"type": 5, "name": "not"})json",
     "Can't instantiate AST node. Reason: the property 'type' contains unexpected value type. Corresponding AST node:",
     R"json({"name":"not","type":5})json"},
    {"UnknownTypeIsRefused",
     R"json({"type": "if"})json",
     "Can't instantiate AST node. Reason: unknown AST node type: if Corresponding AST node:",
     R"json({"type":"if"})json"},
    {"TypeIsNotTrimmed",
     R"json({"type": "If "})json",
     "Can't instantiate AST node. Reason: unknown AST node type: If  Corresponding AST node:",
     R"json({"type":"If "})json"},
    {"UnknownTypeShowsTextUpToNul",
     R"json({"type": "Iff\u0000If"})json",
     "Can't instantiate AST node. Reason: unknown AST node type: Iff Corresponding AST node:",
     R"json({"type":"Iff\u0000If"})json"},
    {"BuiltinWithoutNameIsAnUnknownType",
     R"json({"type": "Builtin", "args": []})json",
     "Can't instantiate AST node. Reason: unknown AST node type: Builtin Corresponding AST node:",
     R"json({"args":[],"type":"Builtin"})json"},
    {"StBuiltinWithNameOfAnotherKindIsAnUnknownType",
     R"json({"type": "StBuiltin", "name": 7})json",
     "Can't instantiate AST node. Reason: unknown AST node type: StBuiltin Corresponding AST node:",
     R"json({"name":7,"type":"StBuiltin"})json"},
    {"ExpressionAtRootIsRefusedBeforeItsArgs",
     R"json({"type": "+", "args": 3})json",
     "The actual type of following AST node doesn't satisfy expected type criteria (expected type is: 'Statement'):",
     R"json({"args":3,"type":"+"})json"},
    {"RemoveTypeIsTheFunctionAndRefusedAsStatement",
     R"json({"type": "remove", "name": "remove", "args": [{"type": "Number", "value": 1}, {"type": "Number", "value": 1}]})json",
     "The actual type of following AST node doesn't satisfy expected type criteria (expected type is: 'Statement'):",
     R"json({"name":"remove","args":[{"value":1,"type":"Number"},{"value":1,"type":"Number"}],"type":"remove"})json"},
    {"BuiltinAppendIsTheFunctionAndRefusedAsStatement",
     R"json({"type": "Builtin", "name": "append", "args": [{"type": "Number", "value": 1}, {"type": "Number", "value": 1}]})json",
     "The actual type of following AST node doesn't satisfy expected type criteria (expected type is: 'Statement'):",
     R"json({"name":"append","args":[{"value":1,"type":"Number"},{"value":1,"type":"Number"}],"type":"Builtin"})json"},
    {"BuiltinPluginCallIsRefusedAsStatement",
     R"json({"type": "Builtin", "name": "csv", "args": []})json",
     "The actual type of following AST node doesn't satisfy expected type criteria (expected type is: 'Statement'):",
     R"json({"name":"csv","args":[],"type":"Builtin"})json"},
    {"StBuiltinPluginCallIsRefusedAsExpression",
     R"json({"type": "StAssign", "lvalue": "a", "rvalue": {"type": "StBuiltin", "name": "submessage", "args": []}})json",
     "The actual type of following AST node doesn't satisfy expected type criteria (expected type is: 'Expression'):",
     R"json({"name":"submessage","args":[],"type":"StBuiltin"})json"},
    {"SingleStatementAsBranchIsRefused",
     R"json({"type": "StIf", "predicate": {"type": "Bool", "value": true}, "yes": {"type": "StExit"}, "no": {"type": "StatementList", "substatements": []}})json",
     "The actual type of following AST node doesn't satisfy expected type criteria (expected type is: 'StatementList'):",
     R"json({"type":"StExit"})json"},
    {"VariableAsCaseConditionIsRefused",
     R"json({"type": "StSwitch", "var": {"type": "Variable", "name": "v"}, "cases": [{"case_cond": {"type": "Variable", "name": "w"}, "case_body": {"type": "StatementList", "substatements": []}}]})json",
     "The actual type of following AST node doesn't satisfy expected type criteria (expected type is: 'Atom'):",
     R"json({"name":"w","type":"Variable"})json"},
    {"LowerCaseStringIsToStringAndRefusedAsCondition",
     R"json({"type": "StAssign", "lvalue": "a", "rvalue": {"type": "Switch", "var": {"type": "Variable", "name": "v"}, "cases": [{"case_cond": {"type": "string", "args": []}, "case_body": {"type": "Number", "value": 1}}]}})json",
     "The actual type of following AST node doesn't satisfy expected type criteria (expected type is: 'Atom'):",
     R"json({"args":[],"type":"string"})json"},
    {"IfWithoutPredicateShowsTheNode",
     R"json({"type": "StAssign", "lvalue": "a", "rvalue": {"type": "If"}})json",
     "Can't instantiate AST node. Reason: the property 'predicate' contains unexpected value type. Corresponding AST node:",
     R"json({"type":"If"})json"},
    {"CapitalisedKeyIsNotTheMember",
     R"json({"type": "StAssign", "lvalue": "a", "rvalue": {"type": "If", "Predicate": 1, "yes": 2, "no": 3}})json",
     "Can't instantiate AST node. Reason: the property 'predicate' contains unexpected value type. Corresponding AST node:",
     R"json({"no":3,"yes":2,"Predicate":1,"type":"If"})json"},
    {"IfWithoutNoFailsBeforeQueuing",
     R"json({"type": "StAssign", "lvalue": "a", "rvalue": {"type": "If", "predicate": 5, "yes": 6}})json",
     "Can't instantiate AST node. Reason: the property 'no' contains unexpected value type. Corresponding AST node:",
     R"json({"yes":6,"predicate":5,"type":"If"})json"},
    {"NullChildIsRefusedWithEmptyJson",
     R"json({"type": "StAssign", "lvalue": "a", "rvalue": {"type": "If", "predicate": null, "yes": 6, "no": 7}})json",
     "Can't instantiate AST node. Reason: node has inacceptable type: null, expected type is Json Dictionary. Corresponding AST node:",
     ""},
    {"NumberArgumentIsRefusedWithEmptyJson",
     R"json({"type": "StAssign", "lvalue": "a", "rvalue": {"type": "not", "name": "not", "args": [5]}})json",
     "Can't instantiate AST node. Reason: node has inacceptable type: 5, expected type is Json Dictionary. Corresponding AST node:",
     ""},
    {"StringElementShowsTextWithoutQuotes",
     R"json({"type": "StAssign", "lvalue": "a", "rvalue": {"type": "List", "value": [{"type": "Number", "value": 1}, "abc"]}})json",
     "Can't instantiate AST node. Reason: node has inacceptable type: abc, expected type is Json Dictionary. Corresponding AST node:",
     ""},
    {"ListElementShowsCompactAndIndentedList",
     R"json({"type": "StAssign", "lvalue": "a", "rvalue": {"type": "List", "value": [[1, 2]]}})json",
     "Can't instantiate AST node. Reason: node has inacceptable type: [1,2], expected type is Json Dictionary. Corresponding AST node:",
     R"json([1,2])json"},
    {"ArgsAsObjectIsAPropertyError",
     R"json({"type": "StAssign", "lvalue": "a", "rvalue": {"type": "+", "name": "", "args": {}}})json",
     "Can't instantiate AST node. Reason: the property 'args' contains unexpected value type. Corresponding AST node:",
     R"json({"name":"","args":{},"type":"+"})json"},
    {"NameAsNumberIsAPropertyError",
     R"json({"type": "StAssign", "lvalue": "a", "rvalue": {"type": "Variable", "name": 1}})json",
     "Can't instantiate AST node. Reason: the property 'name' contains unexpected value type. Corresponding AST node:",
     R"json({"name":1,"type":"Variable"})json"},
    {"FloatNamespaceIsAPropertyError",
     R"json({"type": "StAssign", "lvalue": "a", "rvalue": {"type": "Variable", "name": "v", "namespace": 1.0}})json",
     "Can't instantiate AST node. Reason: the property 'namespace' contains unexpected value type. Corresponding AST node:",
     R"json({"namespace":1.0,"name":"v","type":"Variable"})json"},
    {"StringNamespaceIsAPropertyError",
     R"json({"type": "StAssign", "lvalue": "a", "rvalue": {"type": "VariableRef", "name": "v", "namespace": "1"}})json",
     "Can't instantiate AST node. Reason: the property 'namespace' contains unexpected value type. Corresponding AST node:",
     R"json({"namespace":"1","name":"v","type":"VariableRef"})json"},
    {"NullNamespaceIsAPropertyError",
     R"json({"type": "StAssign", "lvalue": "a", "rvalue": {"type": "NotEqualsVariableNull", "name": "v", "namespace": null}})json",
     "Can't instantiate AST node. Reason: the property 'namespace' contains unexpected value type. Corresponding AST node:",
     R"json({"namespace":null,"name":"v","type":"NotEqualsVariableNull"})json"},
    {"NegativeNamespaceIsRefused",
     R"json({"type": "StAssign", "lvalue": "a", "rvalue": {"type": "Variable", "name": "v", "namespace": -1}})json",
     "Can't instantiate AST node. Reason: 'namespace' property must be a positive integer or zero. Corresponding AST node:",
     R"json({"namespace":-1,"name":"v","type":"Variable"})json"},
    {"EmptyNameIsReportedBeforeNamespace",
     R"json({"type": "StAssign", "lvalue": "a", "rvalue": {"type": "EqualsVariableString", "name": "", "namespace": -1, "value": "x"}})json",
     "Can't instantiate AST node. Reason: 'name' property must be non-empty string. Corresponding AST node:",
     R"json({"namespace":-1,"value":"x","name":"","type":"EqualsVariableString"})json"},
    {"EqualsVariableStringNeedsValue",
     R"json({"type": "StAssign", "lvalue": "a", "rvalue": {"type": "EqualsVariableString", "name": "v"}})json",
     "Can't instantiate AST node. Reason: the property 'value' contains unexpected value type. Corresponding AST node:",
     R"json({"name":"v","type":"EqualsVariableString"})json"},
    {"EmptyLvalueIsReportedBeforeRvalue",
     R"json({"type": "StAssign", "lvalue": ""})json",
     "Can't instantiate AST node. Reason: 'lvalue' property must be non-empty string. Corresponding AST node:",
     R"json({"lvalue":"","type":"StAssign"})json"},
    {"StringRvalueIsAPropertyError",
     R"json({"type": "StAssign", "lvalue": "a", "rvalue": "x"})json",
     "Can't instantiate AST node. Reason: the property 'rvalue' contains unexpected value type. Corresponding AST node:",
     R"json({"lvalue":"a","rvalue":"x","type":"StAssign"})json"},
    {"NegativeAssignmentNamespaceIsRefused",
     R"json({"type": "StAssign", "lvalue": "a", "rvalue": {"type": "Number", "value": 1}, "namespace": -2})json",
     "Can't instantiate AST node. Reason: 'namespace' property must be a positive integer or zero. Corresponding AST node:",
     R"json({"namespace":-2,"lvalue":"a","rvalue":{"value":1,"type":"Number"},"type":"StAssign"})json"},
    {"ListIllusionNullIsRefused",
     R"json({"type": "StAssign", "lvalue": "a", "rvalue": {"type": "Index", "expr": {"type": "Number", "value": 1}, "idx_expr": {"type": "Number", "value": 1}, "list_illusion": null}})json",
     "Can't instantiate AST node. Reason: 'list_illusion' property, if present, must be boolean. Corresponding AST node:",
     R"json({"list_illusion":null,"idx_expr":{"value":1,"type":"Number"},"expr":{"value":1,"type":"Number"},"type":"Index"})json"},
    {"NonObjectExprIsReportedBeforeListIllusion",
     R"json({"type": "StAssign", "lvalue": "a", "rvalue": {"type": "Index", "expr": 4, "idx_expr": {"type": "Number", "value": 1}, "list_illusion": "yes"}})json",
     "Can't instantiate AST node. Reason: node has inacceptable type: 4, expected type is Json Dictionary. Corresponding AST node:",
     ""},
    {"CaseInsensitiveKeyWithoutValueShowsTheKey",
     R"json({"type": "StAssign", "lvalue": "a", "rvalue": {"type": "Index", "expr": {"type": "Number", "value": 1}, "idx_expr": {"type": "CaseInsensitiveString"}}})json",
     "Can't instantiate AST node. Reason: the property 'value' contains unexpected value type. Corresponding AST node:",
     R"json({"type":"CaseInsensitiveString"})json"},
    {"BoolWithNumberIsInconsistent",
     R"json({"type": "StAssign", "lvalue": "a", "rvalue": {"type": "Bool", "value": 1}})json",
     "Can't instantiate AST node. Reason: inconsistient content of properties: 'value' and 'type'. Corresponding AST node:",
     R"json({"value":1,"type":"Bool"})json"},
    {"FloatWithNumberIsInconsistent",
     R"json({"type": "StAssign", "lvalue": "a", "rvalue": {"type": "Float", "value": 1}})json",
     "Can't instantiate AST node. Reason: inconsistient content of properties: 'value' and 'type'. Corresponding AST node:",
     R"json({"value":1,"type":"Float"})json"},
    {"NumberWithFloatIsInconsistent",
     R"json({"type": "StAssign", "lvalue": "a", "rvalue": {"type": "Number", "value": 1.5}})json",
     "Can't instantiate AST node. Reason: inconsistient content of properties: 'value' and 'type'. Corresponding AST node:",
     R"json({"value":1.5,"type":"Number"})json"},
    {"StringWithNullIsInconsistent",
     R"json({"type": "StAssign", "lvalue": "a", "rvalue": {"type": "String", "value": null}})json",
     "Can't instantiate AST node. Reason: inconsistient content of properties: 'value' and 'type'. Corresponding AST node:",
     R"json({"value":null,"type":"String"})json"},
    {"IPv4WithStringIsInconsistent",
     R"json({"type": "StAssign", "lvalue": "a", "rvalue": {"type": "IPv4", "value": "10.0.0.1"}})json",
     "Can't instantiate AST node. Reason: inconsistient content of properties: 'value' and 'type'. Corresponding AST node:",
     R"json({"value":"10.0.0.1","type":"IPv4"})json"},
    {"BuiltinNamedNumberComparesWithBuiltin",
     R"json({"type": "StAssign", "lvalue": "a", "rvalue": {"type": "Builtin", "name": "Number", "value": 5}})json",
     "Can't instantiate AST node. Reason: inconsistient content of properties: 'value' and 'type'. Corresponding AST node:",
     R"json({"value":5,"name":"Number","type":"Builtin"})json"},
    {"NullAtomWithoutValueIsAPropertyError",
     R"json({"type": "StAssign", "lvalue": "a", "rvalue": {"type": "Null"}})json",
     "Can't instantiate AST node. Reason: the property 'value' contains unexpected value type. Corresponding AST node:",
     R"json({"type":"Null"})json"},
    {"CaseWithoutBodyShowsTheSwitch",
     R"json({"type": "StAssign", "lvalue": "a", "rvalue": {"type": "Switch", "var": {"type": "Number", "value": 1}, "cases": [{"case_cond": {"type": "Null", "value": null}}]}})json",
     "Can't instantiate AST node. Reason: can't process field 'case_body' - LinqCollection<Dynamic::Dictionary>: the element doesn't exist. Corresponding AST node:",
     R"json({"var":{"value":1,"type":"Number"},"cases":[{"case_cond":{"value":null,"type":"Null"}}],"type":"Switch"})json"},
    {"CaseWithoutConditionShowsTheSwitch",
     R"json({"type": "StAssign", "lvalue": "a", "rvalue": {"type": "Switch", "var": {"type": "Number", "value": 1}, "cases": [{"case_body": {"type": "Number", "value": 1}}]}})json",
     "Can't instantiate AST node. Reason: can't process field 'case_cond' - LinqCollection<Dynamic::Dictionary>: the element doesn't exist. Corresponding AST node:",
     R"json({"var":{"value":1,"type":"Number"},"cases":[{"case_body":{"value":1,"type":"Number"}}],"type":"Switch"})json"},
    {"CaseAsListFailsForBody",
     R"json({"type": "StAssign", "lvalue": "a", "rvalue": {"type": "Switch", "var": {"type": "Number", "value": 1}, "cases": [[]]}})json",
     "Can't instantiate AST node. Reason: can't process field 'case_body' - LinqCollection<Dynamic::List>: provided key type isn't supported. Corresponding AST node:",
     R"json({"var":{"value":1,"type":"Number"},"cases":[[]],"type":"Switch"})json"},
    {"CaseAsStringFailsForBody",
     R"json({"type": "StSwitch", "var": {"type": "Number", "value": 1}, "cases": ["c"]})json",
     "Can't instantiate AST node. Reason: can't process field 'case_body' - LinqCollection<Dynamic>: subtype can't be subscripted. Corresponding AST node:",
     R"json({"var":{"value":1,"type":"Number"},"cases":["c"],"type":"StSwitch"})json"},
    {"ArityIsCheckedBeforeName",
     R"json({"type": "StAssign", "lvalue": "a", "rvalue": {"type": "+", "args": [{"type": "Number", "value": 1}]}})json",
     "Can't instantiate AST node. Reason: Incorrect builting/function call: number of arguments doesn't match the number of parameters taken by builtin. Corresponding AST node:",
     R"json({"args":[{"value":1,"type":"Number"}],"type":"+"})json"},
    {"MoreArgumentsThanArityAreRefused",
     R"json({"type": "StAssign", "lvalue": "a", "rvalue": {"type": "Builtin", "name": "not", "args": [{"type": "Number", "value": 1}, {"type": "Number", "value": 1}]}})json",
     "Can't instantiate AST node. Reason: Incorrect builting/function call: number of arguments doesn't match the number of parameters taken by builtin. Corresponding AST node:",
     R"json({"name":"not","args":[{"value":1,"type":"Number"},{"value":1,"type":"Number"}],"type":"Builtin"})json"},
    {"BuiltinWithoutNameIsAPropertyError",
     R"json({"type": "StAssign", "lvalue": "a", "rvalue": {"type": "+", "args": [{"type": "Number", "value": 1}, {"type": "Number", "value": 1}]}})json",
     "Can't instantiate AST node. Reason: the property 'name' contains unexpected value type. Corresponding AST node:",
     R"json({"args":[{"value":1,"type":"Number"},{"value":1,"type":"Number"}],"type":"+"})json"},
    {"BuiltinNamedLikeAPluginIsAmbiguous",
     R"json({"type": "StAssign", "lvalue": "a", "rvalue": {"type": "length", "name": "macaddr", "args": [{"type": "Number", "value": 1}]}})json",
     "Can't instantiate AST node. Reason: Ambiguous function/procedure call: macaddr. Corresponding AST node:",
     R"json({"name":"macaddr","args":[{"value":1,"type":"Number"}],"type":"length"})json"},
    {"AmbiguityWithWrongArityIsAnArityError",
     R"json({"type": "StAssign", "lvalue": "a", "rvalue": {"type": "length", "name": "macaddr", "args": [{"type": "Number", "value": 1}, {"type": "Number", "value": 1}]}})json",
     "Can't instantiate AST node. Reason: Incorrect builting/function call: number of arguments doesn't match the number of parameters taken by builtin. Corresponding AST node:",
     R"json({"name":"macaddr","args":[{"value":1,"type":"Number"},{"value":1,"type":"Number"}],"type":"length"})json"},
    {"PluginWithWrongCountIsNotFound",
     R"json({"type": "StAssign", "lvalue": "a", "rvalue": {"type": "Builtin", "name": "csv", "args": [{"type": "Number", "value": 1}, {"type": "Number", "value": 1}]}})json",
     "Can't instantiate AST node. Reason: can't find requested plugin (name: 'csv', number of params: 2). Corresponding AST node:",
     R"json({"name":"csv","args":[{"value":1,"type":"Number"},{"value":1,"type":"Number"}],"type":"Builtin"})json"},
    {"KeyValueWithTwoArgumentsIsNotFound",
     R"json({"type": "StAssign", "lvalue": "a", "rvalue": {"type": "Builtin", "name": "keyvalue", "args": [{"type": "Number", "value": 1}, {"type": "Number", "value": 1}]}})json",
     "Can't instantiate AST node. Reason: can't find requested plugin (name: 'keyvalue', number of params: 2). Corresponding AST node:",
     R"json({"name":"keyvalue","args":[{"value":1,"type":"Number"},{"value":1,"type":"Number"}],"type":"Builtin"})json"},
    {"ProcedureIsNotFoundAsFunction",
     R"json({"type": "StAssign", "lvalue": "a", "rvalue": {"type": "Builtin", "name": "submessage", "args": [{"type": "Number", "value": 1}, {"type": "Number", "value": 1}, {"type": "Number", "value": 1}]}})json",
     "Can't instantiate AST node. Reason: can't find requested plugin (name: 'submessage', number of params: 3). Corresponding AST node:",
     R"json({"name":"submessage","args":[{"value":1,"type":"Number"},{"value":1,"type":"Number"},{"value":1,"type":"Number"}],"type":"Builtin"})json"},
    {"PluginCallWithoutArgumentsCountsZero",
     R"json({"type": "StAssign", "lvalue": "a", "rvalue": {"type": "Builtin", "name": "datetime", "args": []}})json",
     "Can't instantiate AST node. Reason: can't find requested plugin (name: 'datetime', number of params: 0). Corresponding AST node:",
     R"json({"name":"datetime","args":[],"type":"Builtin"})json"},
    {"StatementKeywordAsBuiltinNameIsAPluginCall",
     R"json({"type": "StAssign", "lvalue": "a", "rvalue": {"type": "Builtin", "name": "StIf", "args": []}})json",
     "Can't instantiate AST node. Reason: can't find requested plugin (name: 'StIf', number of params: 0). Corresponding AST node:",
     R"json({"name":"StIf","args":[],"type":"Builtin"})json"},
    {"ExpressionKeywordAsStBuiltinNameIsAPluginCall",
     R"json({"type": "StBuiltin", "name": "length", "args": [{"type": "Number", "value": 1}]})json",
     "Can't instantiate AST node. Reason: can't find requested plugin (name: 'length', number of params: 1). Corresponding AST node:",
     R"json({"name":"length","args":[{"value":1,"type":"Number"}],"type":"StBuiltin"})json"},
    {"PluginNameIsShownUpToNul",
     R"json({"type": "StBuiltin", "name": "\u0000x", "args": []})json",
     "Can't instantiate AST node. Reason: can't find requested plugin (name: '', number of params: 0). Corresponding AST node:",
     R"json({"name":"\u0000x","args":[],"type":"StBuiltin"})json"},
    {"PluginCallArgsAreReadBeforeName",
     R"json({"type": "StAssign", "lvalue": "a", "rvalue": {"type": "Builtin", "name": "csv"}})json",
     "Can't instantiate AST node. Reason: the property 'args' contains unexpected value type. Corresponding AST node:",
     R"json({"name":"csv","type":"Builtin"})json"},
    {"SecondArgumentNotAnObjectIsReported",
     R"json({"type": "StAssign", "lvalue": "a", "rvalue": {"type": "-", "name": "-", "args": [{"type": "bogus"}, 5]}})json",
     "Can't instantiate AST node. Reason: node has inacceptable type: 5, expected type is Json Dictionary. Corresponding AST node:",
     ""},
    {"FaultNearerTheRootIsReportedFirst",
     R"json({"type": "StatementList", "substatements": [{"type": "StAssign", "lvalue": "a", "rvalue": {"type": "bogus"}}, {"type": "StAssign", "lvalue": ""}]})json",
     "Can't instantiate AST node. Reason: 'lvalue' property must be non-empty string. Corresponding AST node:",
     R"json({"lvalue":"","type":"StAssign"})json"},
    {"FirstQueuedFaultAtOneDepthIsReported",
     R"json({"type": "StatementList", "substatements": [{"type": "StIf"}, {"type": "StAssign", "lvalue": ""}]})json",
     "Can't instantiate AST node. Reason: the property 'predicate' contains unexpected value type. Corresponding AST node:",
     R"json({"type":"StIf"})json"},
    {"NonObjectChildIsReportedAtItsParentsTurn",
     R"json({"type": "StatementList", "substatements": [{"type": "bogus"}, 5]})json",
     "Can't instantiate AST node. Reason: node has inacceptable type: 5, expected type is Json Dictionary. Corresponding AST node:",
     ""},
    {"ReaderFaultIsReportedBeforePhaseTwo",
     R"json({"type": "StatementList", "substatements": [{"type": "StAssign", "lvalue": "a", "rvalue": {"type": "CaseInsensitiveString", "value": "x"}}, {"type": "StAssign", "lvalue": "a", "rvalue": {"type": "Bool", "value": 0}}]})json",
     "Can't instantiate AST node. Reason: inconsistient content of properties: 'value' and 'type'. Corresponding AST node:",
     R"json({"value":0,"type":"Bool"})json"},
    {"CaseInsensitiveStringOutsideIndexFailsInPhaseTwo",
     R"json({"type": "StAssign", "lvalue": "a", "rvalue": {"type": "CaseInsensitiveString", "value": "x"}})json",
     "Unexpected request for instantiation of CaseInsensitiveString has encountered.",
     nullptr},
    {"BuiltinCaseInsensitiveKeyIsQueuedAndFailsInPhaseTwo",
     R"json({"type": "StAssign", "lvalue": "a", "rvalue": {"type": "Index", "expr": {"type": "Number", "value": 1}, "idx_expr": {"type": "Builtin", "name": "CaseInsensitiveString", "value": "k"}}})json",
     "Unexpected request for instantiation of CaseInsensitiveString has encountered.",
     nullptr},
};
// clang-format on

TEST(ReaderErrorsTest, MalformedFormulaIsRefusedWithItsExactText) {
    // One test walks every row instead of a parameterised suite. EXPECT_EQ lets the loop go on
    // after a mismatch, so one run reports every failing row, each by its name.
    for (const ErrorCase& row : kErrorCases) {
        // The rows hold the message alone, and readFormula reports a refusal as "error: " followed
        // by the message, which this prefix reproduces.
        std::string expected = std::string("error: ") + row.error;
        // The node follows the first line after a single line break and is laid out by indented.
        // For example, the node [1,2] of ListElementShowsCompactAndIndentedList is expected as [,
        // then 1, and 2, each on its own line with four blanks, then ]. A null node leaves the
        // first line alone, with no trailing newline.
        if (row.node != nullptr) expected += "\n" + indented(row.node);
        // The comparison is exact, so any change to a message's wording, to the reader's member
        // order or to its indentation fails the rows concerned. The rows also fix which fault wins
        // when a formula has several: lvalue before rvalue, name before namespace, arity before
        // name, faults nearer the root first, and reader faults before phase two. Messages show a
        // name only up to an embedded NUL.
        EXPECT_EQ(readFormula(row.formula), expected) << row.name;
    }
}

}  // namespace
}  // namespace zv::siem::qzinterpreter::testing
