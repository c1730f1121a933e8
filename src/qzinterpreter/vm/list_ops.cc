// The list handlers: append and remove as functions (a new list) and as statements (the variable's
// list changed in place), in_list and coalesce. Lists and values that the stack owns are moved;
// values of variables and constants are copied and never changed by the functions.
#include <algorithm>
#include <cstdint>
#include <utility>

#include "qzinterpreter/vm/virtual_machine.h"

namespace zv::siem::qzinterpreter {
namespace {

using utils::Dynamic;

// The value at depth 0 or 1, moved out when the stack owns it, else copied.
Dynamic takeTop(ValueStack& stack) {
    if (Dynamic* owned = stack.ownedTop()) return std::move(*owned);
    return stack.topValue();
}

Dynamic takeSecond(ValueStack& stack) {
    if (Dynamic* owned = stack.ownedSecond()) return std::move(*owned);
    return stack.valueAt(1);
}

void removeEqual(Dynamic::List& list, const Dynamic& value) {
    std::erase_if(list, [&value](const Dynamic& element) { return element == value; });
}

// The variable that the list statements name: s0 its namespace, s1 its name.
Dynamic::Dictionary& statementNamespace(VmState& state) {
    return state.namespaceAt(static_cast<uint64_t>(state.stack.valueAt(0).asNumber()));
}

}  // namespace

// append(list, value): a NIL list starts a new one; the result replaces the value's entry.
void VirtualMachine::execAppend(const Instruction&, VmState& state) {
    ValueStack& stack = state.stack;
    const Dynamic::Kind kind = stack.topValue().kind();
    if (kind != Dynamic::NIL && kind != Dynamic::LIST) {
        stack.popValue();
        stack.replaceTopWithReference(&state.program->nilConstant());
        return;
    }
    Dynamic result = kind == Dynamic::NIL ? Dynamic(Dynamic::List()) : takeTop(stack);
    result.asList().push_back(takeSecond(stack));
    stack.popValue();
    stack.replaceTopWithValue(std::move(result));
}

// remove(list, value): the list without every element equal to the value.
void VirtualMachine::execRemove(const Instruction&, VmState& state) {
    ValueStack& stack = state.stack;
    if (stack.topValue().kind() != Dynamic::LIST) {
        stack.popValue();
        stack.replaceTopWithReference(&state.program->nilConstant());
        return;
    }
    Dynamic result = takeTop(stack);
    removeEqual(result.asList(), stack.valueAt(1));
    stack.popValue();
    stack.replaceTopWithValue(std::move(result));
}

// The statement append(variable, value): a missing or NIL variable becomes a list first.
void VirtualMachine::execAppendProc(const Instruction&, VmState& state) {
    ValueStack& stack = state.stack;
    // Inserting NIL under a missing name moves no other entry, so the value's entry stays valid.
    Dynamic& variable = statementNamespace(state)[stack.valueAt(1).asString()];
    if (variable.kind() == Dynamic::NIL || variable.kind() == Dynamic::LIST) {
        // Taken before the variable changes: the value may be the variable itself.
        const StackEntry& entry = stack.entryAt(2);
        Dynamic value = entry.kind == EntryKind::Temporary
                            ? std::move(*const_cast<Dynamic*>(entry.value))
                            : Dynamic(*entry.value);
        if (variable.kind() == Dynamic::NIL) variable = Dynamic(Dynamic::List());
        variable.asList().push_back(std::move(value));
    }
    stack.popThree();
}

// The statement remove(variable, value): a missing variable is not created.
void VirtualMachine::execRemoveProc(const Instruction&, VmState& state) {
    ValueStack& stack = state.stack;
    Dynamic* variable = statementNamespace(state).findValue(stack.valueAt(1).asString());
    if (variable != nullptr && variable->kind() == Dynamic::LIST) {
        const Dynamic& value = stack.valueAt(2);
        if (&value == variable) {
            // remove(x, x): compare against a copy, the list changes while it is read.
            const Dynamic copy = value;
            removeEqual(variable->asList(), copy);
        } else {
            removeEqual(variable->asList(), value);
        }
    }
    stack.popThree();
}

// in_list(list, value): a NIL list holds nothing.
void VirtualMachine::execInList(const Instruction&, VmState& state) {
    ValueStack& stack = state.stack;
    const Dynamic& list = stack.topValue();
    if (list.kind() == Dynamic::LIST) {
        const Dynamic::List& elements = list.asList();
        const bool found =
            std::find(elements.begin(), elements.end(), stack.valueAt(1)) != elements.end();
        stack.popValue();
        stack.replaceTopWithValue(Dynamic(found));
        return;
    }
    const Dynamic& result =
        list.kind() == Dynamic::NIL ? state.program->falseConstant() : state.program->nilConstant();
    stack.popValue();
    stack.replaceTopWithReference(&result);
}

// coalesce(list): the first element that is not NIL.
void VirtualMachine::execCoalesce(const Instruction&, VmState& state) {
    ValueStack& stack = state.stack;
    const Dynamic& list = stack.topValue();
    if (list.kind() == Dynamic::LIST) {
        const Dynamic::List& elements = list.asList();
        const auto found = std::find_if(elements.begin(), elements.end(),
                                        [](const Dynamic& e) { return e.kind() != Dynamic::NIL; });
        if (found != elements.end()) {
            Dynamic* owned = stack.ownedTop();
            Dynamic result =
                owned != nullptr ? std::move(owned->asList()[found - elements.begin()]) : *found;
            stack.replaceTopWithValue(std::move(result));
            return;
        }
    }
    stack.replaceTopWithReference(&state.program->nilConstant());
}

}  // namespace zv::siem::qzinterpreter
