// TokenParser: the base of the hand-written recognizers. A parser holds the bounds of one text, a
// cursor and two stacks of saved cursor positions (marks); a subclass supplies exec, one forward
// scan. Parsers are cheap and short-lived: every token operation makes a fresh one on its stack.
#pragma once

#include <cassert>
#include <cstddef>
#include <vector>

namespace zv::siem::normalizer::logparser::core {

// A stack of positions that lives in the parser object for the usual few entries and spills to
// the heap only when a scan pushes more (a long label, for instance).
class MarkStack {
  public:
    bool empty() const noexcept { return size_ == 0; }
    size_t size() const noexcept { return size_; }
    void push(const char* position) {
        if (size_ < kInline) {
            inline_[size_] = position;
        } else {
            overflow_.push_back(position);
        }
        ++size_;
    }
    // Precondition: not empty.
    const char* pop() noexcept {
        assert(size_ > 0);
        --size_;
        if (size_ < kInline) return inline_[size_];
        const char* position = overflow_.back();
        overflow_.pop_back();
        return position;
    }
    void clear() noexcept {
        size_ = 0;
        overflow_.clear();
    }

  private:
    static constexpr size_t kInline = 16;
    const char* inline_[kInline];
    size_t size_ = 0;
    std::vector<const char*> overflow_;
};

class TokenParser {
  public:
    TokenParser() = default;
    TokenParser(const TokenParser&) = delete;
    TokenParser& operator=(const TokenParser&) = delete;
    virtual ~TokenParser() = default;

    // False at once for an empty text (exec is not called). Otherwise start and cursor go to begin,
    // the end to end, the first mark stack is emptied, and exec's result is returned.
    bool run(const char* begin, const char* end);
    // The bytes recognized: meaningful after run returned true.
    size_t length() const noexcept { return static_cast<size_t>(cursor_ - start_); }

  protected:
    // The scan: reads only bytes before end_, moves cursor_ forward itself, and returns true with
    // cursor_ one past the recognized text, or false (cursor_ then meaningless).
    virtual bool exec() = 0;

    // The byte at the cursor; 0 at the end of the text, whatever byte is stored there.
    char peek() const noexcept { return cursor_ < end_ ? *cursor_ : '\0'; }
    void pushMark() { marks_.push(cursor_); }
    // Precondition: a mark was pushed and not yet popped.
    void popMark() noexcept { cursor_ = marks_.pop(); }
    // A second stack that run does not empty.
    void pushMark2() { marks2_.push(cursor_); }
    void popMark2() noexcept { cursor_ = marks2_.pop(); }

    const char* start_ = nullptr;
    const char* cursor_ = nullptr;
    const char* end_ = nullptr;
    MarkStack marks_;
    MarkStack marks2_;
};

}  // namespace zv::siem::normalizer::logparser::core
