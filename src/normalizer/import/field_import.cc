#include "normalizer/import/field_import.h"

#include <optional>
#include <utility>

#include "normalizer/import/eventlog_reader.h"
#include "normalizer/import/xml_body_reader.h"
#include "qzinterpreter/vm/virtual_machine.h"
#include "values/json_reader.h"

namespace zv::siem::normalizer {

using utils::ArgRef;
using utils::DictionaryKey;
using utils::Dynamic;

namespace {

// The member names of an event log body and the fields it adds, hashed once.
const DictionaryKey kEventKey("Event");
const DictionaryKey kSystemKey("System");
const DictionaryKey kEventDataKey("EventData");
const DictionaryKey kDataKey("Data");
const DictionaryKey kTextKey("text");
const DictionaryKey kNameKey("Name");
const DictionaryKey kUserDataKey("UserData");
const DictionaryKey kDataField("$Data");
const DictionaryKey kUserDataField("$UserData");

// Moves each member of the source in as "$" + its name; a name the record holds keeps its value.
void insertPrefixed(Dynamic::Dictionary& record, Dynamic::Dictionary& source) {
    for (auto& member : source) {
        record.insert(utils::withPrefix("$", member.key), std::move(member.value));
    }
}

// The event data items: named ones ("Name" a STRING, with "text") as a dictionary, first name
// wins; when there are none, the unnamed values as a list.
Dynamic collectEventData(Dynamic& data) {
    Dynamic::List single;
    Dynamic::List* items;
    if (data.kind() == Dynamic::LIST) {
        items = &data.asList();
    } else {
        single.push_back(std::move(data));
        items = &single;
    }
    Dynamic::Dictionary named;
    Dynamic::List unnamed;
    for (Dynamic& item : *items) {
        if (item.kind() != Dynamic::DICTIONARY) {
            unnamed.push_back(std::move(item));
            continue;
        }
        Dynamic::Dictionary& fields = item.asDictionary();
        Dynamic* text = fields.findValue(kTextKey);
        if (text == nullptr) {
            unnamed.emplace_back();
            continue;
        }
        const Dynamic* name = fields.findValue(kNameKey);
        if (name != nullptr && name->kind() == Dynamic::STRING) {
            named.insert(Dynamic::String(name->asString()), std::move(*text));
        } else {
            unnamed.push_back(std::move(*text));
        }
    }
    if (!named.empty()) return Dynamic(std::move(named));
    return Dynamic(std::move(unnamed));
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
    Dynamic* eventData = eventFields.findValue(kEventDataKey);
    if (eventData != nullptr && eventData->kind() == Dynamic::DICTIONARY) {
        Dynamic* data = eventData->asDictionary().findValue(kDataKey);
        if (data != nullptr) {
            Dynamic collected = collectEventData(*data);
            record.insert(kDataField, ArgRef<Dynamic>::move(collected));
        }
    }
    Dynamic* userData = eventFields.findValue(kUserDataKey);
    if (userData != nullptr)
        record.insertOrAssign(kUserDataField, ArgRef<Dynamic>::move(*userData));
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
