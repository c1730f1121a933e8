// Malformed formulas and the exact texts they are refused with. The JSON shown in a text lists a
// node's members in dictionary iteration order (bucket of the key's hash, newest first), which is
// in general not their order in the formula's text.
#include <gtest/gtest.h>

#include <string>

#include "support/formula_test_support.h"

namespace zv::siem::qzinterpreter::testing {
namespace {

struct ErrorCase {
    const char* name;
    const char* formula;
    const char* error;
};

const ErrorCase
    kErrorCases
        [] =
            {
                {"MissingTypeIsAPropertyError", R"json({"name": "x"})json",
                 R"txt(Can't instantiate AST node. Reason: the property 'type' contains unexpected value type. Corresponding AST node:
{
    "name": "x"
})txt"},
                {"TypeOfAnotherKindIsAPropertyError", R"json({"type": 5, "name": "not"})json",
                 R"txt(Can't instantiate AST node. Reason: the property 'type' contains unexpected value type. Corresponding AST node:
{
    "name": "not",
    "type": 5
})txt"},
                {"UnknownTypeIsRefused", R"json({"type": "if"})json",
                 R"txt(Can't instantiate AST node. Reason: unknown AST node type: if Corresponding AST node:
{
    "type": "if"
})txt"},
                {"TypeIsNotTrimmed", R"json({"type": "If "})json",
                 R"txt(Can't instantiate AST node. Reason: unknown AST node type: If  Corresponding AST node:
{
    "type": "If "
})txt"},
                {"UnknownTypeShowsTextUpToNul", R"json({"type": "Iff\u0000If"})json",
                 R"txt(Can't instantiate AST node. Reason: unknown AST node type: Iff Corresponding AST node:
{
    "type": "Iff\u0000If"
})txt"},
                {"BuiltinWithoutNameIsAnUnknownType", R"json({"type": "Builtin", "args": []})json",
                 R"txt(Can't instantiate AST node. Reason: unknown AST node type: Builtin Corresponding AST node:
{
    "args": [],
    "type": "Builtin"
})txt"},
                {"StBuiltinWithNameOfAnotherKindIsAnUnknownType",
                 R"json({"type": "StBuiltin", "name": 7})json",
                 R"txt(Can't instantiate AST node. Reason: unknown AST node type: StBuiltin Corresponding AST node:
{
    "name": 7,
    "type": "StBuiltin"
})txt"},
                {"ExpressionAtRootIsRefusedBeforeItsArgs", R"json({"type": "+", "args": 3})json",
                 R"txt(The actual type of following AST node doesn't satisfy expected type criteria (expected type is: 'Statement'):
{
    "args": 3,
    "type": "+"
})txt"},
                {"RemoveTypeIsTheFunctionAndRefusedAsStatement",
                 R"json({"type": "remove", "name": "remove", "args": [{"type": "Number", "value": 1}, {"type": "Number", "value": 1}]})json",
                 R"txt(The actual type of following AST node doesn't satisfy expected type criteria (expected type is: 'Statement'):
{
    "name": "remove",
    "args": [
        {
            "value": 1,
            "type": "Number"
        },
        {
            "value": 1,
            "type": "Number"
        }
    ],
    "type": "remove"
})txt"},
                {"BuiltinAppendIsTheFunctionAndRefusedAsStatement",
                 R"json({"type": "Builtin", "name": "append", "args": [{"type": "Number", "value": 1}, {"type": "Number", "value": 1}]})json",
                 R"txt(The actual type of following AST node doesn't satisfy expected type criteria (expected type is: 'Statement'):
{
    "name": "append",
    "args": [
        {
            "value": 1,
            "type": "Number"
        },
        {
            "value": 1,
            "type": "Number"
        }
    ],
    "type": "Builtin"
})txt"},
                {"BuiltinPluginCallIsRefusedAsStatement",
                 R"json({"type": "Builtin", "name": "csv", "args": []})json",
                 R"txt(The actual type of following AST node doesn't satisfy expected type criteria (expected type is: 'Statement'):
{
    "name": "csv",
    "args": [],
    "type": "Builtin"
})txt"},
                {"StBuiltinPluginCallIsRefusedAsExpression",
                 R"json({"type": "StAssign", "lvalue": "a", "rvalue": {"type": "StBuiltin", "name": "submessage", "args": []}})json",
                 R"txt(The actual type of following AST node doesn't satisfy expected type criteria (expected type is: 'Expression'):
{
    "name": "submessage",
    "args": [],
    "type": "StBuiltin"
})txt"},
                {"SingleStatementAsBranchIsRefused",
                 R"json({"type": "StIf", "predicate": {"type": "Bool", "value": true}, "yes": {"type": "StExit"}, "no": {"type": "StatementList", "substatements": []}})json",
                 R"txt(The actual type of following AST node doesn't satisfy expected type criteria (expected type is: 'StatementList'):
{
    "type": "StExit"
})txt"},
                {"VariableAsCaseConditionIsRefused",
                 R"json({"type": "StSwitch", "var": {"type": "Variable", "name": "v"}, "cases": [{"case_cond": {"type": "Variable", "name": "w"}, "case_body": {"type": "StatementList", "substatements": []}}]})json",
                 R"txt(The actual type of following AST node doesn't satisfy expected type criteria (expected type is: 'Atom'):
{
    "name": "w",
    "type": "Variable"
})txt"},
                {"LowerCaseStringIsToStringAndRefusedAsCondition",
                 R"json({"type": "StAssign", "lvalue": "a", "rvalue": {"type": "Switch", "var": {"type": "Variable", "name": "v"}, "cases": [{"case_cond": {"type": "string", "args": []}, "case_body": {"type": "Number", "value": 1}}]}})json",
                 R"txt(The actual type of following AST node doesn't satisfy expected type criteria (expected type is: 'Atom'):
{
    "args": [],
    "type": "string"
})txt"},
                {"IfWithoutPredicateShowsTheNode",
                 R"json({"type": "StAssign", "lvalue": "a", "rvalue": {"type": "If"}})json",
                 R"txt(Can't instantiate AST node. Reason: the property 'predicate' contains unexpected value type. Corresponding AST node:
{
    "type": "If"
})txt"},
                {"CapitalisedKeyIsNotTheMember",
                 R"json({"type": "StAssign", "lvalue": "a", "rvalue": {"type": "If", "Predicate": 1, "yes": 2, "no": 3}})json",
                 R"txt(Can't instantiate AST node. Reason: the property 'predicate' contains unexpected value type. Corresponding AST node:
{
    "no": 3,
    "yes": 2,
    "Predicate": 1,
    "type": "If"
})txt"},
                {"IfWithoutNoFailsBeforeQueuing",
                 R"json({"type": "StAssign", "lvalue": "a", "rvalue": {"type": "If", "predicate": 5, "yes": 6}})json",
                 R"txt(Can't instantiate AST node. Reason: the property 'no' contains unexpected value type. Corresponding AST node:
{
    "yes": 6,
    "predicate": 5,
    "type": "If"
})txt"},
                {"NullChildIsRefusedWithEmptyJson",
                 R"json({"type": "StAssign", "lvalue": "a", "rvalue": {"type": "If", "predicate": null, "yes": 6, "no": 7}})json",
                 R"txt(Can't instantiate AST node. Reason: node has inacceptable type: null, expected type is Json Dictionary. Corresponding AST node:
)txt"},
                {"NumberArgumentIsRefusedWithEmptyJson",
                 R"json({"type": "StAssign", "lvalue": "a", "rvalue": {"type": "not", "name": "not", "args": [5]}})json",
                 R"txt(Can't instantiate AST node. Reason: node has inacceptable type: 5, expected type is Json Dictionary. Corresponding AST node:
)txt"},
                {"StringElementShowsTextWithoutQuotes",
                 R"json({"type": "StAssign", "lvalue": "a", "rvalue": {"type": "List", "value": [{"type": "Number", "value": 1}, "abc"]}})json",
                 R"txt(Can't instantiate AST node. Reason: node has inacceptable type: abc, expected type is Json Dictionary. Corresponding AST node:
)txt"},
                {"ListElementShowsCompactAndIndentedList",
                 R"json({"type": "StAssign", "lvalue": "a", "rvalue": {"type": "List", "value": [[1, 2]]}})json",
                 R"txt(Can't instantiate AST node. Reason: node has inacceptable type: [1,2], expected type is Json Dictionary. Corresponding AST node:
[
    1,
    2
])txt"},
                {"ArgsAsObjectIsAPropertyError",
                 R"json({"type": "StAssign", "lvalue": "a", "rvalue": {"type": "+", "name": "", "args": {}}})json",
                 R"txt(Can't instantiate AST node. Reason: the property 'args' contains unexpected value type. Corresponding AST node:
{
    "name": "",
    "args": {},
    "type": "+"
})txt"},
                {"NameAsNumberIsAPropertyError",
                 R"json({"type": "StAssign", "lvalue": "a", "rvalue": {"type": "Variable", "name": 1}})json",
                 R"txt(Can't instantiate AST node. Reason: the property 'name' contains unexpected value type. Corresponding AST node:
{
    "name": 1,
    "type": "Variable"
})txt"},
                {"FloatNamespaceIsAPropertyError",
                 R"json({"type": "StAssign", "lvalue": "a", "rvalue": {"type": "Variable", "name": "v", "namespace": 1.0}})json",
                 R"txt(Can't instantiate AST node. Reason: the property 'namespace' contains unexpected value type. Corresponding AST node:
{
    "namespace": 1.0,
    "name": "v",
    "type": "Variable"
})txt"},
                {"StringNamespaceIsAPropertyError",
                 R"json({"type": "StAssign", "lvalue": "a", "rvalue": {"type": "VariableRef", "name": "v", "namespace": "1"}})json",
                 R"txt(Can't instantiate AST node. Reason: the property 'namespace' contains unexpected value type. Corresponding AST node:
{
    "namespace": "1",
    "name": "v",
    "type": "VariableRef"
})txt"},
                {"NullNamespaceIsAPropertyError",
                 R"json({"type": "StAssign", "lvalue": "a", "rvalue": {"type": "NotEqualsVariableNull", "name": "v", "namespace": null}})json",
                 R"txt(Can't instantiate AST node. Reason: the property 'namespace' contains unexpected value type. Corresponding AST node:
{
    "namespace": null,
    "name": "v",
    "type": "NotEqualsVariableNull"
})txt"},
                {"NegativeNamespaceIsRefused",
                 R"json({"type": "StAssign", "lvalue": "a", "rvalue": {"type": "Variable", "name": "v", "namespace": -1}})json",
                 R"txt(Can't instantiate AST node. Reason: 'namespace' property must be a positive integer or zero. Corresponding AST node:
{
    "namespace": -1,
    "name": "v",
    "type": "Variable"
})txt"},
                {"EmptyNameIsReportedBeforeNamespace",
                 R"json({"type": "StAssign", "lvalue": "a", "rvalue": {"type": "EqualsVariableString", "name": "", "namespace": -1, "value": "x"}})json",
                 R"txt(Can't instantiate AST node. Reason: 'name' property must be non-empty string. Corresponding AST node:
{
    "namespace": -1,
    "value": "x",
    "name": "",
    "type": "EqualsVariableString"
})txt"},
                {"EqualsVariableStringNeedsValue",
                 R"json({"type": "StAssign", "lvalue": "a", "rvalue": {"type": "EqualsVariableString", "name": "v"}})json",
                 R"txt(Can't instantiate AST node. Reason: the property 'value' contains unexpected value type. Corresponding AST node:
{
    "name": "v",
    "type": "EqualsVariableString"
})txt"},
                {"EmptyLvalueIsReportedBeforeRvalue",
                 R"json({"type": "StAssign", "lvalue": ""})json",
                 R"txt(Can't instantiate AST node. Reason: 'lvalue' property must be non-empty string. Corresponding AST node:
{
    "lvalue": "",
    "type": "StAssign"
})txt"},
                {"StringRvalueIsAPropertyError",
                 R"json({"type": "StAssign", "lvalue": "a", "rvalue": "x"})json",
                 R"txt(Can't instantiate AST node. Reason: the property 'rvalue' contains unexpected value type. Corresponding AST node:
{
    "lvalue": "a",
    "rvalue": "x",
    "type": "StAssign"
})txt"},
                {"NegativeAssignmentNamespaceIsRefused",
                 R"json({"type": "StAssign", "lvalue": "a", "rvalue": {"type": "Number", "value": 1}, "namespace": -2})json",
                 R"txt(Can't instantiate AST node. Reason: 'namespace' property must be a positive integer or zero. Corresponding AST node:
{
    "namespace": -2,
    "lvalue": "a",
    "rvalue": {
        "value": 1,
        "type": "Number"
    },
    "type": "StAssign"
})txt"},
                {"ListIllusionNullIsRefused",
                 R"json({"type": "StAssign", "lvalue": "a", "rvalue": {"type": "Index", "expr": {"type": "Number", "value": 1}, "idx_expr": {"type": "Number", "value": 1}, "list_illusion": null}})json",
                 R"txt(Can't instantiate AST node. Reason: 'list_illusion' property, if present, must be boolean. Corresponding AST node:
{
    "list_illusion": null,
    "idx_expr": {
        "value": 1,
        "type": "Number"
    },
    "expr": {
        "value": 1,
        "type": "Number"
    },
    "type": "Index"
})txt"},
                {"NonObjectExprIsReportedBeforeListIllusion",
                 R"json({"type": "StAssign", "lvalue": "a", "rvalue": {"type": "Index", "expr": 4, "idx_expr": {"type": "Number", "value": 1}, "list_illusion": "yes"}})json",
                 R"txt(Can't instantiate AST node. Reason: node has inacceptable type: 4, expected type is Json Dictionary. Corresponding AST node:
)txt"},
                {"CaseInsensitiveKeyWithoutValueShowsTheKey",
                 R"json({"type": "StAssign", "lvalue": "a", "rvalue": {"type": "Index", "expr": {"type": "Number", "value": 1}, "idx_expr": {"type": "CaseInsensitiveString"}}})json",
                 R"txt(Can't instantiate AST node. Reason: the property 'value' contains unexpected value type. Corresponding AST node:
{
    "type": "CaseInsensitiveString"
})txt"},
                {"BoolWithNumberIsInconsistent",
                 R"json({"type": "StAssign", "lvalue": "a", "rvalue": {"type": "Bool", "value": 1}})json",
                 R"txt(Can't instantiate AST node. Reason: inconsistient content of properties: 'value' and 'type'. Corresponding AST node:
{
    "value": 1,
    "type": "Bool"
})txt"},
                {"FloatWithNumberIsInconsistent",
                 R"json({"type": "StAssign", "lvalue": "a", "rvalue": {"type": "Float", "value": 1}})json",
                 R"txt(Can't instantiate AST node. Reason: inconsistient content of properties: 'value' and 'type'. Corresponding AST node:
{
    "value": 1,
    "type": "Float"
})txt"},
                {"NumberWithFloatIsInconsistent",
                 R"json({"type": "StAssign", "lvalue": "a", "rvalue": {"type": "Number", "value": 1.5}})json",
                 R"txt(Can't instantiate AST node. Reason: inconsistient content of properties: 'value' and 'type'. Corresponding AST node:
{
    "value": 1.5,
    "type": "Number"
})txt"},
                {"StringWithNullIsInconsistent",
                 R"json({"type": "StAssign", "lvalue": "a", "rvalue": {"type": "String", "value": null}})json",
                 R"txt(Can't instantiate AST node. Reason: inconsistient content of properties: 'value' and 'type'. Corresponding AST node:
{
    "value": null,
    "type": "String"
})txt"},
                {"IPv4WithStringIsInconsistent",
                 R"json({"type": "StAssign", "lvalue": "a", "rvalue": {"type": "IPv4", "value": "10.0.0.1"}})json",
                 R"txt(Can't instantiate AST node. Reason: inconsistient content of properties: 'value' and 'type'. Corresponding AST node:
{
    "value": "10.0.0.1",
    "type": "IPv4"
})txt"},
                {"BuiltinNamedNumberComparesWithBuiltin",
                 R"json({"type": "StAssign", "lvalue": "a", "rvalue": {"type": "Builtin", "name": "Number", "value": 5}})json",
                 R"txt(Can't instantiate AST node. Reason: inconsistient content of properties: 'value' and 'type'. Corresponding AST node:
{
    "value": 5,
    "name": "Number",
    "type": "Builtin"
})txt"},
                {"NullAtomWithoutValueIsAPropertyError",
                 R"json({"type": "StAssign", "lvalue": "a", "rvalue": {"type": "Null"}})json",
                 R"txt(Can't instantiate AST node. Reason: the property 'value' contains unexpected value type. Corresponding AST node:
{
    "type": "Null"
})txt"},
                {"CaseWithoutBodyShowsTheSwitch",
                 R"json({"type": "StAssign", "lvalue": "a", "rvalue": {"type": "Switch", "var": {"type": "Number", "value": 1}, "cases": [{"case_cond": {"type": "Null", "value": null}}]}})json",
                 R"txt(Can't instantiate AST node. Reason: can't process field 'case_body' - LinqCollection<Dynamic::Dictionary>: the element doesn't exist. Corresponding AST node:
{
    "var": {
        "value": 1,
        "type": "Number"
    },
    "cases": [
        {
            "case_cond": {
                "value": null,
                "type": "Null"
            }
        }
    ],
    "type": "Switch"
})txt"},
                {"CaseWithoutConditionShowsTheSwitch", R"json({"type": "StAssign", "lvalue": "a", "rvalue": {"type": "Switch", "var": {"type": "Number", "value": 1}, "cases": [{"case_body": {"type": "Number", "value": 1}}]}})json",
                 R"txt(Can't instantiate AST node. Reason: can't process field 'case_cond' - LinqCollection<Dynamic::Dictionary>: the element doesn't exist. Corresponding AST node:
{
    "var": {
        "value": 1,
        "type": "Number"
    },
    "cases": [
        {
            "case_body": {
                "value": 1,
                "type": "Number"
            }
        }
    ],
    "type": "Switch"
})txt"},
                {"CaseAsListFailsForBody",
                 R"json({"type": "StAssign", "lvalue": "a", "rvalue": {"type": "Switch", "var": {"type": "Number", "value": 1}, "cases": [[]]}})json",
                 R"txt(Can't instantiate AST node. Reason: can't process field 'case_body' - LinqCollection<Dynamic::List>: provided key type isn't supported. Corresponding AST node:
{
    "var": {
        "value": 1,
        "type": "Number"
    },
    "cases": [
        []
    ],
    "type": "Switch"
})txt"},
                {"CaseAsStringFailsForBody",
                 R"json({"type": "StSwitch", "var": {"type": "Number", "value": 1}, "cases": ["c"]})json",
                 R"txt(Can't instantiate AST node. Reason: can't process field 'case_body' - LinqCollection<Dynamic>: subtype can't be subscripted. Corresponding AST node:
{
    "var": {
        "value": 1,
        "type": "Number"
    },
    "cases": [
        "c"
    ],
    "type": "StSwitch"
})txt"},
                {"ArityIsCheckedBeforeName",
                 R"json({"type": "StAssign", "lvalue": "a", "rvalue": {"type": "+", "args": [{"type": "Number", "value": 1}]}})json",
                 R"txt(Can't instantiate AST node. Reason: Incorrect builting/function call: number of arguments doesn't match the number of parameters taken by builtin. Corresponding AST node:
{
    "args": [
        {
            "value": 1,
            "type": "Number"
        }
    ],
    "type": "+"
})txt"},
                {"MoreArgumentsThanArityAreRefused",
                 R"json({"type": "StAssign", "lvalue": "a", "rvalue": {"type": "Builtin", "name": "not", "args": [{"type": "Number", "value": 1}, {"type": "Number", "value": 1}]}})json",
                 R"txt(Can't instantiate AST node. Reason: Incorrect builting/function call: number of arguments doesn't match the number of parameters taken by builtin. Corresponding AST node:
{
    "name": "not",
    "args": [
        {
            "value": 1,
            "type": "Number"
        },
        {
            "value": 1,
            "type": "Number"
        }
    ],
    "type": "Builtin"
})txt"},
                {"BuiltinWithoutNameIsAPropertyError",
                 R"json({"type": "StAssign", "lvalue": "a", "rvalue": {"type": "+", "args": [{"type": "Number", "value": 1}, {"type": "Number", "value": 1}]}})json",
                 R"txt(Can't instantiate AST node. Reason: the property 'name' contains unexpected value type. Corresponding AST node:
{
    "args": [
        {
            "value": 1,
            "type": "Number"
        },
        {
            "value": 1,
            "type": "Number"
        }
    ],
    "type": "+"
})txt"},
                {"BuiltinNamedLikeAPluginIsAmbiguous",
                 R"json({"type": "StAssign", "lvalue": "a", "rvalue": {"type": "length", "name": "macaddr", "args": [{"type": "Number", "value": 1}]}})json",
                 R"txt(Can't instantiate AST node. Reason: Ambiguous function/procedure call: macaddr. Corresponding AST node:
{
    "name": "macaddr",
    "args": [
        {
            "value": 1,
            "type": "Number"
        }
    ],
    "type": "length"
})txt"},
                {"AmbiguityWithWrongArityIsAnArityError",
                 R"json({"type": "StAssign", "lvalue": "a", "rvalue": {"type": "length", "name": "macaddr", "args": [{"type": "Number", "value": 1}, {"type": "Number", "value": 1}]}})json",
                 R"txt(Can't instantiate AST node. Reason: Incorrect builting/function call: number of arguments doesn't match the number of parameters taken by builtin. Corresponding AST node:
{
    "name": "macaddr",
    "args": [
        {
            "value": 1,
            "type": "Number"
        },
        {
            "value": 1,
            "type": "Number"
        }
    ],
    "type": "length"
})txt"},
                {"PluginWithWrongCountIsNotFound",
                 R"json({"type": "StAssign", "lvalue": "a", "rvalue": {"type": "Builtin", "name": "csv", "args": [{"type": "Number", "value": 1}, {"type": "Number", "value": 1}]}})json",
                 R"txt(Can't instantiate AST node. Reason: can't find requested plugin (name: 'csv', number of params: 2). Corresponding AST node:
{
    "name": "csv",
    "args": [
        {
            "value": 1,
            "type": "Number"
        },
        {
            "value": 1,
            "type": "Number"
        }
    ],
    "type": "Builtin"
})txt"},
                {"KeyValueWithTwoArgumentsIsNotFound",
                 R"json({"type": "StAssign", "lvalue": "a", "rvalue": {"type": "Builtin", "name": "keyvalue", "args": [{"type": "Number", "value": 1}, {"type": "Number", "value": 1}]}})json",
                 R"txt(Can't instantiate AST node. Reason: can't find requested plugin (name: 'keyvalue', number of params: 2). Corresponding AST node:
{
    "name": "keyvalue",
    "args": [
        {
            "value": 1,
            "type": "Number"
        },
        {
            "value": 1,
            "type": "Number"
        }
    ],
    "type": "Builtin"
})txt"},
                {"ProcedureIsNotFoundAsFunction",
                 R"json({"type": "StAssign", "lvalue": "a", "rvalue": {"type": "Builtin", "name": "submessage", "args": [{"type": "Number", "value": 1}, {"type": "Number", "value": 1}, {"type": "Number", "value": 1}]}})json",
                 R"txt(Can't instantiate AST node. Reason: can't find requested plugin (name: 'submessage', number of params: 3). Corresponding AST node:
{
    "name": "submessage",
    "args": [
        {
            "value": 1,
            "type": "Number"
        },
        {
            "value": 1,
            "type": "Number"
        },
        {
            "value": 1,
            "type": "Number"
        }
    ],
    "type": "Builtin"
})txt"},
                {"PluginCallWithoutArgumentsCountsZero",
                 R"json({"type": "StAssign", "lvalue": "a", "rvalue": {"type": "Builtin", "name": "datetime", "args": []}})json",
                 R"txt(Can't instantiate AST node. Reason: can't find requested plugin (name: 'datetime', number of params: 0). Corresponding AST node:
{
    "name": "datetime",
    "args": [],
    "type": "Builtin"
})txt"},
                {"StatementKeywordAsBuiltinNameIsAPluginCall",
                 R"json({"type": "StAssign", "lvalue": "a", "rvalue": {"type": "Builtin", "name": "StIf", "args": []}})json",
                 R"txt(Can't instantiate AST node. Reason: can't find requested plugin (name: 'StIf', number of params: 0). Corresponding AST node:
{
    "name": "StIf",
    "args": [],
    "type": "Builtin"
})txt"},
                {"ExpressionKeywordAsStBuiltinNameIsAPluginCall",
                 R"json({"type": "StBuiltin", "name": "length", "args": [{"type": "Number", "value": 1}]})json",
                 R"txt(Can't instantiate AST node. Reason: can't find requested plugin (name: 'length', number of params: 1). Corresponding AST node:
{
    "name": "length",
    "args": [
        {
            "value": 1,
            "type": "Number"
        }
    ],
    "type": "StBuiltin"
})txt"},
                {"PluginNameIsShownUpToNul",
                 R"json({"type": "StBuiltin", "name": "\u0000x", "args": []})json",
                 R"txt(Can't instantiate AST node. Reason: can't find requested plugin (name: '', number of params: 0). Corresponding AST node:
{
    "name": "\u0000x",
    "args": [],
    "type": "StBuiltin"
})txt"},
                {"PluginCallArgsAreReadBeforeName",
                 R"json({"type": "StAssign", "lvalue": "a", "rvalue": {"type": "Builtin", "name": "csv"}})json",
                 R"txt(Can't instantiate AST node. Reason: the property 'args' contains unexpected value type. Corresponding AST node:
{
    "name": "csv",
    "type": "Builtin"
})txt"},
                {"SecondArgumentNotAnObjectIsReported",
                 R"json({"type": "StAssign", "lvalue": "a", "rvalue": {"type": "-", "name": "-", "args": [{"type": "bogus"}, 5]}})json",
                 R"txt(Can't instantiate AST node. Reason: node has inacceptable type: 5, expected type is Json Dictionary. Corresponding AST node:
)txt"},
                {"FaultNearerTheRootIsReportedFirst",
                 R"json({"type": "StatementList", "substatements": [{"type": "StAssign", "lvalue": "a", "rvalue": {"type": "bogus"}}, {"type": "StAssign", "lvalue": ""}]})json",
                 R"txt(Can't instantiate AST node. Reason: 'lvalue' property must be non-empty string. Corresponding AST node:
{
    "lvalue": "",
    "type": "StAssign"
})txt"},
                {"FirstQueuedFaultAtOneDepthIsReported",
                 R"json({"type": "StatementList", "substatements": [{"type": "StIf"}, {"type": "StAssign", "lvalue": ""}]})json",
                 R"txt(Can't instantiate AST node. Reason: the property 'predicate' contains unexpected value type. Corresponding AST node:
{
    "type": "StIf"
})txt"},
                {"NonObjectChildIsReportedAtItsParentsTurn",
                 R"json({"type": "StatementList", "substatements": [{"type": "bogus"}, 5]})json",
                 R"txt(Can't instantiate AST node. Reason: node has inacceptable type: 5, expected type is Json Dictionary. Corresponding AST node:
)txt"},
                {"ReaderFaultIsReportedBeforePhaseTwo",
                 R"json({"type": "StatementList", "substatements": [{"type": "StAssign", "lvalue": "a", "rvalue": {"type": "CaseInsensitiveString", "value": "x"}}, {"type": "StAssign", "lvalue": "a", "rvalue": {"type": "Bool", "value": 0}}]})json",
                 R"txt(Can't instantiate AST node. Reason: inconsistient content of properties: 'value' and 'type'. Corresponding AST node:
{
    "value": 0,
    "type": "Bool"
})txt"},
                {"CaseInsensitiveStringOutsideIndexFailsInPhaseTwo",
                 R"json({"type": "StAssign", "lvalue": "a", "rvalue": {"type": "CaseInsensitiveString", "value": "x"}})json",
                 R"txt(Unexpected request for instantiation of CaseInsensitiveString has encountered.)txt"},
                {"BuiltinCaseInsensitiveKeyIsQueuedAndFailsInPhaseTwo",
                 R"json({"type": "StAssign", "lvalue": "a", "rvalue": {"type": "Index", "expr": {"type": "Number", "value": 1}, "idx_expr": {"type": "Builtin", "name": "CaseInsensitiveString", "value": "k"}}})json",
                 R"txt(Unexpected request for instantiation of CaseInsensitiveString has encountered.)txt"},
};

TEST(ReaderErrorsTest, MalformedFormulaIsRefusedWithItsExactText) {
    for (const ErrorCase& row : kErrorCases) {
        EXPECT_EQ(readFormula(row.formula), std::string("error: ") + row.error) << row.name;
    }
}

}  // namespace
}  // namespace zv::siem::qzinterpreter::testing
