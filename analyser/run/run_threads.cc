#include "analyser/run/run_threads.h"

#include <cstdlib>
#include <thread>

#include "analyser/run/run_records.h"

namespace tlvx {

int RunThreads() {
  if (run.options.threads > 0) return run.options.threads;
  if (const char* text = std::getenv("TOLVEX_THREADS")) {
    char* end = nullptr;
    const long n = std::strtol(text, &end, 10);
    if (end != text && *end == '\0' && n > 0) return n > 1024 ? 1024 : static_cast<int>(n);
  }
  const unsigned cores = std::thread::hardware_concurrency();
  return cores > 1 ? static_cast<int>(cores) : 1;
}

}  // namespace tlvx
