// "csv" (text, comma, quote): a STRING split into a LIST of STRING fields by the log-line parser's
// CSV splitter; a LIST passes through unchanged. NIL for other kinds, for an empty comma or quote
// text, for a quote left open and for a text that gives no field.
#pragma once

#include "qzinterpreter/ast/plugin.h"
#include "values/dynamic.h"

namespace zv::siem::normalizer::details {

class CsvQzPlugin : public qzinterpreter::PluginFunction {
  public:
    CsvQzPlugin() : PluginFunction("csv", 3) {}

    utils::Dynamic call(qzinterpreter::ValueStack& stack, qzinterpreter::VmState& state,
                        qzinterpreter::AbortTarget* abort) override;
};

}  // namespace zv::siem::normalizer::details
