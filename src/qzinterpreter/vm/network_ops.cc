// Network builtins: the loose IPv4 and IPv6 text tests, IPv4 numbers to text, and membership of
// an IPv4 address in a subnet; with the two parsers of address and subnet texts.
#include <cstdint>
#include <cstdio>
#include <regex>
#include <string>

#include "qzinterpreter/vm/ipv4.h"
#include "qzinterpreter/vm/virtual_machine.h"
#include "values/ascii.h"

namespace zv::siem::qzinterpreter {

using utils::Dynamic;

namespace {

const std::regex& ipv4Pattern() {
    static const std::regex pattern(R"([0-2]?\d{1,2}(?:\.[0-2]?\d{1,2}){3})");
    return pattern;
}

const std::regex& ipv6Pattern() {
    static const std::regex pattern(R"((?:[a-fA-F0-9]{0,4}:){2,7}[a-fA-F0-9]{0,4})");
    return pattern;
}

// The whole text up to its first NUL matches the pattern.
bool matchesWholly(const Dynamic::String& text, const std::regex& pattern) {
    const char* begin = text.data();
    return std::regex_match(begin, begin + std::char_traits<char>::length(begin), pattern);
}

// One "%d" field: blanks, an optional sign, at least one digit. Out is the value when it lies in
// 0 to 255 (-0 included); false for no digits or any other value, however many digits it has.
bool readOctet(const char*& p, uint32_t& out) noexcept {
    // Blanks as the standard formatted input skips them.
    while (utils::isAsciiSpace(*p)) ++p;
    bool negative = false;
    if (*p == '+' || *p == '-') negative = *p++ == '-';
    if (!utils::isAsciiDigit(*p)) return false;
    uint32_t value = 0;
    for (; utils::isAsciiDigit(*p); ++p) {
        if (value <= 255) value = value * 10 + static_cast<uint32_t>(*p - '0');
    }
    if (value > 255 || (negative && value != 0)) return false;
    out = value;
    return true;
}

Dynamic ipv4Text(uint32_t address) {
    char text[16];
    const int n = std::snprintf(text, sizeof text, "%u.%u.%u.%u", address >> 24,
                                (address >> 16) & 0xFF, (address >> 8) & 0xFF, address & 0xFF);
    return Dynamic(Dynamic::String(text, static_cast<size_t>(n)));
}

void replaceWithNil(VmState& state) noexcept {
    state.stack.replaceTopWithReference(&state.program->nilConstant());
}

}  // namespace

IPv4Subnet parseSubnet(const Dynamic::String& text) {
    // Each field has at most three (two) characters, so the scan cannot overflow.
    int octet[4];
    int prefix;
    if (std::sscanf(text.data(), "%3d.%3d.%3d.%3d/%2d", &octet[0], &octet[1], &octet[2], &octet[3],
                    &prefix) != 5) {
        return {};
    }
    uint32_t network = 0;
    for (int value : octet) {
        if (static_cast<unsigned>(value) > 255) return {};
        network = network << 8 | static_cast<uint32_t>(value);
    }
    if (static_cast<unsigned>(prefix) > 32) return {};
    const uint32_t mask = prefix == 0 ? 0 : ~uint32_t{0} << (32 - prefix);
    if ((network & ~mask) != 0) return {};
    return {network, mask};
}

uint32_t parseIPv4(const Dynamic::String& text) {
    const char* p = text.data();
    uint32_t address = 0;
    for (int i = 0; i < 4; ++i) {
        if (i > 0 && *p++ != '.') return 0;
        uint32_t octet;
        if (!readOctet(p, octet)) return 0;
        address = address << 8 | octet;
    }
    return address;
}

void VirtualMachine::execIsIPv4(const Instruction&, VmState& state) {
    const Dynamic& top = state.stack.topValue();
    if (top.kind() == Dynamic::NUMBER) {
        const int64_t n = top.asNumber();
        if (n < 0 || n > 0xFFFFFFFFll) return replaceWithNil(state);
        return state.stack.replaceTopWithValue(ipv4Text(static_cast<uint32_t>(n)));
    }
    if (top.kind() == Dynamic::STRING && matchesWholly(top.asString(), ipv4Pattern())) return;
    replaceWithNil(state);
}

void VirtualMachine::execIsIPv6(const Instruction&, VmState& state) {
    const Dynamic& top = state.stack.topValue();
    if (top.kind() == Dynamic::STRING && matchesWholly(top.asString(), ipv6Pattern())) return;
    replaceWithNil(state);
}

void VirtualMachine::execInSubnet(const Instruction&, VmState& state) {
    const Dynamic& address = state.stack.valueAt(0);
    const Dynamic& subnet = state.stack.valueAt(1);
    const bool inside = address.kind() == Dynamic::STRING && subnet.kind() == Dynamic::STRING &&
                        parseSubnet(subnet.asString()).contains(parseIPv4(address.asString()));
    state.stack.popValue();
    state.stack.replaceTopWithValue(Dynamic(inside));
}

void VirtualMachine::execInConstSubnet(const Instruction& instruction, VmState& state) {
    const Dynamic& address = state.stack.topValue();
    const bool inside = address.kind() == Dynamic::STRING &&
                        state.program->subnetAt(static_cast<uint64_t>(instruction.operand))
                            .contains(parseIPv4(address.asString()));
    state.stack.replaceTopWithValue(Dynamic(inside));
}

}  // namespace zv::siem::qzinterpreter
