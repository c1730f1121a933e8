// DatetimeFormat: the ids of the date-time layouts and their names, which are both the token
// keywords of the parse graph and the names of the "expected_datetime_formats" correction. Every
// place that lists the layouts (the enum, the names, the token classes, the factory's keywords,
// the value functions) is generated from BRENNICK_DATETIME_LAYOUTS. Id 0 names no layout.
#pragma once

#include <cstdint>
#include <iterator>

namespace zv::siem::normalizer::logparser::core {

// One row per layout in id order: X(id, Name, token class). "DATETIME_" + Name is the layout's
// keyword; the token class (date_time_tokens.h) recognizes the layout and reads its value.
// clang-format off
#define BRENNICK_DATETIME_LAYOUTS(X)                                                           \
    X(1,  SYSLOG,           DateTimeSyslogToken)          /* "Mar 12 2019 10:11:12 MSK" */     \
    X(2,  WINDOWS_CIM,      DateTimeWindowsCimToken)      /* "20190312101112.123456+180" */    \
    X(3,  ISO8601,          DateTimeIso8601Token)         /* "2019-03-12T10:11:12.5+03:00" */  \
    X(4,  MMDDYYYY_HHMMSS,  DateTimeMmDdYyHhMmSsToken)    /* "03/12/2019 10:11:12.123-05:00" */\
    X(5,  YYYYMMDD_HHMMSS,  DateTimeYyMmDdHhMmSsToken)    /* "2019-03-12 10:11:12" */          \
    X(6,  SYSLOG_NEXUS,     DateTimeSyslogNexusToken)     /* "2019 Mar 12 10:11:12.123 MSK" */ \
    X(7,  SYSLOG_HUAWEI,    DateTimeSyslogHuaweiToken)    /* "Mar 12 10:11:12.123 2019" */     \
    X(8,  CHECKPOINT_OPSEC, DateTimeCheckpointOpsecToken) /* "12Mar2019 10:11:12" */           \
    X(9,  SAP,              DateTimeSapToken)             /* "20190312101112" */               \
    X(10, SEDO,             DateTimeSedoToken)            /* "12/Mar/2019:10:11:12 +0300" */   \
    X(11, DDMMYYYY_HHMMSS,  DateTimeDdMmYyHhMmSsToken)    /* "12.03.2019 10:11:12" */          \
    X(12, SAP_PO,           DateTimeSapPoToken)           /* "2019 03 12 10:11:12:123#+0300" */
// clang-format on

enum DatetimeFormat : int32_t {
#define BRENNICK_DATETIME_ENUM(id, Name, Token) Name = id,
    BRENNICK_DATETIME_LAYOUTS(BRENNICK_DATETIME_ENUM)
#undef BRENNICK_DATETIME_ENUM
};

// The name of id i at index i - 1.
inline constexpr const char* kDatetimeFormatNames[] = {
#define BRENNICK_DATETIME_NAME(id, Name, Token) "DATETIME_" #Name,
    BRENNICK_DATETIME_LAYOUTS(BRENNICK_DATETIME_NAME)
#undef BRENNICK_DATETIME_NAME
};

inline constexpr int32_t kDatetimeFormatCount =
    static_cast<int32_t>(std::size(kDatetimeFormatNames));
static_assert(kDatetimeFormatCount == 12, "twelve date-time layouts");

namespace datetime_detail {
inline constexpr int32_t kIds[] = {
#define BRENNICK_DATETIME_ID(id, Name, Token) id,
    BRENNICK_DATETIME_LAYOUTS(BRENNICK_DATETIME_ID)
#undef BRENNICK_DATETIME_ID
};
constexpr bool idsRunFromOne() {
    for (int32_t i = 0; i < kDatetimeFormatCount; ++i) {
        if (kIds[i] != i + 1) return false;
    }
    return true;
}
}  // namespace datetime_detail
static_assert(datetime_detail::idsRunFromOne(), "rows must run 1, 2, 3, ... in order");

}  // namespace zv::siem::normalizer::logparser::core
