// The version text of the tool that the version options print; the interpreter's own version
// comes from the interpreter library (qzinterpreter::version()).
#pragma once

namespace zv::siem::brennick {

inline constexpr char kToolVersion[] = "19.0.1678";

}  // namespace zv::siem::brennick
