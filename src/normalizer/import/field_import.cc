#include "normalizer/import/field_import.h"

#include <optional>
#include <utility>

#include "normalizer/import/eventlog_fields.h"
#include "normalizer/import/eventlog_reader.h"
#include "normalizer/import/xml_body_reader.h"
#include "qzinterpreter/vm/virtual_machine.h"
#include "values/json_reader.h"

namespace zv::siem::normalizer {

using utils::DictionaryKey;
using utils::Dynamic;

namespace {

// The member names of an event log body, hashed once.
const DictionaryKey kEventKey(kEventLogEvent);
const DictionaryKey kSystemKey(kEventLogSystem);
const DictionaryKey kEventDataKey(kEventLogEventData);
const DictionaryKey kDataKey(kEventLogData);
const DictionaryKey kUserDataKey(kEventLogUserData);

// Moves each member of the source in as "$" + its name; a name the record holds keeps its value.
void insertPrefixed(Dynamic::Dictionary& record, Dynamic::Dictionary& source) {
    for (auto& member : source) {
        record.insert(utils::withPrefix("$", member.key), std::move(member.value));
    }
}

bool normalizeStructured(bool (*import)(const Dynamic::String&, AbstractNormalizationContext&),
                         const qzinterpreter::Program& program, const Dynamic::String& body,
                         AbstractNormalizationContext& context, NormalizerSet& normalizers) {
    return import(body, context) && applyFieldDefaults(context) &&
           runProgram(program, context, normalizers);
}

}  // namespace

bool importJsonFields(const Dynamic::String& body, AbstractNormalizationContext& context) {
    Dynamic::Dictionary& record = context.record();
    // A record without "$" fields of its own takes the members straight in under their "$"
    // names: a name repeated in the body then meets its own first value, as in a dictionary of
    // the body alone, and a failed read takes back what it added. (The "$" fields are dropped
    // before the event is written, so the order they were added in shows nowhere.)
    if (!record.hasKeyStartingWith('$')) {
        if (utils::parseJsonInto(body.data(), body.length(), record, "$", true)) return true;
        record.eraseKeysStartingWith('$');
        return false;
    }
    Dynamic seed{Dynamic::Dictionary()};
    Dynamic parsed = utils::parseJson(body, seed, true);
    if (parsed.kind() != Dynamic::DICTIONARY) return false;
    insertPrefixed(record, parsed.asDictionary());
    return true;
}

bool importEventLogValue(const Dynamic::String& body, Dynamic::Dictionary& record) {
    Dynamic seed;
    Dynamic parsed = utils::parseJson(body, seed, true);
    if (parsed.kind() != Dynamic::DICTIONARY) return false;
    Dynamic* event = parsed.asDictionary().findValue(kEventKey);
    if (event == nullptr || event->kind() != Dynamic::DICTIONARY) return true;
    Dynamic::Dictionary& eventFields = event->asDictionary();

    Dynamic* system = eventFields.findValue(kSystemKey);
    if (system != nullptr && system->kind() == Dynamic::DICTIONARY) {
        insertPrefixed(record, system->asDictionary());
    }
    EventDataItems items;
    Dynamic* data = nullptr;
    Dynamic* eventData = eventFields.findValue(kEventDataKey);
    if (eventData != nullptr && eventData->kind() == Dynamic::DICTIONARY) {
        data = eventData->asDictionary().findValue(kDataKey);
    }
    if (data != nullptr && data->kind() == Dynamic::LIST) {
        for (Dynamic& item : data->asList()) items.addItem(item);
    } else if (data != nullptr) {
        items.addItem(*data);
    }
    addEventLogDataFields(record, data != nullptr ? &items : nullptr,
                          eventFields.findValue(kUserDataKey));
    return true;
}

bool importEventLogFields(const Dynamic::String& body, AbstractNormalizationContext& context) {
    Dynamic::Dictionary& record = context.record();
    // A record without "$" fields of its own takes the fields as the body is read; a body of an
    // unusual shape is read as one value.
    if (!record.hasKeyStartingWith('$')) {
        switch (readEventLogInto(body, record)) {
            case EventLogRead::Imported:
                return true;
            case EventLogRead::Refused:
                return false;
            case EventLogRead::Unusual:
                break;
        }
    }
    return importEventLogValue(body, record);
}

bool importXmlFields(const Dynamic::String& body, AbstractNormalizationContext& context) {
    Dynamic::Dictionary& record = context.record();
    // A context made outside a runner may bring no buffers: this read then has its own.
    std::optional<PlainXmlBuffers> own;
    PlainXmlBuffers* buffers = context.plainXmlBuffers();
    if (buffers == nullptr) buffers = &own.emplace();
    Dynamic result = parseXml(body, record, true, *buffers);
    if (result.kind() != Dynamic::DICTIONARY) return false;
    // The reader moved the record's entries into the result; the nodes themselves move with
    // them, so references into the record held by a running outer formula stay valid.
    record = std::move(result.asDictionary());
    return true;
}

bool applyFieldDefaults(AbstractNormalizationContext& context) {
    if (context.withoutCorrections()) return true;  // no defaults, nothing to ask for
    const Dynamic::Dictionary& defaults = context.fieldDefaults();
    if (defaults.empty()) return true;  // the common case: no walk over an empty table
    Dynamic::Dictionary& record = context.record();
    for (const auto& field : defaults) record.insert(field.key, field.value);
    return true;
}

bool runProgram(const qzinterpreter::Program& program, AbstractNormalizationContext& context,
                NormalizerSet& normalizers) {
    Dynamic::Dictionary* const namespaces[] = {&context.record()};
    qzinterpreter::VmCallContext callContext{&context, &normalizers};
    return qzinterpreter::VirtualMachine::run(program, namespaces, namespaces + 1, &callContext) ==
           0;
}

bool normalizeJson(const JsonNormalizer& normalizer, const Dynamic::String& body,
                   AbstractNormalizationContext& context, NormalizerSet& normalizers) {
    return normalizeStructured(importJsonFields, normalizer.program, body, context, normalizers);
}

bool normalizeEventLog(const EventLogNormalizer& normalizer, const Dynamic::String& body,
                       AbstractNormalizationContext& context, NormalizerSet& normalizers) {
    return normalizeStructured(importEventLogFields, normalizer.program, body, context,
                               normalizers);
}

bool normalizeXml(const XmlNormalizer& normalizer, const Dynamic::String& body,
                  AbstractNormalizationContext& context, NormalizerSet& normalizers) {
    return normalizeStructured(importXmlFields, normalizer.program, body, context, normalizers);
}

bool normalizeText(const TextNormalizer& tree, const Dynamic::String& body,
                   AbstractNormalizationContext& context, NormalizerSet& normalizers) {
    const FormulaProgram* formula = tree.parse(body.data(), body.end(), context);
    if (formula == nullptr) return false;
    const auto& compiled = static_cast<const CompiledFormula&>(*formula);
    return applyFieldDefaults(context) && runProgram(compiled.program, context, normalizers);
}

}  // namespace zv::siem::normalizer
