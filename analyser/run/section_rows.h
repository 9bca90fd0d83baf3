// What the report sections hand on to the other outputs (JSON, HTML): each
// row as the section prints it and each block of totals, through handlers
// that stay empty unless such an output was asked for.  A section calls its
// handler right where it prints the row, so the outputs get the rows in
// report order and hold none of them; the report's own text is the same
// whether a handler is set or not.  Texts are code page 437 bytes as in the
// report.
#pragma once

#include <cstdint>
#include <string_view>

namespace tlvx {

/// A node row of the first section.
struct CallsRow {
  std::string_view node;
  int64_t outCalls = 0;
  int64_t connects = 0;
  int64_t inCalls = 0;
  int64_t bytesOut = 0;
  int64_t bytesIn = 0;
  int64_t cps = 0;
  float minutes = 0;
};

/// The totals row of the first section (the call and byte sums are in
/// run.messageTotals).
struct CallsTotals {
  int64_t cps = 0;
  float minutes = 0;
};

/// A row of the mail detail (-MD).
struct DetailRow {
  std::string_view node;
  std::string_view time;
  int64_t bytesOut = 0;
  int64_t cpsOut = 0;
  int64_t bytesIn = 0;
  int64_t cpsIn = 0;
};

/// A row of the file-transfer section.
struct FileRow {
  std::string_view node;
  std::string_view fileName;
  int64_t bytesOut = 0;
  int64_t bytesIn = 0;
  int64_t cps = 0;
  float minutes = 0;
};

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

/// Which section a Begin or End call is about.
enum class Section { kCalls, kDetail, kFiles, kCosts, kSummary };

struct SectionRowHandlers {
  void (*begin)(Section) = nullptr;
  void (*callsRow)(const CallsRow&) = nullptr;
  void (*callsTotals)(const CallsTotals&) = nullptr;
  void (*detailRow)(const DetailRow&) = nullptr;
  void (*fileRow)(const FileRow&) = nullptr;
  /// A line of the cost section as copied from the cost file, heading
  /// lines left out (a row whose node pushed the rest onto a new line comes
  /// as two calls).
  void (*costLine)(std::string_view) = nullptr;
  void (*summary)(const SummaryFigures&) = nullptr;
  void (*end)(Section) = nullptr;
};

}  // namespace tlvx
