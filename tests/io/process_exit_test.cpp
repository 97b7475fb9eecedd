// A contained run ends where exit_process is called, with its status, and
// leaves the process as a fresh run would find it.
#include "io/process_exit.hpp"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace {

std::string g_notes;
void record_note(int status) { g_notes += "note " + std::to_string(status) + ";"; }

TEST(RunContained, ReturnsTheStatusOfTheRunOrOfItsExit) {
  EXPECT_EQ(run_contained([] { return 3; }), 3);
  bool after_exit = false;
  EXPECT_EQ(run_contained([&] {
              exit_process(kExitNetcdf);
              after_exit = true;
              return 0;
            }),
            kExitNetcdf);
  EXPECT_FALSE(after_exit);
}

TEST(RunContained, CallsTheExitNoteOnceAndClearsItForTheNextRun) {
  g_notes.clear();
  EXPECT_EQ(run_contained([] {
              set_exit_note(record_note);
              exit_process(kExitFailure);
              return 0;
            }),
            kExitFailure);
  // A note left registered by a run that returned is not carried over.
  EXPECT_EQ(run_contained([] {
              set_exit_note(record_note);
              return 0;
            }),
            0);
  EXPECT_EQ(run_contained([]() -> int { exit_process(kExitSuccess); }), kExitSuccess);
  EXPECT_EQ(g_notes, "note 1;");
}

TEST(RunContained, AnExitEndsTheInnermostOfNestedRuns) {
  // A batch line that describes files: each file's failure ends its own
  // description, and the line goes on to its own end.
  EXPECT_EQ(run_contained([]() -> int {
              const int inner = run_contained([]() -> int { exit_process(kExitNetcdf); });
              EXPECT_EQ(inner, kExitNetcdf);
              exit_process(kExitFailure);
            }),
            kExitFailure);
}

TEST(RunContained, EndsTheContainmentWhenTheRunThrows) {
  EXPECT_THROW(run_contained([]() -> int { throw std::runtime_error("out of memory"); }), std::runtime_error);
  // No longer contained: exit_process ends the process.
  EXPECT_EXIT(exit_process(kExitNothingCompared), testing::ExitedWithCode(kExitNothingCompared), "");
}

}  // namespace
