#include "normalizer/rules/submessage_qz_plugin.h"

#include "normalizer/interfaces/message_type.h"
#include "normalizer/interfaces/normalize_with_graph.h"
#include "qzinterpreter/vm/value_stack.h"
#include "qzinterpreter/vm/vm_state.h"
#include "values/dynamic.h"

namespace zv::siem::normalizer::details {

using utils::Dynamic;

namespace {

// The nesting of submessage calls on this thread; one message is normalized at a time per thread,
// and the guard undoes its step when an exception passes.
thread_local int submessageDepth = 0;

class DepthStep {
  public:
    DepthStep() noexcept { ++submessageDepth; }
    ~DepthStep() { --submessageDepth; }
    DepthStep(const DepthStep&) = delete;
    DepthStep& operator=(const DepthStep&) = delete;
};

}  // namespace

void SubmessageQzPlugin::invoke(qzinterpreter::ValueStack& stack, qzinterpreter::VmState& state,
                                qzinterpreter::AbortTarget* abort) {
    const Dynamic& mime = stack.valueAt(0);
    const Dynamic& graphName = stack.valueAt(1);
    const Dynamic& body = stack.valueAt(2);
    if (mime.kind() != Dynamic::STRING || graphName.kind() != Dynamic::STRING ||
        body.kind() != Dynamic::STRING) {
        return;
    }
    const MessageType type = messageTypeFromMime(mime.asString());

    bool normalized = false;
    NormalizerSet* normalizers = state.context != nullptr ? state.context->normalizers : nullptr;
    // A run outside the normalizer has no set and no context: nothing can normalize the message.
    if (normalizers != nullptr && state.context->context != nullptr &&
        submessageDepth < kMaxSubmessageDepth) {
        // The arguments may be fields of the record, which the inner normalization writes: a
        // token storing under the body's own key would free the text being walked. Copies keep
        // the body and the name alive for the whole inner run.
        const Dynamic::String bodyText(body.asString());
        const Dynamic::String name(graphName.asString());
        const DepthStep step;
        normalized =
            normalizeWithGraph(*normalizers, bodyText, type, *state.context->context, name);
    }
    if (!normalized) abort->abort(1);
}

}  // namespace zv::siem::normalizer::details
