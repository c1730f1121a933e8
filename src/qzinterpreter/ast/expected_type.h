// ExpectedType: the node class that may stand at one position of a formula (Statement,
// Expression, Atom or StatementList), with that class's name for messages. satisfies<X>() answers
// whether node class X may stand there. Moved, never copied.
#pragma once

#include <memory>
#include <stdexcept>
#include <string>
#include <type_traits>

#include "qzinterpreter/ast/nodes.h"

namespace zv::siem::qzinterpreter::details {

class ExpectedType {
  public:
    struct Base {
        virtual ~Base() = default;
    };
    template <class T>
    struct HeldType : Base {};

    // clang-format off
    template <class T>
        requires(std::is_same_v<T, core::Atom> || std::is_same_v<T, core::Expression> ||
                 std::is_same_v<T, core::Statement> || std::is_same_v<T, core::StatementList>)
    static ExpectedType make(std::string name) {
        return ExpectedType(std::make_unique<HeldType<T>>(), std::move(name));
    }
    // clang-format on

    ExpectedType(ExpectedType&&) noexcept = default;
    ExpectedType& operator=(ExpectedType&&) noexcept = default;
    ExpectedType(const ExpectedType&) = delete;
    ExpectedType& operator=(const ExpectedType&) = delete;

    const std::string& name() const noexcept { return name_; }

    // Finds the held tag among the known node types (in their fixed order) and answers whether X
    // is that type or derives from it. Throws "Used uknown expected AST node type: '<name>'" for
    // a tag outside the list or no tag at all.
    template <class X>
    bool satisfies() const {
        const Base* tag = held_.get();
#define QZ_TEST_KNOWN_TYPE(H)                                   \
    if (dynamic_cast<const HeldType<core::H>*>(tag) != nullptr) \
        return std::is_base_of_v<core::H, X>;
        if (tag != nullptr) {
            QZ_KNOWN_NODE_TYPES(QZ_TEST_KNOWN_TYPE)
        }
#undef QZ_TEST_KNOWN_TYPE
        throw std::runtime_error("Used uknown expected AST node type: '" + name_ + "'");
    }

  private:
    // The tests' peer: builds expected types holding tags that make() cannot (none, or one
    // outside the known node types) to check their refusal.
    friend struct ExpectedTypeTestPeer;

    template <class T>
    ExpectedType(std::unique_ptr<HeldType<T>> tag, std::string name = {})
        : held_(std::move(tag)), name_(std::move(name)) {}
    ExpectedType(std::nullptr_t, std::string name) : name_(std::move(name)) {}

    std::unique_ptr<Base> held_;
    std::string name_;
};

}  // namespace zv::siem::qzinterpreter::details
