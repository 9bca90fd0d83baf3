// The replaceable texts: ReportTexts (report head words and the fifty box and
// label lines RPT01..RPT50) and LogPatterns (the 26 log messages the log pass
// looks for, each stored as the mailer tag, a blank and the message).  Both
// start with built-in English texts; a language file may replace any entry.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace tlvx {

/// The fifty lines and labels of the report, RPT01 to RPT50 of the
/// language file in that order, named by what they are.  A heading names
/// its first line; the others follow it.
enum ReportLine : int {
  kCallsHeading,                        // RPT01-RPT06
  kTotalsRule = kCallsHeading + 6,      // RPT07: above a totals row
  kSectionBottom,                       // RPT08: the bottom line of a section
  kFilesHeading,                        // RPT09-RPT14
  kCostsHeading = kFilesHeading + 6,    // RPT15-RPT20
  kSummaryHeading = kCostsHeading + 6,  // RPT21-RPT23
  kNoRecords = kSummaryHeading + 3,     // RPT24: "No records to process for this report."
  kSummaryRule,                         // RPT25: the summary's right-hand rule
  kSummaryBottom,                       // RPT26
  kBbs14400Label,                       // RPT27: "BBS Callers at 14400   ="
  kMessageBytesLabel,                   // RPT28: "Message Bytes Transferred    ="
  kBbs9600Label,                        // RPT29: "9600   ="
  kFileBytesLabel,                      // RPT30: "File Bytes Transferred       ="
  kBbs2400Label,                        // RPT31: "2400   ="
  kTotalBytesLabel,                     // RPT32: "TOTAL Bytes Transferred      ="
  kBbs1200Label,                        // RPT33: "1200   ="
  kBbsOtherLabel,                       // RPT34: "Other  ="
  kMessageHoursLabel,                   // RPT35: "Message Connect Time         ="
  kBbsCallsLabel,                       // RPT36: "TOTAL BBS Calls        ="
  kFileHoursLabel,                      // RPT37: "File Transfer Connect Time   ="
  kTotalHoursLabel,                     // RPT38: "TOTAL Connect Time (Hours)   ="
  kPasswordErrorsLabel,                 // RPT39: "Net Password Errors    ="
  kSessionCostsLabel,                   // RPT40: "TOTAL Network Session Costs  ="
  kNuisanceCallersLabel,                // RPT41: "Net Nuisance Callers   ="
  kFailedConnectsLabel,                 // RPT42: "Unsuccessful Connect Attempts="
  kProcessedLogsTitle,                  // RPT43: "* Processed Logs:"
  kMultipleLogs,                        // RPT44: "* Multiple Logs"
  kDetailHeading,                       // RPT45-RPT50
  kReportLineCount = kDetailHeading + 6,
};
static_assert(kReportLineCount == 50);

/// The lines of a section's heading box (the summary's has three).
inline constexpr int kHeadingLines = 6;

struct ReportTexts {
  std::string rptti, strlg, endlg, hrsto, hours, credf;
  std::string bkdti;  // the whole title of a report made from binkd logs alone
  std::array<std::string, kReportLineCount> lines;  // RPTnn is lines[nn - 1]
};

/// The log messages, named by what they say (the language file's keyword
/// and the default text after the tag beside each).
enum Pattern : int {
  kExitingToBbs,            // BBSEX "Exiting to BBS"
  kSpawningBbs,             // BBSSP "Spawning BBS"
  kBegin,                   // BEGIN "begin"
  kConnect,                 // CONNE "Connect"
  kCps,                     // CPSST "CPS:"
  kEndOfConnectionAttempt,  // ECONA "End of connection attempt"
  kEndOfEmsi,               // EEMSI "End of EMSI"
  kEndOfFts0001,            // EFTST "End of FTS-0001"
  kEnd,                     // ENDBK "end"
  kEndOfWazoo,              // EWAZO "End of WaZOO"
  kIncomingCall,            // INCAL "Incoming call, dial aborted"
  kLostCarrier,             // LSTCR "Lost Carrier"
  kNoDialTone,              // NODIT "No Dial Tone"
  kNoCarrier,               // NOCAR "No Carrier"
  kNoSend,                  // NOSND "No Send - Remote Hung Up"
  kNoYoohoo,                // NOYOH "No YOOHOO/2U2"
  kNuisanceCaller,          // NUISC "Disconnecting nuisance caller"
  kOtherNodeSending,        // ONODS "Other node sending to"
  kProcessingNode,          // PROCN "Processing node"
  kPasswordError,           // PWDER "Password Error from"
  kReceived,                // RECVS "Received-"
  kSent,                    // SENTS "Sent"
  kSessionWith,             // SESSW "Session with"
  kSynchronizing,           // SYNCO "Synchronizing to Offset"
  kTimeout,                 // TIOUT "Timeout"
  kTooManyErrors,           // TMERR "Too many errors"
  kPatternCount
};

struct LogPatterns {
  std::array<std::string, kPatternCount> message;  // the message text alone
  std::array<std::string, kPatternCount> text;     // mailerTag + " " + message
};

/// The five-letter keyword of a pattern ("BBSEX" ...).
std::string_view PatternKeyword(Pattern p);

/// Fills both tables of `run` with their built-in texts.
void SetDefaultTexts();
/// Rebuilds every LogPatterns text from `mailerTag` and its message.
void BuildLogPatterns(std::string_view mailerTag);
/// Reads run.options.languageFile and replaces the entries it names.
void LoadLanguageFile();
/// Converts RPT01..RPT50 to plain ASCII (for -NHA).
void PlainReportTexts();

}  // namespace tlvx
