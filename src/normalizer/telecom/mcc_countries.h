// The mobile country code table: the three digits that open every IMSI, each with the ISO 3166-1
// alpha-2 code of the country holding it. Constant data: built at compile time (constant
// initialisation, no heap), read in place and never changed; at exit the rows are destroyed in
// reverse order.
// Readers rely on the ascending byte order of `mcc`, one row per code and the count 158.
#pragma once

#include <cstddef>

#include "values/dynamic_string.h"

namespace zv::siem::normalizer {

struct MccCountry {
    // Rows are written as {"202", "GR"}: the code is built at compile time, inline.
    // clang-format off
    template <size_t N>
        requires(N == 4)
    constexpr MccCountry(const char (&mccText)[N], const char* countryText) noexcept
        : mcc(utils::DynamicString::InlineLiteral{}, mccText), country(countryText) {}
    // clang-format on

    utils::DynamicString mcc;  // three ASCII digits
    const char* country;       // two upper-case letters, a literal the row does not own
};

inline constexpr size_t kMccCountryCount = 158;

extern const MccCountry kMccCountries[kMccCountryCount];

}  // namespace zv::siem::normalizer
