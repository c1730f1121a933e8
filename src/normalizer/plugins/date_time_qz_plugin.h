// "datetime" (text): the DATETIME of the first of the message's expected date-time layouts that
// reads the start of a STRING, with the message's corrections applied as the date-time tokens
// apply them; a DATETIME passes through unchanged; NIL otherwise. The call context must hold the
// message's normalization context.
#pragma once

#include <cstdint>
#include <string>
#include <utility>

#include "qzinterpreter/ast/plugin.h"
#include "values/dynamic.h"

namespace zv::siem::normalizer::details {

class DateTimeQzPlugin : public qzinterpreter::PluginFunction {
  public:
    DateTimeQzPlugin() : DateTimeQzPlugin("datetime", 1) {}

    utils::Dynamic call(qzinterpreter::ValueStack& stack, qzinterpreter::VmState& state,
                        qzinterpreter::AbortTarget* abort) override;

  protected:
    // For the plugins that share this body under another name.
    DateTimeQzPlugin(std::string name, uint64_t argumentCount)
        : PluginFunction(std::move(name), argumentCount) {}
};

}  // namespace zv::siem::normalizer::details
