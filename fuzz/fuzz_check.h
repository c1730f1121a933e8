// Helpers shared by the fuzz targets: splitting an input into the parts a target reads, and the
// check that stops a run with a report when a target's own invariant does not hold (libFuzzer
// then keeps the input as a crash).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <utility>

namespace zv::siem::fuzz {

// The input as text; an empty input still points at a byte, as every reader here expects.
inline std::string_view bytesOf(const uint8_t* data, size_t size) {
    if (size == 0) return std::string_view("", 0);
    return std::string_view(reinterpret_cast<const char*>(data), size);
}

// The bytes before the first NUL and those after it (empty when there is none): the two parts
// of a target that reads, say, a graph and a body. JSON text cannot hold a raw NUL, so the
// separator never cuts a well-formed first part.
inline std::pair<std::string_view, std::string_view> splitAtNul(std::string_view input) {
    const size_t nul = input.find('\0');
    if (nul == std::string_view::npos) return {input, std::string_view()};
    return {input.substr(0, nul), input.substr(nul + 1)};
}

// Reports the broken invariant with the two texts that show it and aborts.
[[noreturn]] inline void failCheck(const char* what, std::string_view first,
                                   std::string_view second) {
    std::fprintf(stderr, "fuzz check failed: %s\n--- first\n%.*s\n--- second\n%.*s\n", what,
                 static_cast<int>(first.size()), first.data(), static_cast<int>(second.size()),
                 second.data());
    std::abort();
}

}  // namespace zv::siem::fuzz
