// The decimal texts "00" to "99" in one table, for writers of numbers and date-times that put down
// two digits a step: the pair of a value v below 100 starts at kDigitPairs + 2 * v.
#pragma once

namespace zv::siem::utils {

inline constexpr char kDigitPairs[] =
    "0001020304050607080910111213141516171819202122232425262728293031323334353637383940414243444546"
    "4748495051525354555657585960616263646566676869707172737475767778798081828384858687888990919293"
    "949596979899";
static_assert(sizeof kDigitPairs == 2 * 100 + 1, "a pair for each value below 100, and the NUL");

}  // namespace zv::siem::utils
