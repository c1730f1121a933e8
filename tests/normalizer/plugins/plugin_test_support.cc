/*
 * Builds formula trees as JSON text, compiles them with makeFormulaProgram and runs them on the
 * virtual machine, with the record as the only namespace. callPlugin stores each argument in a
 * variable "a<i>", assigns the call to "result" and reads that back. It also checks that the run
 * returned 0 and that no argument variable changed. show and sameValue compare values and print
 * them, keeping the two DATETIME fields separate.
 */
#include "plugin_test_support.h"

#include <gtest/gtest.h>

#include "normalizer/context/normalization_context.h"
#include "normalizer/rules/make_formula_program.h"
#include "qzinterpreter/vm/virtual_machine.h"
#include "values/json_reader.h"
#include "values/json_writer.h"

namespace zv::siem::normalizer::testing {

using utils::Dynamic;

namespace {

// Writing through the JSON writer escapes quotes and backslashes in names and texts.
std::string quoted(const std::string& text) {
    std::string json;
    utils::writeCompactJson(Dynamic(text), json);
    return json;
}

// A text that is not a JSON object fails the current test but is still returned, so the caller
// goes on.
Dynamic parseObject(const std::string& text) {
    Dynamic seed;
    Dynamic value = utils::parseJson(text.data(), text.size(), seed, false);
    EXPECT_EQ(value.kind(), Dynamic::DICTIONARY) << text;
    return value;
}

}  // namespace

std::string variableJson(const std::string& name) {
    return R"({"type": "Variable", "name": )" + quoted(name) + "}";
}

// The arguments are already JSON expressions; they are joined with ", " inside the "args" array.
std::string callJson(const std::string& name, const std::vector<std::string>& arguments) {
    std::string json = R"({"type": "Builtin", "name": )" + quoted(name) + R"(, "args": [)";
    for (size_t i = 0; i < arguments.size(); ++i) json += (i == 0 ? "" : ", ") + arguments[i];
    return json + "]}";
}

std::string stringJson(const std::string& text) {
    return R"({"type": "String", "value": )" + quoted(text) + "}";
}

std::string assignJson(const std::string& variable, const std::string& expression) {
    return R"({"type": "StAssign", "lvalue": )" + quoted(variable) + R"(, "rvalue": )" +
           expression + "}";
}

std::string assignResultJson(const std::string& expression) {
    return assignJson("result", expression);
}

std::string statementsJson(const std::vector<std::string>& statements) {
    std::string json = R"({"type": "StatementList", "substatements": [)";
    for (size_t i = 0; i < statements.size(); ++i) json += (i == 0 ? "" : ", ") + statements[i];
    return json + "]}";
}

// The record is taken by value. The VM writes into it through the namespaces array, and that
// changed copy is returned.
Dynamic::Dictionary runFormula(const std::string& formulaJson, Dynamic::Dictionary record,
                               int32_t* resultCode) {
    const qzinterpreter::Program program = makeFormulaProgram(parseObject(formulaJson));
    // The context is built from the record before the run, so a "corrections" entry is in place
    // for the plugins.
    utils::BasicNormalizationContext context(record);
    qzinterpreter::VmCallContext call{&context, nullptr};
    Dynamic::Dictionary* namespaces[] = {&record};
    const int32_t code =
        qzinterpreter::VirtualMachine::run(program, namespaces, namespaces + 1, &call);
    if (resultCode != nullptr) *resultCode = code;
    return record;
}

Dynamic callPlugin(const std::string& name, const std::vector<Dynamic>& arguments,
                   const Dynamic& corrections) {
    Dynamic::Dictionary record;
    std::vector<std::string> argumentJson;
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string variable = "a" + std::to_string(i);
        record[Dynamic::String(variable)] = arguments[i];
        argumentJson.push_back(variableJson(variable));
    }
    // Corrections are added only when not NIL, so the default {} leaves the record without a
    // "corrections" entry.
    if (corrections.kind() != Dynamic::NIL) record[Dynamic::String("corrections")] = corrections;
    int32_t code = -1;
    Dynamic::Dictionary after =
        runFormula(assignResultJson(callJson(name, argumentJson)), std::move(record), &code);
    EXPECT_EQ(code, 0) << name;
    // A plugin must not write back into its argument variables; each one is compared with
    // sameValue against the input.
    for (size_t i = 0; i < arguments.size(); ++i) {
        const Dynamic* argument = after.findValue(Dynamic::String("a" + std::to_string(i)));
        EXPECT_TRUE(argument != nullptr && sameValue(*argument, arguments[i]))
            << name << ": argument " << i << " changed";
    }
    const Dynamic* result = after.findValue(Dynamic::String("result"));
    // A missing "result" reads as NIL, so a call that assigns nothing looks the same as one
    // returning nil.
    return result == nullptr ? Dynamic() : *result;
}

std::string show(const Dynamic& value) {
    std::string text = std::string(utils::kindName(value.kind())) + ":";
    // NIL prints as "NIL:". DATETIME prints local milliseconds "@" offset seconds. Every other
    // kind gets compact JSON appended after the colon.
    switch (value.kind()) {
        case Dynamic::NIL:
            return text;
        case Dynamic::DATETIME:
            return text + std::to_string(value.asDateTime().localMilliseconds) + "@" +
                   std::to_string(value.asDateTime().offsetSeconds);
        default:
            utils::writeCompactJson(value, text);
            return text;
    }
}

// Two DATETIMEs are equal only when both local milliseconds and offset match. Other values must
// also have the same kind, on top of ==.
bool sameValue(const Dynamic& a, const Dynamic& b) {
    if (a.kind() == Dynamic::DATETIME && b.kind() == Dynamic::DATETIME) {
        return a.asDateTime().localMilliseconds == b.asDateTime().localMilliseconds &&
               a.asDateTime().offsetSeconds == b.asDateTime().offsetSeconds;
    }
    return a.kind() == b.kind() && a == b;
}

Dynamic list(const std::vector<Dynamic>& elements) { return Dynamic(Dynamic::List(elements)); }

Dynamic dictionary(const std::vector<std::pair<std::string, Dynamic>>& entries) {
    Dynamic::Dictionary result;
    for (const auto& [key, value] : entries) result[Dynamic::String(key)] = value;
    return Dynamic(std::move(result));
}

Dynamic dateTime(int64_t localMs, int64_t offsetSeconds) {
    return Dynamic(utils::DateTime(localMs, offsetSeconds));
}

}  // namespace zv::siem::normalizer::testing
