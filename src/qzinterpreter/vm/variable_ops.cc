// Variables, containers and indexing. A variable is a key of a namespace dictionary; a present
// key counts whatever its value, NIL included. Values are moved out of entries the stack owns and
// copied from anything else, so a variable or constant is never changed here except by a store.
#include <utility>

#include "qzinterpreter/vm/namespace_lookup.h"
#include "qzinterpreter/vm/virtual_machine.h"
#include "values/ascii.h"

namespace zv::siem::qzinterpreter {

using utils::ArgRef;
using utils::Dynamic;

std::pair<Dynamic::Dictionary*, Dynamic::Dictionary::iterator> findInNamespace(
    VmState& state, const ProgramVariable& variable) noexcept {
    Dynamic::Dictionary& ns = state.namespaceAt(variable.namespaceIndex);
    return {&ns, ns.find(variable.name)};
}

Dynamic::Dictionary::iterator insertInNamespace(VmState& state, const ProgramVariable& variable) {
    Dynamic::Dictionary& ns = state.namespaceAt(variable.namespaceIndex);
    Dynamic nil;
    return ns.insert(variable.name, ArgRef<Dynamic>::move(nil)).first;
}

Dynamic* findVariable(VmState& state, const ProgramVariable& variable) noexcept {
    return state.namespaceAt(variable.namespaceIndex).findValue(variable.name);
}

namespace {

const ProgramVariable& variableAt(VmState& state, uint64_t index) noexcept {
    return state.program->variableAt(index);
}

// The value of a stack entry, to move from when the stack owns it.
ArgRef<Dynamic> takeAt(ValueStack& stack, uint64_t depth) noexcept {
    const StackEntry& entry = stack.entryAt(depth);
    return entry.kind == EntryKind::Temporary
               ? ArgRef<Dynamic>::move(*const_cast<Dynamic*>(entry.value))
               : ArgRef<Dynamic>::copy(*entry.value);
}

// The top entry (the container, its key already removed) becomes the found element: moved out
// when the stack owns the container; otherwise the container is a variable's value or a constant,
// which outlives the expression, and the entry refers to the element inside it (whoever needs a
// value of its own copies it then, so a path into a large value copies nothing on the way). NIL
// when nothing was found.
void replaceContainer(VmState& state, const Dynamic* found) {
    ValueStack& stack = state.stack;
    if (found == nullptr) {
        stack.replaceTopWithReference(&state.program->nilConstant());
    } else if (stack.ownedTop() != nullptr) {
        stack.replaceTopWithValue(std::move(*const_cast<Dynamic*>(found)));
    } else {
        stack.replaceTopWithReference(found);
    }
}

// A key written in the formula is one of the program's constants, hashed when it was compiled.
const Dynamic* findKey(const Program& program, const Dynamic::Dictionary& dictionary,
                       const Dynamic& key) noexcept {
    if (key.kind() != Dynamic::STRING) return nullptr;
    if (const utils::DictionaryKey* hashed = program.constantKey(&key)) {
        return dictionary.findValue(*hashed);
    }
    return dictionary.findValue(key.asString());
}

const Dynamic* findPosition(const Dynamic::List& list, const Dynamic& key) noexcept {
    if (key.kind() != Dynamic::NUMBER) return nullptr;
    const int64_t k = key.asNumber();
    return k >= 0 && static_cast<uint64_t>(k) < list.size() ? &list[static_cast<size_t>(k)]
                                                            : nullptr;
}

// The element is moved out of a container the stack owns: a shared list (a copy of a constant)
// takes elements of its own first, so that the constant keeps its element.
void ownListElements(Dynamic* owned) {
    if (owned != nullptr && owned->kind() == Dynamic::LIST) owned->asList();
}

// Looks up the key s0 in the container s1 and leaves the found element in the container's place.
template <class Find>
void indexWith(VmState& state, Find find) {
    ownListElements(state.stack.ownedSecond());
    const Dynamic* found = find(state.stack.valueAt(1), state.stack.valueAt(0));
    state.stack.popValue();
    replaceContainer(state, found);
}

// container[key] with a constant text key, the container on top: a dictionary finds the key; a
// list has no text positions, but with the list illusion its first element, when a dictionary, is
// searched; any other container gives NIL. What IndexBegin, the key's push and the lookups give.
void indexConstKey(VmState& state, const Instruction& instruction, bool illusion) {
    ownListElements(state.stack.ownedTop());
    const Program& program = *state.program;
    const Dynamic& key = program.constantAt(static_cast<uint64_t>(instruction.operand));
    const Dynamic& container = state.stack.topValue();
    const Dynamic* found = nullptr;
    if (container.kind() == Dynamic::DICTIONARY) {
        found = findKey(program, container.asDictionary(), key);
    } else if (illusion && container.kind() == Dynamic::LIST) {
        const Dynamic::List& list = container.asList();
        if (!list.empty() && list.front().kind() == Dynamic::DICTIONARY) {
            found = findKey(program, list.front().asDictionary(), key);
        }
    }
    replaceContainer(state, found);
}

void makeDict(VmState& state, const Dynamic& keys) {
    ValueStack& stack = state.stack;
    Dynamic::Dictionary dictionary;
    for (const Dynamic& key : keys.asList()) {
        // A repeated key keeps the value it got first.
        dictionary.insert(ArgRef<Dynamic::String>::copy(key.asString()), takeAt(stack, 0));
        stack.popValue();
    }
    stack.pushValue(Dynamic(std::move(dictionary)));
}

bool equalsLowered(const Dynamic::String& key, const Dynamic::String& lowered) noexcept {
    if (key.length() != lowered.length()) return false;
    for (uint64_t i = 0; i < key.length(); ++i) {
        char c = key[i];
        c = utils::toAsciiLower(c);
        if (c != lowered[i]) return false;
    }
    return true;
}

}  // namespace

void VirtualMachine::execPushVar(const Instruction& instruction, VmState& state) {
    const Dynamic* value =
        findVariable(state, variableAt(state, static_cast<uint64_t>(instruction.operand)));
    if (value == nullptr) {
        state.stack.pushReference(&state.program->nilConstant(), EntryKind::Borrowed);
    } else {
        state.stack.pushReference(value, EntryKind::VariableRef);
    }
}

void VirtualMachine::execStoreVar(const Instruction& instruction, VmState& state) {
    const ProgramVariable& variable = variableAt(state, static_cast<uint64_t>(instruction.operand));
    Dynamic::Dictionary& ns = state.namespaceAt(variable.namespaceIndex);
    if (state.stack.topValue().kind() == Dynamic::NIL) {
        ns.erase(variable.name);
    } else {
        ns.insertOrAssign(variable.name, takeAt(state.stack, 0));
    }
    state.stack.popValue();
}

void VirtualMachine::execCopyVar(const Instruction& instruction, VmState& state) {
    const ProgramVariable& destination = variableAt(state, instruction.firstId());
    const ProgramVariable& sourceVariable = variableAt(state, instruction.secondId());
    Dynamic* source = findVariable(state, sourceVariable);
    Dynamic::Dictionary& ns = state.namespaceAt(destination.namespaceIndex);
    if (source == nullptr) {
        ns.erase(destination.name);
        return;
    }
    // The last read of a "$" variable takes its value instead of copying it: nothing reads the
    // variable afterwards, and the runner drops it when the formula is done. Only in the outermost
    // run (a sub-message's formula runs while the outer one still may read the record) and with
    // an empty stack (no entry refers to the value).
    const bool final =
        sourceVariable.finalCopyAt == static_cast<uint64_t>(&instruction - state.codeBegin) &&
        state.outermost && state.stack.empty();
    ns.insertOrAssign(destination.name,
                      final ? ArgRef<Dynamic>::move(*source) : ArgRef<Dynamic>::copy(*source));
}

void VirtualMachine::execVarEqualsConst(const Instruction& instruction, VmState& state) {
    const Dynamic* value = findVariable(state, variableAt(state, instruction.firstId()));
    const bool equal =
        value != nullptr && *value == state.program->constantAt(instruction.secondId());
    state.stack.pushReference(&state.program->boolConstant(equal), EntryKind::Borrowed);
}

void VirtualMachine::execVarIsNull(const Instruction& instruction, VmState& state) {
    const Dynamic* value = findVariable(state, variableAt(state, instruction.firstId()));
    const bool isNull = value == nullptr || value->kind() == Dynamic::NIL;
    state.stack.pushReference(&state.program->boolConstant(isNull), EntryKind::Borrowed);
}

void VirtualMachine::execMakeDictAt(const Instruction& instruction, VmState& state) {
    makeDict(state, *reinterpret_cast<const Dynamic*>(instruction.operand));
}

void VirtualMachine::execMakeDict(const Instruction& instruction, VmState& state) {
    makeDict(state, state.program->constantAt(static_cast<uint64_t>(instruction.operand)));
}

void VirtualMachine::execMakeList(const Instruction& instruction, VmState& state) {
    ValueStack& stack = state.stack;
    const uint64_t n = static_cast<uint64_t>(instruction.operand);
    Dynamic::List list;
    list.reserve(n);
    for (uint64_t i = 0; i < n; ++i) {
        list.push_back(takeAt(stack, 0).construct());
        stack.popValue();
    }
    stack.pushValue(Dynamic(std::move(list)));
}

void VirtualMachine::execIndexBegin(const Instruction& instruction, VmState& state) {
    // Each index opens a flag level of its own, so an index or a switch inside the key's code
    // cannot change which lookup this one takes.
    switch (state.stack.topValue().kind()) {
        case Dynamic::DICTIONARY:
            state.openFlagLevel(1);
            return;
        case Dynamic::LIST:
            state.openFlagLevel(0);
            return;
        default:
            state.stack.replaceTopWithReference(&state.program->nilConstant());
            state.ip = &instruction + instruction.operand;
            return;
    }
}

void VirtualMachine::execIndexDict(const Instruction&, VmState& state) {
    indexWith(state, [&state](const Dynamic& container, const Dynamic& key) {
        return findKey(*state.program, container.asDictionary(), key);
    });
}

void VirtualMachine::execIndexList(const Instruction&, VmState& state) {
    indexWith(state, [](const Dynamic& container, const Dynamic& key) {
        return findPosition(container.asList(), key);
    });
}

void VirtualMachine::execIndexListOrFirstDict(const Instruction&, VmState& state) {
    indexWith(state, [&state](const Dynamic& container, const Dynamic& key) -> const Dynamic* {
        const Dynamic::List& list = container.asList();
        if (key.kind() == Dynamic::NUMBER) return findPosition(list, key);
        if (list.empty() || list.front().kind() != Dynamic::DICTIONARY) return nullptr;
        return findKey(*state.program, list.front().asDictionary(), key);
    });
}

void VirtualMachine::execIndexConstKey(const Instruction& instruction, VmState& state) {
    indexConstKey(state, instruction, false);
}

void VirtualMachine::execIndexConstKeyOrFirstDict(const Instruction& instruction, VmState& state) {
    indexConstKey(state, instruction, true);
}

void VirtualMachine::execIndexCaseInsensitive(const Instruction& instruction, VmState& state) {
    const Dynamic& container = state.stack.topValue();
    const Dynamic* found = nullptr;
    if (container.kind() == Dynamic::DICTIONARY) {
        const Dynamic::String& lowered =
            state.program->constantAt(static_cast<uint64_t>(instruction.operand)).asString();
        for (const auto& entry : container.asDictionary()) {
            if (equalsLowered(entry.key, lowered)) {
                found = &entry.value;
                break;
            }
        }
    }
    replaceContainer(state, found);
}

}  // namespace zv::siem::qzinterpreter
