// The state the log pass carries from line to line: the session accumulator
// (the next message record), the file transfer (the next file record) and
// the few remembered lines and flags, with the operations that write a
// session or a transfer and start the next one.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "analyser/logpass/line_event.h"
#include "analyser/run/node_counters.h"
#include "common/field_widths.h"

namespace tlvx {

// The next message record: the session's node and its counters.
struct SessionAccumulator {
  std::string node;  // whole, blank-filled to at least 15; "Unknown" when not identified
  NodeCounters counts;
};

struct FileTransfer {
  std::string fileName;  // whole, blank-filled to at least 12; "Unknown" when not found
  int64_t transferBytesOut = 0;
  int64_t transferBytesIn = 0;
  int64_t transferCps = 0;
};

struct PassState {
  SessionAccumulator session;
  FileTransfer transfer;
  bool sessionOpen = false;              // a "Processing node" call not closed yet
  bool firstNoCarrier = false;           // the next "No Carrier" is the call's first
  std::string callFailure;               // the modem's last word why the call's dial failed
  std::string connectLine;               // last connect line; "Unknown" once used for a BBS caller
  bool connectLineHoldsConnect = false;  // connectLine holds the connect pattern from column 19
  CpsParts cps;                          // of the last transfer statistics line
  bool cpsLineSeen = false;              // such a line was seen in the pass
  int64_t resumeOffset = 0;              // added to the next transfer
  std::string lastTimeoutNode;           // node of the last incoming call that timed out
  std::string_view line;                 // the line being handled: its stamp dates the records
  int64_t taggedLines = 0;               // lines with the mailer tag, so far in the pass
};

extern PassState passState;

/// Everything back to the start of a pass (node and file name "Unknown").
void ResetPassState();
void ResetSession();
void ResetFileTransfer();

/// Puts `text` into a field: whole, blank-filled to at least `width` (the
/// classic layout cuts it when it prints it).
void SetField(std::string& field, std::string_view text, size_t width);
inline void SetNode(std::string_view text) { SetField(passState.session.node, text, kNodeWidth); }
inline void SetFileName(std::string_view text) {
  SetField(passState.transfer.fileName, text, kFileNameWidth);
}
/// The node, without its trailing blanks, is the word "Unknown".
bool NodeIsUnknown();

/// Whether `text` contains one of the -EXN entries (or -SUP entries).
bool IsExcluded(std::string_view text);
bool IsSuppressed(std::string_view text);

/// Writes `session` as a message record unless its node is excluded (an
/// "Unknown" node takes the last timed-out node first).
void WriteSessionRecord(SessionAccumulator& session);
/// Writes `transfer` as a file record of `node` unless excluded or
/// suppressed (the name upper-cased first); true when written.
bool WriteTransferRecord(std::string& node, FileTransfer& transfer);
/// Writes the session as a message record unless its node is excluded;
/// always ends the open call.
void EmitMessageRecord();
/// EmitMessageRecord followed by ResetSession.
void CloseSession();
/// Writes the transfer as a file record unless excluded or suppressed.
void EmitFileRecord();

}  // namespace tlvx
