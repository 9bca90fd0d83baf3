// Spinner steps counted on a thread and shown later must move the spinner
// exactly as steps shown at once do.  A show without a step matters: it
// turns a step past 4 back to 1 before the next step, so it must keep its
// place among the steps.
#include "analyser/report/section_progress.h"

#include <gtest/gtest.h>

#include <string>

#include "analyser/run/run_records.h"

namespace tlvx {
namespace {

// 's' shows the spinner, 't' takes a step.
void Play(const std::string& events) {
  for (char e : events) {
    if (e == 's') SectionShowSpinner();
    if (e == 't') SectionSpin();
  }
}

TEST(SectionProgress, CountedStepsEndWhereShownStepsEnd) {
  const char* const sequences[] = {"",
                                   "t",
                                   "s",
                                   "tttt",
                                   "ttttt",
                                   "ststtttst",
                                   "sttttttttts",
                                   "ttttssttttt",
                                   "stttttttttttttttttt"};
  for (int start = 0; start <= 6; ++start) {
    for (const char* events : sequences) {
      ResetRunRecords();
      run.spinnerStep = start;
      Play(events);
      const int direct = run.spinnerStep;

      run.spinnerStep = start;
      DeferredSpins counted;
      DeferSectionSpins(&counted);
      Play(events);
      DeferSectionSpins(nullptr);
      EXPECT_EQ(start, run.spinnerStep) << "counting must not move the spinner";
      ReplaySectionSpins(counted);
      EXPECT_EQ(direct, run.spinnerStep) << start << " " << events;
    }
  }
}

// Two sides counted apart and replayed one after the other give the steps
// of the two played in that order.
TEST(SectionProgress, TwoSidesReplayedInOrder) {
  ResetRunRecords();
  run.spinnerStep = 3;
  Play("tttttt");
  Play("sttt");
  const int direct = run.spinnerStep;

  run.spinnerStep = 3;
  DeferredSpins first, second;
  DeferSectionSpins(&first);
  Play("tttttt");
  DeferSectionSpins(&second);
  Play("sttt");
  DeferSectionSpins(nullptr);
  ReplaySectionSpins(first);
  ReplaySectionSpins(second);
  EXPECT_EQ(direct, run.spinnerStep);
}

}  // namespace
}  // namespace tlvx
