// "parse_imsi" (text): [country, MCC] of the mobile country code that an IMSI STRING starts with,
// as a LIST of two STRINGs; "unknown" in both for any other argument.
#pragma once

#include "qzinterpreter/ast/plugin.h"
#include "values/dynamic.h"

namespace zv::siem::normalizer::details {

class ParseImsiQzPlugin : public qzinterpreter::PluginFunction {
  public:
    ParseImsiQzPlugin() : PluginFunction("parse_imsi", 1) {}

    utils::Dynamic call(qzinterpreter::ValueStack& stack, qzinterpreter::VmState& state,
                        qzinterpreter::AbortTarget* abort) override;
};

}  // namespace zv::siem::normalizer::details
