#include "analyser/run/run_threads.h"

#include <thread>

#include "analyser/run/run_records.h"

namespace tlvx {

int RunThreads() {
  if (run.options.threads > 0) return run.options.threads;
  const unsigned cores = std::thread::hardware_concurrency();
  return cores > 1 ? static_cast<int>(cores) : 1;
}

}  // namespace tlvx
