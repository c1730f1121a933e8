// The version texts that the version options print.
#pragma once

namespace zv::siem::brennick {

inline constexpr char kToolVersion[] = "19.0.1678";
// The interpreter library's version text, written here until the tool links the interpreter and
// asks it (qzinterpreter::version()).
inline constexpr char kInterpreterVersion[] = "8.0.504";

}  // namespace zv::siem::brennick
