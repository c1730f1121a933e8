// The lists of syntax-tree node classes. Everything that must stay in step with the set of
// classes (forward declarations, the visitor's slots, the accepts, the expected-type list) is
// generated from these lists.
#pragma once

// The 68 concrete node classes in the visitor's fixed slot order.
#define QZ_VISITED_NODES(X)                                                                     \
    X(StSwitch) X(StIf) X(StUnknown) X(StExit) X(StatementList) X(StAssign)                     \
    X(NotEqualsVariableNull) X(EqualsVariableString) X(VariableRef) X(IndexCaseInsensitive_)    \
    X(Index) X(Variable) X(Switch) X(List) X(KeyValue) X(CaseInsensitiveString) X(Atom) X(If)   \
    X(Replace) X(Lower) X(Upper) X(Coalesce) X(InSubnet) X(TimeZone) X(Second) X(Minute)        \
    X(Hour) X(Day) X(Month) X(Year) X(DateTimeToEpochMs) X(DateTimeToEpoch)                     \
    X(EpochMsToDateTime) X(EpochToDateTime) X(FindSubStr) X(ApplyProc_) X(Apply_) X(InList)     \
    X(RemoveProc) X(Remove) X(AppendProc) X(Append) X(Length) X(Substr) X(IsIPv6) X(IsIPv4)     \
    X(Strip) X(Duration) X(ToFloat) X(Str16ToNumber) X(Str8ToNumber) X(ToNumber) X(ToBool)      \
    X(ToString) X(Not) X(Or) X(And) X(LessEqual) X(Less) X(GreaterEqual) X(Greater)             \
    X(NotEqual) X(Equals) X(Mod) X(Divide) X(Multiply) X(Minus) X(Plus)

// The 46 builtin function classes with their argument counts.
#define QZ_BUILTIN_FUNCTIONS(X)                                                                 \
    X(Plus, 2) X(Minus, 2) X(Multiply, 2) X(Divide, 2) X(Mod, 2) X(Equals, 2) X(NotEqual, 2)    \
    X(Greater, 2) X(GreaterEqual, 2) X(Less, 2) X(LessEqual, 2) X(And, 2) X(Or, 2) X(Not, 1)    \
    X(ToString, 1) X(ToBool, 1) X(ToNumber, 1) X(Str8ToNumber, 1) X(Str16ToNumber, 1)           \
    X(ToFloat, 1) X(Duration, 1) X(IsIPv4, 1) X(IsIPv6, 1) X(Strip, 3) X(Substr, 3)             \
    X(Length, 1) X(Append, 2) X(Remove, 2) X(InList, 2) X(FindSubStr, 2) X(EpochToDateTime, 1)  \
    X(EpochMsToDateTime, 1) X(DateTimeToEpoch, 1) X(DateTimeToEpochMs, 1) X(Year, 1)            \
    X(Month, 1) X(Day, 1) X(Hour, 1) X(Minute, 1) X(Second, 1) X(TimeZone, 1) X(InSubnet, 2)    \
    X(Coalesce, 1) X(Upper, 1) X(Lower, 1) X(Replace, 4)

// The 2 builtin procedure classes with their argument counts.
#define QZ_BUILTIN_PROCEDURES(X) X(RemoveProc, 2) X(AppendProc, 2)

// The 67 known node types in dispatch order: the two abstract bases, then the 65 classes that a
// JSON keyword can select. The formula reader's dispatch walks the last 65 in this order.
#define QZ_KNOWN_NODE_TYPES(X)                                                                  \
    X(Statement) X(Expression) X(Plus) X(Minus) X(Multiply) X(Divide) X(Mod) X(Equals)          \
    X(NotEqual) X(Greater) X(GreaterEqual) X(Less) X(LessEqual) X(And) X(Or) X(Not)             \
    X(ToString) X(ToBool) X(ToNumber) X(Str8ToNumber) X(Str16ToNumber) X(ToFloat) X(Duration)   \
    X(IsIPv4) X(IsIPv6) X(Strip) X(Substr) X(Length) X(Append) X(Remove) X(InList)              \
    X(FindSubStr) X(EpochToDateTime) X(EpochMsToDateTime) X(DateTimeToEpoch)                    \
    X(DateTimeToEpochMs) X(Year) X(Month) X(Day) X(Hour) X(Minute) X(Second) X(TimeZone)        \
    X(InSubnet) X(Coalesce) X(Upper) X(Lower) X(Replace) X(RemoveProc) X(AppendProc) X(If)      \
    X(Atom) X(CaseInsensitiveString) X(KeyValue) X(List) X(Switch) X(Variable) X(VariableRef)   \
    X(StAssign) X(StatementList) X(StExit) X(StUnknown) X(StIf) X(StSwitch) X(Index)            \
    X(EqualsVariableString) X(NotEqualsVariableNull)
