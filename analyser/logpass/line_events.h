// Applying the event of a Binkley or MilqueToast line to the pass state:
// the checks run in a fixed order, the first that applies decides, and a few
// let the later checks look at the same line too.  They work on the pass
// state (session_state.h), the pass totals and the period end, and write
// records through record_files.h.  Called in log order, on one thread.
#pragma once

#include "analyser/logpass/line_event.h"
#include "analyser/logpass/mailer_tables.h"

namespace tlvx {

/// Applies a tagged line's event (event.event true), read with `tables`.
void ApplyMailerEvent(const MailerTables& tables, const LineEvent& event);

}  // namespace tlvx
