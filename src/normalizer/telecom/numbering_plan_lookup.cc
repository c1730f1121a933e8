#include "normalizer/telecom/numbering_plan_lookup.h"

#include <algorithm>
#include <string_view>
#include <tuple>
#include <vector>

namespace zv::siem::normalizer {

namespace {

enum class CharClass { Before, Equal, After };

CharClass classify(const utils::DynamicString& key, char c, uint64_t i) {
    if (key.length() <= i) return CharClass::Before;
    const auto mine = static_cast<unsigned char>(key[i]);
    const auto theirs = static_cast<unsigned char>(c);
    if (mine < theirs) return CharClass::Before;
    return mine == theirs ? CharClass::Equal : CharClass::After;
}

const utils::DynamicString& keyOf(const MsisdnRun& run) { return run.first->countryCode; }
const utils::DynamicString& keyOf(const MsisdnPrefix& row) { return row.prefix; }

// Keys of exactly i bytes sort first and the rest by their byte i, so the three classes are
// contiguous and in order: each bound is a plain bisection on the class.
template <class T>
const T* lowerBound(const T* first, const T* last, char c, uint64_t i) {
    return std::partition_point(first, last, [&](const T& entry) {
        return classify(keyOf(entry), c, i) == CharClass::Before;
    });
}

template <class T>
const T* upperBound(const T* first, const T* last, char c, uint64_t i) {
    return std::partition_point(first, last, [&](const T& entry) {
        return classify(keyOf(entry), c, i) != CharClass::After;
    });
}

// Bisects until an equal entry is met, then finds the lower bound to its left and the upper
// bound to its right.
template <class T>
std::pair<const T*, const T*> equalRange(const T* first, const T* last, char c, uint64_t i) {
    while (first < last) {
        const T* middle = first + (last - first) / 2;
        switch (classify(keyOf(*middle), c, i)) {
            case CharClass::Before:
                first = middle + 1;
                break;
            case CharClass::After:
                last = middle;
                break;
            case CharClass::Equal:
                return {lowerBound(first, middle, c, i), upperBound(middle + 1, last, c, i)};
        }
    }
    return {first, first};
}

}  // namespace

const MsisdnRun* lowerBoundByCountryCodeChar(const MsisdnRun* first, const MsisdnRun* last, char c,
                                             uint64_t i) {
    return lowerBound(first, last, c, i);
}

const MsisdnRun* upperBoundByCountryCodeChar(const MsisdnRun* first, const MsisdnRun* last, char c,
                                             uint64_t i) {
    return upperBound(first, last, c, i);
}

std::pair<const MsisdnRun*, const MsisdnRun*> equalRangeByCountryCodeChar(const MsisdnRun* first,
                                                                          const MsisdnRun* last,
                                                                          char c, uint64_t i) {
    return equalRange(first, last, c, i);
}

const MsisdnPrefix* lowerBoundByPrefixChar(const MsisdnPrefix* first, const MsisdnPrefix* last,
                                           char c, uint64_t i) {
    return lowerBound(first, last, c, i);
}

const MsisdnPrefix* upperBoundByPrefixChar(const MsisdnPrefix* first, const MsisdnPrefix* last,
                                           char c, uint64_t i) {
    return upperBound(first, last, c, i);
}

std::pair<const MsisdnPrefix*, const MsisdnPrefix*> equalRangeByPrefixChar(
    const MsisdnPrefix* first, const MsisdnPrefix* last, char c, uint64_t i) {
    return equalRange(first, last, c, i);
}

MccLookup::MccLookup(const utils::DynamicString& imsi, std::span<const MccCountry> table)
    : row_(table.data() + table.size()), end_(row_) {
    const utils::Slice key = imsi.slice(0, 3);
    const MccCountry* first = table.data();
    const MccCountry* candidate = std::lower_bound(
        first, end_, key, [](const MccCountry& row, const utils::Slice& k) { return row.mcc < k; });
    if (candidate != end_ && candidate->mcc.view() == std::string_view(key.data(), key.size())) {
        row_ = candidate;
    }
}

MsisdnLookup::MsisdnLookup(const utils::DynamicString& number, std::span<const MsisdnPrefix> table)
    : row_(table.data() + table.size()), end_(row_) {
    // A run begins wherever the country code differs from that of the row that began the
    // current one; the table keeps each code's rows together, so this makes one run per code.
    std::vector<MsisdnRun> runs;
    for (const MsisdnPrefix* row = table.data(); row != end_;) {
        const MsisdnPrefix* begin = row;
        const std::string_view code = begin->countryCode.view();
        while (row != end_ && row->countryCode.view() == code) ++row;
        runs.emplace_back(begin, row);
    }

    // The runs whose code agrees with the number so far; a code that ends where the number has
    // been read is the first run of the narrowed range, and the last one seen is the longest.
    const MsisdnRun* first = runs.data();
    const MsisdnRun* last = first + runs.size();
    const MsisdnRun* candidate = nullptr;
    for (uint64_t j = 0; j < number.length() && first != last; ++j) {
        std::tie(first, last) = equalRangeByCountryCodeChar(first, last, number[j], j);
        if (first != last && first->first->countryCode.length() == j + 1) candidate = first;
    }
    if (candidate == nullptr) return;

    const utils::Slice rest = number.slice(candidate->first->countryCode.length());
    const MsisdnPrefix* found = findLongestPrefix(rest, candidate->first, candidate->second);
    if (found != candidate->second) row_ = found;
}

const MsisdnPrefix* findLongestPrefix(utils::Slice rest, const MsisdnPrefix* first,
                                      const MsisdnPrefix* last) {
    const MsisdnPrefix* const end = last;
    if (rest.size() == 0 || first == last) return end;
    const MsisdnPrefix* result = first->prefix.empty() ? first : end;
    for (uint64_t i = 0; i < rest.size() && first != last; ++i) {
        std::tie(first, last) = equalRangeByPrefixChar(first, last, rest[i], i);
        if (first != last && first->prefix.length() == i + 1) result = first;
    }
    return result;
}

}  // namespace zv::siem::normalizer
