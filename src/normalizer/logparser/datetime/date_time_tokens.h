// The date-time tokens, one class per row of BRENNICK_DATETIME_LAYOUTS. Each recognizes its
// layout at the walk's position, but only when the message's context lists the layout among its
// expected formats, and stores a DATETIME (or NIL) under its "reference", overwriting the entry.
// Each class's static `value` builds the value of a text that begins with its layout, applying the
// message's corrections (time zone, time delta, zone names; for SYSLOG also year completion); the
// datetime plugins reuse them. Text after the layout is ignored. Tokens hold no per-message state:
// what a SYSLOG match read for its store is kept in the context.
#pragma once

#include <cstdint>

#include "normalizer/logparser/datetime/datetime_format.h"
#include "normalizer/logparser/text_parse_tree_node.h"
#include "normalizer/logparser/token_properties.h"
#include "values/dynamic.h"

namespace zv::siem::normalizer::logparser::core {

class Clock;
class LastSyslogRead;

// DateTimeSyslogToken::recognize that also keeps what it read, when keep is not null, for the
// store of the same text that follows the match (last_syslog_read.h).
int64_t recognizeSyslogKeeping(const char* begin, const char* end, LastSyslogRead* keep);

// True when the context lists the format among the message's expected date-time formats.
bool expectsDatetimeFormat(AbstractNormalizationContext& context, DatetimeFormat format);

// What the classes share: the reference, the format check in front of the recognizer, and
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
        int64_t length;
        if constexpr (Format == SYSLOG) {
            length = recognizeSyslogKeeping(begin, end, context.lastSyslogRead());
        } else {
            length = Token::recognize(begin, end);
        }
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

// Token supplies what DateTimeToken asks of it; every class is generated from its row of the list.
#define BRENNICK_DATETIME_TOKEN_CLASS(id, Name, Token)                                      \
    class Token : public DateTimeToken<Token, Name> {                                       \
      public:                                                                               \
        using DateTimeToken::DateTimeToken;                                                 \
        /* The bytes of the layout at begin, or -1 when it is not there. */                 \
        static int64_t recognize(const char* begin, const char* end);                       \
        /* The DATETIME of a text that begins with the layout, corrected; NIL otherwise. */ \
        static utils::Dynamic value(const char* begin, const char* end,                     \
                                    AbstractNormalizationContext& context);                 \
    };
BRENNICK_DATETIME_LAYOUTS(BRENNICK_DATETIME_TOKEN_CLASS)
#undef BRENNICK_DATETIME_TOKEN_CLASS

// DateTimeSyslogToken::value with the clock that year completion reads (value uses the system
// clock).
utils::Dynamic syslogDateTimeValue(const char* begin, const char* end,
                                   AbstractNormalizationContext& context, const Clock& clock);

using DateTimeValueFunction = utils::Dynamic (*)(const char* begin, const char* end,
                                                 AbstractNormalizationContext& context);

// The value function of each layout, layout id i at index i - 1.
inline constexpr DateTimeValueFunction kDateTimeValueFunctions[] = {
#define BRENNICK_DATETIME_VALUE(id, Name, Token) &Token::value,
    BRENNICK_DATETIME_LAYOUTS(BRENNICK_DATETIME_VALUE)
#undef BRENNICK_DATETIME_VALUE
};

// The value function of a layout id; null for an id that names no layout.
constexpr DateTimeValueFunction dateTimeValueFunction(int32_t format) {
    return format < 1 || format > kDatetimeFormatCount ? nullptr
                                                       : kDateTimeValueFunctions[format - 1];
}

}  // namespace zv::siem::normalizer::logparser::core
