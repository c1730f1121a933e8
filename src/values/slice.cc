#include "values/slice.h"

namespace zv::siem::utils {

bool Slice::operator==(const char* text) const noexcept {
    // Byte by byte so that the text is never read past its NUL: a NUL in the text before the
    // slice's end (or a NUL inside the slice) is a difference.
    for (uint64_t i = 0; i < size_; ++i) {
        if (text[i] == '\0' || text[i] != data_[i]) return false;
    }
    return text[size_] == '\0';
}

}  // namespace zv::siem::utils
