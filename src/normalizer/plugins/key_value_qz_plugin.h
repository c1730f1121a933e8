// "keyvalue" (text, external separator, internal separator, value delimiter): a STRING split into
// a DICTIONARY of STRING values by the log-line parser's key-value splitter. The first byte of the
// delimiter text selects the splitter's mode (0 when the text is empty, so values are never
// quoted; 255 as in the three-argument form). NIL unless all four are STRINGs and the first three
// hold a byte, and NIL when no pair results.
#pragma once

#include "qzinterpreter/ast/plugin.h"
#include "values/dynamic.h"

namespace zv::siem::normalizer::details {

class KeyValueQzPlugin : public qzinterpreter::PluginFunction {
  public:
    KeyValueQzPlugin() : PluginFunction("keyvalue", 4) {}

    utils::Dynamic call(qzinterpreter::ValueStack& stack, qzinterpreter::VmState& state,
                        qzinterpreter::AbortTarget* abort) override;
};

}  // namespace zv::siem::normalizer::details
