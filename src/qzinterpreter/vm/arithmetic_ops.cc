// The two-operand operations: + - * div mod == != < > <= >=. The right operand is s0, the left
// s1. Every operation is forgiving: a kind it does not handle gives NIL, never an error, and NIL
// stands for an absent operand in a way of its own for each operation. NUMBER results wrap around
// in two's complement, which is why they are computed in unsigned arithmetic.
#include <cassert>
#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>

#include "qzinterpreter/vm/virtual_machine.h"

namespace zv::siem::qzinterpreter {

using utils::DateTime;
using utils::Dynamic;

namespace {

// What an operation leaves in the left operand's entry.
enum class Outcome {
    Value,  // the new value computed into the result
    Nil,    // a reference to constant 0
    Left,   // the left entry as it was
    Right,  // the right entry as it was
};

void finish(VmState& state, Outcome outcome, Dynamic&& result) {
    ValueStack& stack = state.stack;
    switch (outcome) {
        case Outcome::Value:
            stack.popValue();
            stack.replaceTopWithValue(std::move(result));
            return;
        case Outcome::Nil:
            stack.popValue();
            stack.replaceTopWithReference(&state.program->nilConstant());
            return;
        case Outcome::Left:
            stack.popValue();
            return;
        case Outcome::Right:
            stack.swapTop();
            stack.popValue();
            return;
    }
}

int64_t wrappingAdd(int64_t a, int64_t b) noexcept {
    return static_cast<int64_t>(static_cast<uint64_t>(a) + static_cast<uint64_t>(b));
}
int64_t wrappingSub(int64_t a, int64_t b) noexcept {
    return static_cast<int64_t>(static_cast<uint64_t>(a) - static_cast<uint64_t>(b));
}
int64_t wrappingMul(int64_t a, int64_t b) noexcept {
    return static_cast<int64_t>(static_cast<uint64_t>(a) * static_cast<uint64_t>(b));
}
int64_t wrappingNeg(int64_t a) noexcept {
    return static_cast<int64_t>(0 - static_cast<uint64_t>(a));
}

// Both NUMBER or FLOAT: the pair as doubles when either is a FLOAT.
bool isNumeric(const Dynamic& v) noexcept {
    return v.kind() == Dynamic::NUMBER || v.kind() == Dynamic::FLOAT;
}
double asDouble(const Dynamic& v) noexcept {
    return v.kind() == Dynamic::NUMBER ? static_cast<double>(v.asNumber()) : v.asFloat();
}
bool bothNumbers(const Dynamic& l, const Dynamic& r) noexcept {
    return l.kind() == Dynamic::NUMBER && r.kind() == Dynamic::NUMBER;
}

bool isZero(const Dynamic& v) noexcept {
    return (v.kind() == Dynamic::NUMBER && v.asNumber() == 0) ||
           (v.kind() == Dynamic::FLOAT && v.asFloat() == 0.0);
}

// A date-time moved by a number of seconds; the product wraps like every NUMBER product and the
// result is not checked against the calendar.
Dynamic movedBySeconds(const DateTime& base, int64_t seconds, bool forward) {
    const int64_t ms = wrappingMul(seconds, 1000);
    return Dynamic(DateTime(
        forward ? wrappingAdd(base.localMilliseconds, ms) : wrappingSub(base.localMilliseconds, ms),
        base.offsetSeconds));
}

// The instant in milliseconds since the epoch, wide enough for any pair of fields.
__int128 instantOf(const DateTime& value) noexcept {
    return static_cast<__int128>(value.localMilliseconds) -
           static_cast<__int128>(value.offsetSeconds) * 1000;
}

// L + R where L is a LIST: R's elements (R a LIST) or R itself appended, to L's own list when the
// stack owns it, else to a copy. R is moved from when the stack owns it.
void plusList(VmState& state, const Dynamic& left, const Dynamic& right) {
    ValueStack& stack = state.stack;
    Dynamic* ownedRight = stack.ownedTop();
    Dynamic* ownedLeft = stack.ownedSecond();
    auto appendRight = [&](Dynamic::List& list) {
        if (right.kind() != Dynamic::LIST) {
            utils::pushBack(list, ownedRight != nullptr ? utils::ArgRef<Dynamic>::move(*ownedRight)
                                                        : utils::ArgRef<Dynamic>::copy(right));
            return;
        }
        const Dynamic::List& elements = right.asList();
        list.reserve(list.size() + elements.size());
        if (ownedRight != nullptr) {
            for (Dynamic& element : ownedRight->asList()) list.push_back(std::move(element));
        } else {
            list.insert(list.end(), elements.begin(), elements.end());
        }
    };
    if (ownedLeft != nullptr) {
        appendRight(ownedLeft->asList());
        stack.popValue();
        return;
    }
    Dynamic::List copy = left.asList();
    appendRight(copy);
    finish(state, Outcome::Value, Dynamic(std::move(copy)));
}

void plusString(VmState& state, const Dynamic& left, const Dynamic& right) {
    ValueStack& stack = state.stack;
    if (Dynamic* ownedLeft = stack.ownedSecond()) {
        ownedLeft->asString().append(right.asString());
        stack.popValue();
        return;
    }
    Dynamic::String joined;
    joined.append(left.asString());
    joined.append(right.asString());
    finish(state, Outcome::Value, Dynamic(std::move(joined)));
}

enum class Order { Less, Greater, LessEqual, GreaterEqual };

template <class T>
bool ordered(Order order, const T& l, const T& r) noexcept {
    switch (order) {
        case Order::Less:
            return l < r;
        case Order::Greater:
            return l > r;
        case Order::LessEqual:
            return l <= r;
        case Order::GreaterEqual:
            return l >= r;
    }
    assert(false && "an ordering outside the four");
    return false;
}

// Numbers with numbers (as doubles when either is a FLOAT) and date-times by instant; every
// other pair gives NIL.
void compare(VmState& state, Order order) {
    const Dynamic& right = state.stack.valueAt(0);
    const Dynamic& left = state.stack.valueAt(1);
    bool result;
    if (bothNumbers(left, right)) {
        result = ordered(order, left.asNumber(), right.asNumber());
    } else if (isNumeric(left) && isNumeric(right)) {
        result = ordered(order, asDouble(left), asDouble(right));
    } else if (left.kind() == Dynamic::DATETIME && right.kind() == Dynamic::DATETIME) {
        result = ordered(order, instantOf(left.asDateTime()), instantOf(right.asDateTime()));
    } else {
        finish(state, Outcome::Nil, Dynamic());
        return;
    }
    finish(state, Outcome::Value, Dynamic(result));
}

}  // namespace

void VirtualMachine::execPlus(const Instruction&, VmState& state) {
    const Dynamic& right = state.stack.valueAt(0);
    const Dynamic& left = state.stack.valueAt(1);
    const Dynamic::Kind r = right.kind();
    switch (left.kind()) {
        case Dynamic::NIL:
            return finish(state, r == Dynamic::NIL ? Outcome::Nil : Outcome::Right, Dynamic());
        case Dynamic::LIST:
            return plusList(state, left, right);
        default:
            break;
    }
    if (r == Dynamic::NIL) return finish(state, Outcome::Left, Dynamic());
    switch (left.kind()) {
        case Dynamic::NUMBER:
        case Dynamic::FLOAT:
            if (bothNumbers(left, right)) {
                return finish(state, Outcome::Value,
                              Dynamic(wrappingAdd(left.asNumber(), right.asNumber())));
            }
            if (isNumeric(right)) {
                return finish(state, Outcome::Value, Dynamic(asDouble(left) + asDouble(right)));
            }
            break;
        case Dynamic::STRING:
            if (r == Dynamic::STRING) return plusString(state, left, right);
            break;
        case Dynamic::DATETIME:
            if (r == Dynamic::NUMBER) {
                return finish(state, Outcome::Value,
                              movedBySeconds(left.asDateTime(), right.asNumber(), true));
            }
            break;
        default:
            break;
    }
    finish(state, Outcome::Nil, Dynamic());
}

void VirtualMachine::execMinus(const Instruction&, VmState& state) {
    const Dynamic& right = state.stack.valueAt(0);
    const Dynamic& left = state.stack.valueAt(1);
    const Dynamic::Kind r = right.kind();
    switch (left.kind()) {
        case Dynamic::NIL:
            if (r == Dynamic::NUMBER) {
                return finish(state, Outcome::Value, Dynamic(wrappingNeg(right.asNumber())));
            }
            if (r == Dynamic::FLOAT) {
                return finish(state, Outcome::Value, Dynamic(right.asFloat() * -1.0));
            }
            break;
        case Dynamic::NUMBER:
        case Dynamic::FLOAT:
            if (r == Dynamic::NIL) return finish(state, Outcome::Left, Dynamic());
            if (bothNumbers(left, right)) {
                return finish(state, Outcome::Value,
                              Dynamic(wrappingSub(left.asNumber(), right.asNumber())));
            }
            if (isNumeric(right)) {
                return finish(state, Outcome::Value, Dynamic(asDouble(left) - asDouble(right)));
            }
            break;
        case Dynamic::DATETIME:
            if (r == Dynamic::NIL) return finish(state, Outcome::Left, Dynamic());
            if (r == Dynamic::NUMBER) {
                return finish(state, Outcome::Value,
                              movedBySeconds(left.asDateTime(), right.asNumber(), false));
            }
            break;
        default:
            break;
    }
    finish(state, Outcome::Nil, Dynamic());
}

void VirtualMachine::execMultiply(const Instruction&, VmState& state) {
    const Dynamic& right = state.stack.valueAt(0);
    const Dynamic& left = state.stack.valueAt(1);
    const Dynamic::Kind l = left.kind();
    const Dynamic::Kind r = right.kind();
    // NIL counts as the zero of the other operand's kind: a constant, not a product.
    if (l == Dynamic::NIL && isNumeric(right)) {
        return finish(state, Outcome::Value,
                      r == Dynamic::NUMBER ? Dynamic(int64_t{0}) : Dynamic(0.0));
    }
    if (r == Dynamic::NIL && isNumeric(left)) {
        return finish(state, Outcome::Value,
                      l == Dynamic::NUMBER ? Dynamic(int64_t{0}) : Dynamic(0.0));
    }
    if (bothNumbers(left, right)) {
        return finish(state, Outcome::Value,
                      Dynamic(wrappingMul(left.asNumber(), right.asNumber())));
    }
    if (isNumeric(left) && isNumeric(right)) {
        return finish(state, Outcome::Value, Dynamic(asDouble(left) * asDouble(right)));
    }
    finish(state, Outcome::Nil, Dynamic());
}

void VirtualMachine::execDivide(const Instruction&, VmState& state) {
    const Dynamic& right = state.stack.valueAt(0);
    const Dynamic& left = state.stack.valueAt(1);
    if (!isNumeric(right) || isZero(right)) return finish(state, Outcome::Nil, Dynamic());
    if (left.kind() == Dynamic::NIL) return finish(state, Outcome::Value, Dynamic(int64_t{0}));
    if (bothNumbers(left, right)) {
        const int64_t l = left.asNumber();
        const int64_t r = right.asNumber();
        // INT64_MIN div -1 does not fit: it wraps to INT64_MIN, like negation.
        return finish(state, Outcome::Value, Dynamic(r == -1 ? wrappingNeg(l) : l / r));
    }
    if (isNumeric(left)) {
        return finish(state, Outcome::Value, Dynamic(asDouble(left) / asDouble(right)));
    }
    finish(state, Outcome::Nil, Dynamic());
}

void VirtualMachine::execMod(const Instruction&, VmState& state) {
    const Dynamic& right = state.stack.valueAt(0);
    const Dynamic& left = state.stack.valueAt(1);
    if (!isNumeric(left) || !isNumeric(right) || isZero(right)) {
        return finish(state, Outcome::Nil, Dynamic());
    }
    if (bothNumbers(left, right)) {
        const int64_t r = right.asNumber();
        // Every number is a multiple of -1; INT64_MIN % -1 would trap.
        return finish(state, Outcome::Value, Dynamic(r == -1 ? int64_t{0} : left.asNumber() % r));
    }
    finish(state, Outcome::Value, Dynamic(std::fmod(asDouble(left), asDouble(right))));
}

void VirtualMachine::execEquals(const Instruction&, VmState& state) {
    const bool equal = state.stack.valueAt(1) == state.stack.valueAt(0);
    finish(state, Outcome::Value, Dynamic(equal));
}

void VirtualMachine::execNotEqual(const Instruction&, VmState& state) {
    const bool equal = state.stack.valueAt(1) == state.stack.valueAt(0);
    finish(state, Outcome::Value, Dynamic(!equal));
}

void VirtualMachine::execLess(const Instruction&, VmState& state) { compare(state, Order::Less); }

void VirtualMachine::execGreater(const Instruction&, VmState& state) {
    compare(state, Order::Greater);
}

void VirtualMachine::execLessEqual(const Instruction&, VmState& state) {
    compare(state, Order::LessEqual);
}

void VirtualMachine::execGreaterEqual(const Instruction&, VmState& state) {
    compare(state, Order::GreaterEqual);
}

}  // namespace zv::siem::qzinterpreter
