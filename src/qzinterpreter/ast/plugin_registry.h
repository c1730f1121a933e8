// PluginRegistry: the plugins of one formula while it is read, functions and procedures in the
// order added, each a copy made by the registry (with the prototype's own class) and shared with
// whoever finds it. Within one list no two plugins share name and argument count.
#pragma once

#include <cassert>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "qzinterpreter/ast/plugin.h"

namespace zv::siem::qzinterpreter {

// The first entry of [first, last) whose argument count and name (same bytes) match, or last.
template <class It>
It findPluginByNameAndArity(It first, It last, const std::string& name, uint64_t argumentCount) {
    for (; first != last; ++first) {
        if ((*first)->argumentCount() == argumentCount && (*first)->nameRef() == name) break;
    }
    return first;
}

class PluginRegistry {
  public:
    // Throws std::runtime_error when a function of the same name and count is present. The copy
    // is made with T's copy constructor, so T must be the prototype's own class: a derived plugin
    // passed through a reference to its base would be sliced into the base.
    template <class T>
    requires std::is_base_of_v<PluginFunction, T>
    void addFunction(const T& prototype) {
        assert(typeid(prototype) == typeid(T));
        if (findFunction(prototype.nameRef(), prototype.argumentCount()))
            throwDuplicate("function", prototype);
        functions.push_back(std::make_shared<T>(prototype));
    }

    template <class T>
    requires std::is_base_of_v<PluginProcedure, T>
    void addProcedure(const T& prototype) {
        assert(typeid(prototype) == typeid(T));
        if (findProcedure(prototype.nameRef(), prototype.argumentCount()))
            throwDuplicate("procedure", prototype);
        procedures.push_back(std::make_shared<T>(prototype));
    }

    // Empty pointer when nothing matches.
    std::shared_ptr<PluginFunction> findFunction(const std::string& name,
                                                 uint64_t argumentCount) const;
    std::shared_ptr<PluginProcedure> findProcedure(const std::string& name,
                                                   uint64_t argumentCount) const;

    std::vector<std::shared_ptr<PluginFunction>> functions;
    std::vector<std::shared_ptr<PluginProcedure>> procedures;

  private:
    [[noreturn]] static void throwDuplicate(const char* kind, const PluginProperties& plugin);
};

}  // namespace zv::siem::qzinterpreter
