// Each section is an object with its "rows" array and, where the report
// prints one, its "totals"; a section the report prints without records
// has an empty array and null totals.  The mail detail is null unless the
// report has it (-MD with message records).  Numbers are those the report
// prints, before their masks; texts lose the padding of their columns.
#include "analyser/export/json_document.h"

#include <algorithm>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "analyser/export/run_texts.h"
#include "analyser/run/date_window.h"
#include "analyser/run/local_time.h"
#include "analyser/run/run_records.h"
#include "common/ascii.h"

namespace tlvx {

namespace {

// Whether the mail detail has begun in this document. It is shared by the whole file, as is the
// flag below, so only one document can be written at a time.
bool detailWritten = false;
// Whether JsonTotals has already closed the "rows" array of the current section; JsonEnd reads it
// to know what is still open.
bool totalsWritten = false;

// Writes members into the object the caller has opened, pairing fields and values by position.
void Fields(JsonWriter& w, std::span<const RowField> fields, RowValues values) {
  for (size_t i = 0; i < fields.size(); ++i) {
    const RowField& f = fields[i];
    const FieldValue& v = values[i];
    switch (f.form) {
      case FieldForm::kText:
      case FieldForm::kDuration:
        JsonText(w, f.name, TrimTrailingBlanks(v.text));
        break;
      case FieldForm::kCount:
        JsonNumber(w, f.name, v.whole);
        break;
      case FieldForm::kTenths:
        // Cast back to a single so that JsonNumber is not given the digits of the widening: 12.3
        // held as a single is about 12.30000019 as a double.
        JsonNumber(w, f.name, static_cast<float>(v.real));
        break;
      case FieldForm::kMoney:
        JsonNumber(w, f.name, v.real);
        break;
    }
  }
}

// Used for the days, the nodes and the unstamped counts, so all three carry the same member names.
void Counts(JsonWriter& w, const ActivityCounts& c) {
  JsonNumber(w, "outCalls", c.mail.outCalls);
  JsonNumber(w, "connects", c.mail.connects);
  JsonNumber(w, "inCalls", c.mail.inCalls);
  JsonNumber(w, "mailBytesOut", c.mail.bytesOut);
  JsonNumber(w, "mailBytesIn", c.mail.bytesIn);
  JsonNumber(w, "files", c.files);
  JsonNumber(w, "fileBytesOut", c.fileBytesOut);
  JsonNumber(w, "fileBytesIn", c.fileBytesIn);
}

// Writes exactly 24 numbers, so the index in the array is the hour, 0 to 23. The empty key marks
// an array element.
template <typename Pick>
void HourArray(JsonWriter& w, std::string_view key, Pick pick) {
  JsonOpen(w, key, '[', true);
  for (int hour = 0; hour < 24; ++hour) JsonNumber(w, {}, pick(hour));
  JsonClose(w, ']');
}

// "2026-03-14T08:05:12", local time as the logs have it.
std::string IsoText(LocalSeconds at) {
  std::string text = DateTimeText(at);
  // Index 10 is the separator after the ten characters of the date.
  text[10] = 'T';
  return text;
}

// The key is written either way, so a reader finds null and not a missing member.
void DateMember(JsonWriter& w, std::string_view key, bool known, LocalSeconds at) {
  if (known) {
    JsonText(w, key, IsoText(at));
  } else {
    JsonNull(w, key);
  }
}

// The hours are an object with one array per figure, while days and nodes are arrays with one
// object per entry.
void Activity(JsonWriter& w) {
  const ActivityTables& a = run.activity;
  JsonOpen(w, "activity", '{');
  JsonOpen(w, "hours", '{');
  HourArray(w, "outCalls", [&](int h) { return a.hours[h].mail.outCalls; });
  HourArray(w, "connects", [&](int h) { return a.hours[h].mail.connects; });
  HourArray(w, "inCalls", [&](int h) { return a.hours[h].mail.inCalls; });
  HourArray(w, "mailBytesOut", [&](int h) { return a.hours[h].mail.bytesOut; });
  HourArray(w, "mailBytesIn", [&](int h) { return a.hours[h].mail.bytesIn; });
  HourArray(w, "files", [&](int h) { return a.hours[h].files; });
  HourArray(w, "fileBytesOut", [&](int h) { return a.hours[h].fileBytesOut; });
  HourArray(w, "fileBytesIn", [&](int h) { return a.hours[h].fileBytesIn; });
  JsonClose(w, '}');
  JsonOpen(w, "days", '[');
  for (const ActivityDay& day : a.days) {
    JsonOpen(w, '{', true);
    JsonText(w, "day", day.day);
    // A year of 0 means it is not known, and the member is left out.
    if (day.year != 0) JsonNumber(w, "year", day.year);
    Counts(w, day.counts);
    JsonClose(w, '}');
  }
  JsonClose(w, ']');
  JsonOpen(w, "nodes", '[');
  for (const NodeActivity& node : a.nodes) {
    JsonOpen(w, '{');
    JsonText(w, "node", TrimTrailingBlanks(node.node));
    Counts(w, node.counts);
    HourArray(w, "hourOutCalls", [&](int h) { return node.hours[h].outCalls; });
    HourArray(w, "hourInCalls", [&](int h) { return node.hours[h].inCalls; });
    HourArray(w, "hourBytes", [&](int h) { return node.hours[h].bytes; });
    JsonClose(w, '}');
  }
  JsonClose(w, ']');
  JsonOpen(w, "unstamped", '{', true);
  Counts(w, a.unstamped);
  JsonClose(w, '}');
  JsonClose(w, '}');
}

}  // namespace

// Leaves the outermost object open for the sections; JsonFinishDocument closes it. Only
// detailWritten is reset here, since JsonBegin resets the other flag for each section.
void JsonStartDocument(JsonWriter& w) {
  detailWritten = false;
  JsonOpen(w, '{');
  JsonNumber(w, "schema", kJsonSchema);
  JsonOpen(w, "program", '{', true);
  JsonText(w, "name", "Tolvex");
  JsonText(w, "version", kProgramVersion);
  JsonClose(w, '}');
  std::string name;
  // Null stands for no name found; a name that is found but empty is written as an empty string,
  // whereas the HTML page leaves it out.
  if (SystemNameOfRun(name)) {
    JsonText(w, "system", name);
  } else {
    JsonNull(w, "system");
  }
  JsonText(w, "mailer", run.options.milqueToastLog ? "MilqueToast" : "Binkley");
  // The mailers whose logs were read, each once, in the order of the logs.
  JsonOpen(w, "mailers", '[', true);
  std::vector<std::string_view> mailers;
  for (const LogRead& log : run.activity.logs) {
    // Logs that were not found are passed over, and so are formats already listed: formats A, B, A
    // give A, B.
    if (!log.found || std::find(mailers.begin(), mailers.end(), log.format) != mailers.end())
      continue;
    mailers.push_back(log.format);
    JsonText(w, {}, log.format);
  }
  JsonClose(w, ']');
  JsonText(w, "layout", run.state.wideLayout ? "wide" : "classic");
  JsonOpen(w, "period", '{', true);
  JsonText(w, "start", run.texts.strlg);
  JsonText(w, "end", run.texts.endlg);
  DateMember(w, "startDate", run.periodDates.startKnown, run.periodDates.start);
  DateMember(w, "endDate", run.periodDates.endKnown, run.periodDates.end);
  JsonClose(w, '}');
  JsonOpen(w, "logs", '[');
  // Lists every log, those not found included, unlike the mailers above.
  for (const LogRead& log : run.activity.logs) {
    JsonOpen(w, '{', true);
    JsonText(w, "name", log.name);
    JsonText(w, "format", log.format);
    JsonBool(w, "found", log.found);
    JsonNumber(w, "lines", log.lines);
    JsonClose(w, '}');
  }
  JsonClose(w, ']');
  Activity(w);
}

void JsonBegin(JsonWriter& w, Section section) {
  // The detail can only come before the files section, so when that section begins without it,
  // this is the place to write the null.
  if (section == Section::kFiles && !detailWritten) JsonNull(w, "detail");
  if (section == Section::kDetail) detailWritten = true;
  totalsWritten = false;
  // Leaves two levels open, the section's object and its "rows" array; JsonTotals or JsonEnd
  // closes the array.
  JsonOpen(w, TableOf(section).key, '{');
  JsonOpen(w, "rows", '[');
}

void JsonRow(JsonWriter& w, Section section, RowValues values) {
  JsonOpen(w, '{', true);
  Fields(w, TableOf(section).fields, values);
  JsonClose(w, '}');
}

// The array must be closed before "totals" can be a member beside it, so no row may follow. The
// section's object stays open for JsonEnd.
void JsonTotals(JsonWriter& w, Section section, RowValues values) {
  JsonClose(w, ']');
  totalsWritten = true;
  JsonOpen(w, "totals", '{', true);
  Fields(w, TableOf(section).totals, values);
  JsonClose(w, '}');
}

void JsonSummary(JsonWriter& w, const SummaryFigures& f) {
  JsonOpen(w, "summary", '{');
  JsonOpen(w, "bbsCallers", '{', true);
  JsonNumber(w, "14400", f.bbs14400);
  JsonNumber(w, "9600", f.bbs9600);
  JsonNumber(w, "2400", f.bbs2400);
  JsonNumber(w, "1200", f.bbs1200);
  JsonNumber(w, "other", f.bbsOther);
  JsonNumber(w, "total", f.bbsCalls);
  JsonClose(w, '}');
  JsonNumber(w, "passwordErrors", f.passwordErrors);
  JsonNumber(w, "nuisanceCallers", f.nuisanceCallers);
  JsonNumber(w, "messageBytes", f.messageBytes);
  JsonNumber(w, "fileBytes", f.fileBytes);
  JsonNumber(w, "totalBytes", f.totalBytes);
  JsonNumber(w, "messageHours", f.messageHours);
  JsonNumber(w, "fileHours", f.fileHours);
  JsonNumber(w, "totalHours", f.totalHours);
  JsonNumber(w, "sessionCost", f.sessionCost);
  JsonNumber(w, "unsuccessfulConnects", f.failedConnects);
  JsonClose(w, '}');
}

// After JsonTotals only the section's object is left to close; otherwise the "rows" array is still
// open and goes first.
void JsonEnd(JsonWriter& w, Section section) {
  if (!totalsWritten) {
    JsonClose(w, ']');
    // A table that has totals shows null where the report printed none.
    if (!TableOf(section).totals.empty()) JsonNull(w, "totals");
  }
  JsonClose(w, '}');
}

void JsonFinishDocument(JsonWriter& w) {
  // Closes one level, the outermost object, so each section must have ended by now. With no level
  // open, nothing is written.
  if (!w.levels.empty()) JsonClose(w, '}');
}

}  // namespace tlvx
