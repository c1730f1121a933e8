// "flip_endianness16" (n): the 2 low bytes of a NUMBER from 0 to 65535 in reverse
// order; NIL for anything else.
#pragma once

#include "qzinterpreter/ast/plugin.h"
#include "values/dynamic.h"

namespace zv::siem::normalizer::details {

class FlipEndianness16QzPlugin : public qzinterpreter::PluginFunction {
  public:
    FlipEndianness16QzPlugin() : PluginFunction("flip_endianness16", 1) {}

    utils::Dynamic call(qzinterpreter::ValueStack& stack, qzinterpreter::VmState& state,
                        qzinterpreter::AbortTarget* abort) override;
};

}  // namespace zv::siem::normalizer::details
