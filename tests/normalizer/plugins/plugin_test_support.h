// Test support for the plugins: calls of one plugin compiled from the JSON form of a formula by
// makeFormulaProgram and run by the virtual machine over a record, and compact texts of values.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "values/dynamic.h"

namespace zv::siem::normalizer::testing {

// The JSON form of an expression that reads the record variable.
std::string variableJson(const std::string& name);
// The JSON form of a call of the named plugin function with the given argument expressions.
std::string callJson(const std::string& name, const std::vector<std::string>& arguments);
// The JSON form of a STRING constant.
std::string stringJson(const std::string& text);
// The JSON form of the statement: variable = expression.
std::string assignJson(const std::string& variable, const std::string& expression);
// assignJson("result", expression).
std::string assignResultJson(const std::string& expression);
// The JSON form of a statement list.
std::string statementsJson(const std::vector<std::string>& statements);

// The record after running the formula (JSON text of its tree) over it, with a normalization
// context over the record (its "corrections" object, if any, taken out as the runner does). The
// run's result code goes to *resultCode when given.
utils::Dynamic::Dictionary runFormula(const std::string& formulaJson,
                                      utils::Dynamic::Dictionary record,
                                      int32_t* resultCode = nullptr);

// result = name(a0, ..., an-1) with argument i in the record variable "a<i>"; returns "result".
// Fails the test when the run does not return 0 or an argument variable has changed.
utils::Dynamic callPlugin(const std::string& name, const std::vector<utils::Dynamic>& arguments,
                          const utils::Dynamic& corrections = {});

// Kind name, a colon and the value: compact JSON for containers, "localMs@offsetS" for a
// DATETIME ("NIL:", "NUMBER:3", "LIST:[\"a\"]", "DATETIME:0@0").
std::string show(const utils::Dynamic& value);
// Equality that also holds DATETIME fields apart (the same instant in two zones differs).
bool sameValue(const utils::Dynamic& a, const utils::Dynamic& b);

utils::Dynamic list(const std::vector<utils::Dynamic>& elements);
utils::Dynamic dictionary(const std::vector<std::pair<std::string, utils::Dynamic>>& entries);
utils::Dynamic dateTime(int64_t localMs, int64_t offsetSeconds);

}  // namespace zv::siem::normalizer::testing
