// Which copies of "$" variables become moves. For every opcode that reads a variable, a copy of
// "$x" followed by a read through that opcode stays a copy, and the run leaves "$x" and what the
// reader saw as they were; without the reader the same copy moves. A table row per reading opcode,
// checked against the opcode list's column, so an opcode that reads and has no row fails here.
#include "qzinterpreter/compiler/final_copies.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <string>

#include "compiler_test_support.h"
#include "qzinterpreter/vm/vm_state.h"
#include "value_makers.h"
#include "values/json_reader.h"
#include "vm_test_support.h"

namespace zv::siem::qzinterpreter::testing {
namespace {

using details::markFinalCopies;
using utils::Dynamic;

// A text long enough to live on the heap, so that a move leaves "" behind.
const char* const kValue = "0000000000000042";
const utils::DictionaryKey kDollarX("$x");
const utils::DictionaryKey kSeen("seen");

// Plugins that reach the record by name, not through an operand.
class ReadX : public PluginFunction {
  public:
    ReadX() : PluginFunction("read_x", 0) {}
    Dynamic call(ValueStack&, VmState& state, AbortTarget*) override {
        const Dynamic* x = state.namespaceAt(0).findValue(kDollarX);
        return x == nullptr ? Dynamic() : *x;
    }
};

class CopyXToSeen : public PluginProcedure {
  public:
    CopyXToSeen() : PluginProcedure("copy_x", 0) {}
    void call(ValueStack&, VmState& state, AbortTarget*) override {
        const Dynamic* x = state.namespaceAt(0).findValue(kDollarX);
        if (x != nullptr) state.namespaceAt(0)[kSeen] = *x;
    }
};

// The variables of every program here: "$x" holds kValue, "d" gets its first copy.
struct Ids {
    uint64_t x;
    uint64_t d;
    uint64_t seen;
};

struct ReaderCase {
    Opcode opcode;
    // Appends code that reads "$x" through the opcode.
    std::function<void(ProgramBuilder&, const Ids&)> read;
    // The record after the run (as JSON), which began as {"$x":kValue}.
    const char* after;
};

const std::shared_ptr<ReadX> kReadX = std::make_shared<ReadX>();
const std::shared_ptr<CopyXToSeen> kCopyX = std::make_shared<CopyXToSeen>();

int64_t address(const void* object) { return reinterpret_cast<int64_t>(object); }

// clang-format off
const ReaderCase kReaders[] = {
    {Opcode::PushVar,
     [](ProgramBuilder& b, const Ids& v) {
         b.op(Opcode::PushVar, v.x).op(Opcode::StoreVar, v.seen);
     },
     R"({"$x":"0000000000000042","d":"0000000000000042","seen":"0000000000000042"})"},
    {Opcode::VarIsNull,
     [](ProgramBuilder& b, const Ids& v) {
         b.op(Opcode::VarIsNull, v.x).op(Opcode::StoreVar, v.seen);
     },
     R"({"$x":"0000000000000042","d":"0000000000000042","seen":false})"},
    {Opcode::VarEqualsConst,
     [](ProgramBuilder& b, const Ids& v) {
         b.op(Opcode::VarEqualsConst, packIds(v.x, b.constant(S(kValue))))
             .op(Opcode::StoreVar, v.seen);
     },
     R"({"$x":"0000000000000042","d":"0000000000000042","seen":true})"},
    {Opcode::StoreNumberOfVar,
     [](ProgramBuilder& b, const Ids& v) { b.op(Opcode::StoreNumberOfVar, packIds(v.seen, v.x)); },
     R"({"$x":"0000000000000042","d":"0000000000000042","seen":42})"},
    // The second copy is the last read: it moves, the first one does not.
    {Opcode::CopyVar,
     [](ProgramBuilder& b, const Ids& v) { b.op(Opcode::CopyVar, packIds(v.seen, v.x)); },
     R"({"$x":"","d":"0000000000000042","seen":"0000000000000042"})"},
    // The list statements name their variable on the stack: namespace on top, then the name.
    {Opcode::AppendProc,
     [](ProgramBuilder& b, const Ids&) {
         b.push(N(1)).push(S("$x")).push(N(0)).op(Opcode::AppendProc);
     },
     R"({"$x":"0000000000000042","d":"0000000000000042"})"},
    {Opcode::RemoveProc,
     [](ProgramBuilder& b, const Ids&) {
         b.push(N(1)).push(S("$x")).push(N(0)).op(Opcode::RemoveProc);
     },
     R"({"$x":"0000000000000042","d":"0000000000000042"})"},
    {Opcode::CallFunction,
     [](ProgramBuilder& b, const Ids& v) {
         b.op(Opcode::CallFunction, b.function(kReadX)).op(Opcode::StoreVar, v.seen);
     },
     R"({"$x":"0000000000000042","d":"0000000000000042","seen":"0000000000000042"})"},
    {Opcode::CallProcedure,
     [](ProgramBuilder& b, const Ids&) { b.op(Opcode::CallProcedure, b.procedure(kCopyX)); },
     R"({"$x":"0000000000000042","d":"0000000000000042","seen":"0000000000000042"})"},
    {Opcode::CallFunctionAt,
     [](ProgramBuilder& b, const Ids& v) {
         b.op(Opcode::CallFunctionAt, address(kReadX.get())).op(Opcode::StoreVar, v.seen);
     },
     R"({"$x":"0000000000000042","d":"0000000000000042","seen":"0000000000000042"})"},
    {Opcode::CallProcedureAt,
     [](ProgramBuilder& b, const Ids&) { b.op(Opcode::CallProcedureAt, address(kCopyX.get())); },
     R"({"$x":"0000000000000042","d":"0000000000000042","seen":"0000000000000042"})"},
};
// clang-format on

// The program "d = $x" followed by the reader's code, with its final copies marked as the
// compiler marks them.
Program copyThenRead(const std::function<void(ProgramBuilder&, const Ids&)>& read) {
    ProgramBuilder builder;
    const Ids ids{builder.variable("$x"), builder.variable("d"), builder.variable("seen")};
    builder.op(Opcode::CopyVar, packIds(ids.d, ids.x));
    if (read) read(builder, ids);
    const Program built = builder.build();
    Program::Variables variables = built.variables();
    markFinalCopies(built.code(), variables);
    return Program(built.code(), built.pluginFunctions(), built.pluginProcedures(),
                   built.constants(), std::move(variables), built.regexes(), built.subnets());
}

Dynamic runOverX(const Program& program) {
    Dynamic record{Dynamic::Dictionary()};
    record.asDictionary()[kDollarX] = S(kValue);
    EXPECT_EQ(runOn(program, record.asDictionary()), 0);
    return record;
}

Dynamic parsed(const char* json) {
    Dynamic seed;
    return utils::parseJson(json, std::char_traits<char>::length(json), seed, false);
}

TEST(FinalCopiesTest, ALoneCopyMovesTheValue) {
    const Program program = copyThenRead(nullptr);
    EXPECT_EQ(program.variableAt(0).finalCopyAt, 0u);
    EXPECT_TRUE(runOverX(program) == parsed(R"({"$x":"","d":"0000000000000042"})"));
}

TEST(FinalCopiesTest, EveryReadAfterACopyKeepsTheValue) {
    for (const ReaderCase& reader : kReaders) {
        const std::string name(opcodeName(reader.opcode));
        const Program program = copyThenRead(reader.read);
        EXPECT_NE(program.variableAt(0).finalCopyAt, 0u) << name;
        const Dynamic record = runOverX(program);
        EXPECT_TRUE(record == parsed(reader.after)) << name << ": " << toJson(record);
    }
}

// The table holds exactly the opcodes whose row in the opcode list says that they read.
TEST(FinalCopiesTest, TheTableHoldsEveryOpcodeThatReadsAVariable) {
    std::set<int32_t> inTable;
    for (const ReaderCase& reader : kReaders) {
        const OpcodeInfo* info = opcodeInfo(static_cast<int32_t>(reader.opcode));
        ASSERT_NE(info, nullptr);
        EXPECT_NE(info->reads, VariableRead::Nothing) << info->name << " reads in the table";
        inTable.insert(static_cast<int32_t>(reader.opcode));
    }
    for (int32_t code = 0; code < static_cast<int32_t>(kOpcodeSlots); ++code) {
        const OpcodeInfo* info = opcodeInfo(code);
        if (info == nullptr || info->reads == VariableRead::Nothing) continue;
        EXPECT_TRUE(inTable.count(code)) << info->name << " reads a variable but has no row";
    }
}

// An opcode that reads nothing costs no move: the copy before it still moves (opcodes with an
// address operand excepted, which the compiler never emits and which stop the marking).
TEST(FinalCopiesTest, OpcodesThatReadNothingKeepTheMove) {
    for (int32_t code = 0; code < static_cast<int32_t>(kOpcodeSlots); ++code) {
        const OpcodeInfo* info = opcodeInfo(code);
        if (info == nullptr || info->reads != VariableRead::Nothing ||
            info->operand == OperandKind::Address) {
            continue;
        }
        const Program program =
            copyThenRead([code](ProgramBuilder& b, const Ids&) { b.raw(code, 1); });
        EXPECT_EQ(program.variableAt(0).finalCopyAt, 0u) << info->name;
    }
}

TEST(FinalCopiesTest, AnUnknownOpcodeOrABackwardJumpMarksNothing) {
    EXPECT_EQ(
        copyThenRead([](ProgramBuilder& b, const Ids&) { b.raw(77, 0); }).variableAt(0).finalCopyAt,
        ProgramVariable::kNoFinalCopy);
    EXPECT_EQ(copyThenRead([](ProgramBuilder& b, const Ids&) { b.op(Opcode::Jump, -1); })
                  .variableAt(0)
                  .finalCopyAt,
              ProgramVariable::kNoFinalCopy);
}

}  // namespace
}  // namespace zv::siem::qzinterpreter::testing
