#include "normalizer/normalizer_runner.h"

#include <utility>

#include "normalizer/context/normalization_context.h"
#include "normalizer/context/tracing_normalization_context.h"
#include "values/calendar.h"

namespace zv::siem::normalizer {

using utils::Dynamic;

namespace {

constexpr int64_t kMillisecondsPerDay = 86400000;

// The keys read and written for every message, hashed once rather than on each use.
const utils::DictionaryKey kBodyKey("body");
const utils::DictionaryKey kMimeKey("mime");
const utils::DictionaryKey kTimeKey("time");
const utils::DictionaryKey kNormalizedKey("normalized");
const utils::DictionaryKey kTypeKey("type");
const utils::DictionaryKey kTaxonomyVersionKey = utils::DictionaryKey::literal("taxonomy_version");
const utils::DictionaryKey kGeneratorKey("generator");
const Dynamic kGeneratorValue{Dynamic::String(kGeneratorVersion)};
const Dynamic kNormValue{Dynamic::String(Dynamic::String::InlineLiteral{}, "norm")};

// A date-time that the event writer can print: valid, and its wall-clock day within the calendar.
bool isPrintable(const utils::DateTime& time) {
    if (!time.isValid() || time.localMilliseconds < 0) return false;
    return time.localMilliseconds / kMillisecondsPerDay <= utils::Calendar::kLastDay;
}

// The body's text, or null when "body" is missing or not a STRING.
Dynamic::String* bodyText(Dynamic* body) {
    return body != nullptr && body->kind() == Dynamic::STRING ? &body->asString() : nullptr;
}

// Whether a message can be normalized at all: Normalized (0), or BodyTooLong or InvalidMessage.
// The body's text (null when "body" is missing or not a STRING) is tested first, its length
// before "mime".
NormalizationStatus checkMessageFields(const Dynamic::String* body, const Dynamic* mime) {
    if (body == nullptr) return NormalizationStatus::InvalidMessage;
    if (body->size() >= kMaxBodyLength) return NormalizationStatus::BodyTooLong;
    if (mime == nullptr || mime->kind() != Dynamic::STRING) {
        return NormalizationStatus::InvalidMessage;
    }
    return NormalizationStatus::Normalized;
}

// The steps shared by both runners; Context is built over the record from the extra arguments.
// A given body is not in the record; otherwise the record's "body" is taken out of it.
template <class Context, class... ContextArguments>
NormalizationStatus normalizeWith(NormalizerRunner& runner, Dynamic::Dictionary& record,
                                  Dynamic::String* givenBody,
                                  ContextArguments&... contextArguments) {
    const Dynamic* mime = record.findValue(kMimeKey);
    Dynamic::String* text = givenBody;
    if (text == nullptr) text = bodyText(record.findValue(kBodyKey));
    const NormalizationStatus valid = checkMessageFields(text, mime);
    if (valid != NormalizationStatus::Normalized) return valid;
    Dynamic::String body = std::move(*text);
    // The emptied "body" goes, by a second lookup: cheaper than the position the erase of an
    // iterator works out for the entry after it.
    if (givenBody == nullptr) record.erase(kBodyKey);
    // The type is read before anything else can write "mime".
    const MessageType type = runner.messageTypeOf(mime->asString());

    Context context(record, contextArguments..., &runner.plainXmlBuffers);
    if (!runner.normalizerSet.normalize(body, type, context, Dynamic::String())) {
        return NormalizationStatus::NotNormalized;
    }
    removeDollarFields(record);
    const NormalizationStatus timed = checkTimeField(record);
    if (timed != NormalizationStatus::Normalized) return timed;

    record.insertOrAssign(kNormalizedKey, Dynamic(true));
    record.insertOrAssign(kTypeKey, utils::ArgRef<Dynamic>::copy(kNormValue));
    record.insertOrAssign(kTaxonomyVersionKey, utils::ArgRef<Dynamic>::copy(runner.taxonomyValue));
    record.insertOrAssign(kGeneratorKey, utils::ArgRef<Dynamic>::copy(kGeneratorValue));
    return NormalizationStatus::Normalized;
}

}  // namespace

std::unique_ptr<TraceSink> makeTraceSink(std::ostream& out) {
    auto sink = std::make_unique<TraceSink>();
    sink->out = &out;
    return sink;
}

LockedTraceSink lockTraceSink(TraceSink& sink) {
    return LockedTraceSink{std::unique_lock<std::recursive_mutex>(sink.mutex), *sink.out};
}

NormalizerRunner::NormalizerRunner(NormalizerSet normalizerSet, Dynamic::String taxonomyVersion,
                                   std::unique_ptr<TraceSink> traceSink,
                                   NormalizeFunction normalize)
    : normalizerSet(std::move(normalizerSet)),
      taxonomyVersion(std::move(taxonomyVersion)),
      taxonomyValue(this->taxonomyVersion),
      traceSink(std::move(traceSink)),
      normalize_(normalize),
      lastType_(messageTypeFromMime(lastMime_)) {}

MessageType NormalizerRunner::messageTypeOf(const Dynamic::String& mime) {
    if (mime != lastMime_) {
        lastType_ = messageTypeFromMime(mime);
        lastMime_ = mime;
    }
    return lastType_;
}

NormalizerRunner makeBasicRunner(const LoadedRules& rules) {
    return NormalizerRunner(NormalizerSet(rules.rules, 0), rules.taxonomyVersion, nullptr,
                            normalizeBasic);
}

NormalizerRunner makeTracingRunner(const LoadedRules& rules, std::ostream& out) {
    return NormalizerRunner(NormalizerSet(rules.rules, 1), rules.taxonomyVersion,
                            makeTraceSink(out), normalizeTraced);
}

NormalizationStatus normalizeBasic(NormalizerRunner& runner, Dynamic::Dictionary& record,
                                   Dynamic::String* body) {
    return normalizeWith<utils::BasicNormalizationContext>(runner, record, body);
}

NormalizationStatus normalizeTraced(NormalizerRunner& runner, Dynamic::Dictionary& record,
                                    Dynamic::String* body) {
    LockedTraceSink sink = lockTraceSink(*runner.traceSink);
    const NormalizationStatus status =
        normalizeWith<utils::TracingNormalizationContext>(runner, record, body, sink.out);
    // Every message ends its line, a rejected one included; an exception leaves without one.
    sink.out << '\n' << std::flush;
    return status;
}

void removeDollarFields(Dynamic::Dictionary& record) { record.eraseKeysStartingWith('$'); }

NormalizationStatus checkTimeField(const Dynamic::Dictionary& record) {
    const Dynamic* time = record.findValue(kTimeKey);
    if (time == nullptr || time->kind() != Dynamic::DATETIME || !isPrintable(time->asDateTime())) {
        return NormalizationStatus::NoTimeField;
    }
    return NormalizationStatus::Normalized;
}

}  // namespace zv::siem::normalizer
