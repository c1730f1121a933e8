// "submessage" (MIME text, graph name, body): the one plugin procedure, which normalizes an inner
// message with another graph of the rules file into the same record. Registered here under its
// final name and argument count so that formulas calling it compile; its body, which needs the
// normalizer set, is not built yet, and a call does nothing.
#pragma once

#include "qzinterpreter/ast/plugin.h"

namespace zv::siem::normalizer::details {

class SubmessageQzPlugin : public qzinterpreter::PluginProcedure {
  public:
    SubmessageQzPlugin() : PluginProcedure("submessage", 3) {}

    // The procedure's work happens in invoke, which receives the abort target.
    void call(qzinterpreter::ValueStack&, qzinterpreter::VmState&,
              qzinterpreter::AbortTarget*) override {}
    void invoke(qzinterpreter::ValueStack&, qzinterpreter::VmState&,
                qzinterpreter::AbortTarget*) override {}
};

}  // namespace zv::siem::normalizer::details
