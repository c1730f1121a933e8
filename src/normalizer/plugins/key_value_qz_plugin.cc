#include "normalizer/plugins/key_value_qz_plugin.h"

#include <cstdint>

#include "normalizer/plugins/key_value_split.h"
#include "qzinterpreter/vm/value_stack.h"

namespace zv::siem::normalizer::details {

using utils::Dynamic;

Dynamic KeyValueQzPlugin::call(qzinterpreter::ValueStack& stack, qzinterpreter::VmState&,
                               qzinterpreter::AbortTarget*) {
    const Dynamic& delimiter = stack.valueAt(3);
    if (delimiter.kind() != Dynamic::STRING) return {};
    // Only the first byte counts, read unsigned: 255 is the mode without value delimiter, and an
    // empty text means 0, values never quoted.
    const Dynamic::String& delimiterText = delimiter.asString();
    const uint8_t delimiterByte =
        delimiterText.empty() ? 0 : static_cast<uint8_t>(delimiterText[0]);
    return splitKeyValueArguments(stack.valueAt(0), stack.valueAt(1), stack.valueAt(2),
                                  delimiterByte);
}

}  // namespace zv::siem::normalizer::details
