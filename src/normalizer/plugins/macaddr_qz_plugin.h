// "macaddr" (text): the canonical MAC text (00:1A:2B:3C:4D:5E) of a STRING in plain hexadecimal
// (12 bytes), dotted (14) or separated (17) notation; NIL for any other text or kind.
#pragma once

#include <cstdint>
#include <string>
#include <utility>

#include "qzinterpreter/ast/plugin.h"
#include "values/dynamic.h"

namespace zv::siem::normalizer::details {

class MacaddrQzPlugin : public qzinterpreter::PluginFunction {
  public:
    MacaddrQzPlugin() : MacaddrQzPlugin("macaddr", 1) {}

    utils::Dynamic call(qzinterpreter::ValueStack& stack, qzinterpreter::VmState& state,
                        qzinterpreter::AbortTarget* abort) override;

  protected:
    // For the plugins that share this body under another name.
    MacaddrQzPlugin(std::string name, uint64_t argumentCount)
        : PluginFunction(std::move(name), argumentCount) {}
};

}  // namespace zv::siem::normalizer::details
