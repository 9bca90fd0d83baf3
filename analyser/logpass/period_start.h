// The period start: the stamp of the first "begin" line of the first log,
// read before the log pass so that the report head can name it.  A first
// log that is a stream cannot be read twice, and one that is compressed
// need not be decompressed twice: for those the log pass takes the start
// from its own reading, before the report head is written all the same.
#pragma once

#include <string_view>

#include "analyser/run/run_records.h"

namespace tlvx {

/// Reads the first log up to its first "begin" line and sets STRLG, or
/// leaves that to the log pass (PeriodStartPending).
void FindPeriodStart();
/// True when the log pass must look for the start in the first log.
bool PeriodStartPending();
/// Whether `line`, read in `format`, starts the period (after
/// FindPeriodStart); reads nothing but the line, on any thread.
bool GivesPeriodStart(std::string_view line, LogFormat format);
/// Sets STRLG from `line`, read in `format`, and returns true when the
/// line starts the period (after FindPeriodStart).
bool TakePeriodStart(std::string_view line, LogFormat format);

}  // namespace tlvx
