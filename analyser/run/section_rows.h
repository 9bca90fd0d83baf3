// What the report sections hand on to the other outputs (JSON, HTML): each
// row as the section prints it and each block of totals, through handlers
// that stay empty unless such an output was asked for.  A section calls its
// handler right where it prints the row, so the outputs get the rows in
// report order and hold none of them; the report's own text is the same
// whether a handler is set or not.  Texts are code page 437 bytes as in the
// report.
//
// Every table is described once, below: its fields in order, each with its
// name (the JSON member, the HTML cell's id), its HTML column heading and
// its form.  A row is handed on as its values in that order, and the JSON
// and HTML writers walk the description, so a column is one line here plus
// its value where the section hands the row on; a table is a Section, its
// description in kSectionTables and its begin, row and end calls.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

namespace tlvx {

/// How a field is shown.
enum class FieldForm {
  kText,      // text, aligned left; the padding of its column left out
  kDuration,  // an "hh:mm:ss" text, aligned as a figure
  kCount,     // a whole number, grouped by thousands on the page
  kTenths,    // a single real, one decimal on the page
  kMoney,     // a real, "$" and two decimals on the page
};

/// One field of a row.
struct RowField {
  std::string_view name;  // JSON member; with the table's key the HTML id of a totals cell
  std::string_view head;  // HTML column heading (none for a totals field)
  FieldForm form;
  std::string_view unit = {};  // HTML: after the figure ("12 files")
};

/// A field's value: the text of a text form, the whole number of kCount,
/// the real of kTenths (a single real, held exactly) and kMoney.
struct FieldValue {
  std::string_view text;
  int64_t whole = 0;
  double real = 0;

  FieldValue(std::string_view t) : text(t) {}
  FieldValue(int64_t w) : whole(w) {}
  FieldValue(float r) : real(r) {}
  FieldValue(double r) : real(r) {}
};

/// Which table a call is about, in report order.
enum class Section { kCalls, kDetail, kFiles, kCosts, kFailedCalls, kDays };

/// A table: its key (the JSON member, the HTML section id), the HTML
/// heading, the fields of a row and those of its totals.  A totals field
/// stands under the row field after the one before it (the first row field
/// names the row, the totals row is "Totals"); a table without totals has
/// none.
struct SectionTable {
  std::string_view key;
  std::string_view title;
  std::span<const RowField> fields;
  std::span<const RowField> totals;
};

// One field a line, so that a column is one line.
// clang-format off
inline constexpr RowField kCallsFields[] = {
    {"node", "Node", FieldForm::kText},
    {"outCalls", "Calls out", FieldForm::kCount},
    {"connects", "Connects", FieldForm::kCount},
    {"inCalls", "Calls in", FieldForm::kCount},
    {"bytesOut", "Bytes out", FieldForm::kCount},
    {"bytesIn", "Bytes in", FieldForm::kCount},
    {"cps", "Average CPS", FieldForm::kCount},
    {"minutes", "Minutes", FieldForm::kTenths},
};
inline constexpr RowField kCallsTotals[] = {
    {"outCalls", {}, FieldForm::kCount},
    {"connects", {}, FieldForm::kCount},
    {"inCalls", {}, FieldForm::kCount},
    {"bytesOut", {}, FieldForm::kCount},
    {"bytesIn", {}, FieldForm::kCount},
    {"cps", {}, FieldForm::kCount},
    {"minutes", {}, FieldForm::kTenths},
};

inline constexpr RowField kDetailFields[] = {
    {"node", "Node", FieldForm::kText},
    {"time", "Time", FieldForm::kText},
    {"bytesOut", "Bytes out", FieldForm::kCount},
    {"cpsOut", "CPS out", FieldForm::kCount},
    {"bytesIn", "Bytes in", FieldForm::kCount},
    {"cpsIn", "CPS in", FieldForm::kCount},
};

inline constexpr RowField kFileFields[] = {
    {"node", "Node", FieldForm::kText},
    {"file", "File", FieldForm::kText},
    {"bytesOut", "Bytes out", FieldForm::kCount},
    {"bytesIn", "Bytes in", FieldForm::kCount},
    {"cps", "CPS", FieldForm::kCount},
    {"minutes", "Minutes", FieldForm::kTenths},
};
inline constexpr RowField kFileTotals[] = {
    {"files", {}, FieldForm::kCount, "files"},
    {"bytesOut", {}, FieldForm::kCount},
    {"bytesIn", {}, FieldForm::kCount},
    {"cps", {}, FieldForm::kCount},
    {"minutes", {}, FieldForm::kTenths},
};

inline constexpr RowField kCostFields[] = {
    {"node", "Node", FieldForm::kText},
    {"date", "Date", FieldForm::kText},
    {"time", "Logged at", FieldForm::kText},
    {"duration", "Session time", FieldForm::kDuration},
    {"cost", "Cost", FieldForm::kMoney},
};

inline constexpr RowField kFailedCallFields[] = {
    {"node", "Node", FieldForm::kText},
    {"reason", "Reason", FieldForm::kText},
    {"calls", "Calls", FieldForm::kCount},
};
inline constexpr RowField kDayFields[] = {
    {"date", "Day", FieldForm::kText},
    {"outCalls", "Calls out", FieldForm::kCount},
    {"connects", "Connects", FieldForm::kCount},
    {"inCalls", "Calls in", FieldForm::kCount},
    {"mailBytesOut", "Mail bytes out", FieldForm::kCount},
    {"mailBytesIn", "Mail bytes in", FieldForm::kCount},
    {"fileBytesOut", "File bytes out", FieldForm::kCount},
    {"fileBytesIn", "File bytes in", FieldForm::kCount},
    {"failedCalls", "Failed calls", FieldForm::kCount},
};
inline constexpr RowField kDayTotals[] = {
    {"outCalls", {}, FieldForm::kCount},
    {"connects", {}, FieldForm::kCount},
    {"inCalls", {}, FieldForm::kCount},
    {"mailBytesOut", {}, FieldForm::kCount},
    {"mailBytesIn", {}, FieldForm::kCount},
    {"fileBytesOut", {}, FieldForm::kCount},
    {"fileBytesIn", {}, FieldForm::kCount},
    {"failedCalls", {}, FieldForm::kCount},
};
// clang-format on

/// The tables in the order of Section.
inline constexpr std::array<SectionTable, 6> kSectionTables = {{
    {"calls", "Message transfers and calls per node", kCallsFields, kCallsTotals},
    {"detail", "Message transfer detail", kDetailFields, {}},
    {"files", "Network file transfers", kFileFields, kFileTotals},
    {"costs", "Network session costs", kCostFields, {}},
    {"failedCalls", "Failed outgoing calls", kFailedCallFields, {}},
    {"days", "Traffic per day", kDayFields, kDayTotals},
}};

inline const SectionTable& TableOf(Section section) {
  return kSectionTables[static_cast<size_t>(section)];
}

/// The figures of the summary box, as it prints them.
struct SummaryFigures {
  int64_t bbs14400 = 0, bbs9600 = 0, bbs2400 = 0, bbs1200 = 0, bbsOther = 0, bbsCalls = 0;
  int64_t passwordErrors = 0;
  int64_t nuisanceCallers = 0;
  int64_t messageBytes = 0, fileBytes = 0, totalBytes = 0;
  float messageHours = 0, fileHours = 0, totalHours = 0;
  float sessionCost = 0;
  int64_t failedConnects = 0;
};

/// The values of a row or of its totals, in the order of their fields.
using RowValues = std::span<const FieldValue>;

struct SectionRowHandlers {
  void (*begin)(Section) = nullptr;
  void (*row)(Section, RowValues) = nullptr;
  void (*totals)(Section, RowValues) = nullptr;
  /// A line of the cost section as copied from the cost file, heading
  /// lines left out (a row whose node pushed the rest onto a new line comes
  /// as two calls); the outputs take the row back from it.
  void (*costLine)(std::string_view) = nullptr;
  void (*summary)(const SummaryFigures&) = nullptr;
  void (*end)(Section) = nullptr;
};

}  // namespace tlvx
