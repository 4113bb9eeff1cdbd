/*
 * Checks that termination signals are remembered instead of ending the process, and that the save
 * hook runs a single time even when it calls its own runner again.
 */
#include "platform/ending.h"

#include <gtest/gtest.h>

#include <csignal>

namespace {

TEST(QuitSignals, ASignalBeforeAnythingElseIsKeptAndInterruptsNoSystemCall) {
  for (int sig : {SIGTERM, SIGINT, SIGHUP}) {
    struct sigaction before = {};
    sigaction(sig, nullptr, &before);
    ASSERT_TRUE(InstallQuitSignals());
    EXPECT_FALSE(InstallQuitSignals()); // already there: nothing changes
    std::raise(sig);                    // still alive, and remembered
    EXPECT_TRUE(QuitSignalled()) << sig;
    struct sigaction now = {};
    sigaction(sig, nullptr, &now);
    // With SA_RESTART a blocking read or write that the signal interrupts is resumed instead of
    // failing with EINTR.
    EXPECT_TRUE(now.sa_flags & SA_RESTART) << sig;

    RemoveQuitSignals();
    EXPECT_FALSE(QuitSignalled());
    sigaction(sig, nullptr, &now);
    EXPECT_EQ(now.sa_handler, before.sa_handler) << sig;
  }
}

int Saves = 0;

TEST(SaveBeforeExit, RunsOnceEvenWhenItEndsInAnotherAbnormalEnd) {
  Saves = 0;
  SaveBeforeExit = [] {
    ++Saves;
    RunSaveBeforeExit(); // a failure inside the save reaching a fatal path again
  };
  RunSaveBeforeExit();
  RunSaveBeforeExit();
  // The nested call already finds the hook disarmed; otherwise it would recurse without end.
  EXPECT_EQ(Saves, 1);
  EXPECT_EQ(SaveBeforeExit, nullptr);
}

} // namespace
