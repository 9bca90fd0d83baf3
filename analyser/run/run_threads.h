// How many threads a run may use.
#pragma once

namespace tlvx {

/// run.options.threads (--threads) when set, else the machine's cores; at
/// least 1.
int RunThreads();

}  // namespace tlvx
