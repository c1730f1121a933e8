// A realistic normalization formula (field renames, a switch on the event code, an in_list, a
// replace, an epoch conversion, a subnet test, a condition and a number conversion; about fifty
// nodes), compiled and run by the virtual machine per record, beside a hand-written C++ function
// that does the same work on the same record. Also times reading and compiling the formula.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <stdexcept>
#include <utility>

#include "qzinterpreter/ast/plugin_registry.h"
#include "qzinterpreter/compiler/compile_ast.h"
#include "qzinterpreter/json/json_qz_ast_builder.h"
#include "qzinterpreter/vm/case_conversion.h"
#include "qzinterpreter/vm/glob_pattern.h"
#include "qzinterpreter/vm/ipv4.h"
#include "qzinterpreter/vm/virtual_machine.h"
#include "values/dynamic.h"
#include "values/json_reader.h"

namespace {

using zv::siem::qzinterpreter::buildAst;
using zv::siem::qzinterpreter::compileAst;
using zv::siem::qzinterpreter::GlobPattern;
using zv::siem::qzinterpreter::IPv4Subnet;
using zv::siem::qzinterpreter::parseIPv4;
using zv::siem::qzinterpreter::parseSubnet;
using zv::siem::qzinterpreter::PluginRegistry;
using zv::siem::qzinterpreter::Program;
using zv::siem::qzinterpreter::VirtualMachine;
using zv::siem::utils::DateTime;
using zv::siem::utils::Dynamic;

// Compiles a JSON syntax tree that sets ten fields into a virtual-machine program, and times
// running it over one record against HandWritten, a C++ functor that computes the same ten fields
// with the library's own helpers. compileFormula turns kFormula into a Program through buildAst
// and compileAst. Before any timing, checkBothAgree runs both paths on fresh copies of
// buildRecord's twenty-field record and throws if they differ. Two more benchmarks time tree
// building plus compiling, and compiling an already built tree. Records are reused across
// iterations, so from the second pass on every output field is overwritten rather than inserted.
constexpr const char* kFormula = R"json({"type": "StatementList", "substatements": [
  {"type": "StAssign", "lvalue": "src_ip", "rvalue": {"type": "Variable", "name": "srcaddr"}},
  {"type": "StAssign", "lvalue": "dst_ip", "rvalue": {"type": "Variable", "name": "dstaddr"}},
  {"type": "StAssign", "lvalue": "user", "rvalue": {"type": "Builtin", "name": "lower",
    "args": [{"type": "Variable", "name": "username"}]}},
  {"type": "StAssign", "lvalue": "severity", "rvalue": {"type": "Switch",
    "var": {"type": "Variable", "name": "event_code"}, "cases": [
      {"case_cond": {"type": "Number", "value": 4624}, "case_body": {"type": "String", "value": "info"}},
      {"case_cond": {"type": "Number", "value": 4625}, "case_body": {"type": "String", "value": "warning"}},
      {"case_cond": {"type": "Number", "value": 4740}, "case_body": {"type": "String", "value": "critical"}}]}},
  {"type": "StAssign", "lvalue": "action", "rvalue": {"type": "If",
    "predicate": {"type": "Builtin", "name": "in_list", "args": [
      {"type": "List", "value": [{"type": "Number", "value": 4624}, {"type": "Number", "value": 4634},
                                 {"type": "Number", "value": 4647}]},
      {"type": "Variable", "name": "event_code"}]},
    "yes": {"type": "String", "value": "logon"}, "no": {"type": "String", "value": "other"}}},
  {"type": "StAssign", "lvalue": "message", "rvalue": {"type": "Builtin", "name": "replace", "args": [
    {"type": "Variable", "name": "msg"}, {"type": "String", "value": "password=***"},
    {"type": "String", "value": "password=*"}, {"type": "Number", "value": 0}]}},
  {"type": "StAssign", "lvalue": "event_time", "rvalue": {"type": "Builtin",
    "name": "epoch_to_datetime", "args": [{"type": "Variable", "name": "ts"}]}},
  {"type": "StAssign", "lvalue": "internal", "rvalue": {"type": "Builtin", "name": "in_subnet",
    "args": [{"type": "Variable", "name": "srcaddr"}, {"type": "String", "value": "10.0.0.0/8"}]}},
  {"type": "StIf", "predicate": {"type": "Builtin", "name": "==", "args": [
      {"type": "Variable", "name": "event_code"}, {"type": "Number", "value": 4625}]},
    "yes": {"type": "StatementList", "substatements": [
      {"type": "StAssign", "lvalue": "failed", "rvalue": {"type": "Bool", "value": true}}]},
    "no": {"type": "StatementList", "substatements": []}},
  {"type": "StAssign", "lvalue": "port", "rvalue": {"type": "Builtin", "name": "number",
    "args": [{"type": "Variable", "name": "dst_port_text"}]}}
]})json";

// The length comes from char_traits, so the NUL-terminated literal is parsed in place without a
// std::string copy.
Dynamic parse(const char* text) {
    Dynamic seed;
    return zv::siem::utils::parseJson(text, std::char_traits<char>::length(text), seed, false);
}

// Twenty input fields. The formula and HandWritten read only seven of them (srcaddr, dstaddr,
// username, event_code, ts, msg, dst_port_text); the other thirteen are never read by either path.
Dynamic::Dictionary buildRecord() {
    Dynamic record = parse(R"({
        "srcaddr": "10.1.2.3", "dstaddr": "192.168.10.20", "username": "CORP\\Alice.Smith",
        "event_code": 4625, "ts": 1577836800, "dst_port_text": "8443",
        "msg": "login failed for alice password=hunter2", "host": "dc-01.corp.example",
        "vendor": "acme", "product": "directory", "category": "authentication",
        "logon_type": 3, "status": "0xC000006D", "sub_status": "0xC0000064",
        "workstation": "WS-0042", "process": "lsass.exe", "input_id": "b9c1e0d2",
        "recv_time": "2020-01-01T00:00:01Z", "domain": "CORP", "channel": "Security"})");
    return std::move(record.asDictionary());
}

// Parses kFormula on each call; BM_FormulaOnVm calls it once, outside its timed loop.
Program compileFormula() {
    const Dynamic formula = parse(kFormula);
    return compileAst(buildAst(formula.asDictionary(), PluginRegistry()), 1);
}

// The same work written by hand over the same record operations the machine uses.
struct HandWritten {
    // Built once per HandWritten object, so the timed loop in BM_FormulaByHand pays for neither
    // the pattern nor the subnet parse.
    GlobPattern password{Dynamic::String("password=*")};
    Dynamic::String redacted{"password=***"};
    IPv4Subnet internal = parseSubnet(Dynamic::String("10.0.0.0/8"));

    // A NIL value erases the key instead of storing it, so an absent or mistyped input leaves no
    // output field. The size check of 30 in checkBothAgree counts on every output being non-NIL
    // for the benchmark record.
    static void put(Dynamic::Dictionary& record, const char* key, Dynamic value) {
        if (value.kind() == Dynamic::NIL) {
            record.erase(Dynamic::String(key));
        } else {
            record[Dynamic::String(key)] = std::move(value);
        }
    }

    void operator()(Dynamic::Dictionary& record) const {
        const Dynamic* source = record.findValue("srcaddr");
        put(record, "src_ip", source != nullptr ? *source : Dynamic());
        const Dynamic* destination = record.findValue("dstaddr");
        put(record, "dst_ip", destination != nullptr ? *destination : Dynamic());

        const Dynamic* user = record.findValue("username");
        put(record, "user",
            user != nullptr && user->kind() == Dynamic::STRING
                ? zv::siem::qzinterpreter::toLowerUtf8(user->asString())
                : Dynamic());

        // A missing or non-number event_code becomes -1. That matches no switch case and no
        // in_list value, so severity is erased and action becomes "other". With the record's 4625,
        // severity is "warning", action is "other" and failed is set.
        const Dynamic* code = record.findValue("event_code");
        const int64_t number =
            code != nullptr && code->kind() == Dynamic::NUMBER ? code->asNumber() : -1;
        const char* severity = number == 4624   ? "info"
                               : number == 4625 ? "warning"
                               : number == 4740 ? "critical"
                                                : nullptr;
        put(record, "severity", severity != nullptr ? Dynamic(severity) : Dynamic());
        const bool logon = number == 4624 || number == 4634 || number == 4647;
        put(record, "action", Dynamic(logon ? "logon" : "other"));

        // A non-string msg erases message; checkBothAgree requires this glob replace to leave the
        // same text as the formula's replace builtin.
        const Dynamic* message = record.findValue("msg");
        put(record, "message",
            message != nullptr && message->kind() == Dynamic::STRING
                ? Dynamic(
                      password.replace(message->asString(), redacted, message->asString().length()))
                : Dynamic());

        const Dynamic* ts = record.findValue("ts");
        // ts is multiplied by 1000 before it becomes a DateTime, so 1577836800 gives 1577836800000
        // as the first argument.
        put(record, "event_time",
            ts != nullptr && ts->kind() == Dynamic::NUMBER
                ? Dynamic(DateTime(ts->asNumber() * 1000, 0))
                : Dynamic());

        // Looked up again instead of reusing the first pointer, because several puts have changed
        // the dictionary since then.
        source = record.findValue("srcaddr");
        put(record, "internal",
            Dynamic(source != nullptr && source->kind() == Dynamic::STRING &&
                    internal.contains(parseIPv4(source->asString()))));

        // failed is only ever added, never erased, so on a reused record a value left by an
        // earlier 4625 stays.
        if (number == 4625) put(record, "failed", Dynamic(true));

        const Dynamic* port = record.findValue("dst_port_text");
        Dynamic portNumber;
        // A string that toInt64 rejects throws, leaving portNumber NIL so port is erased; "8443"
        // gives 8443.
        if (port != nullptr && port->kind() == Dynamic::STRING) {
            try {
                portNumber = Dynamic(port->asString().toInt64(10));
            } catch (const std::exception&) {
            }
        }
        put(record, "port", std::move(portNumber));
    }
};

// The record is the only namespace the program sees. checkBothAgree treats any nonzero result as
// the formula not completing.
int32_t runVm(const Program& program, Dynamic::Dictionary& record) {
    Dynamic::Dictionary* namespaces[] = {&record};
    return VirtualMachine::run(program, namespaces, namespaces + 1, nullptr);
}

// Both ways must leave the same record before either is timed.
void checkBothAgree(const Program& program) {
    Dynamic::Dictionary byVm = buildRecord();
    Dynamic::Dictionary byHand = buildRecord();
    if (runVm(program, byVm) != 0) throw std::logic_error("formula did not complete");
    HandWritten()(byHand);
    // Twenty inputs plus ten outputs make 30 members. Equal dictionaries of another size would
    // mean both paths dropped the same field.
    if (!(byVm == byHand) || byVm.size() != 30) {
        throw std::logic_error("formula and hand-written function disagree");
    }
}

void BM_FormulaOnVm(benchmark::State& state) {
    const Program program = compileFormula();
    // A disagreement throws here, before the loop, so nothing is timed on a wrong program.
    checkBothAgree(program);
    Dynamic::Dictionary record = buildRecord();
    // The inputs the formula reads are never among its outputs, so each pass over the shared
    // record does the same work.
    for (auto _ : state) {
        benchmark::DoNotOptimize(runVm(program, record));
    }
    state.SetItemsProcessed(state.iterations());
    // Reports the length of the compiled code beside the time per record.
    state.counters["instructions"] = static_cast<double>(program.code().size());
}
BENCHMARK(BM_FormulaOnVm);

void BM_FormulaByHand(benchmark::State& state) {
    const HandWritten normalize;
    Dynamic::Dictionary record = buildRecord();
    for (auto _ : state) {
        normalize(record);
        benchmark::DoNotOptimize(record);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FormulaByHand);

void BM_ReadAndCompileFormula(benchmark::State& state) {
    // Parsed once outside the loop, so each iteration times only building the tree from the
    // dictionary and compiling it.
    const Dynamic formula = parse(kFormula);
    for (auto _ : state) {
        benchmark::DoNotOptimize(compileAst(buildAst(formula.asDictionary(), PluginRegistry()), 1));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ReadAndCompileFormula);

void BM_CompileFormula(benchmark::State& state) {
    const Dynamic formula = parse(kFormula);
    const auto ast = buildAst(formula.asDictionary(), PluginRegistry());
    for (auto _ : state) {
        benchmark::DoNotOptimize(compileAst(ast, 1));
    }
    state.SetItemsProcessed(state.iterations());
    // Reports the size of the tree that every iteration compiles.
    state.counters["nodes"] = static_cast<double>(ast.size());
}
BENCHMARK(BM_CompileFormula);

}  // namespace
