// "flip_endianness32" (n): the 4 low bytes of a NUMBER from 0 to 4294967295 in reverse
// order; NIL for anything else.
#pragma once

#include "qzinterpreter/ast/plugin.h"
#include "values/dynamic.h"

namespace zv::siem::normalizer::details {

class FlipEndianness32QzPlugin : public qzinterpreter::PluginFunction {
  public:
    FlipEndianness32QzPlugin() : PluginFunction("flip_endianness32", 1) {}

    utils::Dynamic call(qzinterpreter::ValueStack& stack, qzinterpreter::VmState& state,
                        qzinterpreter::AbortTarget* abort) override;
};

}  // namespace zv::siem::normalizer::details
