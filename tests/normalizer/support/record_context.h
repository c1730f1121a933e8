// RecordContext: a normalization context over a record with no corrections, for tests of the
// parser. The trace hooks write the trace tokens into `trace`.
#pragma once

#include <string>
#include <vector>

#include "normalizer/interfaces/abstract_normalization_context.h"

namespace zv::siem::normalizer::testing {

class RecordContext : public AbstractNormalizationContext {
  public:
    explicit RecordContext(utils::Dynamic::Dictionary& record) : record_(record) {}

    int64_t timeDelta() override { return 0; }
    int64_t timeZone() override { return 0; }
    int64_t timeZoneOffset(utils::Slice zone) override { return zone == "MSK" ? 10800 : 0; }
    const std::vector<int32_t>& expectedDatetimeFormats() override { return formats_; }
    const utils::Dynamic::Dictionary& fieldDefaults() override { return defaults_; }
    int32_t receiveYear() override { return 0; }
    utils::Dynamic::Dictionary& record() override { return record_; }

    // Appends piece by piece: GCC 12 warns falsely (-Wrestrict) on "!" + std::string at -O2.
    void traceMatched(int64_t id, const char* begin, const char* position, const int64_t* first,
                      const int64_t* last) override {
        trace.append("!").append(std::to_string(id)).append(":");
        trace.append(std::to_string(position - begin));
        for (; first != last; ++first) trace.append(",").append(std::to_string(*first));
        trace.append(";");
    }
    void traceEndMatched(int64_t id) override {
        trace.append("!").append(std::to_string(id)).append(";");
    }
    void traceNotMatched(int64_t id) override { trace.append(std::to_string(id)).append(";"); }

    std::string trace;

  private:
    utils::Dynamic::Dictionary& record_;
    std::vector<int32_t> formats_{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    utils::Dynamic::Dictionary defaults_;
};

}  // namespace zv::siem::normalizer::testing
