// "win_ticks_to_datetime" (ticks): the UTC DATETIME of a NUMBER of Windows ticks, whole
// milliseconds only (truncated toward zero), from 1970-01-01T00:00:00 up to 10000-12-31T20:59:59.
// NIL outside that range and for any other kind, FLOAT included.
#pragma once

#include "qzinterpreter/ast/plugin.h"
#include "values/dynamic.h"

namespace zv::siem::normalizer::details {

class WinTicksToDateTimePlugin : public qzinterpreter::PluginFunction {
  public:
    WinTicksToDateTimePlugin() : PluginFunction("win_ticks_to_datetime", 1) {}

    utils::Dynamic call(qzinterpreter::ValueStack& stack, qzinterpreter::VmState& state,
                        qzinterpreter::AbortTarget* abort) override;
};

}  // namespace zv::siem::normalizer::details
