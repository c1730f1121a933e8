#include "brennick/src/command_line.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace zv::siem::brennick {
namespace {

enum class TokenKind { Option, Argument };

struct Token {
    TokenKind kind;
    std::string text;
};

// Splits the program arguments into option and argument tokens. Empty arguments are skipped. An
// argument that starts with "-" is an option: "--name=value", "-n:value" and "--name value" (one
// argument) split at the first "=", ":" or blank into the option and its value; "-abc" stands for
// "-a", "-b", "-c".
std::vector<Token> tokenize(int argc, const char* const* argv) {
    std::vector<Token> tokens;
    for (int i = 1; i < argc; ++i) {
        const std::string_view next = argv[i];
        if (next.empty()) continue;
        if (next[0] != '-') {
            tokens.push_back({TokenKind::Argument, std::string(next)});
            continue;
        }
        const size_t delimiter = next.find_first_of(" :=");
        if (delimiter != std::string_view::npos) {
            tokens.push_back({TokenKind::Option, std::string(next.substr(0, delimiter))});
            tokens.push_back({TokenKind::Argument, std::string(next.substr(delimiter + 1))});
        } else if (next.size() > 2 && next[1] != '-') {
            for (size_t c = 1; c < next.size(); ++c) {
                tokens.push_back({TokenKind::Option, std::string{'-', next[c]}});
            }
        } else {
            tokens.push_back({TokenKind::Option, std::string(next)});
        }
    }
    return tokens;
}

std::string fileNameOf(const char* path) {
    if (path == nullptr) return {};
    const std::string_view whole = path;
    const size_t slash = whole.find_last_of("\\/");
    return std::string(slash == std::string_view::npos ? whole : whole.substr(slash + 1));
}

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
bool breaksBefore(char c) { return std::strchr("[({<|", c) != nullptr && c != '\0'; }
bool breaksAfter(char c) { return std::strchr("])}>.,:;*+-=&/\\", c) != nullptr && c != '\0'; }

}  // namespace

Parser& Parser::exeName(std::string& target) {
    exeName_ = &target;
    return *this;
}

Parser& Parser::help(bool& target) {
    options_.push_back({OptionKind::Help,
                        {"-?", "-h", "--help"},
                        {},
                        "display usage information",
                        [&target](bool value) { target = value; },
                        {}});
    return *this;
}

Parser& Parser::flag(Names names, bool& target, std::string description) {
    return flag(
        names, [&target](bool value) { target = value; }, std::move(description));
}

Parser& Parser::flag(Names names, FlagHandler handler, std::string description) {
    options_.push_back({OptionKind::Flag,
                        {names.begin(), names.end()},
                        {},
                        std::move(description),
                        std::move(handler),
                        {}});
    return *this;
}

Parser& Parser::option(Names names, std::string hint, std::string& target,
                       std::string description) {
    return option(
        names, std::move(hint), [&target](const std::string& value) { target = value; },
        std::move(description));
}

Parser& Parser::option(Names names, std::string hint, ValueHandler handler,
                       std::string description) {
    options_.push_back({OptionKind::Value,
                        {names.begin(), names.end()},
                        std::move(hint),
                        std::move(description),
                        {},
                        std::move(handler)});
    return *this;
}

Parser& Parser::argument(std::string hint, std::string& target, bool required) {
    arguments_.push_back({std::move(hint), &target, required});
    return *this;
}

ParseResult Parser::parse(int argc, const char* const* argv) const {
    // With no program arguments at all there is no executable path to read.
    if (exeName_ != nullptr) *exeName_ = fileNameOf(argc > 0 ? argv[0] : nullptr);
    const std::vector<Token> tokens = tokenize(argc, argv);
    std::vector<bool> optionUsed(options_.size());
    std::vector<bool> argumentUsed(arguments_.size());

    for (size_t t = 0; t < tokens.size();) {
        const Token& token = tokens[t];
        bool taken = false;
        for (size_t o = 0; o < options_.size() && !taken; ++o) {
            const Option& option = options_[o];
            if (optionUsed[o] || token.kind != TokenKind::Option) continue;
            if (std::find(option.names.begin(), option.names.end(), token.text) ==
                option.names.end()) {
                continue;
            }
            optionUsed[o] = true;
            taken = true;
            if (option.kind == OptionKind::Value) {
                if (t + 1 == tokens.size() || tokens[t + 1].kind != TokenKind::Argument) {
                    return ParseResult::error("Expected argument following " + token.text);
                }
                option.onValue(tokens[t + 1].text);
                t += 2;
            } else {
                option.onFlag(true);
                if (option.kind == OptionKind::Help) return ParseResult::ok();
                t += 1;
            }
        }
        for (size_t a = 0; a < arguments_.size() && !taken; ++a) {
            if (argumentUsed[a] || token.kind != TokenKind::Argument) continue;
            argumentUsed[a] = true;
            taken = true;
            *arguments_[a].target = token.text;
            t += 1;
        }
        if (!taken) return ParseResult::error("Unrecognised token: " + token.text);
    }
    return ParseResult::ok();
}

std::vector<std::string> wrapColumn(const std::string& text, size_t width) {
    std::vector<std::string> lines;
    const size_t size = text.size();
    // A line may end at position `at` when the text ends there, a blank follows a non-blank,
    // an opening bracket follows, or punctuation precedes.
    const auto isBoundary = [&](size_t at) {
        return at == size || (isBlank(text[at]) && !isBlank(text[at - 1])) ||
               breaksBefore(text[at]) || breaksAfter(text[at - 1]);
    };
    size_t position = 0;
    while (position < size) {
        size_t end = text.find('\n', position);
        if (end == std::string::npos) end = size;
        size_t length;
        bool cut = false;
        // A rest shorter than the width is one line; otherwise the line ends at the last
        // boundary within the width (the end of the text counts as one).
        if (end < position + width) {
            length = end - position;
        } else {
            length = width;
            while (length > 0 && !isBoundary(position + length)) --length;
            while (length > 0 && isBlank(text[position + length - 1])) --length;
            if (length == 0) {
                cut = true;
                length = width - 1;
            }
        }
        lines.push_back(text.substr(position, length) + (cut ? "-" : ""));
        position += length;
        if (position < size && text[position] == '\n') {
            ++position;
        } else {
            while (position < size && isBlank(text[position])) ++position;
        }
    }
    return lines;
}

void Parser::writeUsage(std::ostream& out) const {
    if (exeName_ != nullptr && !exeName_->empty()) {
        out << "usage:\n  " << *exeName_ << " ";
        bool required = true;
        for (size_t a = 0; a < arguments_.size(); ++a) {
            if (a != 0) out << " ";
            if (!arguments_[a].required && required) {
                out << "[";
                required = false;
            }
            out << "<" << arguments_[a].hint << ">";
        }
        if (!required) out << "]";
        if (!options_.empty()) out << " options";
        out << "\n\nwhere options are:" << std::endl;
    }

    // The left column holds the names and hint after two blanks, as wide as the longest such
    // text plus two but at most half the console; four blanks separate it from the descriptions,
    // which take the rest of the console but for three characters.
    constexpr size_t kIndent = 2;
    constexpr size_t kGap = 4;
    std::vector<std::string> optionTexts;
    size_t leftWidth = 0;
    for (const Option& option : options_) {
        std::string text;
        for (const std::string& name : option.names) {
            if (!text.empty()) text += ", ";
            text += name;
        }
        if (!option.hint.empty()) text += " <" + option.hint + ">";
        leftWidth = std::max(leftWidth, text.size() + 2);
        optionTexts.push_back(std::move(text));
    }
    leftWidth = std::min(leftWidth, kConsoleWidth / 2);
    const size_t rightWidth = kConsoleWidth - 7 - leftWidth;

    for (size_t o = 0; o < options_.size(); ++o) {
        const std::vector<std::string> left = wrapColumn(optionTexts[o], leftWidth - kIndent);
        const std::vector<std::string> right = wrapColumn(options_[o].description, rightWidth);
        const size_t rows = std::max(left.size(), right.size());
        for (size_t r = 0; r < rows; ++r) {
            if (r != 0) out << "\n";
            // Padding is written only before text that follows it, so no line ends in blanks.
            std::string line;
            size_t padding = 0;
            if (r < left.size()) {
                line.assign(kIndent, ' ');
                line += left[r];
                padding = leftWidth - std::min(leftWidth, line.size());
            } else {
                padding = leftWidth;
            }
            if (r < right.size()) line.append(padding + kGap, ' ').append(right[r]);
            out << line;
        }
        out << std::endl;
    }
}

}  // namespace zv::siem::brennick
