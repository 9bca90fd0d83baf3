// The sections of the report, written in this order into reportSink after
// the head and the sorts.  Each section writes its own BBS colour line.
#pragma once

#include "common/text_sink.h"

namespace tlvx {

/// Part I rows in address order with totals; TLVXRpt.Dat with -D.
void WriteCallsAndMail();
/// The per-packet message transfer detail (-MD).
void WriteMailDetail();
/// Part II: file transfers per node.
void WriteFileTransfers();
/// Part II into `sink`; `rowDone`, when given, is called after each record
/// row (the sink then ends with a whole line).
void WriteFileTransfers(TextSink& sink, void (*rowDone)(TextSink&));
/// Part III: the charged sessions, copied from the cost file.
void WriteSessionCosts();
/// Part IV: summary box, processed logs, data-file note; closes all files
/// and shows "Finished Output: ".
void WriteSummary();
/// The failed outgoing calls per node and reason, after the summary box.
void WriteFailedCalls();
/// The traffic per day: the wide layout's last section; handed on always.
void WriteDayTable();

}  // namespace tlvx
