// Whether the run's logs may hold a binkd log, told before the pass from
// each log's first lines: the default layout turns wide for binkd logs
// only, and only the wide layout needs every line dated and counted, which
// is a large part of a pass over a Binkley log.
#pragma once

namespace tlvx {

/// True unless every log of the run (run.options.logNames up to
/// lastLogIndex) is missing or was read ahead far enough to settle its
/// format as the pass will, and none is a binkd log.  A stream, a log that
/// cannot be opened now and one whose first lines leave the format open
/// count as a binkd log: the pass then dates its lines as before.
bool LogsMayHoldBinkd();

}  // namespace tlvx
