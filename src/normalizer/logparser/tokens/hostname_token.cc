#include "normalizer/logparser/tokens/hostname_token.h"

#include "values/ascii.h"

namespace zv::siem::normalizer::logparser::core {

namespace {

enum class ByteClass { Letter, Digit, Joiner, Dot, Stop };

// Bytes read as signed chars: nothing from 0x80 up is a letter or digit; the end reads as 0.
ByteClass classify(char c) {
    if (utils::isAsciiLetter(c)) return ByteClass::Letter;
    if (utils::isAsciiDigit(c)) return ByteClass::Digit;
    if (c == '-' || c == '_') return ByteClass::Joiner;
    if (c == '.') return ByteClass::Dot;
    return ByteClass::Stop;
}

bool isLabelCharacter(ByteClass c) {
    return c == ByteClass::Letter || c == ByteClass::Digit || c == ByteClass::Joiner;
}

constexpr int kMaxLabel = 61;

// F: a first label that began with a digit; L: a label that began with a letter; G: a later
// label that began with a digit; DL and DG: just after a dot that follows an L, resp. F or G label.
enum class State { F, L, G, DL, DG };

}  // namespace

bool HostnameTokenParser::exec() {
    State state;
    int length = 1;  // characters of the current label
    switch (classify(peek())) {
        case ByteClass::Letter:
            state = State::L;
            ++cursor_;
            break;
        case ByteClass::Digit:
            state = State::F;
            ++cursor_;
            pushMark();
            break;
        default:
            ++cursor_;
            return false;
    }
    // Marks hold the last positions where the text read so far is a host name that the current
    // state cannot yet confirm (after a digit-first label's characters, after a dot that follows a
    // letter-first label); falling back pops the newest.
    for (;;) {
        const ByteClass c = classify(peek());
        switch (state) {
            case State::F:
            case State::L:
            case State::G:
                if (isLabelCharacter(c)) {
                    if (length == kMaxLabel) {
                        if (state == State::G) {
                            popMark();
                        }
                        return true;
                    }
                    ++length;
                    ++cursor_;
                    if (state == State::F) pushMark();
                } else if (c == ByteClass::Dot) {
                    ++cursor_;
                    if (state == State::L) {
                        state = State::DL;
                        pushMark();
                    } else {
                        state = State::DG;
                    }
                } else {
                    if (state == State::G) popMark();
                    return true;
                }
                break;
            case State::DL:
            case State::DG:
                if (c == ByteClass::Letter || c == ByteClass::Digit) {
                    state = c == ByteClass::Letter ? State::L : State::G;
                    length = 1;
                    ++cursor_;
                } else {
                    if (state == State::DG) popMark();
                    return true;
                }
                break;
        }
    }
}

}  // namespace zv::siem::normalizer::logparser::core
