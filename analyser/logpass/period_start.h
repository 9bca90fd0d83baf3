// The period start: the stamp of the first "begin" line of the first log,
// read before the log pass so that the report head can name it.
#pragma once

namespace tlvx {

/// Reads the first log up to its first "begin" line and sets STRLG.
void FindPeriodStart();

}  // namespace tlvx
