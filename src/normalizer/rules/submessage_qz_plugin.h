// "submessage" (MIME text, graph name, body): the one plugin procedure. It normalizes an inner
// message with another graph of the rules file into the same record, through the running
// message's context and normalizer set. An argument that is not a STRING makes the call do
// nothing; an inner message that is not normalized, or a call nested deeper than
// kMaxSubmessageDepth, stops the formula with result code 1.
#pragma once

#include "qzinterpreter/ast/plugin.h"

namespace zv::siem::normalizer::details {

// Calls nested deeper than this (graphs whose formulas call one another without end) fail.
inline constexpr int kMaxSubmessageDepth = 32;

class SubmessageQzPlugin : public qzinterpreter::PluginProcedure {
  public:
    SubmessageQzPlugin() : PluginProcedure("submessage", 3) {}

    // The procedure's work is in invoke, which receives the abort target.
    void call(qzinterpreter::ValueStack&, qzinterpreter::VmState&,
              qzinterpreter::AbortTarget*) override {}
    void invoke(qzinterpreter::ValueStack& stack, qzinterpreter::VmState& state,
                qzinterpreter::AbortTarget* abort) override;
};

}  // namespace zv::siem::normalizer::details
