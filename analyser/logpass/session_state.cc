// The Binkley pass keeps exactly one session and one transfer in memory;
// grouping by node is left to the sorts.  The binkd pass keeps its sessions
// itself and writes them through the same two record writers, so both obey
// one set of record rules.  The node replacement by the last timed-out node
// applies to message and file records alike, and it changes the session's
// node itself, as later checks on the same session expect.
#include "analyser/logpass/session_state.h"

#include <cstring>
#include <string>
#include <vector>

#include "analyser/logpass/record_stage.h"
#include "analyser/run/failed_calls.h"
#include "analyser/run/run_records.h"
#include "common/field_widths.h"

namespace tlvx {

PassState passState;

namespace {

bool ContainsEntry(std::string_view text, const std::vector<std::string>& list) {
  for (const std::string& entry : list)
    if (text.find(entry) != std::string_view::npos) return true;
  return false;
}

void UseTimeoutNodeForUnknown(std::string& node) {
  if (!passState.lastTimeoutNode.empty() && node.find("Unknown") != std::string::npos)
    node = passState.lastTimeoutNode;
}

// Without a branch per letter, so that the loop can be widened.
void UpperCase(std::string& text) {
  for (char& c : text)
    c = static_cast<char>(c - (static_cast<unsigned char>(c - 'a') < 26 ? 'a' - 'A' : 0));
}

}  // namespace

namespace {

// `count` (under 16) bytes of `from` to the front of `to`, in words that
// overlap rather than a call: most fields set are a few bytes long.
void CopyShort(char* to, const char* from, size_t count) {
  if (count >= 8) {
    std::memcpy(to, from, 8);
    std::memcpy(to + count - 8, from + count - 8, 8);
  } else if (count >= 4) {
    std::memcpy(to, from, 4);
    std::memcpy(to + count - 4, from + count - 4, 4);
  } else {
    for (size_t i = 0; i < count; ++i) to[i] = from[i];
  }
}

}  // namespace

void SetField(std::string& field, std::string_view text, size_t width) {
  if (text.size() < width && width >= 8 && width <= 16) {
    // The usual case (a node or a file name shorter than its field): the
    // field made in a word pair of blanks and copied as two words.
    char made[16];
    std::memset(made, ' ', sizeof made);
    CopyShort(made, text.data(), text.size());
    if (field.size() != width) field.resize(width);
    std::memcpy(field.data(), made, 8);
    std::memcpy(field.data() + width - 8, made + width - 8, 8);
    return;
  }
  field.assign(text);
  if (field.size() < width) field.append(width - field.size(), ' ');
}

bool NodeIsUnknown() {
  const std::string_view node = passState.session.node;
  return node.starts_with("Unknown") && node.find_first_not_of(' ', 7) == std::string_view::npos;
}

void ResetSession() {
  SetNode("Unknown");
  passState.session.counts = NodeCounters{};
}

void ResetFileTransfer() {
  FileTransfer& t = passState.transfer;
  SetFileName("Unknown");
  t.transferBytesOut = t.transferBytesIn = t.transferCps = 0;
}

void ResetPassState() {
  passState.sessionOpen = false;
  passState.firstNoCarrier = false;
  passState.callFailure.clear();
  passState.connectLine.clear();
  passState.connectLineHoldsConnect = false;
  passState.cps = CpsParts{};
  passState.cpsLineSeen = false;
  passState.resumeOffset = 0;
  passState.lastTimeoutNode.clear();
  passState.line = {};
  ResetSession();
  ResetFileTransfer();
}

bool IsExcluded(std::string_view text) {
  return run.options.excludeActive && ContainsEntry(text, run.options.excludeList);
}

bool IsSuppressed(std::string_view text) {
  return run.options.suppressActive && ContainsEntry(text, run.options.suppressList);
}

void WriteSessionRecord(SessionAccumulator& s) {
  UseTimeoutNodeForUnknown(s.node);
  if (IsExcluded(s.node)) return;
  run.state.messageRecordsWritten = true;
  run.passTotals.messageRecordCount += 1;
  StageMessageRecord(s.node, s.counts);
}

bool WriteTransferRecord(std::string& node, FileTransfer& t) {
  UseTimeoutNodeForUnknown(node);
  UpperCase(t.fileName);
  if (IsExcluded(node) || IsSuppressed(t.fileName)) return false;
  run.state.fileRecordsWritten = true;
  StageFileRecord(node, t.fileName, t.transferBytesOut, t.transferBytesIn, t.transferCps);
  return true;
}

void EmitMessageRecord() {
  SessionAccumulator& s = passState.session;
  WriteSessionRecord(s);
  // The attempts of an outgoing call that got no connect failed.
  const int64_t failed = s.counts.outCalls - s.counts.connects;
  if (passState.sessionOpen && failed > 0 && !IsExcluded(s.node)) {
    const std::string& why = passState.callFailure;
    StageFailedCalls(s.node, why.empty() ? kReasonNoConnect : why, failed);
  }
  passState.sessionOpen = false;
}

void CloseSession() {
  EmitMessageRecord();
  ResetSession();
}

void EmitFileRecord() {
  if (WriteTransferRecord(passState.session.node, passState.transfer)) passState.resumeOffset = 0;
}

}  // namespace tlvx
