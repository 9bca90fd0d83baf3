// The spinner of the report sections.  Normally each step is shown at
// once.  While two sections are written on two threads, a thread counts its
// steps instead, and the main thread shows them later in report order, so
// the console sees the same sequence as from a single thread.
#pragma once

#include <cstdint>
#include <vector>

namespace tlvx {

/// Steps counted on one thread: each piece is a show without a step
/// (when `showFirst`) followed by `steps` steps.
struct DeferredSpins {
  struct Piece {
    bool showFirst = false;
    int64_t steps = 0;
  };
  std::vector<Piece> pieces;
};

/// One spinner step: run.spinnerStep + 1 and shown (or counted).
void SectionSpin();
/// `steps` spinner steps one after the other (a batch of rows).
void SectionSpins(int64_t steps);
/// The spinner shown at its current step (or counted).
void SectionShowSpinner();
/// From now on this thread's steps go into `into`; nullptr shows them at
/// once again.
void DeferSectionSpins(DeferredSpins* into);
/// Shows counted steps in their order (main thread only).
void ReplaySectionSpins(const DeferredSpins& spins);

}  // namespace tlvx
