// DatetimeFormat: the ids 1 to 12 of the twelve date-time layouts, and their names, which are
// both the token keywords of the parse graph and the names of the "expected_datetime_formats"
// correction. Id 0 names no layout.
#pragma once

#include <array>
#include <cstdint>

namespace zv::siem::normalizer::logparser::core {

enum DatetimeFormat : int32_t {
    SYSLOG = 1,
    WINDOWS_CIM = 2,
    ISO8601 = 3,
    MMDDYYYY_HHMMSS = 4,
    YYYYMMDD_HHMMSS = 5,
    SYSLOG_NEXUS = 6,
    SYSLOG_HUAWEI = 7,
    CHECKPOINT_OPSEC = 8,
    SAP = 9,
    SEDO = 10,
    DDMMYYYY_HHMMSS = 11,
    SAP_PO = 12,
};

constexpr int32_t kDatetimeFormatCount = 12;

// clang-format off
// The name of id i at index i - 1.
constexpr std::array<const char*, kDatetimeFormatCount> kDatetimeFormatNames = {
    "DATETIME_SYSLOG",
    "DATETIME_WINDOWS_CIM",
    "DATETIME_ISO8601",
    "DATETIME_MMDDYYYY_HHMMSS",
    "DATETIME_YYYYMMDD_HHMMSS",
    "DATETIME_SYSLOG_NEXUS",
    "DATETIME_SYSLOG_HUAWEI",
    "DATETIME_CHECKPOINT_OPSEC",
    "DATETIME_SAP",
    "DATETIME_SEDO",
    "DATETIME_DDMMYYYY_HHMMSS",
    "DATETIME_SAP_PO",
};
// clang-format on

}  // namespace zv::siem::normalizer::logparser::core
