// Per-type normalization of one body into the record of a normalization context: gather the
// body's fields (import, or the parse walk for TEXT), add the field defaults of the corrections,
// run the graph's formula over the record. Each step that fails stops the rest and the operation
// returns false; what earlier steps added stays in the record. Imported names are "$" + the
// body's own name; insertion keeps a value the record already holds. Nothing here throws by
// itself; exceptions of deeper layers pass through.
#pragma once

#include "normalizer/import/normalizers.h"
#include "normalizer/interfaces/abstract_normalization_context.h"
#include "qzinterpreter/vm/program.h"
#include "values/dynamic.h"

namespace zv::siem::normalizer {

class NormalizerSet;

// Serves JSON and TABULAR.
bool normalizeJson(const JsonNormalizer& normalizer, const utils::Dynamic::String& body,
                   AbstractNormalizationContext& context, NormalizerSet& normalizers);
bool normalizeEventLog(const EventLogNormalizer& normalizer, const utils::Dynamic::String& body,
                       AbstractNormalizationContext& context, NormalizerSet& normalizers);
bool normalizeXml(const XmlNormalizer& normalizer, const utils::Dynamic::String& body,
                  AbstractNormalizationContext& context, NormalizerSet& normalizers);
// The body must not change while the walk runs (tokens store into the record, not into it).
bool normalizeText(const TextNormalizer& tree, const utils::Dynamic::String& body,
                   AbstractNormalizationContext& context, NormalizerSet& normalizers);

// A JSON object's members, or a JSON array as the one field "$"; false for any other body.
bool importJsonFields(const utils::Dynamic::String& body, AbstractNormalizationContext& context);
// "Event"/"System" members, "$Data" from "Event"/"EventData"/"Data" and "$UserData" (which
// replaces); false only for a body that is not a JSON object.
bool importEventLogFields(const utils::Dynamic::String& body,
                          AbstractNormalizationContext& context);
// The same fields of a body read as one value first: serves bodies of every shape (and records
// with "$" fields), and is what readEventLogInto (eventlog_reader.h) must match.
bool importEventLogValue(const utils::Dynamic::String& body, utils::Dynamic::Dictionary& record);
// The document under "$" + the root element's name; false when the reader failed.
bool importXmlFields(const utils::Dynamic::String& body, AbstractNormalizationContext& context);
// Inserts a copy of each field default; always true.
bool applyFieldDefaults(AbstractNormalizationContext& context);
// Runs the formula over the record; true when its result code is 0.
bool runProgram(const qzinterpreter::Program& program, AbstractNormalizationContext& context,
                NormalizerSet& normalizers);

}  // namespace zv::siem::normalizer
