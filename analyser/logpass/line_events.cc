// The checks of one log line, in their order.  Each handler returns true when
// the line is done and false when the checks go on with the next one.  What
// the line alone tells (the patterns found, numbers, where the node and
// the file name stand) comes parsed in the event; here only the state is
// looked at and changed.
//
// What must outlive the line (the connect line, the node and file name) is
// copied into strings that keep their capacity, so a line allocates nothing.
#include "analyser/logpass/line_events.h"

#include <cstdint>
#include <string>

#include "analyser/logpass/log_columns.h"
#include "analyser/logpass/mailer_parse.h"
#include "analyser/logpass/numeric_value.h"
#include "analyser/logpass/record_files.h"
#include "analyser/logpass/session_state.h"
#include "analyser/run/failed_calls.h"
#include "analyser/run/report_texts.h"
#include "analyser/run/run_records.h"
#include "common/clamped_sum.h"

namespace tlvx {

namespace {

bool HoldsFromTagColumn(const std::string& text, const std::string& what) {
  return text.find(what, OffsetOf(kTagColumn)) != std::string::npos;
}

// The period end: the date and time of the line.
void TakePeriodEnd(std::string_view line) {
  run.texts.endlg.clear();
  AppendCleanText(run.texts.endlg, line.substr(OffsetOf(kStampColumn), kStampWidth), false);
}

// A caller handed over to the BBS, classed by the speed of the stored
// connect line.  False when no connect line tells anything.
bool ClassifyBbsCaller(const MailerTables& tables) {
  PassState& s = passState;
  const std::string& c = s.connectLine;
  const std::string& connect = tables.patterns.text[kConnect];
  int64_t* counter = nullptr;
  if (HoldsFromTagColumn(c, tables.connectAt[k38400]) ||
      HoldsFromTagColumn(c, tables.connectAt[k14400])) {
    counter = &run.passTotals.bbs14400;
  } else if (HoldsFromTagColumn(c, tables.connectAt[k9600])) {
    counter = &run.passTotals.bbs9600;
  } else if (HoldsFromTagColumn(c, tables.connectAt[k2400])) {
    counter = &run.passTotals.bbs2400;
  } else if (HoldsFromTagColumn(c, tables.connectAt[k1200])) {
    counter = &run.passTotals.bbs1200;
  } else if (HoldsFromTagColumn(c, connect)) {
    counter = &run.passTotals.bbsOther;
  }
  if (counter) {
    *counter += 1;
    s.connectLine = "Unknown";
    s.connectLineHoldsConnect = HoldsFromTagColumn(s.connectLine, connect);
    return true;
  }
  if (c.find("Unknown") != std::string::npos) {
    run.passTotals.bbsOther += 1;
    return true;
  }
  return false;
}

// A session line; writes its cost row.  True when its node is excluded.
bool SessionCost(const SessionCostText& p) {
  if (passState.sessionOpen) {
    passState.session.counts.connects = 1;
    CloseSession();
  }
  if (IsExcluded(p.node)) return true;
  if (p.cost != 0) {
    WriteCostLine(p.node, p.day, p.month, p.time, p.duration, p.cost);
    run.state.costRecordsWritten = true;
    run.passTotals.totalSessionCost =
        static_cast<float>(static_cast<double>(run.passTotals.totalSessionCost) + p.cost);
  }
  return false;
}

// A session line while the node is unknown names the node.
bool NodeFromSessionLine(const SessionCostText& p) {
  if (p.namedNode.empty()) return false;
  SetNode(p.namedNode);
  int64_t& inCalls = passState.session.counts.inCalls;
  if (inCalls > 0) inCalls -= 1;
  CloseSession();
  return true;
}

// "Processing node" opens an outgoing call under its address.
void StartOutgoingCall(std::string_view node) {
  SetNode(node);
  NodeCounters& c = passState.session.counts;
  c.outCalls = 1;
  c.connects = 1;
  c.inCalls = 0;
  passState.sessionOpen = true;
  passState.firstNoCarrier = true;
  passState.callFailure.clear();
}

// The modem's word on a dial, as the pattern has it after its tag.
void NoteDialFailure(const MailerTables& tables, Pattern p) {
  const std::string& text = tables.patterns.text[p];
  const size_t tag = tables.patterns.tag.size();
  passState.callFailure.assign(text.size() > tag ? std::string_view(text).substr(tag + 1) : text);
}

// An incoming mailer names itself in parentheses at the line's end.
void IdentifyIncomingCaller(std::string_view node) {
  SetNode(node);
  if (passState.session.node.find('/') == std::string::npos) SetNode("Unknown");
  passState.session.counts.inCalls = 1;
  passState.session.counts.connects = 1;
  passState.connectLine.clear();
  passState.connectLineHoldsConnect = false;
}

// A transfer ("Sent" or "Received-"), measured by the last CPS line.
void Transfer(std::string_view line, const TransferParts& p, bool sent) {
  const int64_t cps = passState.cps.cps;
  const int64_t bytes = passState.cps.bytes;
  SessionAccumulator& a = passState.session;
  int64_t& offset = passState.resumeOffset;
  if (p.mail) {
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
  if (sent) {
    t.transferBytesOut = bytes;
    if (offset != 0) {
      AddTo(t.transferBytesOut, offset);
      offset = 0;
    }
    if (p.hasBackslash) {
      SetFileName(TextOf(line, p.afterBackslash));
    } else if (p.hasRspBlank) {
      SetFileName(TextOf(line, p.afterBlank));
    }
  } else {
    t.transferBytesIn = bytes;
    if (offset != 0 && !p.req) {
      AddTo(t.transferBytesIn, offset);
      offset = 0;
    }
    if (p.hasBackslash) SetFileName(TextOf(line, p.afterBackslash));
  }
  EmitFileRecord();
  ResetFileTransfer();
}

// The parts of a test, from the event when it carries them, else from the line.
SessionCostText CostOf(const MailerTables& t, const LineEvent& e) {
  const std::string_view line = e.line();
  if (e.mailer.payload != MailerPayload::kSessionCost) return CutSessionCost(t, line);
  const SessionCostParts& p = e.mailer.cost;
  return {p.cost,
          TextOf(line, p.day),
          TextOf(line, p.month),
          TextOf(line, p.time),
          TextOf(line, p.duration),
          TextOf(line, p.node),
          TextOf(line, p.namedNode)};
}
TextSpan OutgoingNodeOf(const MailerTables& t, const LineEvent& e) {
  return e.mailer.payload == MailerPayload::kOutgoingCall ? e.mailer.outgoingNode
                                                          : ParseOutgoingNode(t, e.line());
}
int64_t ResumeOffsetOf(const LineEvent& e) {
  return e.mailer.payload == MailerPayload::kResumeOffset ? e.mailer.resumeOffset
                                                          : ParseResumeOffset(e.line());
}
CpsParts CpsOf(const LineEvent& e) {
  return e.mailer.payload == MailerPayload::kCps ? e.mailer.cps : ParseCps(e.line());
}
TransferParts TransferOf(const LineEvent& e) {
  return e.mailer.payload == MailerPayload::kTransfer ? e.mailer.transfer : ParseTransfer(e.line());
}

void TakeCps(const LineEvent& e) {
  passState.cps = CpsOf(e);
  passState.cpsLineSeen = true;
}

void KeepConnectLine(std::string_view line) {
  passState.connectLine.assign(line);
  passState.connectLineHoldsConnect = true;
}

// The checks in their order, for any line.
void ApplyAnyMailerEvent(const MailerTables& tables, const LineEvent& e) {
  PassState& s = passState;
  NodeCounters& c = s.session.counts;
  const std::string_view line = e.line();
  const uint32_t found = e.mailer.found;
  // The patterns the line holds from the tag column on.
  auto lineHolds = [found](Pattern p) { return Has(found, p); };
  // "end": the mailer stopped; the last such line gives the period end.
  if (lineHolds(kEnd)) {
    TakePeriodEnd(line);
    return;
  }
  // "Exiting to BBS", "Spawning BBS": a caller handed over to the BBS.
  if ((lineHolds(kExitingToBbs) || lineHolds(kSpawningBbs)) && ClassifyBbsCaller(tables)) return;
  // "Session with": the cost row, then, while the node is still unknown,
  // the node the line names.
  if (lineHolds(kSessionWith)) {
    const SessionCostText cost = CostOf(tables, e);
    if (SessionCost(cost)) return;
    if (NodeIsUnknown() && NodeFromSessionLine(cost)) return;
  }
  // "Disconnecting nuisance caller".
  if (lineHolds(kNuisanceCaller)) {
    run.passTotals.nuisanceCallers += 1;
    return;
  }
  // "Processing node": an outgoing call begins.
  if (lineHolds(kProcessingNode)) {
    StartOutgoingCall(TextOf(line, OutgoingNodeOf(tables, e)));
    return;
  }
  // "Other node sending to" during a call: the call did not connect.
  if (s.sessionOpen && lineHolds(kOtherNodeSending)) {
    s.callFailure = kReasonOtherNodeSending;
    c.connects = 0;
    CloseSession();
    return;
  }
  // "Too many errors": a connected session ends.
  if (lineHolds(kTooManyErrors)) {
    c.connects = 1;
    CloseSession();
    return;
  }
  // "Incoming call, dial aborted" during a call: the call did not connect.
  if (s.sessionOpen && lineHolds(kIncomingCall)) {
    s.callFailure = kReasonIncomingCall;
    c.connects = 0;
    CloseSession();
    return;
  }
  // "No Dial Tone": the attempt ends unconnected.
  if (lineHolds(kNoDialTone)) {
    NoteDialFailure(tables, kNoDialTone);
    c.connects = 0;
    CloseSession();
    return;
  }
  // "No Carrier": one more dial attempt, except the first after the call began.
  if (lineHolds(kNoCarrier)) {
    NoteDialFailure(tables, kNoCarrier);
    if (s.firstNoCarrier) {
      c.outCalls -= 1;
      s.firstNoCarrier = false;
    }
    c.outCalls += 1;
    return;
  }
  // "No YOOHOO/2U2": a connected session ends.
  if (lineHolds(kNoYoohoo)) {
    c.connects = 1;
    CloseSession();
    return;
  }
  // "End of connection attempt": the attempt ends unconnected.
  if (lineHolds(kEndOfConnectionAttempt)) {
    c.connects = 0;
    CloseSession();
    return;
  }
  // "Password Error from".
  if (lineHolds(kPasswordError)) {
    run.passTotals.passwordErrors += 1;
    return;
  }
  // "Connect": the modem's connect line, kept for the BBS hand-over.
  if (lineHolds(kConnect)) {
    KeepConnectLine(line);
    return;
  }
  // A line ending in ")" after a connect, outside a call: an incoming
  // mailer names itself.
  if (!s.sessionOpen && e.mailer.parenCaller && s.connectLineHoldsConnect) {
    IdentifyIncomingCaller(TextOf(line, e.mailer.callerNode));
    return;
  }
  // "Synchronizing to Offset": where the next transfer resumes.
  if (lineHolds(kSynchronizing)) {
    s.resumeOffset = ResumeOffsetOf(e);
    return;
  }
  // "CPS:": the statistics of the transfer whose line follows.
  if (lineHolds(kCps)) {
    TakeCps(e);
    return;
  }
  // "Sent", once a CPS line was seen: a file or mail packet went out.
  if (s.cpsLineSeen && lineHolds(kSent)) {
    Transfer(line, TransferOf(e), true);
    return;
  }
  // "Received-", once a CPS line was seen: a file or mail packet came in.
  if (s.cpsLineSeen && lineHolds(kReceived)) {
    Transfer(line, TransferOf(e), false);
    return;
  }
  // "Lost Carrier" during an outgoing or an incoming call: the session ends.
  if (lineHolds(kLostCarrier) && (s.sessionOpen || c.inCalls != 0)) {
    CloseSession();
    return;
  }
  // "Timeout" during an incoming call: the session ends, its node is kept.
  if (c.inCalls != 0 && lineHolds(kTimeout)) {
    s.lastTimeoutNode = s.session.node;
    CloseSession();
    return;
  }
  // "No Send - Remote Hung Up": the session ends.
  if (lineHolds(kNoSend)) {
    CloseSession();
    return;
  }
  // "End of WaZOO", "End of EMSI", "End of FTS-0001", anywhere in the line:
  // the session of an identified node ends.
  if (e.mailer.endAnywhere) {
    if (!NodeIsUnknown()) CloseSession();
    return;
  }
  // "Busy", "No Answer": the modem's word why a dial failed.
  if (e.mailer.modemWord == ModemWord::kBusy) {
    s.callFailure = "Busy";
  } else if (e.mailer.modemWord == ModemWord::kNoAnswer) {
    s.callFailure = "No Answer";
  }
  // Any other line is ignored.
}

}  // namespace

// Most lines hold one pattern, and for the commonest of them the checks
// before theirs cannot apply: every one of those needs another pattern, or
// (the incoming caller's) a line that names itself in parentheses.  Such a
// line goes straight to its own check; any other takes them all in turn.
void ApplyMailerEvent(const MailerTables& tables, const LineEvent& e) {
  PassState& s = passState;
  const uint32_t found = e.mailer.found;
  if (found == (1u << kCps) && !e.mailer.parenCaller) {
    TakeCps(e);
    return;
  }
  if (s.cpsLineSeen && !e.mailer.parenCaller &&
      (found == (1u << kSent) || found == (1u << kReceived))) {
    Transfer(e.line(), TransferOf(e), found == (1u << kSent));
    return;
  }
  if (found == (1u << kConnect)) {
    KeepConnectLine(e.line());
    return;
  }
  ApplyAnyMailerEvent(tables, e);
}

}  // namespace tlvx
