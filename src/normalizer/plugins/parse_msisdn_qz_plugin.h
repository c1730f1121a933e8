// "parse_msisdn" (text): [country, country code, operator] of a telephone number STRING (country
// code then national number, no prefix), as a LIST of three STRINGs; "unknown" in all three for
// any other argument.
#pragma once

#include "qzinterpreter/ast/plugin.h"
#include "values/dynamic.h"

namespace zv::siem::normalizer::details {

class ParseMsisdnQzPlugin : public qzinterpreter::PluginFunction {
  public:
    ParseMsisdnQzPlugin() : PluginFunction("parse_msisdn", 1) {}

    utils::Dynamic call(qzinterpreter::ValueStack& stack, qzinterpreter::VmState& state,
                        qzinterpreter::AbortTarget* abort) override;
};

}  // namespace zv::siem::normalizer::details
