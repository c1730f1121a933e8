// A small command-line parser: the executable-name component, options (flags, the help flag that
// ends parsing, options that take a value) and positional arguments, and the usage text in two
// columns for an 80-character console. Components match in the order they were added, each at
// most once. The parser keeps references to the variables and handlers it sets: they must
// outlive every parse. Errors that a handler throws leave parse() unchanged.
#pragma once

#include <functional>
#include <initializer_list>
#include <ostream>
#include <string>
#include <vector>

namespace zv::siem::brennick {

// The outcome of a parse: success, or the text of the command-line error.
class ParseResult {
  public:
    static ParseResult ok() { return ParseResult(true, {}); }
    static ParseResult error(std::string message) { return ParseResult(false, std::move(message)); }

    explicit operator bool() const { return ok_; }
    const std::string& errorMessage() const { return errorMessage_; }

  private:
    ParseResult(bool ok, std::string message) : ok_(ok), errorMessage_(std::move(message)) {}

    bool ok_;
    std::string errorMessage_;
};

class Parser {
  public:
    using FlagHandler = std::function<void(bool)>;
    using ValueHandler = std::function<void(const std::string&)>;
    using Names = std::initializer_list<const char*>;

    static constexpr size_t kConsoleWidth = 80;

    // Receives the file name of the executable: the first program argument without everything
    // up to its last "/" or "\"; empty when there are no program arguments at all.
    Parser& exeName(std::string& target);
    // "-?", "-h", "--help": sets the flag and ends the parse successfully; later arguments are
    // not examined.
    Parser& help(bool& target);
    // An option without a value; sets the flag or calls the handler with true.
    Parser& flag(Names names, bool& target, std::string description);
    Parser& flag(Names names, FlagHandler handler, std::string description);
    // An option followed by its value (the next argument, or joined as "--opt=value",
    // "-opt:value").
    Parser& option(Names names, std::string hint, std::string& target, std::string description);
    Parser& option(Names names, std::string hint, ValueHandler handler, std::string description);
    // A positional argument. A required one only shapes the usage line: its absence is left to
    // the caller.
    Parser& argument(std::string hint, std::string& target, bool required);

    // Parses the program arguments from left to right. Errors: "Unrecognised token: " and the
    // argument that no component takes (also an option given twice or a surplus positional
    // argument); "Expected argument following " and the option whose value is missing.
    ParseResult parse(int argc, const char* const* argv) const;

    // The usage text: a header naming the executable (left out while its name is empty), then
    // one row per option, names and hint on the left, the description wrapped on the right.
    void writeUsage(std::ostream& out) const;

  private:
    enum class OptionKind { Flag, Help, Value };
    struct Option {
        OptionKind kind;
        std::vector<std::string> names;
        std::string hint;
        std::string description;
        FlagHandler onFlag;
        ValueHandler onValue;
    };
    struct Argument {
        std::string hint;
        std::string* target;
        bool required;
    };

    std::string* exeName_ = nullptr;
    std::vector<Option> options_;
    std::vector<Argument> arguments_;
};

// One column of the usage text: the text broken into lines of at most `width` bytes, at blanks,
// after punctuation and before an opening bracket; a word longer than the width is cut and
// marked with "-". No line ends in a blank; the blanks at a break are dropped.
std::vector<std::string> wrapColumn(const std::string& text, size_t width);

}  // namespace zv::siem::brennick
