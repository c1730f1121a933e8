/*
 * Tests PluginRegistry, which keeps plugin functions and plugin procedures in two separate public
 * lists and finds them by the exact pair of name and argument count. Each test registers
 * prototypes with addFunction or addProcedure and reads them back with findFunction or
 * findProcedure, which give a shared pointer or null. NamedFunction and NamedProcedure record
 * whether their body ran and which abort target it received. NamedFunction also returns a tag, so
 * tagOf can tell two registered copies apart. DatePlugin and MaybeDatePlugin check that the
 * registry stores a copy of the prototype's dynamic class, and that in debug builds a prototype
 * may not be passed through a base reference.
 */
#include "qzinterpreter/ast/plugin_registry.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <typeinfo>
#include <vector>

// The library only declares the virtual machine's types; the tests need objects of them.
namespace zv::siem::qzinterpreter {
class ValueStack {};
struct VmState {};
struct AbortTarget {};
}  // namespace zv::siem::qzinterpreter

namespace zv::siem::qzinterpreter {
namespace {

using utils::Dynamic;

// A function whose result names it, so a lookup can be told apart from another one; it also
// reports the abort target its body received.
class NamedFunction : public PluginFunction {
  public:
    // The tag defaults to empty; every test that later calls tagOf passes one, since the tag is
    // the only thing telling two same-named copies apart.
    NamedFunction(std::string name, uint64_t count, std::string tag = "")
        : PluginFunction(std::move(name), count), tag_(std::move(tag)) {}
    // Records that the body ran and the abort pointer it got, then returns the tag as text;
    // storing the pointer lets the abort test see whether invoke forwarded the caller's target or
    // passed null.
    Dynamic call(ValueStack&, VmState&, AbortTarget* abort) override {
        called = true;
        seenAbort = abort;
        return Dynamic(tag_.c_str());
    }
    // Public so tests can read them after casting the registry's stored copy; the temporary given
    // to addFunction is already gone by then.
    bool called = false;
    AbortTarget* seenAbort = nullptr;

  private:
    std::string tag_;
};

// Same recorder for procedures, which return nothing, so tests identify a stored procedure by
// comparing pointers rather than by a tag.
class NamedProcedure : public PluginProcedure {
  public:
    NamedProcedure(std::string name, uint64_t count) : PluginProcedure(std::move(name), count) {}
    void call(ValueStack&, VmState&, AbortTarget* abort) override {
        called = true;
        seenAbort = abort;
    }
    bool called = false;
    AbortTarget* seenAbort = nullptr;
};

// The shape of the date-time pair: a plugin class and a "maybe" class that derives from it and
// only passes another name.
class DatePlugin : public PluginFunction {
  public:
    // The protected constructor below exists so MaybeDatePlugin can supply its own name and count
    // while reusing this class's call body.
    DatePlugin() : PluginFunction("datetime", 1) {}
    // Returns integer 1 whatever the inputs, so a stored MaybeDatePlugin copy can be shown to
    // still run this inherited body.
    Dynamic call(ValueStack&, VmState&, AbortTarget*) override { return Dynamic(int64_t{1}); }

  protected:
    DatePlugin(std::string name, uint64_t count) : PluginFunction(std::move(name), count) {}
};

// Adds no data or behaviour: a copy sliced down to DatePlugin would keep the name "maybe_datetime"
// and the same result, so only typeid can reveal slicing.
class MaybeDatePlugin : public DatePlugin {
  public:
    MaybeDatePlugin() : DatePlugin("maybe_datetime", 1) {}
};

// Invokes with a fresh stack and state and no abort target, then turns the result into
// std::string; used only on NamedFunction copies, whose result is text.
std::string tagOf(const std::shared_ptr<PluginFunction>& plugin) {
    ValueStack stack;
    VmState state;
    return plugin->invoke(stack, state, nullptr).asString().toStdString();
}

// The key is the pair (name, count): both "keyvalue" entries coexist, each lookup returns its own
// tag, and count 2 finds null although the name is registered.
TEST(PluginRegistry, SameNameWithOtherCountIsAnotherPlugin) {
    PluginRegistry registry;
    registry.addFunction(NamedFunction("keyvalue", 4, "four"));
    registry.addFunction(NamedFunction("keyvalue", 3, "three"));
    ASSERT_NE(registry.findFunction("keyvalue", 3), nullptr);
    ASSERT_NE(registry.findFunction("keyvalue", 4), nullptr);
    EXPECT_EQ(tagOf(registry.findFunction("keyvalue", 3)), "three");
    EXPECT_EQ(tagOf(registry.findFunction("keyvalue", 4)), "four");
    EXPECT_EQ(registry.findFunction("keyvalue", 2), nullptr);
}

// Each row repeats an existing (name, count) and must throw std::runtime_error with exactly the
// given text; the UINT64_MAX row expects the count printed as the full unsigned decimal
// 18446744073709551615, not negative or truncated.
TEST(PluginRegistry, DuplicateIsRefusedWithExactTextAndNothingAdded) {
    PluginRegistry registry;
    registry.addFunction(NamedFunction("csv", 3, "first"));
    registry.addProcedure(NamedProcedure("submessage", 3));
    registry.addFunction(NamedFunction("big", UINT64_MAX));
    struct Row {
        std::function<void()> add;
        const char* text;
    };
    const Row rows[] = {
        {[&] { registry.addFunction(NamedFunction("csv", 3, "second")); },
         "Trying to add the existing plugin function, with name: 'csv' and number of arguments: "
         "3"},
        {[&] { registry.addProcedure(NamedProcedure("submessage", 3)); },
         "Trying to add the existing plugin procedure, with name: 'submessage' and number of "
         "arguments: 3"},
        {[&] { registry.addFunction(NamedFunction("big", UINT64_MAX)); },
         "Trying to add the existing plugin function, with name: 'big' and number of arguments: "
         "18446744073709551615"},
    };
    // If an add returns normally, ADD_FAILURE records the row and the loop continues; an exception
    // not derived from std::runtime_error escapes and fails the test.
    for (const Row& row : rows) {
        try {
            row.add();
            ADD_FAILURE() << "added: " << row.text;
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), row.text);
        }
    }
    // The lists still hold the two functions and one procedure added before, and "csv" still
    // returns the "first" tag, so a refused add neither grows a list nor replaces the entry.
    EXPECT_EQ(registry.functions.size(), 2u);
    EXPECT_EQ(registry.procedures.size(), 1u);
    EXPECT_EQ(tagOf(registry.findFunction("csv", 3)), "first");
}

// Functions and procedures are separate lookups: the same (name, count) may exist in both, and
// findFunction does not return a name registered only as a procedure.
TEST(PluginRegistry, FunctionsAndProceduresAreLookedUpApart) {
    PluginRegistry registry;
    registry.addProcedure(NamedProcedure("submessage", 3));
    registry.addFunction(NamedFunction("submessage", 3, "function"));
    registry.addProcedure(NamedProcedure("only_procedure", 1));
    auto function = registry.findFunction("submessage", 3);
    auto procedure = registry.findProcedure("submessage", 3);
    ASSERT_NE(function, nullptr);
    ASSERT_NE(procedure, nullptr);
    EXPECT_EQ(tagOf(function), "function");
    // Compared by address with the stored entry, since a procedure carries no tag.
    EXPECT_EQ(procedure.get(), registry.procedures[0].get());
    EXPECT_EQ(registry.findFunction("only_procedure", 1), nullptr);
    EXPECT_EQ(registry.findProcedure("csv", 3), nullptr);
}

// Lookups compare whole names byte for byte: case changes, leading or trailing blanks, a missing
// or extra letter, and the empty name all miss.
TEST(PluginRegistry, NamesMatchByteForByte) {
    PluginRegistry registry;
    registry.addFunction(NamedFunction("keyvalue", 4));
    registry.addProcedure(NamedProcedure("keyvalue", 4));
    for (const char* name :
         {"KeyValue", "KEYVALUE", "keyvalue ", " keyvalue", "keyvalu", "keyvaluee", ""}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(registry.findFunction(name, 4), nullptr);
        EXPECT_EQ(registry.findProcedure(name, 4), nullptr);
    }
    // A 9-byte name ending in a NUL must not match the 8-byte "keyvalue", so the comparison uses
    // the full length rather than stopping at the first NUL.
    EXPECT_EQ(registry.findFunction(std::string("keyvalue\0", 9), 4), nullptr);
    EXPECT_NE(registry.findFunction("keyvalue", 4), nullptr);
    EXPECT_NE(registry.findProcedure("keyvalue", 4), nullptr);
}

TEST(PluginRegistry, EmptyRegistryFindsNothing) {
    // Declared const, so the test also shows that both find methods can be called on a const
    // registry.
    const PluginRegistry registry;
    EXPECT_EQ(registry.findFunction("csv", 3), nullptr);
    EXPECT_EQ(registry.findFunction("", 0), nullptr);
    EXPECT_EQ(registry.findProcedure("submessage", 3), nullptr);
}

// The prototypes die at the end of the inner block, so later lookups can only succeed if the
// registries made copies, and each registry's copies are its own.
TEST(PluginRegistry, HoldsItsOwnCopiesOfThePrototypesOwnClass) {
    PluginRegistry first;
    PluginRegistry second;
    {
        const DatePlugin date;
        const MaybeDatePlugin maybe;
        first.addFunction(date);
        first.addFunction(maybe);
        second.addFunction(date);
        second.addFunction(maybe);
    }
    const auto maybe = first.findFunction("maybe_datetime", 1);
    ASSERT_NE(maybe, nullptr);
    // typeid of a dereferenced polymorphic object gives its dynamic class, so equality with
    // MaybeDatePlugin shows the copy was made as the derived class and not sliced to DatePlugin.
    EXPECT_EQ(typeid(*maybe), typeid(MaybeDatePlugin));
    EXPECT_EQ(maybe->argumentCount(), 1u);
    EXPECT_EQ(typeid(*first.findFunction("datetime", 1)), typeid(DatePlugin));
    // The copy still works after its prototype is gone.
    ValueStack stack;
    VmState state;
    // The 1 comes from DatePlugin::call, inherited by the copy.
    EXPECT_EQ(maybe->invoke(stack, state, nullptr), Dynamic(int64_t{1}));
    // Different addresses across registries: adding the same prototype to two registries gives two
    // objects, not one shared object.
    EXPECT_NE(maybe.get(), second.findFunction("maybe_datetime", 1).get());
    EXPECT_NE(first.findFunction("datetime", 1).get(), second.findFunction("datetime", 1).get());
}

#ifndef NDEBUG
// Built only without NDEBUG, where adding a prototype whose dynamic type differs from its static
// type is expected to stop the process with a message containing "typeid"; copying through the
// DatePlugin reference would otherwise slice off MaybeDatePlugin.
TEST(PluginRegistryDeathTest, PrototypeSeenThroughItsBaseIsRefused) {
    const MaybeDatePlugin maybe;
    const DatePlugin& asBase = maybe;
    PluginRegistry registry;
    EXPECT_DEATH(registry.addFunction(asBase), "typeid");
}
#endif

// Both bodies are invoked with the same target; the function body is expected to see null, while
// the procedure body gets the caller's pointer.
TEST(PluginRegistry, FunctionBodyNeverSeesTheAbortTargetButProcedureBodyDoes) {
    PluginRegistry registry;
    registry.addFunction(NamedFunction("f", 0));
    registry.addProcedure(NamedProcedure("p", 0));
    ValueStack stack;
    VmState state;
    AbortTarget target;

    auto function = registry.findFunction("f", 0);
    function->invoke(stack, state, &target);
    // The flags live on the registry's copy, which is a NamedFunction because that is what was
    // added.
    EXPECT_TRUE(static_cast<NamedFunction&>(*function).called);
    EXPECT_EQ(static_cast<NamedFunction&>(*function).seenAbort, nullptr);

    auto procedure = registry.findProcedure("p", 0);
    procedure->invoke(stack, state, &target);
    EXPECT_TRUE(static_cast<NamedProcedure&>(*procedure).called);
    EXPECT_EQ(static_cast<NamedProcedure&>(*procedure).seenAbort, &target);
}

// The found pointer shares ownership with the registry: 2 owners inside the block and 1 after the
// registry is destroyed, and the plugin still answers afterwards.
TEST(PluginRegistry, LookupOutlivesTheRegistry) {
    std::shared_ptr<PluginFunction> kept;
    {
        PluginRegistry registry;
        registry.addFunction(NamedFunction("csv", 3, "kept"));
        kept = registry.findFunction("csv", 3);
        EXPECT_EQ(kept.use_count(), 2);
    }
    EXPECT_EQ(kept.use_count(), 1);
    EXPECT_EQ(kept->name(), "csv");
    EXPECT_EQ(tagOf(kept), "kept");
}

// The normalizer's plugin set: 15 functions and one procedure, in its order, all distinct by
// (name, count) within each kind, so every addition succeeds and every plugin is found.
TEST(PluginRegistry, NormalizerPluginSetRegistersInOrder) {
    struct Entry {
        const char* name;
        uint64_t count;
        bool procedure;
    };
    const Entry set[] = {
        {"csv", 3, false},
        {"datetime", 1, false},
        {"maybe_datetime", 1, false},
        {"datetime_to_win_ticks", 1, false},
        {"flip_endianness16", 1, false},
        {"flip_endianness32", 1, false},
        {"flip_endianness64", 1, false},
        {"is_list", 1, false},
        {"keyvalue", 4, false},
        {"macaddr", 1, false},
        {"maybe_macaddr", 1, false},
        {"parse_imsi", 1, false},
        {"parse_msisdn", 1, false},
        {"submessage", 3, true},
        {"win_ticks_to_datetime", 1, false},
        {"keyvalue", 3, false},
    };
    PluginRegistry registry;
    for (const Entry& entry : set) {
        if (entry.procedure) {
            registry.addProcedure(NamedProcedure(entry.name, entry.count));
        } else {
            registry.addFunction(NamedFunction(entry.name, entry.count));
        }
    }
    // 16 entries minus one procedure gives 15 functions; "keyvalue" is counted twice because
    // counts 4 and 3 make different keys.
    ASSERT_EQ(registry.functions.size(), 15u);
    ASSERT_EQ(registry.procedures.size(), 1u);
    size_t function = 0;
    // Functions are expected in insertion order: the n-th non-procedure entry must find
    // functions[n], compared as shared pointers, that is, by stored address.
    for (const Entry& entry : set) {
        SCOPED_TRACE(entry.name);
        if (entry.procedure) {
            EXPECT_EQ(registry.findProcedure(entry.name, entry.count), registry.procedures[0]);
        } else {
            EXPECT_EQ(registry.findFunction(entry.name, entry.count),
                      registry.functions[function++]);
        }
    }
}

}  // namespace
}  // namespace zv::siem::qzinterpreter
