// The work items of the formula reader. A ParseTask is one JSON object waiting in the FIFO queue
// toProcces with the expected type of its position; a PreparedNode is what reading one object
// yields; a PendingNode is that result kept until phase 2 builds the node. Tasks point into the
// formula, which must outlive the whole read.
#pragma once

#include <cstdint>
#include <deque>

#include "qzinterpreter/ast/expected_type.h"
#include "qzinterpreter/ast/node_maker.h"
#include "values/dynamic.h"

namespace zv::siem::qzinterpreter::details {

struct ParseTask {
    // An object already known to be a JSON object (the root, the "rvalue" of an assignment).
    ParseTask(const utils::Dynamic::Dictionary& object, ExpectedType expectedType)
        : node(&object), expected(std::move(expectedType)) {}
    // Any child value: refused with the node-type error unless it is a JSON object.
    ParseTask(const utils::Dynamic& value, ExpectedType expectedType);

    const utils::Dynamic::Dictionary* node;
    ExpectedType expected;
};

using ParseQueue = std::deque<ParseTask>;

// The expected type of class T (Statement, Expression, Atom or StatementList) under T's own name.
template <class T>
ExpectedType expectedTypeOf() {
    return ExpectedType::make<T>(kNodeClassName<T>);
}

struct PreparedNode {
    uint64_t childCount;
    NodeMaker maker;
};

struct PendingNode {
    uint64_t childCount;
    NodeMaker maker;
    // Tasks still queued right after this node's task left the queue: its children start
    // that many slots past the slot that follows it.
    uint64_t queuedAhead;
};

}  // namespace zv::siem::qzinterpreter::details
