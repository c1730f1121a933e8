// The text of the error that a call throws, for tests that compare exact error texts: a row of a
// table reads as its call and the one text it must end with.
#pragma once

#include <exception>
#include <string>
#include <utility>

namespace zv::siem::testing {

// The what() of the Error the call throws, or `none` when it returns. Exceptions of other types
// pass through and fail the test.
template <class Error = std::exception, class Call>
std::string thrownText(Call&& call, const std::string& none = "no error") {
    try {
        std::forward<Call>(call)();
    } catch (const Error& error) {
        return error.what();
    }
    return none;
}

}  // namespace zv::siem::testing
