// "is_list" (x): BOOL true exactly when x is a LIST.
#pragma once

#include "qzinterpreter/ast/plugin.h"
#include "values/dynamic.h"

namespace zv::siem::normalizer::details {

class IsListQzPlugin : public qzinterpreter::PluginFunction {
  public:
    IsListQzPlugin() : PluginFunction("is_list", 1) {}

    utils::Dynamic call(qzinterpreter::ValueStack& stack, qzinterpreter::VmState& state,
                        qzinterpreter::AbortTarget* abort) override;
};

}  // namespace zv::siem::normalizer::details
