// "datetime_to_win_ticks" (date-time): the Windows tick count (100 ns intervals since
// 1601-01-01T00:00:00 UTC) of a DATETIME's instant as a NUMBER. NIL for any other kind, for the
// invalid date-time and for an instant whose count leaves the signed 64-bit range.
#pragma once

#include "qzinterpreter/ast/plugin.h"
#include "values/dynamic.h"

namespace zv::siem::normalizer::details {

class DateTimeToWinTicksQzPlugin : public qzinterpreter::PluginFunction {
  public:
    DateTimeToWinTicksQzPlugin() : PluginFunction("datetime_to_win_ticks", 1) {}

    utils::Dynamic call(qzinterpreter::ValueStack& stack, qzinterpreter::VmState& state,
                        qzinterpreter::AbortTarget* abort) override;
};

}  // namespace zv::siem::normalizer::details
