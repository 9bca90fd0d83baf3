// A binkd log has no patterns; kAuto never reaches a line (a log's format
// is told before its first line is read), so it has none either.
#include "analyser/logpass/mailer_tables.h"

#include "analyser/logpass/log_format.h"

namespace tlvx {

void BuildMailerTables(MailerTables& t, std::string_view mailerTag) {
  std::array<std::string, kPatternCount> texts;
  for (int p = 0; p < kPatternCount; ++p) {
    texts[p].assign(mailerTag);
    texts[p] += ' ';
    texts[p] += run.patterns.message[p];
  }
  BuildPatternTable(t.patterns, mailerTag, texts);
  static constexpr const char* kSpeeds[kConnectSpeeds] = {" 38400", " 14400", " 9600", " 2400",
                                                          " 1200"};
  for (int s = 0; s < kConnectSpeeds; ++s) t.connectAt[s] = texts[kConnect] + kSpeeds[s];
}

void BuildPassTables(PassTables& tables) {
  BuildMailerTables(tables.binkley, MailerTagOf(LogFormat::kBinkley));
  BuildMailerTables(tables.milq, MailerTagOf(LogFormat::kMilq));
}

}  // namespace tlvx
