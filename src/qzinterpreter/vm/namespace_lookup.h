// Finding a program variable in its namespace. Shared by the variable opcodes and the variable
// procedures (append, remove), which change a variable in place.
#pragma once

#include <utility>

#include "qzinterpreter/vm/program.h"
#include "qzinterpreter/vm/vm_state.h"
#include "values/dynamic.h"

namespace zv::siem::qzinterpreter {

// The namespace of the variable and the position of its entry there (the end when missing).
std::pair<utils::Dynamic::Dictionary*, utils::Dynamic::Dictionary::iterator> findInNamespace(
    VmState& state, const ProgramVariable& variable) noexcept;

// The position of the variable's entry, inserting NIL under its name when it is missing; an
// existing value stays.
utils::Dynamic::Dictionary::iterator insertInNamespace(VmState& state,
                                                       const ProgramVariable& variable);

// The variable's value, null when it is missing.
utils::Dynamic* findVariable(VmState& state, const ProgramVariable& variable) noexcept;

}  // namespace zv::siem::qzinterpreter
