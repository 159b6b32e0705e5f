// Kit start-up and shutdown, model detection, the fatal exit and the memory
// routines with their failure hook.

#include "kit/graphics/start.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include "kit/graphics/graphics.h"
#include "kit/graphics/memory.h"
#include "kit/kit_session.h"
#include "platform/heap.h"

namespace {

using kittest::KitSession;

// Starts the kit on a virtual palmtop whose model, resident service or heap limit a test changes
// first, then checks the answer, the kit's globals and the screen mode. The loader's path comes
// from the environment, which outlives a test, so the variable is removed both before and after.
// Fatal exits are checked in death-test children.
class KitStartup : public KitSession {
 protected:
  void SetUp() override {
    KitSession::SetUp();
    unsetenv("CGAGRAPH");
  }
  void TearDown() override {
    unsetenv("CGAGRAPH");
    KitSession::TearDown();
  }
};

TEST_F(KitStartup, ModelComesFromTheIdentificationCall) {
  struct Case {
    palmtop::Model model;
    uint16_t expected;
  };
  for (const Case& c : {Case{palmtop::Model::Hp200, 200}, Case{palmtop::Model::Hp100, 100},
                        Case{palmtop::Model::Hp95, 95}, Case{palmtop::Model::Pc, 0}}) {
    session().model = c.model;
    EXPECT_EQ(DetectPalmtopModel(), c.expected);
    EXPECT_EQ(KitStart(0), 1);
    EXPECT_EQ(PalmtopModel, c.expected);
  }
}

TEST_F(KitStartup, WithTheServiceResidentNoLoaderRuns) {
  // The loader named here does not exist. Had it been tried, KitLoadedService would be 1, as it is
  // below when no service is resident.
  setenv("CGAGRAPH", "C:\\NONE.EXE", 1);
  EXPECT_EQ(KitStart(1), 1);
  EXPECT_EQ(KitLoadedService, 0);
  EXPECT_EQ(screen().state.mode, palmtop::ModeGraphics);
  KitStop(1);
  EXPECT_EQ(screen().state.mode, palmtop::ModeText);
}

TEST_F(KitStartup, WithoutServiceOrLoaderStartFailsWithoutMarkingALoad) {
  session().resident = false;
  EXPECT_EQ(KitStart(1), 0);
  EXPECT_EQ(KitLoadedService, 0);
}

TEST_F(KitStartup, AMissingLoaderFailsQuietlyButCountsAsRun) {
  session().resident = false;
  setenv("CGAGRAPH", "C:\\NONE.EXE", 1);
  EXPECT_EQ(KitStart(1), 0);
  EXPECT_EQ(KitLoadedService, 1);
  EXPECT_EQ(screen().state.mode, palmtop::ModeText);
}

TEST_F(KitStartup, StartWithoutFullOnlySetsTheDefaults) {
  session().resident = false;
  // KitStart(1) answers 0 in this same state, with neither a service nor a loader.
  EXPECT_EQ(KitStart(0), 1);
  EXPECT_EQ(GrState.font, Font10x11);
  EXPECT_EQ(GrState.colour, 1);
  EXPECT_EQ(GrState.lineType, 0xFFFF);
}

using KitStartupDeathTest = KitStartup;

TEST_F(KitStartupDeathTest, AbortWritesTheMessageAndExitsWithTheStatus) {
  ASSERT_EQ(KitStart(1), 1);
  // The pattern is anchored at both ends, so the child's stderr must hold this line and nothing
  // else.
  EXPECT_EXIT(AbortWithMessage("No icons found", 1), ::testing::ExitedWithCode(1),
              "^Fatal error: No icons found\n$");
  EXPECT_EXIT(AbortWithMessage("x", 7), ::testing::ExitedWithCode(7), "Fatal error: x");
}

TEST_F(KitStartupDeathTest, AbortLeavesGraphicsMode) {
  ASSERT_EQ(KitStart(1), 1);
  EXPECT_EXIT(AbortWithMessage("Init failed - CGAGRAPH not loaded ?", 1),
              ::testing::ExitedWithCode(1), "Fatal error: Init failed - CGAGRAPH not loaded \\?");
  // The death test ran in a child on the same shared session.
  EXPECT_EQ(screen().state.mode, palmtop::ModeText);
}

TEST_F(KitStartupDeathTest, TheDefaultHookEndsWithTheOutOfMemoryMessage) {
  // With the limit at what is already in use, even a request for 10 bytes fails and reaches the
  // hook.
  session().heapLimit = static_cast<int64_t>(platform::HeapInUse());
  EXPECT_EXIT(KitAlloc(10), ::testing::ExitedWithCode(99),
              "^Fatal error: VokMemFail: Out of memory !\n$");
  EXPECT_EXIT(KitStrDup("abc"), ::testing::ExitedWithCode(99), "VokMemFail: Out of memory !");
}

int hookCalls = 0;
uint16_t hookSize = 0;
uint16_t TwiceThenGiveUp(uint16_t size) {
  hookSize = size;
  // A 1 asks for another try and a 0 gives up, so a request that keeps failing calls the hook
  // three times.
  return ++hookCalls <= 2 ? 1 : 0;
}

TEST_F(KitStartup, AHookThatGivesUpMakesAllocationAnswerNothing) {
  EXPECT_EQ(SetMemFailHook(TwiceThenGiveUp), MemFailAbort);
  session().heapLimit = static_cast<int64_t>(platform::HeapInUse());
  hookCalls = 0;
  EXPECT_EQ(KitAlloc(300), nullptr);
  EXPECT_EQ(hookCalls, 3);
  EXPECT_EQ(hookSize, 300);
  hookCalls = 0;
  EXPECT_EQ(KitStrDup("four"), nullptr);
  EXPECT_EQ(hookCalls, 3);
  // Four characters and the terminator make 5.
  EXPECT_EQ(hookSize, 5);
  EXPECT_EQ(SetMemFailHook(MemFailAbort), TwiceThenGiveUp);
}

TEST_F(KitStartup, StrDupCopiesTheTextWithItsTerminator) {
  const std::size_t heap = platform::HeapInUse();
  // The view "bcd" is followed by "e", not by a zero, so the copy has to go by the view's length.
  // Its 3 characters and a terminator are the 4 bytes of heap below.
  char* copy = KitStrDup(std::string_view("abcdef").substr(1, 3));
  ASSERT_NE(copy, nullptr);
  EXPECT_STREQ(copy, "bcd");
  EXPECT_EQ(platform::HeapInUse(), heap + 4);
  KitFree(copy);
  KitFree(nullptr);
  EXPECT_EQ(platform::HeapInUse(), heap);
}

}  // namespace
