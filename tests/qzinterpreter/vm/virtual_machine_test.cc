/*
 * Tests the VM run loop. It covers how a run ends (end of code, Halt, HaltWithResult, unknown
 * opcodes, plugin aborts) and how a handler's exception reaches the caller. It also covers the
 * control-flow opcodes that read the top as a bool or use the condition flag, constant and address
 * pushes, and how plugin functions and procedures read and consume their arguments. runAlone runs
 * a built program on an empty record and returns its result code, and errorOf returns the text the
 * run throws. Absolute jump operands are instruction addresses, so those tests patch the built
 * code in place.
 */
#include "qzinterpreter/vm/virtual_machine.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>

#include "support/thrown_text.h"
#include "value_makers.h"
#include "vm_test_support.h"

namespace zv::siem::qzinterpreter {
namespace {

using testing::describe;
using testing::evaluate;
using testing::Lst;
using testing::N;
using testing::ProgramBuilder;
using testing::runOn;
using testing::S;
using utils::Dynamic;

int32_t runAlone(const Program& program) {
    Dynamic::Dictionary record;
    return runOn(program, record);
}

// Returns the text of the exception runAlone throws, as captured by thrownText.
std::string errorOf(const Program& program) {
    return zv::siem::testing::thrownText([&] { runAlone(program); });
}

TEST(Run, EndsWithZeroAtTheEndOfTheCode) {
    // Empty code ends with result 0 whichever flag build gets.
    EXPECT_EQ(runAlone(ProgramBuilder().build(false)), 0);
    EXPECT_EQ(runAlone(ProgramBuilder().build(true)), 0);
    // A jump that lands exactly at the end.
    EXPECT_EQ(runAlone(ProgramBuilder().op(Opcode::Jump, 2).op(Opcode::Halt, 5).build(false)), 0);
}

TEST(Run, HaltReturnsTheLowBitsOfItsOperand) {
    struct Case {
        int64_t operand;
        int32_t result;
    };
    // Only the low 32 bits of Halt's operand are kept, read as signed: 4294967297 = 2^32 + 1 gives
    // 1, 4294967295 = 2^32 - 1 gives -1, and -2 stays -2.
    const Case cases[] = {{0, 0}, {1, 1}, {4294967297, 1}, {4294967295, -1}, {-2, -2}};
    for (const Case& c : cases) {
        EXPECT_EQ(runAlone(ProgramBuilder().op(Opcode::Halt, c.operand).build()), c.result)
            << c.operand;
    }
}

TEST(Run, UnknownOpcodesFailWhenRunNotWhenBuilt) {
    const int32_t codes[] = {77, -1, 88, 1000};
    for (int32_t code : codes) {
        ProgramBuilder skipped;
        // Opcodes are checked only when dispatched: behind Jump 2 the raw instruction is never
        // reached and the run returns 0, while the run below hits it and throws with the code in
        // the message.
        skipped.op(Opcode::Jump, 2).raw(code, 0);
        EXPECT_EQ(runAlone(skipped.build()), 0);
        ProgramBuilder run;
        run.raw(code, 0);
        EXPECT_EQ(errorOf(run.build()), "QZ VM, unknown opcode: " + std::to_string(code));
    }
}

TEST(Run, HaltWithResultAfterNoAbortIsAFailure) {
    // A stop that wrote no result code must not read as success.
    EXPECT_EQ(runAlone(ProgramBuilder().op(Opcode::HaltWithResult).build(false)), 1);
}

TEST(Run, ErrorReleasesTheStackAndReachesTheCaller) {
    // Temporaries on the stack when a handler throws are destroyed while the error propagates.
    ProgramBuilder builder;
    builder.push(S("a long text that lives on the heap")).push(N(1)).op(Opcode::MakeList, 2);
    // IndexDict on a list throws the cast error while the first list and its long string are still
    // temporaries on the stack.
    builder.push(Lst({S("another long text on the heap")})).push(N(0)).op(Opcode::IndexDict);
    EXPECT_EQ(errorOf(builder.build()), "Can't cast from LIST to DICTIONARY");
}

TEST(Run, VariableReferencesSurviveInsertionsIntoTheRecord) {
    Dynamic::Dictionary record;
    record.insert(Dynamic::String("a"), S("kept"));
    ProgramBuilder builder;
    // PushVar leaves a reference to a's value. The 200 stores then add new keys to the record, and
    // the reference must still read "kept" afterwards.
    builder.op(Opcode::PushVar, static_cast<int64_t>(builder.variable("a")));
    for (int i = 0; i < 200; ++i) {
        const std::string name = "field" + std::to_string(i);
        builder.push(N(i)).op(Opcode::StoreVar,
                              static_cast<int64_t>(builder.variable(name.c_str())));
    }
    const auto result = evaluate(builder, record);
    EXPECT_EQ(record.count(), 201u);
    ASSERT_EQ(result.entries.size(), 1u);
    EXPECT_EQ(describe(result.top()), "STRING:kept");
    EXPECT_EQ(result.topKind(), EntryKind::VariableRef);
}

TEST(ControlFlow, CheckBoolKeepsBoolsTurnsNilFalseAndJumpsOverOthers) {
    struct Case {
        Dynamic value;
        std::string left;
        bool jumped;
    };
    // NIL becomes false and bools stay. Any other value is replaced by NIL and the jump skips the
    // marker, leaving one entry instead of two.
    const Case cases[] = {
        {Dynamic(), "BOOL:false", false},    {Dynamic(false), "BOOL:false", false},
        {Dynamic(true), "BOOL:true", false}, {Dynamic(int64_t{5}), "NIL:null", true},
        {Dynamic("true"), "NIL:null", true},
    };
    for (const Case& c : cases) {
        for (bool absolute : {false, true}) {
            ProgramBuilder builder;
            builder.push(c.value);
            // The jump skips one PushConst of a marker.
            const int64_t at = builder.position();
            builder.op(absolute ? Opcode::CheckBoolAbs : Opcode::CheckBool, 2);
            builder.push(Dynamic("marker"));
            auto evaluation = [&] {
                if (!absolute) return evaluate(builder);
                // The absolute form needs the final address: build once to learn it.
                auto probe = std::make_shared<testing::StackProbe>();
                builder.op(Opcode::CallProcedure, static_cast<int64_t>(builder.procedure(probe)));
                Program program = builder.build();
                auto& code = const_cast<Program::Code&>(program.code());
                // The CheckBoolAbs at position at is followed by the marker push at at + 1 and the
                // probe call at at + 2, so the absolute jump lands on the call and skips only the
                // marker.
                code[static_cast<size_t>(at)].operand =
                    reinterpret_cast<int64_t>(&code[static_cast<size_t>(at) + 2]);
                testing::Evaluation e;
                e.result = runAlone(program);
                e.entries = probe->entries;
                return e;
            }();
            SCOPED_TRACE(testing::describe(c.value) + (absolute ? " absolute" : ""));
            ASSERT_EQ(evaluation.entries.size(), c.jumped ? 1u : 2u);
            EXPECT_EQ(testing::describe(evaluation.entries.back().value), c.left);
        }
    }
}

TEST(ControlFlow, PopJumpUnlessTrueJumpsForEverythingButTrue) {
    struct Case {
        Dynamic value;
        bool jumped;
    };
    // Only BOOL true falls through. The tested value is popped either way, so a jump leaves no
    // entries and a fall-through leaves just the marker.
    const Case cases[] = {{Dynamic(true), false},
                          {Dynamic(false), true},
                          {Dynamic(int64_t{1}), true},
                          {Dynamic(), true},
                          {Dynamic("true"), true}};
    for (const Case& c : cases) {
        ProgramBuilder builder;
        builder.push(c.value).op(Opcode::PopJumpUnlessTrue, 2).push(Dynamic("marker"));
        const auto evaluation = evaluate(builder);
        EXPECT_EQ(evaluation.entries.size(), c.jumped ? 0u : 1u) << testing::describe(c.value);
    }
}

TEST(ControlFlow, ConditionalJumpsReadTheTopAsBoolAndKeepIt) {
    ProgramBuilder onNil;
    // JumpIfFalse reads NIL as false and jumps over the marker, but keeps NIL on the stack as the
    // single entry.
    onNil.push(Dynamic()).op(Opcode::JumpIfFalse, 2).push(Dynamic("marker"));
    auto evaluation = evaluate(onNil);
    ASSERT_EQ(evaluation.entries.size(), 1u);
    EXPECT_EQ(evaluation.top().kind(), Dynamic::NIL);

    ProgramBuilder onTrue;
    onTrue.push(Dynamic(true)).op(Opcode::JumpIfTrue, 2).push(Dynamic("marker"));
    EXPECT_EQ(evaluate(onTrue).entries.size(), 1u);

    ProgramBuilder onString;
    onString.push(Dynamic("yes")).op(Opcode::JumpIfFalse, 2);
    // Strings and numbers are not turned into bools: JumpIfFalse and Not both throw the cast
    // error.
    EXPECT_EQ(errorOf(onString.build()), "Can't cast from STRING to BOOL");

    ProgramBuilder notString;
    notString.push(Dynamic(int64_t{1})).op(Opcode::Not);
    EXPECT_EQ(errorOf(notString.build()), "Can't cast from NUMBER to BOOL");

    ProgramBuilder notNil;
    notNil.push(Dynamic()).op(Opcode::Not);
    evaluation = evaluate(notNil);
    EXPECT_EQ(testing::describe(evaluation.top()), "BOOL:true");
    // Not of NIL pushes a new true temporary, not a borrowed constant.
    EXPECT_EQ(evaluation.topKind(), EntryKind::Temporary);
}

TEST(ControlFlow, CaseTestComparesValuesOfTheSameKindOnly) {
    struct Case {
        Dynamic a, b;
        bool equal;
    };
    const Case cases[] = {{Dynamic(int64_t{1}), Dynamic(1.0), false},
                          {Dynamic(int64_t{1}), Dynamic(int64_t{1}), true},
                          {Dynamic(), Dynamic(), true},
                          {Dynamic("a"), Dynamic("a"), true}};
    for (const Case& c : cases) {
        // Selector, case constant, CaseTest, Pop, JumpUnlessFlag over one marker push.
        ProgramBuilder builder;
        // CaseTest sets the flag when the values are equal and of one kind, Pop then drops the
        // case constant, and JumpUnlessFlag skips "matched". A mismatch therefore leaves only the
        // selector, such as NUMBER 1 against float 1.0.
        builder.push(c.a).push(c.b).op(Opcode::CaseTest).op(Opcode::Pop);
        builder.op(Opcode::JumpUnlessFlag, 2).push(Dynamic("matched"));
        const auto evaluation = evaluate(builder);
        EXPECT_EQ(evaluation.entries.size(), c.equal ? 2u : 1u) << testing::describe(c.a);
    }
}

TEST(ControlFlow, ToggleAndIfFlagJumpsUseTheFlag) {
    ProgramBuilder builder;
    const int64_t at = builder.position();
    // One ToggleFlag is enough to make JumpAbsIfFlag jump, which shows the flag starts clear. The
    // jump goes to code[3], the "target" push, past "skipped".
    builder.op(Opcode::ToggleFlag).op(Opcode::JumpAbsIfFlag, 0).push(Dynamic("skipped"));
    builder.push(Dynamic("target"));
    auto probe = std::make_shared<testing::StackProbe>();
    builder.op(Opcode::CallProcedure, static_cast<int64_t>(builder.procedure(probe)));
    Program program = builder.build();
    auto& code = const_cast<Program::Code&>(program.code());
    // The absolute operand is the address of an instruction, so it can only be set once build has
    // fixed the code's storage.
    code[static_cast<size_t>(at) + 1].operand = reinterpret_cast<int64_t>(&code[3]);
    EXPECT_EQ(runAlone(program), 0);
    ASSERT_EQ(probe->entries.size(), 1u);
    EXPECT_EQ(testing::describe(probe->entries[0].value), "STRING:target");
    EXPECT_EQ(probe->conditionFlag, 0);  // the jump cleared it
}

TEST(Constants, PushConstAndPushAddressBorrowAndPopDrops) {
    const Dynamic outside("outside");
    ProgramBuilder builder;
    // PushConst 1 pushes again the first constant, NUMBER 1, and Pop drops that copy. Both the
    // constant and the PushAddress value are borrowed, leaving no temporaries.
    builder.push(Dynamic(int64_t{1}))
        .op(Opcode::PushAddress, reinterpret_cast<int64_t>(&outside))
        .op(Opcode::PushConst, 1)
        .op(Opcode::Pop);
    const auto evaluation = evaluate(builder);
    ASSERT_EQ(evaluation.entries.size(), 2u);
    EXPECT_EQ(evaluation.entries[0].kind, EntryKind::Borrowed);
    EXPECT_EQ(testing::describe(evaluation.entries[0].value), "STRING:outside");
    EXPECT_EQ(testing::describe(evaluation.entries[1].value), "NUMBER:1");
    EXPECT_EQ(evaluation.temporaries, 0u);
}

// Returns the join of its arguments' texts, argument 0 first, and remembers the depth it saw.
class JoinArguments : public PluginFunction {
  public:
    explicit JoinArguments(uint64_t n) : PluginFunction("join", n) {}
    // Reads argument i at depth i, from the top down, and joins them with asString, so a
    // non-string argument throws the cast error. sawAbortTarget starts true and turns false only
    // if call ran without an abort target.
    Dynamic call(ValueStack& stack, VmState&, AbortTarget* abort) override {
        sawAbortTarget = abort != nullptr;
        Dynamic::String text;
        for (uint64_t i = 0; i < argumentCount(); ++i) text.append(stack.valueAt(i).asString());
        return Dynamic(std::move(text));
    }
    bool sawAbortTarget = true;
};

TEST(Plugins, FunctionResultReplacesItsArguments) {
    for (uint64_t n : {0u, 1u, 3u}) {
        auto join = std::make_shared<JoinArguments>(n);
        ProgramBuilder builder;
        builder.push(Dynamic("below"));
        // Argument i at depth i: push the last one first.
        for (uint64_t i = n; i > 0; --i) builder.push(Dynamic(std::string(1, char('a' + i - 1))));
        builder.op(Opcode::CallFunction, static_cast<int64_t>(builder.function(join)));
        const auto evaluation = evaluate(builder);
        SCOPED_TRACE(n);
        // The result replaces the n arguments, so for every n just the result and "below" remain.
        ASSERT_EQ(evaluation.entries.size(), 2u);
        EXPECT_EQ(testing::describe(evaluation.top()),
                  std::string("STRING:") + std::string("abc").substr(0, n));
        EXPECT_EQ(evaluation.topKind(), EntryKind::Temporary);
        EXPECT_EQ(testing::describe(evaluation.entries[1].value), "STRING:below");
        EXPECT_FALSE(join->sawAbortTarget);
    }
}

// Aborts with its code when its first argument is true; records what it saw.
class MaybeAbort : public PluginProcedure {
  public:
    MaybeAbort(uint64_t n, int32_t code) : PluginProcedure("maybe_abort", n), code_(code) {}
    void call(ValueStack& stack, VmState&, AbortTarget* abort) override {
        ++calls;
        // Records the whole stack's size, not only its own arguments, and tests only the argument
        // at depth 0.
        depthSeen = stack.size();
        if (stack.valueAt(0).asBool()) abort->abort(code_);
    }
    int calls = 0;
    uint64_t depthSeen = 0;

  private:
    int32_t code_;
};

TEST(Plugins, ProcedureThatAbortsEndsTheRunWithItsCode) {
    auto stop = std::make_shared<MaybeAbort>(3, 7);
    auto probe = std::make_shared<testing::StackProbe>();
    ProgramBuilder builder;
    const uint64_t stopIndex = builder.procedure(stop);
    const uint64_t probeIndex = builder.procedure(probe);
    builder.push(Dynamic("kept")).push(Dynamic(int64_t{3})).push(Dynamic(int64_t{2}));
    builder.push(Dynamic(true)).op(Opcode::CallProcedure, static_cast<int64_t>(stopIndex));
    builder.op(Opcode::CallProcedure, static_cast<int64_t>(probeIndex));
    Dynamic::Dictionary record;
    EXPECT_EQ(runOn(builder.build(), record), 7);
    EXPECT_EQ(stop->calls, 1);
    // The procedure takes 3 arguments, yet depthSeen is 4, counting "kept" below them. It aborts
    // with 7, the run returns 7, and the probe call after it never runs.
    EXPECT_EQ(stop->depthSeen, 4u);
    EXPECT_EQ(probe->calls, 0);  // nothing after the abort runs
}

TEST(Plugins, ProcedureThatGoesOnRemovesItsArguments) {
    auto stop = std::make_shared<MaybeAbort>(2, 7);
    ProgramBuilder builder;
    builder.push(Dynamic("kept")).push(Dynamic(int64_t{2})).push(Dynamic(false));
    builder.op(Opcode::CallProcedure, static_cast<int64_t>(builder.procedure(stop)));
    // With false on top the procedure returns normally and its two arguments are popped, leaving
    // "kept".
    const auto evaluation = evaluate(builder);
    EXPECT_EQ(evaluation.result, 0);
    ASSERT_EQ(evaluation.entries.size(), 1u);
    EXPECT_EQ(testing::describe(evaluation.top()), "STRING:kept");
}

TEST(Plugins, AbortAsTheLastFormulaInstructionStillReturnsItsCode) {
    // The call sits right before the closing Halt: the abort target is the Halt itself.
    auto stop = std::make_shared<MaybeAbort>(1, 9);
    ProgramBuilder builder;
    builder.push(Dynamic(true));
    builder.op(Opcode::CallProcedure, static_cast<int64_t>(builder.procedure(stop)));
    EXPECT_EQ(runAlone(builder.build()), 9);
}

TEST(Plugins, CallAtFormsTakeThePluginByAddress) {
    auto join = std::make_shared<JoinArguments>(1);
    auto stop = std::make_shared<MaybeAbort>(1, 4);
    ProgramBuilder builder;
    builder.push(Dynamic("x")).op(Opcode::CallFunctionAt, reinterpret_cast<int64_t>(join.get()));
    // Pop drops the join result before true is pushed as the procedure's argument.
    builder.op(Opcode::Pop).push(Dynamic(true));
    builder.op(Opcode::CallProcedureAt,
               reinterpret_cast<int64_t>(static_cast<PluginProcedure*>(stop.get())));
    EXPECT_EQ(runAlone(builder.build()), 4);
    EXPECT_EQ(stop->calls, 1);
}

TEST(Plugins, ExceptionsOfPluginsPassThrough) {
    ProgramBuilder builder;
    builder.push(Dynamic("text")).push(Dynamic(int64_t{1}));
    builder.op(Opcode::CallFunction,
               static_cast<int64_t>(builder.function(std::make_shared<JoinArguments>(2))));
    // The NUMBER 1 sits at depth 0, so asString on argument 0 throws, and the error reaches the
    // caller with its text unchanged.
    EXPECT_EQ(errorOf(builder.build()), "Can't cast from NUMBER to STRING");
}

}  // namespace
}  // namespace zv::siem::qzinterpreter
