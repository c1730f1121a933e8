// The twelve date-time tokens. Each recognizes one layout at the walk's position, but only when
// the message's context lists the layout among its expected formats, and stores a DATETIME (or
// NIL) under its "reference", overwriting the entry. Each class's static `value` builds the value
// of a text that begins with its layout, applying the message's corrections (time zone, time
// delta, zone names; for SYSLOG also year completion); the datetime plugins reuse them. Text after
// the layout is ignored. Tokens hold no per-message state.
#pragma once

#include <cstdint>

#include "normalizer/logparser/datetime/datetime_format.h"
#include "normalizer/logparser/text_parse_tree_node.h"
#include "normalizer/logparser/token_properties.h"
#include "values/dynamic.h"

namespace zv::siem::normalizer::logparser::core {

class Clock;

// True when the context lists the format among the message's expected date-time formats.
bool expectsDatetimeFormat(AbstractNormalizationContext& context, DatetimeFormat format);

// What the twelve classes share: the reference, the format check in front of the recognizer, and
// the store. Token supplies `recognize` (the bytes covered, or -1) and `value`.
template <class Token, DatetimeFormat Format>
class DateTimeToken : public TextParseTreeNode {
  public:
    static constexpr DatetimeFormat kFormat = Format;

    // Reads "reference" only (empty when absent or not a STRING); null reads as no properties.
    explicit DateTimeToken(const utils::Dynamic::Dictionary* properties)
        : reference_(referenceProperty(properties)) {}

    MatchResult match(const char* begin, const char* end,
                      AbstractNormalizationContext& context) const override {
        if (!expectsDatetimeFormat(context, Format)) return {false, begin};
        const int64_t length = Token::recognize(begin, end);
        if (length < 0) return {false, begin};
        return {true, begin + length};
    }
    void store(const char* begin, const char* end,
               AbstractNormalizationContext& context) const override {
        context.record().insertOrAssign(reference_, Token::value(begin, end, context));
    }
    bool hasReference() const override { return !reference_.text().empty(); }

  private:
    utils::DictionaryKey reference_;
};

#define BRENNICK_DATETIME_TOKEN_MEMBERS()                                               \
  public:                                                                               \
    using DateTimeToken::DateTimeToken;                                                 \
    /* The bytes of the layout at begin, or -1 when it is not there. */                 \
    static int64_t recognize(const char* begin, const char* end);                       \
    /* The DATETIME of a text that begins with the layout, corrected; NIL otherwise. */ \
    static utils::Dynamic value(const char* begin, const char* end,                     \
                                AbstractNormalizationContext& context);

// "Mar 12 2019 10:11:12 MSK", "Mar 12 10:11:12.5+03:00", ...
class DateTimeSyslogToken : public DateTimeToken<DateTimeSyslogToken, SYSLOG> {
    BRENNICK_DATETIME_TOKEN_MEMBERS()
    // As value, with the clock that year completion reads (value uses the system clock).
    static utils::Dynamic value(const char* begin, const char* end,
                                AbstractNormalizationContext& context, const Clock& clock);
};

// "20190312101112.123456+180"
class DateTimeWindowsCimToken : public DateTimeToken<DateTimeWindowsCimToken, WINDOWS_CIM> {
    BRENNICK_DATETIME_TOKEN_MEMBERS()
};

// "2019-03-12T10:11:12.5+03:00", "20190312T101112Z"
class DateTimeIso8601Token : public DateTimeToken<DateTimeIso8601Token, ISO8601> {
    BRENNICK_DATETIME_TOKEN_MEMBERS()
};

// "03/12/2019 10:11:12.123-05:00"
class DateTimeMmDdYyHhMmSsToken : public DateTimeToken<DateTimeMmDdYyHhMmSsToken, MMDDYYYY_HHMMSS> {
    BRENNICK_DATETIME_TOKEN_MEMBERS()
};

// "2019-03-12 10:11:12"
class DateTimeYyMmDdHhMmSsToken : public DateTimeToken<DateTimeYyMmDdHhMmSsToken, YYYYMMDD_HHMMSS> {
    BRENNICK_DATETIME_TOKEN_MEMBERS()
};

// "2019 Mar 12 10:11:12.123 MSK", "2019 Mar 12 10:11:12+03:00"
class DateTimeSyslogNexusToken : public DateTimeToken<DateTimeSyslogNexusToken, SYSLOG_NEXUS> {
    BRENNICK_DATETIME_TOKEN_MEMBERS()
};

// "Mar 12 10:11:12.123 2019": keeps the milliseconds; fields out of range give the invalid state.
class DateTimeSyslogHuaweiToken : public DateTimeToken<DateTimeSyslogHuaweiToken, SYSLOG_HUAWEI> {
    BRENNICK_DATETIME_TOKEN_MEMBERS()
};

// "12Mar2019 10:11:12"
class DateTimeCheckpointOpsecToken
    : public DateTimeToken<DateTimeCheckpointOpsecToken, CHECKPOINT_OPSEC> {
    BRENNICK_DATETIME_TOKEN_MEMBERS()
};

// "20190312101112"
class DateTimeSapToken : public DateTimeToken<DateTimeSapToken, SAP> {
    BRENNICK_DATETIME_TOKEN_MEMBERS()
};

// "12/Mar/2019:10:11:12 +0300"
class DateTimeSedoToken : public DateTimeToken<DateTimeSedoToken, SEDO> {
    BRENNICK_DATETIME_TOKEN_MEMBERS()
};

// "12.03.2019 10:11:12"
class DateTimeDdMmYyHhMmSsToken : public DateTimeToken<DateTimeDdMmYyHhMmSsToken, DDMMYYYY_HHMMSS> {
    BRENNICK_DATETIME_TOKEN_MEMBERS()
};

// "2019 03 12 10:11:12:123#+0300"
class DateTimeSapPoToken : public DateTimeToken<DateTimeSapPoToken, SAP_PO> {
    BRENNICK_DATETIME_TOKEN_MEMBERS()
};

#undef BRENNICK_DATETIME_TOKEN_MEMBERS

using DateTimeValueFunction = utils::Dynamic (*)(const char* begin, const char* end,
                                                 AbstractNormalizationContext& context);

// The value function of a format id 1 to 12; null for any other id.
DateTimeValueFunction dateTimeValueFunction(int32_t format);

}  // namespace zv::siem::normalizer::logparser::core
