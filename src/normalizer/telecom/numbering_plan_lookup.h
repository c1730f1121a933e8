// Numbering-plan lookups: the country of an IMSI's mobile country code (MccLookup), and the
// country, country code and operator of a telephone number written as its country code followed
// by the national number (MsisdnLookup). A lookup is made for one text, never fails, copies no
// row and points into its table, which must outlive it; the table's end stands for "not found".
// The tables default to kMccCountries and kMsisdnPrefixes; another table must keep their order
// (ascending byte order of the keys, a text that begins another first) and one row per key.
#pragma once

#include <cstdint>
#include <span>
#include <utility>

#include "normalizer/telecom/mcc_countries.h"
#include "normalizer/telecom/msisdn_prefixes.h"
#include "values/dynamic_string.h"
#include "values/slice.h"

namespace zv::siem::normalizer {

class MccLookup {
  public:
    // Looks up the first three bytes of the IMSI (fewer when it is shorter); the rest is ignored.
    explicit MccLookup(const utils::DynamicString& imsi,
                       std::span<const MccCountry> table = kMccCountries);

    bool found() const noexcept { return row_ != end_; }
    // The found row, or the table's end.
    const MccCountry* row() const noexcept { return row_; }
    // A copy of the found row's mcc; call only when found().
    utils::DynamicString foundRowKey() const { return row_->mcc; }

  private:
    const MccCountry* row_;
    const MccCountry* end_;
};

// The rows of one country code: first row and one past the last.
using MsisdnRun = std::pair<const MsisdnPrefix*, const MsisdnPrefix*>;

class MsisdnLookup {
  public:
    // Chooses the longest country code that begins the number, then within its run the row with
    // the longest prefix (the empty one included) of the rest; finds nothing when nothing
    // follows the country code, and never falls back to a shorter country code.
    explicit MsisdnLookup(const utils::DynamicString& number,
                          std::span<const MsisdnPrefix> table = kMsisdnPrefixes);

    bool found() const noexcept { return row_ != end_; }
    // The found row, or the table's end.
    const MsisdnPrefix* row() const noexcept { return row_; }
    // A copy of the found row's countryCode; call only when found().
    utils::DynamicString foundRowKey() const { return row_->countryCode; }

  private:
    const MsisdnPrefix* row_;
    const MsisdnPrefix* end_;
};

// The row of [first, last), one run, whose prefix is the longest that begins `rest` (the number
// after its country code); `last` when none does or `rest` is empty.
const MsisdnPrefix* findLongestPrefix(utils::Slice rest, const MsisdnPrefix* first,
                                      const MsisdnPrefix* last);

// Narrowing by one byte. The entries of [first, last) are in ascending byte order of their keys
// (a run's key: the countryCode of its first row; a row's key: its prefix) and agree in their
// first i bytes. Relative to byte c at position i an entry is before (no byte i, or a smaller
// one), equal or after; the lower bound is the first entry not before c, the upper bound the
// first entry after c, and the equal range lies between them.
const MsisdnRun* lowerBoundByCountryCodeChar(const MsisdnRun* first, const MsisdnRun* last, char c,
                                             uint64_t i);
const MsisdnRun* upperBoundByCountryCodeChar(const MsisdnRun* first, const MsisdnRun* last, char c,
                                             uint64_t i);
std::pair<const MsisdnRun*, const MsisdnRun*> equalRangeByCountryCodeChar(const MsisdnRun* first,
                                                                          const MsisdnRun* last,
                                                                          char c, uint64_t i);
const MsisdnPrefix* lowerBoundByPrefixChar(const MsisdnPrefix* first, const MsisdnPrefix* last,
                                           char c, uint64_t i);
const MsisdnPrefix* upperBoundByPrefixChar(const MsisdnPrefix* first, const MsisdnPrefix* last,
                                           char c, uint64_t i);
std::pair<const MsisdnPrefix*, const MsisdnPrefix*> equalRangeByPrefixChar(
    const MsisdnPrefix* first, const MsisdnPrefix* last, char c, uint64_t i);

}  // namespace zv::siem::normalizer
