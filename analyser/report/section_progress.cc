/*
 * Sends spinner steps to the console at once, or counts them while the calling thread's `deferred`
 * pointer is set. Counting leaves run.spinnerStep alone; it moves on only when the pieces are
 * replayed.
 */
#include "analyser/report/section_progress.h"

#include "analyser/run/run_records.h"
#include "analyser/screens/console_screens.h"

namespace tlvx {

namespace {

thread_local DeferredSpins* deferred = nullptr;

void Step() {
  ++run.spinnerStep;
  ShowSpinner(run.spinnerStep, run.progressMargin);
}

}  // namespace

void SectionSpin() {
  if (deferred == nullptr) {
    Step();
    return;
  }
  // Steps before the first show need a piece too; its showFirst stays false, so replay adds no
  // show.
  if (deferred->pieces.empty()) deferred->pieces.emplace_back();
  ++deferred->pieces.back().steps;
}

void SectionSpins(int64_t steps) {
  if (steps <= 0) return;
  if (deferred == nullptr) {
    for (int64_t i = 0; i < steps; ++i) Step();
    return;
  }
  if (deferred->pieces.empty()) deferred->pieces.emplace_back();
  deferred->pieces.back().steps += steps;
}

void SectionShowSpinner() {
  if (deferred == nullptr) {
    ShowSpinner(run.spinnerStep, run.progressMargin);
    return;
  }
  // Three steps, a show and two steps become {false, 3}, {true, 2}.
  deferred->pieces.push_back({true, 0});
}

// `into` is not owned and must outlive the counting.
void DeferSectionSpins(DeferredSpins* into) { deferred = into; }

void ReplaySectionSpins(const DeferredSpins& spins) {
  for (const DeferredSpins::Piece& piece : spins.pieces) {
    if (piece.showFirst) ShowSpinner(run.spinnerStep, run.progressMargin);
    for (int64_t i = 0; i < piece.steps; ++i) Step();
  }
}

}  // namespace tlvx
