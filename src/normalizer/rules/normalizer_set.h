// NormalizerSet: the compiled rules. For each message type a map from graph name to that graph's
// normalizer, built once from the rules dictionary (graph name to parse graph) in the
// dictionary's iteration order; a name met again keeps the first normalizer. Every formula is
// compiled while the set is built. Afterwards the set is only read, and normalize may be
// re-entered from inside a running formula (the "submessage" procedure).
#pragma once

#include <map>

#include "normalizer/import/normalizers.h"
#include "normalizer/interfaces/abstract_normalization_context.h"
#include "normalizer/interfaces/message_type.h"
#include "normalizer/rules/normalizer_builders.h"
#include "values/dynamic.h"

namespace zv::siem::normalizer {

class NormalizerSet {
  public:
    template <class Normalizer>
    using Map = std::map<utils::Dynamic::String, Normalizer>;

    // Throws "provided graph have inacceptable format" when rules is no DICTIONARY, and the first
    // error of loading a graph or of its builders (in the order JSON, TABULAR, EVENTLOG, TEXT,
    // XML); nothing of a failed build survives.
    NormalizerSet(const utils::Dynamic& rules, logparser::core::TraceLevel traceLevel);
    // The source is left with five empty maps.
    NormalizerSet(NormalizerSet&& other) noexcept;
    NormalizerSet& operator=(NormalizerSet&&) = delete;
    NormalizerSet(const NormalizerSet&) = delete;
    NormalizerSet& operator=(const NormalizerSet&) = delete;

    // Normalizes the body with the normalizer of graph ruleName for the type. False when there is
    // none (also for Unknown and values outside the five types), otherwise the normalizer's result.
    // The body must stay unchanged during the call.
    bool normalize(const utils::Dynamic::String& body, MessageType type,
                   AbstractNormalizationContext& context, const utils::Dynamic::String& ruleName);

  private:
    bool findAndNormalizeJson(const Map<JsonNormalizer>& normalizers,
                              const utils::Dynamic::String& ruleName,
                              const utils::Dynamic::String& body,
                              AbstractNormalizationContext& context);
    bool findAndNormalizeEventLog(const utils::Dynamic::String& ruleName,
                                  const utils::Dynamic::String& body,
                                  AbstractNormalizationContext& context);
    bool findAndNormalizeText(const utils::Dynamic::String& ruleName,
                              const utils::Dynamic::String& body,
                              AbstractNormalizationContext& context);
    bool findAndNormalizeXml(const utils::Dynamic::String& ruleName,
                             const utils::Dynamic::String& body,
                             AbstractNormalizationContext& context);

    // Destroyed in reverse order: XML, TABULAR, TEXT, EVENTLOG, JSON.
    Map<JsonNormalizer> jsonNormalizers_;
    Map<EventLogNormalizer> eventLogNormalizers_;
    Map<TextNormalizer> textNormalizers_;
    Map<JsonNormalizer> tabularNormalizers_;
    Map<XmlNormalizer> xmlNormalizers_;
};

}  // namespace zv::siem::normalizer
