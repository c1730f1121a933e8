/*
 * Writes the trace mode's tokens to the stream given at construction; everything else comes from
 * the basic context.
 */
#include "normalizer/context/tracing_normalization_context.h"

namespace zv::siem::utils {

TracingNormalizationContext::TracingNormalizationContext(
    Dynamic::Dictionary& record, std::ostream& traceStream,
    normalizer::PlainXmlBuffers* plainXmlBuffers)
    : BasicNormalizationContext(record, plainXmlBuffers), traceStream_(traceStream) {}

void TracingNormalizationContext::traceMatched(int64_t id, const char* begin, const char* position,
                                               const int64_t* childIdsFirst,
                                               const int64_t* childIdsLast) {
    // The number after the colon is position minus begin: for id 3 with position 5 bytes past
    // begin and children 7 and 9, the token is "!3:5,7,9;".
    traceStream_ << '!' << id << ':' << static_cast<int64_t>(position - begin);
    for (const int64_t* child = childIdsFirst; child != childIdsLast; ++child) {
        traceStream_ << ',' << *child;
    }
    traceStream_ << ';';
}

void TracingNormalizationContext::traceEndMatched(int64_t id) { traceStream_ << '!' << id << ';'; }

// Only this token lacks the leading '!', which tells a failed match from an end token.
void TracingNormalizationContext::traceNotMatched(int64_t id) { traceStream_ << id << ';'; }

}  // namespace zv::siem::utils
