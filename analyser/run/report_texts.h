// The replaceable texts: ReportTexts (report head words and the fifty box and
// label lines RPT01..RPT50) and LogPatterns (the 26 log messages the log pass
// looks for, each stored as the mailer tag, a blank and the message).  Both
// start with built-in English texts; a language file may replace any entry.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace tlvx {

struct ReportTexts {
  std::string rptti, strlg, endlg, hrsto, hours, credf;
  std::string bkdti;                // the whole title of a report made from binkd logs alone
  std::array<std::string, 51> rpt;  // rpt[1]..rpt[50]; rpt[0] unused
};

enum Pattern : int {
  kBbsex,
  kBbssp,
  kBegin,
  kConne,
  kCpsst,
  kEcona,
  kEemsi,
  kEftst,
  kEndbk,
  kEwazo,
  kIncal,
  kLstcr,
  kNodit,
  kNocar,
  kNosnd,
  kNoyoh,
  kNuisc,
  kOnods,
  kProcn,
  kPwder,
  kRecvs,
  kSents,
  kSessw,
  kSynco,
  kTiout,
  kTmerr,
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
