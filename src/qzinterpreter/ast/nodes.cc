#include "qzinterpreter/ast/nodes.h"

#include <stdexcept>

namespace zv::siem::qzinterpreter::core {

using utils::Dynamic;

#define QZ_DEFINE_ACCEPT(Name) \
    void Name::accept(AbstractAstVisitor& visitor) const { visitor.visit(*this); }
QZ_VISITED_NODES(QZ_DEFINE_ACCEPT)
#undef QZ_DEFINE_ACCEPT

#define QZ_COUNT_ONE(...) +1
static_assert(0 QZ_VISITED_NODES(QZ_COUNT_ONE) == 68, "the visitor has one slot per node class");
static_assert(0 QZ_BUILTIN_FUNCTIONS(QZ_COUNT_ONE) == 46, "46 builtin functions");
static_assert(0 QZ_BUILTIN_PROCEDURES(QZ_COUNT_ONE) == 2, "2 builtin procedures");
static_assert(0 QZ_KNOWN_NODE_TYPES(QZ_COUNT_ONE) == 67, "2 bases and 65 dispatchable classes");
static_assert(0 QZ_DISPATCH_KEYWORDS(QZ_COUNT_ONE) == 65, "one keyword row per dispatchable class");
#undef QZ_COUNT_ONE

CaseInsensitiveString::CaseInsensitiveString(const Dynamic::String& /*text*/) {
    throw std::runtime_error(
        "Unexpected request for instantiation of CaseInsensitiveString has encountered.");
}

IndexCaseInsensitive_::IndexCaseInsensitive_(Expression* container, const Dynamic::String& key)
    : container(container), key(key) {
    // ASCII lower-casing only, as tolower does in the default locale; other bytes (NUL and
    // 0x80..0xFF included) pass unchanged, so multi-byte UTF-8 characters are never touched.
    char* c = this->key.data();
    for (char* end = c + this->key.length(); c != end; ++c) {
        if (*c >= 'A' && *c <= 'Z') *c = static_cast<char>(*c - 'A' + 'a');
    }
}

}  // namespace zv::siem::qzinterpreter::core
