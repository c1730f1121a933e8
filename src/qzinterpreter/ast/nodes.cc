#include "qzinterpreter/ast/nodes.h"

#include <stdexcept>

#include "values/ascii.h"

namespace zv::siem::qzinterpreter::core {

using utils::Dynamic;

#define QZ_DEFINE_ACCEPT(Name) \
    void Name::accept(AbstractAstVisitor& visitor) const { visitor.visit(*this); }
QZ_VISITED_NODES(QZ_DEFINE_ACCEPT)
#undef QZ_DEFINE_ACCEPT

CaseInsensitiveString::CaseInsensitiveString(const Dynamic::String& /*text*/) {
    throw std::runtime_error(
        "Unexpected request for instantiation of CaseInsensitiveString has encountered.");
}

IndexCaseInsensitive_::IndexCaseInsensitive_(Expression* container, const Dynamic::String& key)
    : container(container), key(key) {
    // ASCII lower-casing only, as tolower does in the default locale; other bytes (NUL and
    // 0x80..0xFF included) pass unchanged, so multi-byte UTF-8 characters are never touched.
    char* c = this->key.data();
    for (char* end = c + this->key.length(); c != end; ++c) *c = utils::toAsciiLower(*c);
}

}  // namespace zv::siem::qzinterpreter::core
