// LastSyslogRead: the last SYSLOG date-time that a match read, kept so that the store of the same
// text, which follows the match on the walk's path, takes its fields instead of reading it again.
// Each normalization context owns one (AbstractNormalizationContext::lastSyslogRead), so nothing
// read for one message is seen through another context. The reader decides nothing on bytes past
// those it covers, so reading the covered bytes alone gives the same fields. The bytes are kept
// too and compared, so a text at the same address with other bytes, or another text read by a
// value function, is read afresh.
#pragma once

#include <cstddef>
#include <cstring>

#include "normalizer/logparser/datetime/date_time_readers.h"

namespace zv::siem::normalizer::logparser::core {

class LastSyslogRead {
  public:
    // A context, and with it this object, is made for every message: only the length is set, and
    // keep writes the rest before take reads it (the union skips the state's own zeroing).
    LastSyslogRead() noexcept {}

    void keep(const char* begin, SyslogReadResult result, const DateTimeReaderState& state) {
        const auto length = static_cast<size_t>(state.length);
        if (result == SyslogReadResult::NotRecognized || length > sizeof bytes_) {
            length_ = kNone;
            return;
        }
        std::memcpy(bytes_, begin, length);
        length_ = length;
        result_ = result;
        state_ = state;
        begin_ = begin;
    }
    // The result for exactly the text [begin, end) when it is the one kept; the state's zone
    // letters then point into that text.
    bool take(const char* begin, const char* end, SyslogReadResult& result,
              DateTimeReaderState& state) const {
        const auto length = static_cast<size_t>(end - begin);
        if (length != length_ || std::memcmp(bytes_, begin, length) != 0) return false;
        result = result_;
        state = state_;
        if (state_.zoneBegin != nullptr) {
            state.zoneBegin = begin + (state_.zoneBegin - begin_);
            state.zoneEnd = begin + (state_.zoneEnd - begin_);
        }
        return true;
    }

  private:
    static constexpr size_t kNone = ~size_t{0};
    size_t length_ = kNone;
    char bytes_[48];
    SyslogReadResult result_;
    union {
        DateTimeReaderState state_;
    };
    const char* begin_;
};

}  // namespace zv::siem::normalizer::logparser::core
