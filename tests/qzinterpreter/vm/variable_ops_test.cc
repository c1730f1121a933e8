/*
 * Tests the VM's variable, container and index opcodes by building small programs with
 * ProgramBuilder and reading the final stack and record back through evaluate or runOn. Variables
 * resolve in the record dictionary as namespace 0, or in further dictionaries passed by pointer.
 * PushVar yields references into the record, StoreVar and CopyVar treat NIL differently, and
 * comparison opcodes push borrowed bools. MakeList and MakeDict take their values from the top
 * downward. Index cases go through emitIndex, which lays out the lookup shape with IndexBegin's
 * flag choosing between a dictionary branch and a list branch.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "qzinterpreter/vm/instruction.h"
#include "qzinterpreter/vm/namespace_lookup.h"
#include "value_makers.h"
#include "values/value_text.h"
#include "vm_test_support.h"

namespace zv::siem::qzinterpreter {
namespace {

using namespace testing;
using utils::Dynamic;

// Builds the dictionary through Dict and returns its dictionary part, so test records can be
// written as initializer lists of name and value.
Dynamic::Dictionary recordOf(std::initializer_list<std::pair<const char*, Dynamic>> fields) {
    return Dict(fields).asDictionary();
}

TEST(Variables, PushVarReferencesTheRecordOrPushesNil) {
    Dynamic::Dictionary record = recordOf({{"a", N(1)}, {"n", Nil()}});
    ProgramBuilder builder;
    builder.op(Opcode::PushVar, static_cast<int64_t>(builder.variable("missing")));
    builder.op(Opcode::PushVar, static_cast<int64_t>(builder.variable("n")));
    builder.op(Opcode::PushVar, static_cast<int64_t>(builder.variable("a")));
    // Entries run from the top down: entry 0 is a, pushed last, and entry 1 is n, whose NIL value
    // still comes out as a reference into the record; the missing variable in entry 2 is a
    // borrowed entry instead.
    const Evaluation result = evaluate(builder, record);
    ASSERT_EQ(result.entries.size(), 3u);
    EXPECT_EQ(describe(result.entries[0].value), "NUMBER:1");
    EXPECT_EQ(result.entries[0].kind, EntryKind::VariableRef);
    EXPECT_EQ(describe(result.entries[1].value), "NIL:null");
    EXPECT_EQ(result.entries[1].kind, EntryKind::VariableRef);
    EXPECT_EQ(result.entries[2].kind, EntryKind::Borrowed);
}

TEST(Variables, StoreAndCopyTreatNilDifferently) {
    struct Case {
        const char* name;
        std::function<void(ProgramBuilder&)> code;
        std::string after;
    };
    // Each store program pushes the value as a constant, then StoreVar pops it into the named
    // variable of namespace 0.
    auto store = [](const char* name, Dynamic value) {
        return [=](ProgramBuilder& b) {
            b.push(value).op(Opcode::StoreVar, static_cast<int64_t>(b.variable(name)));
        };
    };
    // CopyVar takes one operand that packs the destination id and the source id together with
    // packIds; the destination's id is requested first.
    auto copy = [](const char* to, const char* from) {
        return [=](ProgramBuilder& b) {
            const uint64_t destination = b.variable(to);
            b.op(Opcode::CopyVar, packIds(destination, b.variable(from)));
        };
    };
    // Every case starts from {a=1, n=NIL}. Storing NIL erases the key or creates nothing, yet
    // copying a NIL variable keeps the destination key holding NIL. Copying a missing variable
    // erases the destination, and a variable copied onto itself, present or missing, changes
    // nothing.
    const Case cases[] = {
        {"store into a missing variable", store("x", N(2)), "{a=NUMBER:1,n=NIL:null,x=NUMBER:2}"},
        {"store replaces", store("a", S("s")), "{a=STRING:s,n=NIL:null}"},
        {"store NIL erases", store("a", Nil()), "{n=NIL:null}"},
        {"store NIL into a missing one", store("x", Nil()), "{a=NUMBER:1,n=NIL:null}"},
        {"copy a value", copy("x", "a"), "{a=NUMBER:1,n=NIL:null,x=NUMBER:1}"},
        {"copy NIL keeps the key", copy("a", "n"), "{a=NIL:null,n=NIL:null}"},
        {"copy a missing one erases", copy("a", "missing"), "{n=NIL:null}"},
        {"copy onto itself", copy("a", "a"), "{a=NUMBER:1,n=NIL:null}"},
        {"copy a missing one onto itself", copy("m", "m"), "{a=NUMBER:1,n=NIL:null}"},
    };
    for (const Case& c : cases) {
        ProgramBuilder builder;
        c.code(builder);
        // Sorted keys make the expected texts independent of the bucket order.
        Dynamic::Dictionary after = recordOf({{"a", N(1)}, {"n", Nil()}});
        // The record is passed by reference, so after the run it holds whatever the opcodes stored
        // or erased.
        EXPECT_EQ(runOn(builder.build(), after), 0);
        std::string text = "{";
        std::vector<std::string> keys;
        for (const auto& entry : after) keys.push_back(entry.key.toStdString());
        std::sort(keys.begin(), keys.end());
        for (const std::string& key : keys) {
            // A comma goes before every key but the first, since until then text holds only the
            // opening brace.
            if (text.size() > 1) text += ",";
            text += key + "=" + describe(*after.findValue(Dynamic::String(key)));
        }
        EXPECT_EQ(text + "}", c.after) << c.name;
    }
}

TEST(Variables, StoreMovesATemporaryAndCopiesAReference) {
    Dynamic::Dictionary record = recordOf({{"a", Lst({N(1)})}});
    ProgramBuilder builder;
    const auto a = static_cast<int64_t>(builder.variable("a"));
    const auto b = static_cast<int64_t>(builder.variable("b"));
    const auto c = static_cast<int64_t>(builder.variable("c"));
    builder.op(Opcode::PushVar, a).op(Opcode::StoreVar, b);  // a copy
    // Plus on the referenced list builds a new list [1, 2] for c, and the asserts below show that
    // the record's a stays [1].
    builder.op(Opcode::PushVar, a).push(N(2)).op(Opcode::Plus).op(Opcode::StoreVar, c);
    // Storing a variable's own reference back into it must leave the value intact: a still reads
    // [1].
    builder.op(Opcode::PushVar, a).op(Opcode::StoreVar, a);  // onto itself
    const Evaluation result = evaluate(builder, record);
    // Each StoreVar pops the value it stores, so the three statements leave the stack empty.
    EXPECT_TRUE(result.entries.empty());
    EXPECT_TRUE(sameValue(*record.findValue("a"), Lst({N(1)})));
    EXPECT_TRUE(sameValue(*record.findValue("b"), Lst({N(1)})));
    EXPECT_TRUE(sameValue(*record.findValue("c"), Lst({N(1), N(2)})));
}

TEST(Variables, TestsPushTheSharedBoolConstants) {
    Dynamic::Dictionary record = recordOf({{"one", N(1)}, {"n", Nil()}, {"e", S("")}});
    struct Case {
        Opcode op;
        const char* variable;
        Dynamic constant;
        bool expected;
    };
    // VarEqualsConst compares without conversion, so NUMBER 1 differs from float 1.0, and a
    // missing variable is not equal to a NIL constant. VarIsNull counts both missing and NIL as
    // null, but not an empty string.
    const Case cases[] = {
        {Opcode::VarEqualsConst, "one", F(1.0), false},
        {Opcode::VarEqualsConst, "one", N(1), true},
        {Opcode::VarEqualsConst, "missing", Nil(), false},
        {Opcode::VarEqualsConst, "n", Nil(), true},
        {Opcode::VarIsNull, "missing", Nil(), true},
        {Opcode::VarIsNull, "n", Nil(), true},
        {Opcode::VarIsNull, "e", Nil(), false},
    };
    for (const Case& c : cases) {
        ProgramBuilder builder;
        const uint64_t variable = builder.variable(c.variable);
        const uint64_t constant = builder.constant(c.constant);
        // VarIsNull takes the bare variable id, while VarEqualsConst packs the variable id and the
        // constant id into one operand.
        builder.op(c.op, c.op == Opcode::VarIsNull ? static_cast<int64_t>(variable)
                                                   : packIds(variable, constant));
        const Evaluation result = evaluate(builder, record);
        SCOPED_TRACE(std::string(opcodeName(c.op)) + " " + c.variable);
        EXPECT_EQ(describe(result.top()), c.expected ? "BOOL:true" : "BOOL:false");
        // The result is a borrowed entry, not a new temporary, which fits the shared bool
        // constants the test name speaks of.
        EXPECT_EQ(result.topKind(), EntryKind::Borrowed);
    }
}

TEST(Variables, OtherNamespacesAreReachedByIndex) {
    Dynamic::Dictionary record;
    Dynamic::Dictionary second = recordOf({{"a", N(5)}});
    ProgramBuilder builder;
    // The second argument of variable picks the namespace: 1 is the first dictionary in the list
    // given to runOn, and 0 is the record itself.
    builder.op(Opcode::PushVar, static_cast<int64_t>(builder.variable("a", 1)));
    builder.op(Opcode::StoreVar, static_cast<int64_t>(builder.variable("a", 0)));
    EXPECT_EQ(runOn(builder.build(), record, {&second}), 0);
    EXPECT_TRUE(sameValue(*record.findValue("a"), N(5)));
}

TEST(Variables, NamespaceLookupsFindAndInsert) {
    Dynamic::Dictionary record = recordOf({{"a", N(1)}});
    Dynamic::Dictionary* namespaces[] = {&record};
    const Program program = ProgramBuilder().build();
    // The state is built directly over a namespace range of one dictionary, so namespace 0 of each
    // variable below is the record.
    VmState state(program, namespaces, namespaces + 1, nullptr);
    const ProgramVariable a{0, utils::DictionaryKey("a")}, b{0, utils::DictionaryKey("b")};
    EXPECT_EQ(findInNamespace(state, a).second->value.asNumber(), 1);
    // On a miss, findInNamespace still returns the dictionary it searched, together with its end
    // iterator. insertInNamespace returns an existing entry unchanged or adds the key with NIL.
    EXPECT_TRUE(findInNamespace(state, b).second == record.end());
    EXPECT_EQ(findInNamespace(state, b).first, &record);
    EXPECT_EQ(insertInNamespace(state, a)->value.asNumber(), 1);
    EXPECT_EQ(insertInNamespace(state, b)->value.kind(), Dynamic::NIL);
    EXPECT_TRUE(record.contains("b"));
}

TEST(Containers, MakeListTakesTheTopAsFirstElement) {
    ProgramBuilder builder;
    // Pushing c, b, a leaves a on top, so MakeList 3 gives [a, b, c]; MakeList 0 then pushes an
    // empty list above it, which is entries[0].
    builder.push(S("c")).push(S("b")).push(S("a")).op(Opcode::MakeList, 3).op(Opcode::MakeList, 0);
    const Evaluation result = evaluate(builder);
    ASSERT_EQ(result.entries.size(), 2u);
    EXPECT_TRUE(sameValue(result.entries[0].value, Lst({})));
    EXPECT_TRUE(sameValue(result.entries[1].value, Lst({S("a"), S("b"), S("c")})));
}

TEST(Containers, MakeDictGivesKeyITheValueAtDepthIAndKeepsTheFirstOfARepeatedKey) {
    ProgramBuilder builder;
    // Key i of the constant key list takes the value at depth i. With keys [k, k], the first k
    // gets depth 0's "x" and the repeated key is dropped, so "y" is consumed but not kept.
    builder.push(S("y")).push(S("x")).op(
        Opcode::MakeDict, static_cast<int64_t>(builder.constant(Lst({S("k"), S("k")}))));
    // After pushing 2 and then 1, depth 0 holds 1, so a gets 1 and b gets 2.
    builder.push(N(2)).push(N(1)).op(Opcode::MakeDict,
                                     static_cast<int64_t>(builder.constant(Lst({S("a"), S("b")}))));
    const Evaluation result = evaluate(builder);
    ASSERT_EQ(result.entries.size(), 2u);
    EXPECT_TRUE(sameValue(result.entries[0].value, Dict({{"a", N(1)}, {"b", N(2)}})));
    EXPECT_TRUE(sameValue(result.entries[1].value, Dict({{"k", S("x")}})));

    const Dynamic keys = Lst({S("z")});
    ProgramBuilder at;
    // MakeDictAt takes the key list by its address instead of by a constant index, so keys must
    // outlive the run.
    at.push(N(3)).op(Opcode::MakeDictAt, reinterpret_cast<int64_t>(&keys));
    EXPECT_TRUE(sameValue(evaluate(at).top(), Dict({{"z", N(3)}})));
}

TEST(Containers, MakeDictNeedsAListOfStringKeys) {
    // A key constant that is not a list, and a list holding a non-string key, both make MakeDict
    // throw runtime_error.
    for (const Dynamic& keys : {S("k"), Lst({N(1)})}) {
        ProgramBuilder builder;
        builder.push(N(1)).op(Opcode::MakeDict, static_cast<int64_t>(builder.constant(keys)));
        Dynamic::Dictionary record;
        EXPECT_THROW(runOn(builder.build(), record), std::runtime_error) << describe(keys);
    }
}

// The index code shape: container, IndexBegin to the end, key, JumpUnlessFlag to the list
// lookup, IndexDict, Jump to the end, the list lookup.
void emitIndex(ProgramBuilder& builder, const std::function<void()>& container,
               const std::function<void()>& key, bool listIllusion = false) {
    container();
    const int64_t begin = builder.position();
    builder.op(Opcode::IndexBegin);
    key();
    // Jump operands count from the jump itself. JumpUnlessFlag 3 skips IndexDict and Jump to land
    // on the list lookup, and Jump 2 skips the list lookup to reach the end, so a set flag leads
    // to IndexDict and a clear flag to the list branch.
    builder.op(Opcode::JumpUnlessFlag, 3).op(Opcode::IndexDict).op(Opcode::Jump, 2);
    builder.op(listIllusion ? Opcode::IndexListOrFirstDict : Opcode::IndexList);
    // The patch sets IndexBegin's operand to the distance from IndexBegin to the end of the
    // lookup, which is the length a non-container skips along with the key code.
    builder.patch(begin, builder.position() - begin);
}

// Evaluates one lookup of a constant container by a constant key and returns the whole final
// stack.
Evaluation index(const Dynamic& container, const Dynamic& key, bool listIllusion = false) {
    ProgramBuilder builder;
    emitIndex(
        builder, [&] { builder.push(container); }, [&] { builder.push(key); }, listIllusion);
    return evaluate(builder);
}

TEST(Index, ListsDictionariesAndTheListOrFirstDictForm) {
    const Dynamic list = Lst({S("a"), S("b"), S("c")});
    const Dynamic dict = Dict({{"k", N(1)}});
    const Dynamic wrapped = Lst({dict});
    struct Case {
        Dynamic container, key;
        bool listIllusion;
        Dynamic expected;
    };
    // A list needs a NUMBER index within range: negative, past-end, float, string and NIL keys
    // give NIL. A dictionary needs the exact string. With IndexListOrFirstDict, a NUMBER still
    // indexes the list, while a string key looks inside the list's first element only when that
    // element is a dictionary: [1, dict] gives NIL. Non-containers give NIL.
    const Case cases[] = {
        {list, N(2), false, S("c")},
        {list, N(0), false, S("a")},
        {list, N(-1), false, Nil()},
        {list, N(3), false, Nil()},
        {list, F(0.0), false, Nil()},
        {list, S("0"), false, Nil()},
        {list, Nil(), false, Nil()},
        {dict, S("k"), false, N(1)},
        {dict, S("K"), false, Nil()},
        {dict, N(0), false, Nil()},
        {dict, S("k"), true, N(1)},  // a dictionary is looked up as one, whatever the form
        {wrapped, S("k"), true, N(1)},
        {wrapped, N(0), true, dict},
        {wrapped, N(1), true, Nil()},
        {wrapped, S("x"), true, Nil()},
        {wrapped, S("k"), false, Nil()},
        {Lst({}), S("k"), true, Nil()},
        {Lst({N(1), dict}), S("k"), true, Nil()},
        {S("text"), N(0), false, Nil()},
        {N(5), N(0), false, Nil()},
        {Nil(), S("k"), false, Nil()},
    };
    for (const Case& c : cases) {
        const Evaluation result = index(c.container, c.key, c.listIllusion);
        SCOPED_TRACE(describe(c.container) + "[" + describe(c.key) + "]");
        ASSERT_EQ(result.entries.size(), 1u);
        EXPECT_TRUE(sameValue(result.top(), c.expected)) << describe(result.top());
    }
}

TEST(Index, NonContainerSkipsTheKeyCode) {
    auto probe = std::make_shared<StackProbe>();
    ProgramBuilder builder;
    const auto probeIndex = static_cast<int64_t>(builder.procedure(probe));
    // The key code calls the probe, and the probe's count stays 0. This shows that IndexBegin on a
    // string jumps past the key and both lookups, leaving NIL.
    emitIndex(
        builder, [&] { builder.push(S("text")); },
        [&] { builder.op(Opcode::CallProcedure, probeIndex).push(N(0)); });
    const Evaluation result = evaluate(builder);
    EXPECT_EQ(probe->calls, 0);
    EXPECT_EQ(describe(result.top()), "NIL:null");
}

TEST(Index, WrongContainerForTheLookupIsTheTypedAccessError) {
    ProgramBuilder dictOnList;
    // Without IndexBegin, IndexDict runs straight on a list and throws the typed accessor's cast
    // error; IndexList on a dictionary throws likewise.
    dictOnList.push(Lst({N(1)})).push(S("k")).op(Opcode::IndexDict);
    Dynamic::Dictionary record;
    try {
        runOn(dictOnList.build(), record);
        ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Can't cast from LIST to DICTIONARY");
    }
    ProgramBuilder listOnDict;
    listOnDict.push(Dict({})).push(N(0)).op(Opcode::IndexList);
    EXPECT_THROW(runOn(listOnDict.build(), record), std::runtime_error);
}

TEST(Index, NestedIndexesKeepTheirOwnFlag) {
    // $outer[$inner[key]] for every pair of container kinds, and a switch inside the key.
    const Dynamic dictInner = Dict({{"k", S("x")}});
    const Dynamic listInner = Lst({S("x")});
    const Dynamic dictOuter = Dict({{"x", N(42)}});
    const Dynamic listOuter = Lst({N(7), N(8)});
    struct Case {
        Dynamic outer, inner, innerKey;
        Dynamic expected;
    };
    // In each case the inner lookup computes the outer key. For listOuter with a dictionary inner,
    // the inner lookup gives 1 and the outer list takes index 1, which is 8; this only works if
    // the inner IndexBegin's flag does not decide the outer branch.
    const Case cases[] = {
        {dictOuter, dictInner, S("k"), N(42)},
        {dictOuter, listInner, N(0), N(42)},
        {listOuter, Lst({N(1)}), N(0), N(8)},
        {listOuter, Dict({{"k", N(1)}}), S("k"), N(8)},
    };
    for (const Case& c : cases) {
        Dynamic::Dictionary record;
        record.insert(Dynamic::String("outer"), c.outer);
        record.insert(Dynamic::String("inner"), c.inner);
        ProgramBuilder builder;
        const auto outer = static_cast<int64_t>(builder.variable("outer"));
        const auto inner = static_cast<int64_t>(builder.variable("inner"));
        emitIndex(
            builder, [&] { builder.op(Opcode::PushVar, outer); },
            [&] {
                emitIndex(
                    builder, [&] { builder.op(Opcode::PushVar, inner); },
                    [&] { builder.push(c.innerKey); });
            });
        const Evaluation result = evaluate(builder, record);
        SCOPED_TRACE(describe(c.outer) + "[" + describe(c.inner) + "[" + describe(c.innerKey) +
                     "]]");
        EXPECT_EQ(result.result, 0);
        ASSERT_EQ(result.entries.size(), 1u);
        EXPECT_TRUE(sameValue(result.top(), c.expected)) << describe(result.top());
    }
}

TEST(Index, SwitchInsideTheKeyKeepsTheOuterFlag) {
    // $d[switch 1 {case 1: "k"}] with $d a dictionary: the case test must not decide the lookup.
    Dynamic::Dictionary record;
    record.insert(Dynamic::String("d"), Dict({{"k", N(3)}}));
    ProgramBuilder builder;
    const auto d = static_cast<int64_t>(builder.variable("d"));
    emitIndex(
        builder, [&] { builder.op(Opcode::PushVar, d); },
        [&] {
            // Switch expression with one case: selector, case constant, CaseTest, Pop,
            // JumpUnlessFlag over the body, Pop, body, Jump over the closing Pop and NIL.
            builder.push(N(2)).push(N(1)).op(Opcode::CaseTest).op(Opcode::Pop);
            // JumpUnlessFlag 4 skips Pop, the "k" push and Jump to land on the closing Pop; Jump 3
            // skips that Pop and the NIL push.
            builder.op(Opcode::JumpUnlessFlag, 4).op(Opcode::Pop).push(S("k")).op(Opcode::Jump, 3);
            // PushConst 0 pushes NIL, while the first constant a builder adds gets index 1, as the
            // Constants test shows.
            builder.op(Opcode::Pop).op(Opcode::PushConst, 0);
        });
    const Evaluation result = evaluate(builder, record);
    // The switch gives NIL (no case matched); the dictionary lookup with NIL is NIL.
    ASSERT_EQ(result.entries.size(), 1u);
    // The CaseTest left the flag clear. Had that reached the outer JumpUnlessFlag, IndexList would
    // have run on the dictionary and thrown, so a NIL result shows the outer flag was kept.
    EXPECT_EQ(describe(result.top()), "NIL:null");
}

TEST(Index, TemporaryContainerGivesUpItsElement) {
    ProgramBuilder builder;
    emitIndex(
        builder, [&] { builder.push(S("b")).push(S("a")).op(Opcode::MakeList, 2); },
        [&] { builder.push(N(1)); });
    const Evaluation result = evaluate(builder);
    EXPECT_EQ(describe(result.top()), "STRING:b");
    EXPECT_EQ(result.topKind(), EntryKind::Temporary);
    // The looked-up element stays a temporary, the only one left once the temporary list is gone.
    EXPECT_EQ(result.temporaries, 1u);
}

TEST(Index, CaseInsensitiveLookupTakesTheFirstKeyInIterationOrder) {
    Dynamic::Dictionary both = recordOf({{"Host", S("first?")}, {"HOST", S("second?")}});
    // Which of the two the iteration meets first decides.
    const Dynamic* expected = nullptr;
    // Takes the value under whichever of the two keys the dictionary's iteration yields first,
    // which is the key the lookup is expected to find.
    for (const auto& entry : both) {
        if (entry.key == "Host" || entry.key == "HOST") {
            expected = &entry.value;
            break;
        }
    }
    struct Case {
        Dynamic container;
        const char* key;
        Dynamic result;
    };
    // A record key matches when it equals the constant once its own case is ignored; the constant
    // is compared unchanged, so "Host" does not find "host". Keys that differ beyond case, and
    // non-dictionary containers, give NIL.
    const Case cases[] = {
        {Dict({{"Host", S("h")}}), "host", S("h")},
        {Dict({{"HOST", S("h")}}), "host", S("h")},
        {Dict({{"host", S("h")}}), "Host", Nil()},  // the constant is compared unchanged
        {Dict({{"hostname", S("h")}}), "host", Nil()},
        {Dynamic(both), "host", *expected},
        {Lst({S("h")}), "host", Nil()},
        {Nil(), "host", Nil()},
    };
    for (const Case& c : cases) {
        ProgramBuilder builder;
        builder.push(c.container);
        builder.op(Opcode::IndexCaseInsensitive, static_cast<int64_t>(builder.constant(S(c.key))));
        const Evaluation result = evaluate(builder);
        EXPECT_TRUE(sameValue(result.top(), c.result)) << describe(c.container) << " " << c.key;
    }
}

}  // namespace
}  // namespace zv::siem::qzinterpreter
