// "keyvalue" (text, external separator, internal separator): as the four-argument form with the
// delimiter byte 255, so a value ends at the next external separator. NIL unless all three are
// STRINGs holding a byte each, and NIL when no pair results.
#pragma once

#include "qzinterpreter/ast/plugin.h"
#include "values/dynamic.h"

namespace zv::siem::normalizer::details {

class KeyValueQzPlugin_FOR_R19_ONLY : public qzinterpreter::PluginFunction {
  public:
    KeyValueQzPlugin_FOR_R19_ONLY() : PluginFunction("keyvalue", 3) {}

    utils::Dynamic call(qzinterpreter::ValueStack& stack, qzinterpreter::VmState& state,
                        qzinterpreter::AbortTarget* abort) override;
};

}  // namespace zv::siem::normalizer::details
