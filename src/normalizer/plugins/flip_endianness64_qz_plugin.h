// "flip_endianness64" (n): the 8 low bytes of a NUMBER from 0 to 2^63 - 1 whose lowest byte is at
// most 127 in reverse order; NIL for anything else.
#pragma once

#include "qzinterpreter/ast/plugin.h"
#include "values/dynamic.h"

namespace zv::siem::normalizer::details {

class FlipEndianness64QzPlugin : public qzinterpreter::PluginFunction {
  public:
    FlipEndianness64QzPlugin() : PluginFunction("flip_endianness64", 1) {}

    utils::Dynamic call(qzinterpreter::ValueStack& stack, qzinterpreter::VmState& state,
                        qzinterpreter::AbortTarget* abort) override;
};

}  // namespace zv::siem::normalizer::details
