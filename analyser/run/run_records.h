// The run record: everything the phases of one analyser run share, in one
// place with one reset.  The driver owns it for the whole run: the options
// come from the command line, the texts from the defaults and the language
// file, the state flags and the totals are filled by the log pass, the sorts
// and the report sections and read by the later phases.  State that only one
// phase uses stays inside that phase.  Every count and sum is 64-bit so
// nothing wraps.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "analyser/run/activity.h"
#include "analyser/run/date_window.h"
#include "analyser/run/failed_calls.h"
#include "analyser/run/local_time.h"
#include "analyser/run/node_counters.h"
#include "analyser/run/report_texts.h"
#include "analyser/run/section_rows.h"

namespace tlvx {

/// Which mailer wrote a log.  kAuto: told per log from its first stamped lines.
enum class LogFormat : uint8_t { kAuto, kBinkley, kMilq, kBinkd };

/// How the report lays out its columns: kClassic as the old reports had
/// them, kWide each column as wide as the widest value the run prints in
/// it; kAuto lets the logs decide (wide as soon as one is a binkd log).
enum class ReportLayout { kAuto, kClassic, kWide };

struct RunOptions {
  std::string commandLine;        // the option line, upper-cased
  std::string responseLine;       // the "@" file's first line as it stands
  bool responseFileRead = false;  //   (its words are then read as the command line's)
  std::string typedLine;          // the option line as typed, before upper-casing
  std::string reportName = "TLVXRpt.Txt";
  bool bbsReport = false;
  bool listAtEnd = false;
  bool deleteTempFiles = true;
  bool highAscii = true;
  bool internalSort = true;
  std::string sortProgram;
  std::string mailerTag = "BINK";
  bool milqueToastLog = false;
  LogFormat logFormat = LogFormat::kAuto;  // a format forced for every log, or kAuto
  bool mailDetail = false;
  bool dataFile = false;
  // Slots 0..lastLogIndex are read.  LOG= fills at most slots 0..13; --log
  // names follow and may go past them.  There are never fewer than 15 slots.
  std::vector<std::string> logNames = std::vector<std::string>{
      "Binkley.Log", "", "", "", "", "", "", "", "", "", "", "", "", "", ""};
  int lastLogIndex = 0;
  std::vector<std::string> excludeList;  // the -EXN entries, at most 10
  bool excludeActive = false;
  std::vector<std::string> suppressList;  // the -SUP entries, at most 10
  bool suppressActive = false;
  std::string languageFile;
  bool languageFileRead = false;

  // Set by the long options (driver/long_options.cc has their table).
  bool usageWanted = false;           // --help
  bool versionWanted = false;         // --version
  bool quiet = false;                 // --quiet: no banner, no progress rows
  std::string systemName;             // --system-name, code page 437
  bool systemNameGiven = false;       //   (wins over the name in the program file)
  std::vector<std::string> longLogs;  // --log, in the order given
  // Set by the driver when nobody sees the message record file (no -KTF,
  // the built-in sort): its records are then held in memory.
  bool holdRecords = false;
  size_t heldRecordLimit = 0;                 // 0: as the memory allows (tests set a small one)
  int threads = 0;                            // --threads=N; 0: every core
  std::string jsonFile;                       // --json=FILE ("-" for standard output)
  std::string htmlFile;                       // --html=FILE
  ReportLayout layout = ReportLayout::kAuto;  // --layout
  DateWindow window;                          // --since, --until
};

struct RunState {
  bool messageRecordsWritten = false;
  bool fileRecordsWritten = false;
  bool costRecordsWritten = false;
  bool externalSortStarted = false;
  // Which mailers wrote the logs read (set by the log pass, each log once
  // its format is known).
  bool binkleyLogsRead = false;
  bool milqLogsRead = false;
  bool binkdLogsRead = false;
  bool wideLayout = false;  // the report's layout, settled before its head
};

struct LogPassTotals {
  int64_t bbs14400 = 0;
  int64_t bbs9600 = 0;
  int64_t bbs2400 = 0;
  int64_t bbs1200 = 0;
  int64_t bbsOther = 0;
  int64_t passwordErrors = 0;
  int64_t nuisanceCallers = 0;
  float totalSessionCost = 0;  // single-precision sum of the written costs
  int64_t messageRecordCount = 0;
};

// The first report section's totals over every node that gave a row.
struct MessageTotals {
  NodeCounters counts;  // the nodes' counters added up
  int64_t seconds = 0;  // the nodes' transfer seconds added up, as their rows had them
  float minutes = 0;    // set when the totals row is written
};

struct FileTotals {
  int64_t fileCount = 0;
  int64_t fileBytesOut = 0;
  int64_t fileBytesIn = 0;
  int64_t fileSeconds = 0;
  float fileMinutes = 0;
  int64_t fileCps = 0;
};

// The period's two ends as dates, when the pass dated its lines.
struct PeriodDates {
  bool startKnown = false;
  LocalSeconds start = 0;
  bool endKnown = false;
  LocalSeconds end = 0;
};

struct RunRecord {
  RunOptions options;
  RunState state;
  ReportTexts texts;
  LogPatterns patterns;
  LogPassTotals passTotals;
  MessageTotals messageTotals;
  FileTotals fileTotals;
  /// The vertical edge of every report row: "\xB3" (code 179), or "|" with -NHA.
  std::string columnBar = "\xB3";
  /// Progress display values shared by the log pass and the report writers.
  int progressMargin = 0;
  int spinnerStep = 0;
  /// When in the day and on which days the traffic came (log pass).
  ActivityTables activity;
  /// Failed outgoing calls per node and reason (log pass).
  FailedCallTable failedCalls;
  /// The period's ends with their years (log pass).
  PeriodDates periodDates;
  /// Where the sections hand their rows on, besides printing them.
  SectionRowHandlers rows;
};

extern RunRecord run;

/// Puts the whole run record back to its defaults, the built-in texts
/// included (start of a run, and tests).
void ResetRunRecords();
/// The report's title (the page's too): the mailer word and RPTTI, or BKDTI
/// when every log read was a binkd log.
std::string ReportTitle();

// The names of the temporary and result files, spelled as every access uses them.
inline constexpr const char* kMessageTemp = "TLVXMTmp.$$$";
inline constexpr const char* kFileTemp = "TLVXFTmp.$$$";
inline constexpr const char* kCostTemp = "TLVXCTmp.$$$";
inline constexpr const char* kDetailTemp = "TLVXMDtl.$$$";
inline constexpr const char* kMessageSorted = "TLVXMTmp.$$S";
inline constexpr const char* kFileSorted = "TLVXFTmp.$$S";
inline constexpr const char* kRowTemp = "TLVXRpt.$$$";
/// Sorted runs of the held file records, past their memory budget.
inline constexpr const char* kFileRuns = "TLVXFRun.$$$";
inline constexpr const char* kDataFile = "TLVXRpt.Dat";
inline constexpr const char* kPlainReport = "TLVXRpt.Txt";
inline constexpr const char* kBbsReport = "TLVXRpt.Bbs";

inline constexpr const char* kProgramTitle = "Binkley/MilqueToast Quorvantiles - Tolvex Version ";
inline constexpr const char* kProgramVersion = "2.00";

}  // namespace tlvx
