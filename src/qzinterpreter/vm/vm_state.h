// The per-run state of the virtual machine, handed to every opcode handler and plugin body:
// the call context for plugins, the namespaces, the program, the value stack, the condition flag
// and the result code, and the instruction pointer. A VmState lives for one run; the namespaces
// and the program must outlive it.
#pragma once

#include <cstdint>
#include <vector>

#include "qzinterpreter/vm/instruction.h"
#include "qzinterpreter/vm/program.h"
#include "qzinterpreter/vm/value_stack.h"
#include "values/dynamic.h"

namespace zv::siem::normalizer {
class AbstractNormalizationContext;
class NormalizerSet;
}  // namespace zv::siem::normalizer

namespace zv::siem::qzinterpreter {

// Built by the caller of a run and handed unchanged to every plugin; the machine never reads it.
struct VmCallContext {
    normalizer::AbstractNormalizationContext* context = nullptr;
    normalizer::NormalizerSet* normalizers = nullptr;
};

// How a plugin procedure stops the formula: write the code through resultCode, then set *ip (the
// position of the running call) to abortAt, the closing Halt; the machine then moves on by one,
// onto the closing HaltWithResult.
struct AbortTarget {
    const Instruction** ip;
    const Instruction* abortAt;
    int32_t* resultCode;

    void abort(int32_t code) const noexcept {
        *resultCode = code;
        *ip = abortAt;
    }
};

// The condition flags of the open levels below the current one. CaseTest and IndexBegin open a
// level, the flag-testing jumps close it; each nesting level of an index key or a switch case
// keeps its own flag. The first levels live inline.
class FlagLevels {
  public:
    void push(uint8_t flag) {
        if (size_ < kInline) {
            inline_[size_++] = flag;
        } else {
            spill_.push_back(flag);
            ++size_;
        }
    }
    // 0 when no level is open.
    uint8_t pop() noexcept {
        if (size_ == 0) return 0;
        if (size_ > kInline) {
            const uint8_t flag = spill_.back();
            spill_.pop_back();
            --size_;
            return flag;
        }
        return inline_[--size_];
    }
    uint64_t size() const noexcept { return size_; }

  private:
    static constexpr uint64_t kInline = 32;
    uint8_t inline_[kInline];
    uint64_t size_ = 0;
    std::vector<uint8_t> spill_;
};

struct VmState {
    VmState(const Program& program, utils::Dynamic::Dictionary* const* namespacesBegin,
            utils::Dynamic::Dictionary* const* namespacesEnd, VmCallContext* context) noexcept;
    VmState(const VmState&) = delete;
    VmState& operator=(const VmState&) = delete;

    VmCallContext* context;
    utils::Dynamic::Dictionary* const* namespacesBegin;
    utils::Dynamic::Dictionary* const* namespacesEnd;
    const Program* program;
    ValueStack stack;
    // The flag of the innermost open level (0 when none is open).
    uint8_t conditionFlag = 0;
    // Written by an operation that stops the run, read by HaltWithResult. Starts at 1, so a stop
    // that wrote nothing still leaves the message not normalized.
    int32_t resultCode = 1;

    // The next instruction to run. The loop moves it past an instruction before running it;
    // jumps, halts and aborts set it again.
    const Instruction* ip;
    const Instruction* codeBegin;
    const Instruction* codeEnd;
    // The second-to-last instruction (the closing Halt of a compiled program).
    const Instruction* abortAt;
    // What the run returns: 0 unless a halt ended it.
    int32_t exitCode = 0;
    // No other run of the machine is under way on this thread (this run was not started by a
    // plugin of another).
    bool outermost = true;
    FlagLevels outerFlags;

    // No check against the end of the range.
    utils::Dynamic::Dictionary& namespaceAt(uint64_t i) const noexcept {
        return *namespacesBegin[i];
    }

    // CaseTest and IndexBegin: a new level whose flag is the given one.
    void openFlagLevel(uint8_t flag) {
        outerFlags.push(conditionFlag);
        conditionFlag = flag;
    }
    // The flag-testing jumps: the flag of the innermost level, which is closed.
    uint8_t closeFlagLevel() noexcept {
        const uint8_t flag = conditionFlag;
        conditionFlag = outerFlags.pop();
        return flag;
    }
};

}  // namespace zv::siem::qzinterpreter
