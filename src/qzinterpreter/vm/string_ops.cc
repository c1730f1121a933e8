// The text handlers: strip, substr, length, find_substr, upper, lower and replace. Positions,
// lengths and counts are bytes; only the case conversions read the text as UTF-8. A text that the
// stack owns is cut in place rather than copied.
#include <algorithm>
#include <cstring>

#include "qzinterpreter/vm/case_conversion.h"
#include "qzinterpreter/vm/glob_pattern.h"
#include "qzinterpreter/vm/virtual_machine.h"

namespace zv::siem::qzinterpreter {
namespace {

using utils::Dynamic;

// The text of s0: moved out when the stack owns it, else copied.
Dynamic::String takeTopText(ValueStack& stack) {
    if (Dynamic* owned = stack.ownedTop()) return std::move(owned->asString());
    return stack.topValue().asString();
}

bool isTextOrNil(const Dynamic& value) {
    return value.kind() == Dynamic::STRING || value.kind() == Dynamic::NIL;
}

// Removes `drop` arguments above the remaining entry and leaves the result in it.
void finish(VmState& state, int drop, Dynamic::String result) {
    ValueStack& stack = state.stack;
    for (; drop > 0; --drop) stack.popValue();
    stack.replaceTopWithValue(Dynamic(std::move(result)));
}

void finishWithNil(VmState& state, int drop) {
    ValueStack& stack = state.stack;
    for (; drop > 0; --drop) stack.popValue();
    stack.replaceTopWithReference(&state.program->nilConstant());
}

void convertTopCase(VmState& state, Dynamic (*convert)(const Dynamic::String&)) {
    ValueStack& stack = state.stack;
    const Dynamic& value = stack.topValue();
    if (value.kind() == Dynamic::STRING) {
        Dynamic converted = convert(value.asString());
        if (converted.kind() == Dynamic::STRING) {
            stack.replaceTopWithValue(std::move(converted));
            return;
        }
    }
    stack.replaceTopWithReference(&state.program->nilConstant());
}

}  // namespace

// strip(text, prefix, suffix): both are tested on the whole text; the suffix goes first.
void VirtualMachine::execStrip(const Instruction&, VmState& state) {
    ValueStack& stack = state.stack;
    const Dynamic& text = stack.valueAt(0);
    const Dynamic& prefix = stack.valueAt(1);
    const Dynamic& suffix = stack.valueAt(2);
    if (text.kind() != Dynamic::STRING || !isTextOrNil(prefix) || !isTextOrNil(suffix)) {
        finishWithNil(state, 2);
        return;
    }
    const Dynamic::String& whole = text.asString();
    auto removable = [&whole](const Dynamic& part, bool atEnd) -> uint64_t {
        if (part.kind() != Dynamic::STRING) return 0;
        const Dynamic::String& bytes = part.asString();
        if (bytes.length() > whole.length()) return 0;
        const char* at = atEnd ? whole.end() - bytes.length() : whole.data();
        return std::memcmp(at, bytes.data(), bytes.length()) == 0 ? bytes.length() : 0;
    };
    const uint64_t prefixLength = removable(prefix, false);
    const uint64_t suffixLength = removable(suffix, true);
    Dynamic::String result = takeTopText(stack);
    result.erase(result.length() - suffixLength);
    result.erase(0, std::min(prefixLength, result.length()));
    finish(state, 2, std::move(result));
}

// substr(text, start, count): a negative start counts from the end.
void VirtualMachine::execSubstr(const Instruction&, VmState& state) {
    ValueStack& stack = state.stack;
    const Dynamic& text = stack.valueAt(0);
    const Dynamic& start = stack.valueAt(1);
    const Dynamic& count = stack.valueAt(2);
    if (text.kind() != Dynamic::STRING || start.kind() != Dynamic::NUMBER ||
        count.kind() != Dynamic::NUMBER) {
        finishWithNil(state, 2);
        return;
    }
    if (count.asNumber() < 0) {
        finish(state, 2, Dynamic::String());
        return;
    }
    const uint64_t length = text.asString().length();
    const int64_t from = start.asNumber();
    uint64_t dropped;
    if (from >= 0) {
        dropped = std::min(static_cast<uint64_t>(from), length);
    } else {
        const uint64_t back = from == INT64_MIN ? length : static_cast<uint64_t>(-from);
        dropped = back >= length ? 0 : length - back;
    }
    const uint64_t kept = std::min(static_cast<uint64_t>(count.asNumber()), length - dropped);
    Dynamic::String result = takeTopText(stack);
    result.erase(dropped + kept);
    result.erase(0, dropped);
    finish(state, 2, std::move(result));
}

void VirtualMachine::execLength(const Instruction&, VmState& state) {
    ValueStack& stack = state.stack;
    const Dynamic& value = stack.topValue();
    if (value.kind() == Dynamic::STRING) {
        stack.replaceTopWithValue(Dynamic(static_cast<int64_t>(value.asString().length())));
    } else if (value.kind() == Dynamic::LIST) {
        stack.replaceTopWithValue(Dynamic(static_cast<int64_t>(value.asList().size())));
    } else {
        stack.replaceTopWithReference(&state.program->nilConstant());
    }
}

// find_substr(text, needle): the first position of a non-empty needle in a non-empty text.
void VirtualMachine::execFindSubStr(const Instruction&, VmState& state) {
    ValueStack& stack = state.stack;
    const Dynamic& text = stack.valueAt(0);
    const Dynamic& needle = stack.valueAt(1);
    uint64_t position = Dynamic::String::npos;
    if (text.kind() == Dynamic::STRING && needle.kind() == Dynamic::STRING &&
        !text.asString().empty() && !needle.asString().empty()) {
        position = text.asString().find(needle.asString(), 0);
    }
    stack.popValue();
    if (position == Dynamic::String::npos) {
        stack.replaceTopWithReference(&state.program->nilConstant());
    } else {
        stack.replaceTopWithValue(Dynamic(static_cast<int64_t>(position)));
    }
}

void VirtualMachine::execUpper(const Instruction&, VmState& state) {
    convertTopCase(state, toUpperUtf8);
}

void VirtualMachine::execLower(const Instruction&, VmState& state) {
    convertTopCase(state, toLowerUtf8);
}

// replace(text, replacement, pattern, count): the pattern is the operand's entry of the Program's
// patterns; count 0 replaces every match, up to the text's length in bytes.
void VirtualMachine::execReplace(const Instruction& instruction, VmState& state) {
    ValueStack& stack = state.stack;
    const Dynamic& text = stack.valueAt(0);
    const Dynamic& replacement = stack.valueAt(1);
    const Dynamic& count = stack.valueAt(2);
    if (text.kind() != Dynamic::STRING || replacement.kind() != Dynamic::STRING ||
        count.kind() != Dynamic::NUMBER || count.asNumber() < 0) {
        finishWithNil(state, 2);
        return;
    }
    const uint64_t limit =
        count.asNumber() > 0 ? static_cast<uint64_t>(count.asNumber()) : text.asString().length();
    const GlobPattern& pattern = state.program->regexAt(static_cast<uint64_t>(instruction.operand));
    finish(state, 2, pattern.replace(text.asString(), replacement.asString(), limit));
}

}  // namespace zv::siem::qzinterpreter
