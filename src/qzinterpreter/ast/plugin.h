// The plugin interface of the qz language. A plugin is known by its name and argument count
// together. A PluginFunction yields a value (called through Apply_); a PluginProcedure yields none
// (called through ApplyProc_) and may stop the formula through the AbortTarget. When invoked, the
// arguments are the top argumentCount entries of the value stack, argument 0 on top; the plugin
// reads them in place and leaves the stack as it found it.
#pragma once

#include <cstdint>
#include <string>
#include <utility>

#include "values/dynamic.h"

namespace zv::siem::qzinterpreter {

// The virtual machine's types; the interface only passes them on.
class ValueStack;
struct VmState;
struct AbortTarget;

class PluginProperties {
  public:
    PluginProperties(std::string name, uint64_t argumentCount)
        : name_(std::move(name)), argumentCount_(argumentCount) {}

    std::string name() const { return name_; }
    const std::string& nameRef() const noexcept { return name_; }
    uint64_t argumentCount() const noexcept { return argumentCount_; }

  private:
    std::string name_;
    uint64_t argumentCount_;
};

class PluginFunction : public PluginProperties {
  public:
    PluginFunction(std::string name, uint64_t argumentCount)
        : PluginProperties(std::move(name), argumentCount) {}
    PluginFunction(const PluginFunction&) = default;
    virtual ~PluginFunction() = default;

    // The plugin's body.
    virtual utils::Dynamic call(ValueStack& stack, VmState& state, AbortTarget* abort) = 0;
    // What the virtual machine calls: a function never receives an abort target.
    virtual utils::Dynamic invoke(ValueStack& stack, VmState& state, AbortTarget* /*abort*/) {
        return call(stack, state, nullptr);
    }
};

class PluginProcedure : public PluginProperties {
  public:
    PluginProcedure(std::string name, uint64_t argumentCount)
        : PluginProperties(std::move(name), argumentCount) {}
    PluginProcedure(const PluginProcedure&) = default;
    virtual ~PluginProcedure() = default;

    virtual void call(ValueStack& stack, VmState& state, AbortTarget* abort) = 0;
    virtual void invoke(ValueStack& stack, VmState& state, AbortTarget* abort) {
        call(stack, state, abort);
    }
};

}  // namespace zv::siem::qzinterpreter
