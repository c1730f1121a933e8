// TracingNormalizationContext: the context of the trace mode. Everything as the basic context, and
// each trace hook writes one trace token to the stream ("!id:length,child...;", "!id;" or "id;")
// with no separator, no line end and no flush; the runner ends the line after the message. The
// stream must outlive the context.
#pragma once

#include <ostream>

#include "normalizer/context/normalization_context.h"

namespace zv::siem::utils {

class TracingNormalizationContext : public BasicNormalizationContext {
  public:
    TracingNormalizationContext(Dynamic::Dictionary& record, std::ostream& traceStream,
                                normalizer::PlainXmlBuffers* plainXmlBuffers = nullptr);

    void traceMatched(int64_t id, const char* begin, const char* position,
                      const int64_t* childIdsFirst, const int64_t* childIdsLast) override;
    void traceEndMatched(int64_t id) override;
    void traceNotMatched(int64_t id) override;

  private:
    std::ostream& traceStream_;
};

}  // namespace zv::siem::utils
