// The conversion handlers: to text, to a boolean, to a number from decimal, octal or hexadecimal
// text, to a float, and from a duration text to seconds. Each replaces s0 with its result; a value
// that cannot be converted gives NIL, never an error.
#include <cassert>
#include <cmath>
#include <cstdint>
#include <locale>
#include <regex>
#include <stdexcept>

#include "qzinterpreter/vm/namespace_lookup.h"
#include "qzinterpreter/vm/virtual_machine.h"
#include "values/value_text.h"

namespace zv::siem::qzinterpreter {
namespace {

using utils::Dynamic;

// The environment's locale; a locale name that the platform does not know falls back to the
// classic one instead of ending the run.
const std::locale& userLocale() {
    static const std::locale locale = [] {
        try {
            return std::locale("");
        } catch (const std::runtime_error&) {
            return std::locale::classic();
        }
    }();
    return locale;
}

// Whether the bytes, upper-cased by the user's locale, equal the upper-case literal of the same
// length.
bool matchesUpperCase(const char* data, const char* literal, uint64_t length) {
    const auto& ctype = std::use_facet<std::ctype<char>>(userLocale());
    for (uint64_t i = 0; i < length; ++i) {
        if (ctype.toupper(data[i]) != literal[i]) return false;
    }
    return true;
}

// The whole duration text: "[ddd]d " days, hours with an optional 'h', minutes with 'm' and
// seconds with 's', each after a colon.
const std::regex& durationPattern() {
    static const std::regex pattern(R"(\s*(?:(\d{1,3})d )?(\d{1,5})h?:(\d{1,2})m?:(\d{1,2})s?)");
    return pattern;
}

// The longest text that the pattern can match once its leading blanks are gone: "999d " (5),
// "99999h" (6), ":99m" (4), ":99s" (4).
constexpr uint64_t kLongestDuration = 19;

// Whether the pattern's \s takes the byte: the classification of the regex engine's own traits.
bool isRegexBlank(char c) {
    static const struct Table {
        bool blank[256] = {};
        Table() {
            const std::regex_traits<char> traits;
            const char name[] = "s";
            const auto space = traits.lookup_classname(name, name + 1);
            for (int b = 0; b < 256; ++b) blank[b] = traits.isctype(static_cast<char>(b), space);
        }
    } table;
    return table.blank[static_cast<unsigned char>(c)];
}

int64_t groupNumber(const std::csub_match& group) {
    int64_t number = 0;
    for (const char digit : std::string_view(group.first, group.length())) {
        number = number * 10 + (digit - '0');
    }
    return number;
}

// Seconds of a duration text, or -1 when the text is no duration. The standard engine recurses
// once per character, so leading blanks are skipped here and only texts short enough to be a
// duration reach it; the results are those of the pattern over the whole text.
int64_t durationSeconds(const Dynamic::String& text) {
    const char* first = text.data();
    const char* last = text.end();
    while (first != last && isRegexBlank(*first)) ++first;
    if (static_cast<uint64_t>(last - first) > kLongestDuration) return -1;
    std::cmatch groups;
    if (!std::regex_match(first, last, groups, durationPattern())) return -1;
    const int64_t days = groups[1].matched ? groupNumber(groups[1]) : 0;
    return ((days * 24 + groupNumber(groups[2])) * 60 + groupNumber(groups[3])) * 60 +
           groupNumber(groups[4]);
}

// A FLOAT truncated toward zero; NaN and values outside the NUMBER range give INT64_MIN.
int64_t truncateFloat(double value) {
    constexpr double kTwoTo63 = 9223372036854775808.0;
    if (std::isnan(value) || value < -kTwoTo63 || value >= kTwoTo63) return INT64_MIN;
    return static_cast<int64_t>(value);
}

// The integer conversions of a STRING in the given base, of a FLOAT only in base 10; false when
// the value gives no number (a NUMBER gives itself).
bool numberOf(const Dynamic& value, int base, int64_t& number) noexcept {
    switch (value.kind()) {
        case Dynamic::NUMBER:
            number = value.asNumber();
            return true;
        case Dynamic::FLOAT:
            if (base != 10) return false;
            number = truncateFloat(value.asFloat());
            return true;
        case Dynamic::STRING:
            // Texts that are no number are common ("-" for a missing port): no exception.
            return value.asString().tryToInt64(number, base);
        default:
            return false;
    }
}

void convertToNumber(VmState& state, int base) {
    ValueStack& stack = state.stack;
    const Dynamic& value = stack.topValue();
    if (value.kind() == Dynamic::NUMBER) return;
    int64_t number;
    if (numberOf(value, base, number)) {
        stack.replaceTopWithValue(Dynamic(number));
    } else {
        stack.replaceTopWithReference(&state.program->nilConstant());
    }
}

}  // namespace

void VirtualMachine::execToString(const Instruction&, VmState& state) {
    ValueStack& stack = state.stack;
    const Dynamic& value = stack.topValue();
    switch (value.kind()) {
        case Dynamic::STRING:
            return;
        case Dynamic::BOOL:
            stack.replaceTopWithValue(Dynamic(value.asBool() ? "true" : "false"));
            return;
        case Dynamic::NUMBER:
            stack.replaceTopWithValue(Dynamic(utils::toString(value.asNumber())));
            return;
        case Dynamic::FLOAT:
            stack.replaceTopWithValue(Dynamic(utils::toString(value.asFloat())));
            return;
        case Dynamic::DATETIME:
            stack.replaceTopWithValue(Dynamic(utils::dateTimeText(value.asDateTime())));
            return;
        case Dynamic::NIL:
        case Dynamic::SLICE:
        case Dynamic::DICTIONARY:
        case Dynamic::LIST:
            stack.replaceTopWithReference(&state.program->nilConstant());
            return;
    }
    assert(!"unknown kind");
}

void VirtualMachine::execToBool(const Instruction&, VmState& state) {
    ValueStack& stack = state.stack;
    const Program& program = *state.program;
    const Dynamic& value = stack.topValue();
    switch (value.kind()) {
        case Dynamic::NIL:
            stack.replaceTopWithReference(&program.falseConstant());
            return;
        case Dynamic::BOOL:
            return;
        case Dynamic::NUMBER:
            stack.replaceTopWithValue(Dynamic(value.asNumber() != 0));
            return;
        case Dynamic::STRING: {
            userLocale();
            const Dynamic::String& text = value.asString();
            if (text.length() == 0) {
                stack.replaceTopWithReference(&program.falseConstant());
            } else if (text.length() == 1) {
                stack.replaceTopWithValue(Dynamic(text[0] != '0'));
            } else if (text.length() == 5) {
                stack.replaceTopWithValue(Dynamic(!matchesUpperCase(text.data(), "FALSE", 5)));
            } else {
                stack.replaceTopWithReference(&program.trueConstant());
            }
            return;
        }
        case Dynamic::FLOAT:
        case Dynamic::SLICE:
        case Dynamic::DICTIONARY:
        case Dynamic::LIST:
        case Dynamic::DATETIME:
            stack.replaceTopWithReference(&program.trueConstant());
            return;
    }
    assert(!"unknown kind");
}

void VirtualMachine::execToNumber(const Instruction&, VmState& state) {
    convertToNumber(state, 10);
}

// x = number(y) in one step: PushVar y, ToNumber, StoreVar x without the stack.
void VirtualMachine::execStoreNumberOfVar(const Instruction& instruction, VmState& state) {
    const Program& program = *state.program;
    const ProgramVariable& destination = program.variableAt(instruction.firstId());
    const Dynamic* source = findVariable(state, program.variableAt(instruction.secondId()));
    Dynamic::Dictionary& ns = state.namespaceAt(destination.namespaceIndex);
    int64_t number;
    if (source != nullptr && numberOf(*source, 10, number)) {
        ns.insertOrAssign(destination.name, Dynamic(number));
    } else {
        ns.erase(destination.name);
    }
}

void VirtualMachine::execStr8ToNumber(const Instruction&, VmState& state) {
    convertToNumber(state, 8);
}

void VirtualMachine::execStr16ToNumber(const Instruction&, VmState& state) {
    convertToNumber(state, 16);
}

void VirtualMachine::execToFloat(const Instruction&, VmState& state) {
    ValueStack& stack = state.stack;
    const Dynamic& value = stack.topValue();
    if (value.kind() == Dynamic::FLOAT) return;
    if (value.kind() == Dynamic::NUMBER) {
        stack.replaceTopWithValue(Dynamic(static_cast<double>(value.asNumber())));
        return;
    }
    if (value.kind() == Dynamic::STRING) {
        double number;
        if (!value.asString().tryToDouble(number)) {
            stack.replaceTopWithReference(&state.program->nilConstant());
            return;
        }
        stack.replaceTopWithValue(Dynamic(number));
        return;
    }
    stack.replaceTopWithReference(&state.program->nilConstant());
}

void VirtualMachine::execDuration(const Instruction&, VmState& state) {
    ValueStack& stack = state.stack;
    const Dynamic& value = stack.topValue();
    if (value.kind() == Dynamic::NUMBER) return;
    if (value.kind() == Dynamic::STRING) {
        const int64_t seconds = durationSeconds(value.asString());
        if (seconds >= 0) {
            stack.replaceTopWithValue(Dynamic(seconds));
            return;
        }
    }
    stack.replaceTopWithReference(&state.program->nilConstant());
}

}  // namespace zv::siem::qzinterpreter
