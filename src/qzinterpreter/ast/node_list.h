// The lists of syntax-tree node classes. Everything that must stay in step with the set of
// classes (forward declarations, the visitor's slots, the accepts, the builtin classes and their
// argument counts, the expected-type list, the formula reader's keywords) is generated from two
// lists: the visitor's slots and the dispatch table.
#pragma once

// The concrete node classes in the visitor's fixed slot order.
// clang-format off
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
// clang-format on

#define QZ_COUNT_ONE(...) +1
static_assert(0 QZ_VISITED_NODES(QZ_COUNT_ONE) == 68, "68 node classes, one visitor slot each");

// The dispatch table: the classes that a keyword of a formula's JSON can select, in the formula
// reader's dispatch order, one row per class: F for the builtin functions and P for the builtin
// procedures (class, argument count, keywords), S for the other classes (class, keywords). Keywords
// are the class's "type" (or builtin "name") texts, aliases in the order they are tested. The lists
// below are projections of this one table; adding a builtin is one row here, one slot in
// QZ_VISITED_NODES and the two counts asserted beside the lists.
// clang-format off
#define QZ_DISPATCH_TABLE(F, P, S, X)                                   \
    F(X, Plus,                  2, "+")                                 \
    F(X, Minus,                 2, "-")                                 \
    F(X, Multiply,              2, "*")                                 \
    F(X, Divide,                2, "div")                               \
    F(X, Mod,                   2, "mod")                               \
    F(X, Equals,                2, "==")                                \
    F(X, NotEqual,              2, "!=")                                \
    F(X, Greater,               2, ">")                                 \
    F(X, GreaterEqual,          2, ">=")                                \
    F(X, Less,                  2, "<")                                 \
    F(X, LessEqual,             2, "<=")                                \
    F(X, And,                   2, "and")                               \
    F(X, Or,                    2, "or")                                \
    F(X, Not,                   1, "not")                               \
    F(X, ToString,              1, "string")                            \
    F(X, ToBool,                1, "bool")                              \
    F(X, ToNumber,              1, "number", "maybe_number")            \
    F(X, Str8ToNumber,          1, "number8", "maybe_number8")          \
    F(X, Str16ToNumber,         1, "number16", "maybe_number16")        \
    F(X, ToFloat,               1, "float", "maybe_float")              \
    F(X, Duration,              1, "duration", "maybe_duration")        \
    F(X, IsIPv4,                1, "ipv4", "maybe_ipv4")                \
    F(X, IsIPv6,                1, "ipv6", "maybe_ipv6")                \
    F(X, Strip,                 3, "strip")                             \
    F(X, Substr,                3, "substr")                            \
    F(X, Length,                1, "length")                            \
    F(X, Append,                2, "append")                            \
    F(X, Remove,                2, "remove")                            \
    F(X, InList,                2, "in_list")                           \
    F(X, FindSubStr,            2, "find_substr")                       \
    F(X, EpochToDateTime,       1, "epoch_to_datetime")                 \
    F(X, EpochMsToDateTime,     1, "epoch_ms_to_datetime")              \
    F(X, DateTimeToEpoch,       1, "datetime_to_epoch")                 \
    F(X, DateTimeToEpochMs,     1, "datetime_to_epoch_ms")              \
    F(X, Year,                  1, "year")                              \
    F(X, Month,                 1, "month")                             \
    F(X, Day,                   1, "day")                               \
    F(X, Hour,                  1, "hour")                              \
    F(X, Minute,                1, "minute")                            \
    F(X, Second,                1, "second")                            \
    F(X, TimeZone,              1, "timezone")                          \
    F(X, InSubnet,              2, "in_subnet")                         \
    F(X, Coalesce,              1, "coalesce")                          \
    F(X, Upper,                 1, "upper")                             \
    F(X, Lower,                 1, "lower")                             \
    F(X, Replace,               4, "replace")                           \
    P(X, RemoveProc,            2, "remove")                            \
    P(X, AppendProc,            2, "append")                            \
    S(X, If,                       "If")                                \
    S(X, Atom,                     "Bool", "Number", "Float", "String", \
                                   "IPv4", "IPv6", "DateTime", "Null")  \
    S(X, CaseInsensitiveString,    "CaseInsensitiveString")             \
    S(X, KeyValue,                 "KeyValue")                          \
    S(X, List,                     "List")                              \
    S(X, Switch,                   "Switch")                            \
    S(X, Variable,                 "Variable")                          \
    S(X, VariableRef,              "VariableRef")                       \
    S(X, StAssign,                 "StAssign")                          \
    S(X, StatementList,            "StatementList")                     \
    S(X, StExit,                   "StExit")                            \
    S(X, StUnknown,                "StUnknown")                         \
    S(X, StIf,                     "StIf", "StCondIf")                  \
    S(X, StSwitch,                 "StSwitch", "StCondSwitch")          \
    S(X, Index,                    "Index")                             \
    S(X, EqualsVariableString,     "EqualsVariableString")              \
    S(X, NotEqualsVariableNull,    "NotEqualsVariableNull")
// clang-format on
static_assert(0 QZ_DISPATCH_TABLE(QZ_COUNT_ONE, QZ_COUNT_ONE, QZ_COUNT_ONE, ) == 65,
              "65 classes a keyword can select");

// Projections of one row: R(X, row...) expands to X(what the list passes on), or to nothing.
#define QZ_ROW_CLASS(X, Name, ...) X(Name)
#define QZ_ROW_CLASS_ARITY(X, Name, N, ...) X(Name, N)
#define QZ_ROW_CLASS_KEYWORDS(X, Name, ...) X(Name, __VA_ARGS__)
#define QZ_ROW_BUILTIN_KEYWORDS(X, Name, N, ...) X(Name, __VA_ARGS__)
#define QZ_ROW_SKIP(X, ...)

// The builtin function classes with their argument counts: X(class, count).
#define QZ_BUILTIN_FUNCTIONS(X) QZ_DISPATCH_TABLE(QZ_ROW_CLASS_ARITY, QZ_ROW_SKIP, QZ_ROW_SKIP, X)

// The builtin procedure classes with their argument counts: X(class, count).
#define QZ_BUILTIN_PROCEDURES(X) QZ_DISPATCH_TABLE(QZ_ROW_SKIP, QZ_ROW_CLASS_ARITY, QZ_ROW_SKIP, X)

// The dispatchable classes in dispatch order with their keywords: X(class, keywords...).
#define QZ_DISPATCH_KEYWORDS(X) \
    QZ_DISPATCH_TABLE(QZ_ROW_BUILTIN_KEYWORDS, QZ_ROW_BUILTIN_KEYWORDS, QZ_ROW_CLASS_KEYWORDS, X)

// The two abstract bases that a node of the tree derives from: X(class).
#define QZ_NODE_BASES(X) X(Statement) X(Expression)

// The known node types in dispatch order: the two abstract bases, then the classes that a JSON
// keyword can select. The formula reader's dispatch walks the latter in this order.
#define QZ_KNOWN_NODE_TYPES(X) \
    QZ_NODE_BASES(X) QZ_DISPATCH_TABLE(QZ_ROW_CLASS, QZ_ROW_CLASS, QZ_ROW_CLASS, X)
