// How many threads a run may use.
#pragma once

#include <cstddef>
#include <functional>

namespace tlvx {

/// run.options.threads (--threads) when set, else the machine's cores; at
/// least 1.
int RunThreads();

/// Calls `work(slice)` for every slice 0 .. slices-1, on up to `slices`
/// threads (the calling one among them), and returns when all are done.
/// The first exception a slice throws is thrown again here.
void RunSlices(size_t slices, const std::function<void(size_t)>& work);

}  // namespace tlvx
