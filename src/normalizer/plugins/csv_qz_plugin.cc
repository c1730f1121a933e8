/*
 * Implements the csv plugin call: it checks the kinds and texts of the three stack arguments,
 * returns an empty Dynamic on any mismatch, and hands a STRING to splitCsv.
 */
#include "normalizer/plugins/csv_qz_plugin.h"

#include "normalizer/logparser/split_csv.h"
#include "normalizer/plugins/plugin_arguments.h"
#include "qzinterpreter/vm/value_stack.h"

namespace zv::siem::normalizer::details {

using utils::Dynamic;

Dynamic CsvQzPlugin::call(qzinterpreter::ValueStack& stack, qzinterpreter::VmState&,
                          qzinterpreter::AbortTarget*) {
    const Dynamic& text = stack.valueAt(0);
    // A LIST is not split; the first argument is taken off the stack and returned as it is.
    if (text.kind() == Dynamic::LIST) return takeFirstArgument(stack);
    if (text.kind() != Dynamic::STRING) return {};
    const Dynamic& comma = stack.valueAt(1);
    const Dynamic& quote = stack.valueAt(2);
    if (comma.kind() != Dynamic::STRING || quote.kind() != Dynamic::STRING) return {};
    // The splitter searches for both texts and would never advance over an empty one.
    if (comma.asString().empty() || quote.asString().empty()) return {};
    const Dynamic::String& bytes = text.asString();
    return logparser::core::splitCsv(bytes.data(), bytes.end(), comma.asString(), quote.asString());
}

}  // namespace zv::siem::normalizer::details
