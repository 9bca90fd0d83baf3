// The JSON document of a run: its head (schema, program, period, logs and
// the activity tables) when the report starts, then each section's rows as
// the section prints them, closed when the report is complete.  The man
// page describes every member.
#pragma once

#include "analyser/export/json_writer.h"
#include "analyser/run/section_rows.h"

namespace tlvx {

/// The version of the document's layout; it grows when a member changes
/// meaning or goes away, not when one is added.
inline constexpr int kJsonSchema = 1;

/// Writes the head through `w` (whose sink is open).
void JsonStartDocument(JsonWriter& w);
void JsonBegin(JsonWriter& w, Section section);
/// A row, its members as the section's table names them.
void JsonRow(JsonWriter& w, Section section, RowValues values);
/// The section's totals, after its rows.
void JsonTotals(JsonWriter& w, Section section, RowValues values);
void JsonSummary(JsonWriter& w, const SummaryFigures& figures);
void JsonEnd(JsonWriter& w, Section section);
/// Closes the document.
void JsonFinishDocument(JsonWriter& w);

}  // namespace tlvx
