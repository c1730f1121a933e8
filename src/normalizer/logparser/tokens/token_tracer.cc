/*
 * Reads each traced token's id from its vertex properties and collects the ids of the tokens
 * linked under it, in the order addChild links them.
 */
#include "normalizer/logparser/tokens/token_tracer.h"

#include <stdexcept>
#include <string>

#include "values/value_text.h"

namespace zv::siem::normalizer::details {

using logparser::core::MatchResult;
using logparser::core::TextParseTreeNode;

namespace {

int64_t tokenId(const utils::Dynamic::Dictionary* properties) {
    const utils::Dynamic* id =
        properties != nullptr ? properties->findValue(utils::Dynamic::String("id")) : nullptr;
    // A null properties pointer is reported as the JSON of an empty dictionary; an id of any kind
    // other than NUMBER fails the same way as a missing one.
    if (id == nullptr || id->kind() != utils::Dynamic::NUMBER) {
        throw std::runtime_error(
            "TokenTracer: can't determine the token id from properties set:\n" +
            (properties != nullptr ? utils::toStdString(*properties)
                                   : utils::toStdString(utils::Dynamic::Dictionary())));
    }
    return id->asNumber();
}

}  // namespace

BaseTokenTracer::BaseTokenTracer(const utils::Dynamic::Dictionary* properties)
    : id_(tokenId(properties)) {}

void BaseTokenTracer::recordChild(const TextParseTreeNode& child) {
    childIds_.push_back(dynamic_cast<const BaseTokenTracer&>(child).id());
}

}  // namespace zv::siem::normalizer::details
