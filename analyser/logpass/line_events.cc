// The tests of one log line, in their order.  Each handler returns true when
// the line is done and false when the tests go on with the next one.  Lines
// without the mailer tag from column 19 cost one search; the pattern tests
// of a tagged line compare a few bytes after the tag (pattern_search.h).
//
// Lines are views into the reader's buffer; what must outlive the line (the
// connect and CPS lines, the node and file name) is copied into strings that
// keep their capacity, so a line allocates nothing.
#include "analyser/logpass/line_events.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "analyser/logpass/log_columns.h"
#include "analyser/logpass/numeric_value.h"
#include "analyser/logpass/pattern_search.h"
#include "analyser/logpass/record_files.h"
#include "analyser/logpass/session_state.h"
#include "analyser/logpass/token_view.h"
#include "analyser/run/report_texts.h"
#include "analyser/run/run_records.h"
#include "common/clamped_sum.h"

namespace tlvx {

namespace {

constexpr size_t kNpos = std::string_view::npos;

// A damaged log may give a byte count or an offset of any size.  Held within
// 2^53 either way (exact in a double), the sums that the session, the node
// and the report build from them stay far inside the 64-bit range.
constexpr int64_t kLargestCount = int64_t{1} << 53;

int64_t CountValue(std::string_view text) {
  return std::clamp(RoundToInteger(NumericValue(text)), -kLargestCount, kLargestCount);
}

// The connect pattern followed by each speed that has a class of its own.
std::string connect38400, connect14400, connect9600, connect2400, connect1200;

bool From19(Pattern p) { return FoundFromColumn19(p); }

bool HoldsFrom19(const std::string& text, const std::string& what) {
  return text.find(what, OffsetOf(kTagColumn)) != std::string::npos;
}

// Text from a 1-based column to the end of the line; empty past the end.
std::string_view FromColumn(std::string_view line, size_t column) {
  if (column < 1 || column > line.size()) return {};
  return line.substr(column - 1);
}

std::string_view UpTo(std::string_view text, char stop) {
  const size_t at = text.find(stop);
  return at == kNpos ? text : text.substr(0, at);
}

// The period end: the date and time of the line.
void TakePeriodEnd(std::string_view line) {
  run.texts.endlg.clear();
  AppendCleanText(run.texts.endlg, line.substr(OffsetOf(kStampColumn), kStampWidth), false);
}

// A caller handed over to the BBS, classed by the speed of the stored
// connect line.  False when no connect line tells anything.
bool ClassifyBbsCaller() {
  PassState& s = passState;
  const std::string& c = s.connectLine;
  int64_t* counter = nullptr;
  if (HoldsFrom19(c, connect38400) || HoldsFrom19(c, connect14400)) {
    counter = &run.passTotals.bbs14400;
  } else if (HoldsFrom19(c, connect9600)) {
    counter = &run.passTotals.bbs9600;
  } else if (HoldsFrom19(c, connect2400)) {
    counter = &run.passTotals.bbs2400;
  } else if (HoldsFrom19(c, connect1200)) {
    counter = &run.passTotals.bbs1200;
  } else if (HoldsFrom19(c, run.patterns.text[kConne])) {
    counter = &run.passTotals.bbsOther;
  }
  if (counter) {
    *counter += 1;
    s.connectLine = "Unknown";
    s.connectLineHoldsConnect = HoldsFrom19(s.connectLine, run.patterns.text[kConne]);
    return true;
  }
  if (c.find("Unknown") != std::string::npos) {
    run.passTotals.bbsOther += 1;
    return true;
  }
  return false;
}

// The blank-separated words of a "Session with" line from its date on, as
// the cost row takes them:
//   "14 Mar 18:50:02 BINK Session with 1:234/56 Time: 00:03:20 Cost: $0.35"
//    1  2   3        4    5       6    7        8     9        10    11
enum SessionWord {
  kSessionDay = 1,
  kSessionMonth = 2,
  kSessionTime = 3,
  kSessionNode = 7,
  kSessionDuration = 9,  // HH:MM:SS
  kSessionCost = 11,     // a dollar sign and the amount
  kSessionWords = 11,
};

// A session line; writes its cost row.  True when its node is excluded.
bool SessionCost(std::string_view line) {
  if (passState.sessionOpen) {
    passState.session.counts.connects = 1;
    CloseSession();
  }
  std::string_view word[kSessionWords + 1];
  int position = kStampColumn;
  for (int i = 1; i <= kSessionWords; ++i) word[i] = NextTokenView(position, line, ' ');
  const std::string_view node = word[kSessionNode];
  if (IsExcluded(node)) return true;
  const std::string_view cost = word[kSessionCost];
  const std::string_view amount = cost.empty() ? std::string_view() : cost.substr(1);
  const double value = NumericValue(amount);
  if (value != 0) {
    WriteCostLine(node, word[kSessionDay], word[kSessionMonth], word[kSessionTime],
                  word[kSessionDuration], value);
    run.state.costRecordsWritten = true;
    run.passTotals.totalSessionCost =
        static_cast<float>(static_cast<double>(run.passTotals.totalSessionCost) + value);
  }
  return false;
}

// A session line while the node is unknown names the node: the text after
// the pattern and its blank, up to the next blank.
bool NodeFromSessionLine(std::string_view line) {
  const size_t column = ColumnAfterPattern(run.patterns.text[kSessw].size());
  const std::string_view node = UpTo(FromColumn(line, column), ' ');
  if (node.empty()) return false;
  SetNode(node);
  int64_t& inCalls = passState.session.counts.inCalls;
  if (inCalls > 0) inCalls -= 1;
  CloseSession();
  return true;
}

// "Processing node" opens an outgoing call under its address, the text
// after the pattern and its blank up to the next blank or "@".
void StartOutgoingCall(std::string_view line) {
  const size_t column = ColumnAfterPattern(run.patterns.text[kProcn].size());
  std::string_view node = UpTo(FromColumn(line, column), ' ');
  node = UpTo(node, '@');
  SetNode(node);
  NodeCounters& c = passState.session.counts;
  c.outCalls = 1;
  c.connects = 1;
  c.inCalls = 0;
  passState.sessionOpen = true;
  passState.firstNoCarrier = true;
}

// An incoming mailer names itself in parentheses at the line's end.  False
// when the line holds no "(" at all.
bool IdentifyIncomingCaller(std::string_view line) {
  const size_t open = line.rfind('(');
  if (open == kNpos) return false;
  std::string_view node = line.substr(open + 1);
  node.remove_suffix(1);  // the ")" that ends the line
  node = UpTo(node, '@');
  SetNode(node);
  if (passState.session.node.find('/') == std::string::npos) SetNode("Unknown");
  passState.session.counts.inCalls = 1;
  passState.session.counts.connects = 1;
  passState.connectLine.clear();
  passState.connectLineHoldsConnect = false;
  return true;
}

// The offset the next transfer resumes at: the number after the last blank.
void TakeResumeOffset(std::string_view line) {
  const size_t blank = line.rfind(' ');
  const std::string_view from = blank == kNpos ? std::string_view() : line.substr(blank);
  passState.resumeOffset = CountValue(from);
}

// Everything after the last occurrence of `mark`, or nothing when absent.
bool AfterLast(std::string_view line, char mark, std::string_view& rest) {
  const size_t at = line.rfind(mark);
  if (at == kNpos) return false;
  rest = line.substr(at + 1);
  return true;
}

// A transfer ("Sent" or "Received-"), measured by the last CPS line, whose
// message reads "CPS: <rate> (<bytes> bytes) ...".
void Transfer(std::string_view line, bool sent) {
  const bool mail = IsMailFile(line);
  int position = kMessageColumn;
  NextTokenView(position, passState.cpsLine, ' ');  // "CPS:"
  const std::string_view rate = NextTokenView(position, passState.cpsLine, ' ');
  position += 1;  // the "(" before the byte count
  const std::string_view count = NextTokenView(position, passState.cpsLine, ' ');
  const int64_t cps = RoundToInteger(NumericValue(rate));
  const int64_t bytes = CountValue(count);
  SessionAccumulator& a = passState.session;
  int64_t& offset = passState.resumeOffset;
  if (mail) {
    const int64_t seconds =
        cps > 0 ? RoundToInteger(static_cast<double>(bytes) / static_cast<double>(cps)) : 0;
    int64_t& total = sent ? a.counts.bytesOut : a.counts.bytesIn;
    AddTo(total, bytes);
    if (offset != 0) {
      AddTo(total, offset);
      offset = 0;
    }
    AddTo(sent ? a.counts.secondsOut : a.counts.secondsIn, seconds);
    if (run.options.mailDetail) {
      const std::string_view time = line.substr(OffsetOf(kTimeColumn), kTimeWidth);
      if (sent)
        WriteDetailRecord(a.node, time, a.counts.bytesOut, cps, 0, 0);
      else
        WriteDetailRecord(a.node, time, 0, 0, a.counts.bytesIn, cps);
    }
    return;
  }
  FileTransfer& t = passState.transfer;
  t.transferCps = cps;
  std::string_view name;
  if (sent) {
    t.transferBytesOut = bytes;
    if (offset != 0) {
      AddTo(t.transferBytesOut, offset);
      offset = 0;
    }
    if (AfterLast(line, '\\', name)) {
      SetFileName(name);
    } else if (line.find(".RSP") != kNpos && AfterLast(line, ' ', name)) {
      SetFileName(name);
    }
  } else {
    t.transferBytesIn = bytes;
    if (offset != 0 && line.find(".req") == kNpos) {
      AddTo(t.transferBytesIn, offset);
      offset = 0;
    }
    if (AfterLast(line, '\\', name)) SetFileName(name);
  }
  EmitFileRecord();
  ResetFileTransfer();
}

}  // namespace

bool IsMailFile(std::string_view line) {
  const size_t dot = line.rfind('.');
  if (dot == kNpos) return false;
  const std::string_view ext = line.substr(dot + 1, 2);
  if (ext.size() != 2) return false;
  char a = ext[0], b = ext[1];
  if (a >= 'a' && a <= 'z') a = static_cast<char>(a - 'a' + 'A');
  if (b >= 'a' && b <= 'z') b = static_cast<char>(b - 'a' + 'A');
  static constexpr const char* kMail[] = {"MO", "TU", "WE", "TH", "FR", "SA",
                                          "SU", "OU", "PK", "CU", "HU", "DU"};
  for (const char* m : kMail)
    if (a == m[0] && b == m[1]) return true;
  return false;
}

void PrepareLineEvents(std::string_view mailerTag) {
  BuildLogPatterns(mailerTag);
  PreparePatternSearch(mailerTag);
  const std::string& connect = run.patterns.text[kConne];
  connect38400 = connect + " 38400";
  connect14400 = connect + " 14400";
  connect9600 = connect + " 9600";
  connect2400 = connect + " 2400";
  connect1200 = connect + " 1200";
}

void HandleLogLine(std::string_view line) {
  // No mailer tag from column 19: not a line of the mailer's.
  if (ScanLine(line)) HandleTaggedLine(line);
}

void HandleTaggedLine(std::string_view line) {
  PassState& s = passState;
  NodeCounters& c = s.session.counts;
  ++s.taggedLines;
  // "end": the mailer stopped; the last such line gives the period end.
  if (From19(kEndbk)) {
    TakePeriodEnd(line);
    return;
  }
  // "Exiting to BBS", "Spawning BBS": a caller handed over to the BBS.
  if ((From19(kBbsex) || From19(kBbssp)) && ClassifyBbsCaller()) return;
  // "Session with": the cost row, then, while the node is still unknown,
  // the node the line names.
  if (From19(kSessw)) {
    if (SessionCost(line)) return;
    if (NodeIsUnknown() && NodeFromSessionLine(line)) return;
  }
  // "Disconnecting nuisance caller".
  if (From19(kNuisc)) {
    run.passTotals.nuisanceCallers += 1;
    return;
  }
  // "Processing node": an outgoing call begins.
  if (From19(kProcn)) {
    StartOutgoingCall(line);
    return;
  }
  // "Other node sending to" during a call: the call did not connect.
  if (s.sessionOpen && From19(kOnods)) {
    c.connects = 0;
    CloseSession();
    return;
  }
  // "Too many errors": a connected session ends.
  if (From19(kTmerr)) {
    c.connects = 1;
    CloseSession();
    return;
  }
  // "Incoming call, dial aborted" during a call: the call did not connect.
  if (s.sessionOpen && From19(kIncal)) {
    c.connects = 0;
    CloseSession();
    return;
  }
  // "No Dial Tone": the attempt ends unconnected.
  if (From19(kNodit)) {
    c.connects = 0;
    CloseSession();
    return;
  }
  // "No Carrier": one more dial attempt, except the first after the call began.
  if (From19(kNocar)) {
    if (s.firstNoCarrier) {
      c.outCalls -= 1;
      s.firstNoCarrier = false;
    }
    c.outCalls += 1;
    return;
  }
  // "No YOOHOO/2U2": a connected session ends.
  if (From19(kNoyoh)) {
    c.connects = 1;
    CloseSession();
    return;
  }
  // "End of connection attempt": the attempt ends unconnected.
  if (From19(kEcona)) {
    c.connects = 0;
    CloseSession();
    return;
  }
  // "Password Error from".
  if (From19(kPwder)) {
    run.passTotals.passwordErrors += 1;
    return;
  }
  // "Connect": the modem's connect line, kept for the BBS hand-over.
  if (From19(kConne)) {
    s.connectLine.assign(line);
    s.connectLineHoldsConnect = true;
    return;
  }
  // A line ending in ")" after a connect, outside a call: an incoming
  // mailer names itself.
  if (!s.sessionOpen && line.back() == ')' && s.connectLineHoldsConnect &&
      IdentifyIncomingCaller(line))
    return;
  // "Synchronizing to Offset": where the next transfer resumes.
  if (From19(kSynco)) {
    TakeResumeOffset(line);
    return;
  }
  // "CPS:": the statistics of the transfer whose line follows.
  if (From19(kCpsst)) {
    s.cpsLine.assign(line);
    return;
  }
  // "Sent", once a CPS line was seen: a file or mail packet went out.
  if (!s.cpsLine.empty() && From19(kSents)) {
    Transfer(line, true);
    return;
  }
  // "Received-", once a CPS line was seen: a file or mail packet came in.
  if (!s.cpsLine.empty() && From19(kRecvs)) {
    Transfer(line, false);
    return;
  }
  // "Lost Carrier" during an outgoing or an incoming call: the session ends.
  if (From19(kLstcr) && (s.sessionOpen || c.inCalls != 0)) {
    CloseSession();
    return;
  }
  // "Timeout" during an incoming call: the session ends, its node is kept.
  if (c.inCalls != 0 && From19(kTiout)) {
    s.lastTimeoutNode = s.session.node;
    CloseSession();
    return;
  }
  // "No Send - Remote Hung Up": the session ends.
  if (From19(kNosnd)) {
    CloseSession();
    return;
  }
  // "End of WaZOO", "End of EMSI", "End of FTS-0001", anywhere in the line:
  // the session of an identified node ends.
  if (FoundAnywhere(kEwazo) || FoundAnywhere(kEemsi) || FoundAnywhere(kEftst)) {
    if (!NodeIsUnknown()) CloseSession();
    return;
  }
  // Any other line is ignored.
}

}  // namespace tlvx
