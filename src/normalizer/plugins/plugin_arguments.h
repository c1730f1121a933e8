// How a plugin body reads its arguments: argument i is the value at depth i of the value stack,
// read-only; the body neither pops nor pushes (the virtual machine replaces the arguments by the
// result afterwards).
#pragma once

#include <utility>

#include "qzinterpreter/vm/value_stack.h"
#include "values/dynamic.h"

namespace zv::siem::normalizer::details {

// Argument 0 as a value of the caller's own: moved out of a temporary of the stack (left fit only
// to be destroyed or assigned, which is all the machine then does with it), copied from a constant
// or a record variable, which stay untouched.
inline utils::Dynamic takeFirstArgument(qzinterpreter::ValueStack& stack) {
    if (utils::Dynamic* owned = stack.ownedTop()) return std::move(*owned);
    return stack.topValue();
}

}  // namespace zv::siem::normalizer::details
