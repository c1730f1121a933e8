// The way back into the normalizer from a running formula: the "submessage" procedure normalizes
// an inner message through this one function instead of including the normalizer set, whose
// formulas are compiled with that procedure among their plugins.
#pragma once

#include "normalizer/interfaces/abstract_normalization_context.h"
#include "normalizer/interfaces/message_type.h"
#include "values/dynamic.h"

namespace zv::siem::normalizer {

class NormalizerSet;

// Normalizes the body, of the given type, with the normalizer of graph graphName of the set into
// the context's record; NormalizerSet::normalize's result. The body must stay unchanged during the
// call.
bool normalizeWithGraph(NormalizerSet& normalizers, const utils::Dynamic::String& body,
                        MessageType type, AbstractNormalizationContext& context,
                        const utils::Dynamic::String& graphName);

}  // namespace zv::siem::normalizer
