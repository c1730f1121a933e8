// The version of the interpreter library, as the command-line tool prints it.
#pragma once

#include <string>

namespace zv::siem::qzinterpreter {

// "8.0.504".
std::string version();

}  // namespace zv::siem::qzinterpreter
