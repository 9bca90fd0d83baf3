// The tables the line checks of a Binkley or MilqueToast log read: the tag,
// the patterns (the tag, a blank and each message of run.patterns), their
// search tables, and the connect pattern followed by each speed that has a
// class of its own.  Both mailers' tables are made once before a pass and
// only read during it, so lines of either mailer may be parsed on any
// thread while another log is applied.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "analyser/logpass/pattern_search.h"
#include "analyser/run/run_records.h"

namespace tlvx {

/// The connect speeds with a BBS class of their own, in the order checked.
enum ConnectSpeed : int { k38400, k14400, k9600, k2400, k1200, kConnectSpeeds };

struct MailerTables {
  PatternTable patterns;                              // patterns.tag, patterns.text[p]
  std::array<std::string, kConnectSpeeds> connectAt;  // "TAG Connect 38400", ...
};

/// Both mailers' tables, from run.patterns' messages.
struct PassTables {
  MailerTables binkley;
  MailerTables milq;
};

/// Builds `tables` for `mailerTag` from run.patterns.message.
void BuildMailerTables(MailerTables& tables, std::string_view mailerTag);
/// Builds both mailers' tables (start of a pass).
void BuildPassTables(PassTables& tables);
/// The tables a Binkley or MilqueToast log is read with; nullptr for binkd.
inline const MailerTables* TablesFor(const PassTables& tables, LogFormat format) {
  switch (format) {
    case LogFormat::kBinkley:
      return &tables.binkley;
    case LogFormat::kMilq:
      return &tables.milq;
    case LogFormat::kBinkd:
    case LogFormat::kAuto:
      return nullptr;
  }
  return nullptr;
}

}  // namespace tlvx
