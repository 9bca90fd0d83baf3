/*
 * Picks a thread count and spreads numbered slices over helper threads and the caller, passing on
 * one failure at the end.
 */
#include "analyser/run/run_threads.h"

#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "analyser/run/run_records.h"

namespace tlvx {

int RunThreads() {
  if (run.options.threads > 0) return run.options.threads;
  // 0 when the count cannot be told, which gives 1 below.
  const unsigned cores = std::thread::hardware_concurrency();
  return cores > 1 ? static_cast<int>(cores) : 1;
}

void RunSlices(size_t slices, const std::function<void(size_t)>& work) {
  if (slices <= 1) {
    if (slices == 1) work(0);
    return;
  }
  std::mutex failed;
  std::exception_ptr failure;
  const auto guarded = [&](size_t slice) {
    try {
      work(slice);
    } catch (...) {
      // Slices can fail at once; the first to get the lock is kept.
      const std::lock_guard<std::mutex> lock(failed);
      if (failure == nullptr) failure = std::current_exception();
    }
  };
  std::vector<std::thread> helpers;
  helpers.reserve(slices - 1);
  for (size_t s = 1; s < slices; ++s) {
    try {
      helpers.emplace_back(guarded, s);
    } catch (const std::system_error&) {
      guarded(s);  // no thread to be had: this one does the slice
    }
  }
  guarded(0);
  // Joined before the rethrow: helpers use this frame's locals, and destroying a joinable thread
  // ends the program.
  for (std::thread& h : helpers) h.join();
  if (failure != nullptr) std::rethrow_exception(failure);
}

}  // namespace tlvx
