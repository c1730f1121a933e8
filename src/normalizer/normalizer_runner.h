// NormalizerRunner: turns one message record, in place, into a normalized event and says how that
// went. It owns the NormalizerSet built from the loaded rules, the taxonomy version and what the
// readers reuse from message to message; the tracing runner also owns a trace sink and writes one
// line per message to its stream (an empty line when nothing traced). The record belongs to the
// caller; the runner is move-only and single-threaded, and exceptions of the normalization pass
// through it.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <ostream>

#include "normalizer/import/plain_xml_reader.h"
#include "normalizer/interfaces/message_type.h"
#include "normalizer/rules/load_rules.h"
#include "normalizer/rules/normalizer_set.h"
#include "values/dynamic.h"

namespace zv::siem::normalizer {

enum class NormalizationStatus : int32_t {
    Normalized = 0,
    BodyTooLong = 1,     // "body" holds kMaxBodyLength bytes or more
    InvalidMessage = 2,  // "body" or "mime" missing or not a STRING
    NoTimeField = 3,     // no "time" DATETIME that can be written once normalized
    NotNormalized = 4,   // the set did not normalize the body
};

inline constexpr uint64_t kMaxBodyLength = 60000;
inline constexpr const char* kGeneratorVersion = "N19.0.1678";

struct TraceSink {
    std::ostream* out;
    std::recursive_mutex mutex;
};

std::unique_ptr<TraceSink> makeTraceSink(std::ostream& out);

// The sink's stream, held under its lock until the object dies.
struct LockedTraceSink {
    std::unique_lock<std::recursive_mutex> lock;
    std::ostream& out;
};
LockedTraceSink lockTraceSink(TraceSink& sink);

class NormalizerRunner {
  public:
    using NormalizeFunction = NormalizationStatus (*)(NormalizerRunner&,
                                                      utils::Dynamic::Dictionary&,
                                                      utils::Dynamic::String*);

    NormalizerRunner(NormalizerSet normalizerSet, utils::Dynamic::String taxonomyVersion,
                     std::unique_ptr<TraceSink> traceSink, NormalizeFunction normalize);
    NormalizerRunner(NormalizerRunner&&) noexcept = default;

    // Completes the record into an event and returns Normalized, or returns why not.
    NormalizationStatus normalize(utils::Dynamic::Dictionary& record) {
        return normalize_(*this, record, nullptr);
    }
    // The same for a record whose "body" is not in it but given apart (the runner would take it
    // out of the record first anyway). The record then never holds it, whatever the outcome.
    NormalizationStatus normalize(utils::Dynamic::Dictionary& record,
                                  utils::Dynamic::String& body) {
        return normalize_(*this, record, &body);
    }

    // Destroyed in reverse order: the XML buffers, the trace sink, the taxonomy texts, the set.
    NormalizerSet normalizerSet;
    utils::Dynamic::String taxonomyVersion;
    // The same text as the value every event gets, made once.
    utils::Dynamic taxonomyValue;
    std::unique_ptr<TraceSink> traceSink;  // null in the basic runner
    // Handed to the context of every message: the XML bodies of this runner, and of no other,
    // reuse them.
    PlainXmlBuffers plainXmlBuffers;

    // messageTypeFromMime, remembered for the last MIME text: the messages of a run nearly always
    // share one.
    MessageType messageTypeOf(const utils::Dynamic::String& mime);

  private:
    NormalizeFunction normalize_;
    utils::Dynamic::String lastMime_;
    MessageType lastType_;
};

// Trace level 0, no trace sink.
NormalizerRunner makeBasicRunner(const LoadedRules& rules);
// Trace level 1; every message writes its trace tokens and one line end to out.
NormalizerRunner makeTracingRunner(const LoadedRules& rules, std::ostream& out);

NormalizationStatus normalizeBasic(NormalizerRunner& runner, utils::Dynamic::Dictionary& record,
                                   utils::Dynamic::String* body);
NormalizationStatus normalizeTraced(NormalizerRunner& runner, utils::Dynamic::Dictionary& record,
                                    utils::Dynamic::String* body);

// Erases the top-level entries whose key begins with "$".
void removeDollarFields(utils::Dynamic::Dictionary& record);
// Normalized (0), or NoTimeField when "time" is missing, not a DATETIME, invalid, or outside the
// years that an event can be written with.
NormalizationStatus checkTimeField(const utils::Dynamic::Dictionary& record);

}  // namespace zv::siem::normalizer
