// The instruction set of the qz virtual machine: one list gives every opcode its number, its
// name, what its operand holds, its stack effect and which variables it reads. The Opcode enum, the
// opcode names, the handler declarations, the dispatch table and the table of rows (opcodeInfo)
// are all generated from QZ_OPCODES; adding an opcode is one row there plus its handler
// (VirtualMachine::exec<Name>).
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace zv::siem::qzinterpreter {

// What an instruction's 64-bit operand holds.
enum class OperandKind : uint8_t {
    None,            // not used, 0
    Distance,        // signed relative jump, counted in instructions from the jump itself
    Address,         // address of an object in memory (opcodes the compiler never emits)
    ConstantIndex,   // index into Program constants
    KeyListIndex,    // index of a constant LIST of STRING keys
    VariableIndex,   // index into Program variables (VarIsNull reads it as the first id)
    PackedIds,       // two 32-bit ids, see packIds
    FunctionIndex,   // index into Program pluginFunctions
    ProcedureIndex,  // index into Program pluginProcedures
    RegexIndex,      // index into Program regexes
    SubnetIndex,     // index into Program subnets
    Count,           // number of stack entries taken
    ResultCode,      // the run's result in the low 32 bits
};

// Which variables an instruction reads. Every row states it: the compiler turns the copy after
// which a "$" variable is read no more into a move (markFinalCopies), so a read left out of this
// column would empty the field before it.
enum class VariableRead : uint8_t {
    Nothing,  // no variable
    Operand,  // the variable the operand names (a VariableIndex)
    First,    // the variable of the operand's first id
    Second,   // the variable of the operand's second id
    Any,      // any variable, found at run time: a plugin or a list statement reaches the record
              // by other ways than the operand
};

// Stack effect entry count that depends on the operand or the called plugin.
inline constexpr int kVariableCount = -1;

// clang-format off
// X(code, Name, operand, entries taken, entries left, variable read)
// GAP(code) marks a number that no opcode holds; executing it is the unknown-opcode error.
#define QZ_OPCODES(X, GAP)                                                                         \
    X(0,  Plus,                 None,           2,              1, Nothing)                        \
    X(1,  Minus,                None,           2,              1, Nothing)                        \
    X(2,  Multiply,             None,           2,              1, Nothing)                        \
    X(3,  Divide,               None,           2,              1, Nothing)                        \
    X(4,  Mod,                  None,           2,              1, Nothing)                        \
    X(5,  Equals,               None,           2,              1, Nothing)                        \
    X(6,  NotEqual,             None,           2,              1, Nothing)                        \
    X(7,  CaseTest,             None,           2,              2, Nothing) /* flag: s0 == s1 */   \
    X(8,  Less,                 None,           2,              1, Nothing)                        \
    X(9,  Greater,              None,           2,              1, Nothing)                        \
    X(10, LessEqual,            None,           2,              1, Nothing)                        \
    X(11, GreaterEqual,         None,           2,              1, Nothing)                        \
    X(12, JumpAbs,              Address,        0,              0, Nothing)                        \
    X(13, Jump,                 Distance,       0,              0, Nothing)                        \
    X(14, JumpAbsIfFalse,       Address,        1,              1, Nothing)                        \
    X(15, JumpIfFalse,          Distance,       1,              1, Nothing)                        \
    X(16, JumpAbsUnlessFlag,    Address,        0,              0, Nothing)                        \
    X(17, JumpUnlessFlag,       Distance,       0,              0, Nothing)                        \
    X(18, JumpAbsIfTrue,        Address,        1,              1, Nothing)                        \
    X(19, JumpIfTrue,           Distance,       1,              1, Nothing)                        \
    X(20, JumpAbsIfFlag,        Address,        0,              0, Nothing)                        \
    X(21, CheckBoolAbs,         Address,        1,              1, Nothing)                        \
    X(22, CheckBool,            Distance,       1,              1, Nothing)                        \
    X(23, Not,                  None,           1,              1, Nothing)                        \
    X(24, ToggleFlag,           None,           0,              0, Nothing)                        \
    X(25, PopJumpAbsUnlessTrue, Address,        1,              0, Nothing)                        \
    X(26, PopJumpUnlessTrue,    Distance,       1,              0, Nothing)                        \
    X(27, ToString,             None,           1,              1, Nothing)                        \
    X(28, ToBool,               None,           1,              1, Nothing)                        \
    X(29, ToNumber,             None,           1,              1, Nothing)                        \
    X(30, Str8ToNumber,         None,           1,              1, Nothing)                        \
    X(31, Str16ToNumber,        None,           1,              1, Nothing)                        \
    X(32, ToFloat,              None,           1,              1, Nothing)                        \
    X(33, Duration,             None,           1,              1, Nothing)                        \
    X(34, Strip,                None,           3,              1, Nothing)                        \
    X(35, IsIPv4,               None,           1,              1, Nothing)                        \
    X(36, IsIPv6,               None,           1,              1, Nothing)                        \
    X(37, Substr,               None,           3,              1, Nothing)                        \
    X(38, Length,               None,           1,              1, Nothing)                        \
    X(39, Append,               None,           2,              1, Nothing)                        \
    X(40, AppendProc,           None,           3,              0, Any)                            \
    X(41, Remove,               None,           2,              1, Nothing)                        \
    X(42, RemoveProc,           None,           3,              0, Any)                            \
    X(43, InList,               None,           2,              1, Nothing)                        \
    X(44, FindSubStr,           None,           2,              1, Nothing)                        \
    X(45, EpochToDateTime,      None,           1,              1, Nothing) /* may end the run */  \
    X(46, EpochMsToDateTime,    None,           1,              1, Nothing) /* may end the run */  \
    X(47, DateTimeToEpoch,      None,           1,              1, Nothing)                        \
    X(48, DateTimeToEpochMs,    None,           1,              1, Nothing)                        \
    X(49, Year,                 None,           1,              1, Nothing)                        \
    X(50, Month,                None,           1,              1, Nothing)                        \
    X(51, Day,                  None,           1,              1, Nothing)                        \
    X(52, Hour,                 None,           1,              1, Nothing)                        \
    X(53, Minute,               None,           1,              1, Nothing)                        \
    X(54, Second,               None,           1,              1, Nothing)                        \
    X(55, TimeZone,             None,           1,              1, Nothing)                        \
    X(56, InSubnet,             None,           2,              1, Nothing)                        \
    X(57, InConstSubnet,        SubnetIndex,    1,              1, Nothing)                        \
    X(58, Coalesce,             None,           1,              1, Nothing)                        \
    X(59, Upper,                None,           1,              1, Nothing)                        \
    X(60, Lower,                None,           1,              1, Nothing)                        \
    X(61, Replace,              RegexIndex,     3,              1, Nothing)                        \
    X(62, CallFunctionAt,       Address,        kVariableCount, 1, Any)                            \
    X(63, CallProcedureAt,      Address,        kVariableCount, 0, Any)                            \
    X(64, CallFunction,         FunctionIndex,  kVariableCount, 1, Any)                            \
    X(65, CallProcedure,        ProcedureIndex, kVariableCount, 0, Any) /* may end the run */      \
    X(66, PushAddress,          Address,        0,              1, Nothing)                        \
    X(67, PushConst,            ConstantIndex,  0,              1, Nothing)                        \
    X(68, Pop,                  None,           1,              0, Nothing)                        \
    X(69, PushVar,              VariableIndex,  0,              1, Operand)                        \
    X(70, StoreVar,             VariableIndex,  1,              0, Nothing)                        \
    X(71, CopyVar,              PackedIds,      0,              0, Second) /* writes first */      \
    X(72, VarEqualsConst,       PackedIds,      0,              1, First) /* second: constant */   \
    X(73, VarIsNull,            VariableIndex,  0,              1, First)                          \
    X(74, MakeDictAt,           Address,        kVariableCount, 1, Nothing)                        \
    X(75, MakeDict,             KeyListIndex,   kVariableCount, 1, Nothing)                        \
    X(76, MakeList,             Count,          kVariableCount, 1, Nothing)                        \
    GAP(77)                                                                                        \
    X(78, IndexBegin,           Distance,       1,              1, Nothing)                        \
    X(79, IndexDict,            None,           2,              1, Nothing)                        \
    X(80, IndexList,            None,           2,              1, Nothing)                        \
    X(81, IndexListOrFirstDict, None,           2,              1, Nothing)                        \
    X(82, IndexCaseInsensitive, ConstantIndex,  1,              1, Nothing)                        \
    X(83, Halt,                 ResultCode,     0,              0, Nothing) /* ends the run */     \
    X(84, HaltWithResult,       None,           0,              0, Nothing) /* ends the run */     \
    X(85, StoreNumberOfVar,     PackedIds,      0,              0, Second) /* writes first */      \
    X(86, IndexConstKey,        ConstantIndex,  1,              1, Nothing)                        \
    X(87, IndexConstKeyOrFirstDict, ConstantIndex,  1,              1, Nothing)
// clang-format on

#define QZ_OPCODE_IGNORE_GAP(code)

enum class Opcode : int32_t {
#define QZ_OPCODE_ENUM(code, name, operand, taken, left, reads) name = code,
    QZ_OPCODES(QZ_OPCODE_ENUM, QZ_OPCODE_IGNORE_GAP)
#undef QZ_OPCODE_ENUM
};

struct OpcodeInfo {
    bool assigned;
    std::string_view name;  // "" for an unassigned number
    OperandKind operand;
    int taken;  // kVariableCount when the operand or the plugin decides
    int left;
    VariableRead reads;
};

namespace opcode_detail {

inline constexpr OpcodeInfo kRows[] = {
#define QZ_OPCODE_ROW(code, name, operand, taken, left, reads) \
    {true, #name, OperandKind::operand, taken, left, VariableRead::reads},
#define QZ_OPCODE_GAP_ROW(code) {false, "", OperandKind::None, 0, 0, VariableRead::Nothing},
    QZ_OPCODES(QZ_OPCODE_ROW, QZ_OPCODE_GAP_ROW)
#undef QZ_OPCODE_ROW
#undef QZ_OPCODE_GAP_ROW
};

inline constexpr int32_t kCodes[] = {
#define QZ_OPCODE_CODE(code, name, operand, taken, left, reads) code,
#define QZ_OPCODE_GAP_CODE(code) code,
    QZ_OPCODES(QZ_OPCODE_CODE, QZ_OPCODE_GAP_CODE)
#undef QZ_OPCODE_CODE
#undef QZ_OPCODE_GAP_CODE
};

inline constexpr int32_t kGaps[] = {
#define QZ_OPCODE_NO_CODE(code, name, operand, taken, left, reads)
#define QZ_OPCODE_GAP_ONLY(code) code,
    QZ_OPCODES(QZ_OPCODE_NO_CODE, QZ_OPCODE_GAP_ONLY)
#undef QZ_OPCODE_NO_CODE
#undef QZ_OPCODE_GAP_ONLY
};

// Rows are written in code order with no number skipped, so row i describes code i.
constexpr bool codesAreDense() {
    for (size_t i = 0; i < std::size(kCodes); ++i) {
        if (kCodes[i] != static_cast<int32_t>(i)) return false;
    }
    return true;
}

// A variable entry count must come from the operand (a count, a key list, a plugin); every other
// opcode takes at most three entries and leaves at most two.
constexpr bool stackEffectsAreSound() {
    for (const OpcodeInfo& row : kRows) {
        if (!row.assigned) continue;
        if (row.left < 0 || row.left > 2) return false;
        if (row.taken == kVariableCount) {
            if (row.operand != OperandKind::Address && row.operand != OperandKind::Count &&
                row.operand != OperandKind::KeyListIndex &&
                row.operand != OperandKind::FunctionIndex &&
                row.operand != OperandKind::ProcedureIndex) {
                return false;
            }
        } else if (row.taken < 0 || row.taken > 3) {
            return false;
        }
    }
    return true;
}

// A read through the operand needs an operand that names variables.
constexpr bool variableReadsAreSound() {
    for (const OpcodeInfo& row : kRows) {
        switch (row.reads) {
            case VariableRead::Operand:
                if (row.operand != OperandKind::VariableIndex) return false;
                break;
            case VariableRead::First:
                if (row.operand != OperandKind::PackedIds &&
                    row.operand != OperandKind::VariableIndex) {
                    return false;
                }
                break;
            case VariableRead::Second:
                if (row.operand != OperandKind::PackedIds) return false;
                break;
            case VariableRead::Nothing:
            case VariableRead::Any:
                break;
        }
    }
    return true;
}

}  // namespace opcode_detail

// Number of dispatch slots: every code from 0 to the highest, the unassigned ones included.
inline constexpr uint32_t kOpcodeSlots = static_cast<uint32_t>(std::size(opcode_detail::kRows));
static_assert(kOpcodeSlots == 88, "88 codes, 0 to 87");
static_assert(opcode_detail::codesAreDense(), "rows must run 0, 1, 2, ... in order");
static_assert(opcode_detail::stackEffectsAreSound(), "a stack effect the machine cannot have");
static_assert(opcode_detail::variableReadsAreSound(),
              "a variable read that the operand cannot name");
static_assert(std::size(opcode_detail::kGaps) == 1 && opcode_detail::kGaps[0] == 77,
              "77 is the one unassigned code");

// The row of an opcode number; null outside the slots and for an unassigned number.
constexpr const OpcodeInfo* opcodeInfo(int32_t code) noexcept {
    if (code < 0 || static_cast<uint32_t>(code) >= kOpcodeSlots) return nullptr;
    const OpcodeInfo& row = opcode_detail::kRows[code];
    return row.assigned ? &row : nullptr;
}

// The opcode's name ("Plus", "IndexBegin"); "" for a number that names no opcode.
constexpr std::string_view opcodeName(int32_t code) noexcept {
    const OpcodeInfo* row = opcodeInfo(code);
    return row == nullptr ? std::string_view() : row->name;
}
constexpr std::string_view opcodeName(Opcode opcode) noexcept {
    return opcodeName(static_cast<int32_t>(opcode));
}

}  // namespace zv::siem::qzinterpreter
