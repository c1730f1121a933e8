// The virtual machine on a formula-sized program (variable loads, comparisons and conditional
// jumps, string concatenation, arithmetic, a date-time shift, a subnet test, stores into the
// record) over a 20-field record, beside a hand-written C++ function that does the same work on
// the same record. Reports records per second for both and instructions per second for the VM.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "qzinterpreter/vm/ipv4.h"
#include "qzinterpreter/vm/program.h"
#include "qzinterpreter/vm/virtual_machine.h"
#include "values/dynamic.h"

namespace {

using zv::siem::qzinterpreter::Instruction;
using zv::siem::qzinterpreter::IPv4Subnet;
using zv::siem::qzinterpreter::kOpcodeHandlers;
using zv::siem::qzinterpreter::Opcode;
using zv::siem::qzinterpreter::parseIPv4;
using zv::siem::qzinterpreter::parseSubnet;
using zv::siem::qzinterpreter::Program;
using zv::siem::qzinterpreter::ProgramVariable;
using zv::siem::qzinterpreter::VirtualMachine;
using zv::siem::qzinterpreter::VmState;
using zv::siem::utils::DateTime;
using zv::siem::utils::Dynamic;

// Builds the twenty-field record that both the VM and the hand-written code run on. Each run adds
// fields to the record, so every comparison needs a fresh one.
Dynamic::Dictionary buildRecord() {
    Dynamic::Dictionary record;
    auto put = [&](const char* key, Dynamic value) {
        record.insert(Dynamic::String(key), std::move(value));
    };
    put("severity", Dynamic(int64_t{7}));
    put("proto", Dynamic("tcp"));
    put("src_ip", Dynamic("10.1.2.3"));
    // src_port is a string, so the program's Plus joins two strings. dst_port below is a number
    // and is never read.
    put("src_port", Dynamic("443"));
    put("start", Dynamic(int64_t{1000}));
    put("end", Dynamic(int64_t{1600}));
    put("bytes_in", Dynamic(int64_t{1234}));
    put("bytes_out", Dynamic(int64_t{5678}));
    put("time", Dynamic(DateTime(1577836800000, 0)));
    put("user", Dynamic("alice"));
    put("action", Dynamic("allow"));
    put("host", Dynamic("web-01.example.internal"));
    put("dst_ip", Dynamic("192.168.10.20"));
    put("dst_port", Dynamic(int64_t{8443}));
    put("msg", Dynamic("connection accepted from the load balancer pool"));
    put("vendor", Dynamic("acme"));
    put("category", Dynamic("network"));
    put("status", Dynamic(int64_t{200}));
    put("input_id", Dynamic("b9c1e0d2"));
    put("recv_time", Dynamic("2020-01-01T00:00:01Z"));
    return record;
}

// clang-format off
enum Var : int64_t {
    // Order must match kVarNames. A PushVar or StoreVar operand is one of these values, and the
    // static_assert ties the two lists to eighteen entries. kAlert onward are fields that the
    // program writes.
    kSeverity, kProto, kSrcIp, kSrcPort, kStart, kEnd, kBytesIn, kBytesOut, kTime, kUser, kAction,
    kAlert, kSrc, kDuration, kBytesTotal, kInternal, kTimeLocal, kAllowed, kVarCount
};
constexpr const char* kVarNames[] = {
    "severity", "proto", "src_ip", "src_port", "start", "end", "bytes_in", "bytes_out", "time",
    "user", "action", "alert", "src", "duration", "bytes_total", "internal", "time_local",
    "allowed",
};
// clang-format on
static_assert(sizeof kVarNames / sizeof kVarNames[0] == kVarCount);

// The constants after NIL, true, false.
enum Const : int64_t { kFive = 3, kTcp, kHigh, kLow, kColon, kHour, kUnknown, kDeny };

// Constants 0 to 2 are NIL, true and false, and the Const enum numbers the rest from 3. Jump
// offsets count from the jump itself. PopJumpUnlessTrue 8 at index 3 lands on index 11, the
// PushConst of "low". Jump 3 at index 10 lands on index 13, past the else branch. InConstSubnet 0
// names the first subnet in the last Program argument.
Program buildProgram() {
    Program::Constants constants;
    constants.emplace_back();
    constants.emplace_back(true);
    constants.emplace_back(false);
    for (Dynamic value :
         {Dynamic(int64_t{5}), Dynamic("tcp"), Dynamic("high"), Dynamic("low"), Dynamic(":"),
          Dynamic(int64_t{3600}), Dynamic("unknown"), Dynamic("deny")}) {
        constants.push_back(std::move(value));
    }
    Program::Variables variables;
    // Variables are listed in kVarNames order, so each Var value indexes its own entry.
    for (const char* name : kVarNames)
        variables.push_back({0, zv::siem::utils::DictionaryKey(name)});

    using O = Opcode;
    // clang-format off
    Program::Code code = {
        // $alert = if ($severity >= 5 and $proto == "tcp") "high" else "low"
        {O::PushVar, kSeverity}, {O::PushConst, kFive}, {O::GreaterEqual},
        {O::PopJumpUnlessTrue, 8},
        {O::PushVar, kProto}, {O::PushConst, kTcp}, {O::Equals},
        {O::PopJumpUnlessTrue, 4},
        {O::PushConst, kHigh}, {O::StoreVar, kAlert}, {O::Jump, 3},
        {O::PushConst, kLow}, {O::StoreVar, kAlert},
        // $src = $src_ip + ":" + $src_port
        {O::PushVar, kSrcIp}, {O::PushConst, kColon}, {O::Plus}, {O::PushVar, kSrcPort},
        {O::Plus}, {O::StoreVar, kSrc},
        // $duration = $end - $start; $bytes_total = $bytes_in + $bytes_out
        {O::PushVar, kEnd}, {O::PushVar, kStart}, {O::Minus}, {O::StoreVar, kDuration},
        {O::PushVar, kBytesIn}, {O::PushVar, kBytesOut}, {O::Plus}, {O::StoreVar, kBytesTotal},
        // $internal = in_subnet($src_ip, "10.0.0.0/8")
        {O::PushVar, kSrcIp}, {O::InConstSubnet, 0}, {O::StoreVar, kInternal},
        // $time_local = $time + 3600
        {O::PushVar, kTime}, {O::PushConst, kHour}, {O::Plus}, {O::StoreVar, kTimeLocal},
        // if $user == null { $user = "unknown" }
        {O::VarIsNull, kUser}, {O::PopJumpUnlessTrue, 3},
        {O::PushConst, kUnknown}, {O::StoreVar, kUser},
        // $allowed = $action != "deny"
        {O::PushVar, kAction}, {O::PushConst, kDeny}, {O::NotEqual}, {O::StoreVar, kAllowed},
        {O::Halt, 0}, {O::HaltWithResult},
    };
    // clang-format on
    return Program(std::move(code), {}, {}, std::move(constants), std::move(variables), {},
                   {parseSubnet(Dynamic::String("10.0.0.0/8"))});
}

// The same formula written directly against the value API.
struct HandWritten {
    // Dictionary keys built once and indexed by Var, so a run makes no key strings.
    std::vector<Dynamic::String> names;
    // Parsed once at construction instead of on every run.
    IPv4Subnet internal = parseSubnet(Dynamic::String("10.0.0.0/8"));
    Dynamic high{"high"}, low{"low"}, unknown{"unknown"};

    HandWritten() {
        for (const char* name : kVarNames) names.emplace_back(name);
    }
    // Returns null when the record has no such field.
    const Dynamic* find(Dynamic::Dictionary& record, Var var) const {
        return record.findValue(names[var]);
    }
    // A NIL value removes the field instead of storing a null.
    void store(Dynamic::Dictionary& record, Var var, Dynamic value) const {
        if (value.kind() == Dynamic::NIL) {
            record.erase(names[var]);
        } else {
            record[names[var]] = std::move(value);
        }
    }

    void run(Dynamic::Dictionary& record) const {
        const Dynamic* severity = find(record, kSeverity);
        const Dynamic* proto = find(record, kProto);
        // Both fields must be present and of the right kind, or the alert is "low". With severity
        // 7 and proto "tcp" the alert is "high".
        const bool high = severity != nullptr && severity->kind() == Dynamic::NUMBER &&
                          severity->asNumber() >= 5 && proto != nullptr &&
                          proto->kind() == Dynamic::STRING && proto->asString() == "tcp";
        store(record, kAlert, high ? this->high : low);

        const Dynamic* ip = find(record, kSrcIp);
        const Dynamic* port = find(record, kSrcPort);
        if (ip != nullptr && ip->kind() == Dynamic::STRING && port != nullptr &&
            port->kind() == Dynamic::STRING) {
            Dynamic::String src = ip->asString();
            src.append(':');
            src.append(port->asString());
            store(record, kSrc, Dynamic(std::move(src)));
        }

        const Dynamic* end = find(record, kEnd);
        const Dynamic* start = find(record, kStart);
        if (end != nullptr && start != nullptr && end->kind() == Dynamic::NUMBER &&
            start->kind() == Dynamic::NUMBER) {
            // 1600 minus 1000 stores a duration of 600.
            store(record, kDuration, Dynamic(end->asNumber() - start->asNumber()));
        }
        const Dynamic* in = find(record, kBytesIn);
        const Dynamic* out = find(record, kBytesOut);
        if (in != nullptr && out != nullptr && in->kind() == Dynamic::NUMBER &&
            out->kind() == Dynamic::NUMBER) {
            // 1234 plus 5678 stores a bytes_total of 6912.
            store(record, kBytesTotal, Dynamic(in->asNumber() + out->asNumber()));
        }

        // Looked up again after the stores above, which insert keys, instead of reusing the
        // earlier pointer.
        ip = find(record, kSrcIp);
        store(record, kInternal,
              Dynamic(ip != nullptr && ip->kind() == Dynamic::STRING &&
                      internal.contains(parseIPv4(ip->asString()))));

        const Dynamic* time = find(record, kTime);
        if (time != nullptr && time->kind() == Dynamic::DATETIME) {
            DateTime shifted = time->asDateTime();
            // Adds one hour to the local milliseconds only, leaving the rest of the date-time as
            // it was.
            shifted.localMilliseconds += 3600 * 1000;
            store(record, kTimeLocal, Dynamic(shifted));
        }

        const Dynamic* user = find(record, kUser);
        // An absent or NIL user becomes "unknown", while "alice" is kept.
        if (user == nullptr || user->kind() == Dynamic::NIL) store(record, kUser, unknown);

        const Dynamic* action = find(record, kAction);
        // True unless action is the string "deny", so a missing action also gives true; "allow"
        // gives true.
        store(record, kAllowed,
              Dynamic(!(action != nullptr && action->kind() == Dynamic::STRING &&
                        action->asString() == "deny")));
    }
};

// The number of instructions one run executes, counted by stepping the same dispatch table.
int64_t executedInstructions(const Program& program, Dynamic::Dictionary& record) {
    // The record is the only namespace.
    Dynamic::Dictionary* namespaces[] = {&record};
    VmState state(program, namespaces, namespaces + 1, nullptr);
    int64_t count = 0;
    // Dispatches each instruction through the handler table until ip reaches codeEnd, counting as
    // it goes. The run also writes its results into the record it is given.
    while (state.ip != state.codeEnd) {
        const Instruction& instruction = *state.ip++;
        kOpcodeHandlers[instruction.opcode](instruction, state);
        ++count;
    }
    return count;
}

// Runs both versions on separate fresh records. 27 is the 20 original fields plus the seven
// written ones, since user already exists and is only kept.
bool sameResults() {
    const Program program = buildProgram();
    Dynamic::Dictionary byVm = buildRecord();
    Dynamic::Dictionary byHand = buildRecord();
    Dynamic::Dictionary* namespaces[] = {&byVm};
    // A nonzero result from the VM counts as a mismatch.
    if (VirtualMachine::run(program, namespaces, namespaces + 1, nullptr) != 0) return false;
    HandWritten().run(byHand);
    // The dictionaries must also compare equal, field by field.
    return byVm.count() == 27 && byVm == byHand;
}

void BM_VmFormula(benchmark::State& state) {
    if (!sameResults()) return state.SkipWithError("the VM and the hand-written code differ");
    const Program program = buildProgram();
    Dynamic::Dictionary record = buildRecord();
    // This counting run already writes into the record, so the timed runs overwrite fields instead
    // of inserting them.
    const int64_t instructions = executedInstructions(program, record);
    Dynamic::Dictionary* namespaces[] = {&record};
    for (auto _ : state) {
        benchmark::DoNotOptimize(VirtualMachine::run(program, namespaces, namespaces + 1, nullptr));
    }
    // Items are instructions per iteration, so the items rate reads as instructions per second.
    state.SetItemsProcessed(state.iterations() * instructions);
    state.counters["records/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    // A plain counter, so it reports the per-run instruction count, not a rate.
    state.counters["instructions"] = static_cast<double>(instructions);
}
BENCHMARK(BM_VmFormula);

void BM_HandWrittenFormula(benchmark::State& state) {
    if (!sameResults()) return state.SkipWithError("the VM and the hand-written code differ");
    const HandWritten formula;
    Dynamic::Dictionary record = buildRecord();
    for (auto _ : state) {
        formula.run(record);
        // Using the count keeps the run's stores from being optimized away.
        benchmark::DoNotOptimize(record.count());
    }
    // One record per iteration, reported beside the records/s rate.
    state.SetItemsProcessed(state.iterations());
    state.counters["records/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_HandWrittenFormula);

}  // namespace
