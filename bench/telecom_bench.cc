// The numbering-plan lookups as the "parse_imsi" and "parse_msisdn" plugins make them: one lookup
// per text. The MSISDN lookup makes its runs afresh each time, a pass over the whole table.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>

#include "normalizer/telecom/numbering_plan_lookup.h"

namespace {

using zv::siem::normalizer::MccLookup;
using zv::siem::normalizer::MsisdnLookup;
using zv::siem::utils::DynamicString;

void BM_MccLookup(benchmark::State& state) {
    const DynamicString imsi("250011234567890");
    if (!MccLookup(imsi).found()) std::abort();
    for (auto _ : state) {
        MccLookup lookup(imsi);
        benchmark::DoNotOptimize(lookup.row());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_MccLookup);

void BM_MsisdnLookup(benchmark::State& state) {
    const DynamicString number("447761123456");
    {
        const MsisdnLookup check(number);
        if (!check.found() || std::strcmp(check.row()->operatorName, "United Kingdom (mob) - O2")) {
            std::abort();
        }
    }
    for (auto _ : state) {
        MsisdnLookup lookup(number);
        benchmark::DoNotOptimize(lookup.row());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_MsisdnLookup);

}  // namespace
