// IPv4 addresses and subnets as the rule language reads them. An address is a uint32 with the
// first octet in the most significant byte. A subnet that cannot be parsed is {network 1, mask 0},
// which no address lies in.
#pragma once

#include <cstdint>

#include "values/dynamic.h"

namespace zv::siem::qzinterpreter {

struct IPv4Subnet {
    uint32_t network = 1;
    uint32_t mask = 0;  // the prefix length's highest bits set; 0 for prefix length 0

    bool contains(uint32_t address) const noexcept { return (address & mask) == network; }
    bool operator==(const IPv4Subnet&) const = default;
};

// "a.b.c.d/p" (text up to the first NUL): octets 0 to 255 of at most three characters, prefix
// 0 to 32 of at most two, blanks allowed before each number, anything after the prefix ignored;
// the network must have no bit outside the mask. Any failure gives {1, 0}.
IPv4Subnet parseSubnet(const utils::Dynamic::String& text);

// "a.b.c.d" (text up to the first NUL), each an optionally signed decimal 0 to 255 after optional
// blanks; anything after the fourth number is ignored. Any failure gives 0.
uint32_t parseIPv4(const utils::Dynamic::String& text);

}  // namespace zv::siem::qzinterpreter
