// The key queue, the BIOS reads behind it, the key check and the clipboard
// test, on a session of the test's own whose BIOS buffer the test fills.

#include "kit/keys/keys.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "kit/graphics/graphics.h"
#include "kit/graphics/start.h"
#include "kit/kit_session.h"

namespace {

using kittest::KitSession;

// Checks that pushed key sequences are read ahead of the BIOS buffer, and that taking a key from
// that buffer also sends the kit's drawing state to the service again. Sequences sit on a stack:
// the newest is read first, a 0 word or the end of the span finishes it, and reading goes on with
// the one below. The kit is started before each test so that the graphics service has a state to
// compare.
class Keys : public KitSession {
 protected:
  void SetUp() override {
    KitSession::SetUp();
    ASSERT_EQ(KitStart(1), 1);
  }
};

TEST_F(Keys, SequencesAreReadNewestFirstAndInOrderWithinOne) {
  static constexpr std::array<uint16_t, 3> a = {1, 2, 0};
  static constexpr std::array<uint16_t, 2> b = {3, 0};
  PostKey(KeyF1);
  QueueKeys(a);
  EXPECT_EQ(ReadKey(), 1);
  QueueKeys(b);
  // `b` lies on top of the half-read `a`, so 3 comes first; its 0 then uncovers the 2 left in `a`.
  EXPECT_EQ(ReadKey(), 3);
  EXPECT_EQ(ReadKey(), 2);
  EXPECT_EQ(ReadKey(), KeyF1);
  EXPECT_EQ(KeyStack.top, -1);
}

TEST_F(Keys, EmptyAndUnterminatedSequencesEndWhereTheyShould) {
  static constexpr std::array<uint16_t, 1> empty = {0};
  static constexpr std::array<uint16_t, 2> unterminated = {7, 8};
  static constexpr std::array<uint16_t, 4> early = {5, 0, 6, 0};
  PostKey(KeyEsc | 0x0100);
  QueueKeys(unterminated);
  QueueKeys(early);
  QueueKeys(empty);
  // From the top: `empty` gives nothing, `early` gives 5 and stops at its first 0, `unterminated`
  // gives 7 and 8 and stops at the span's end, and then the BIOS key follows.
  EXPECT_EQ(ReadKey(), 5);
  EXPECT_EQ(ReadKey(), 7) << "the rest of a sequence after its 0 word was read";
  EXPECT_EQ(ReadKey(), 8);
  EXPECT_EQ(ReadKey(), 0x011B) << "read past the end of a sequence";
}

TEST_F(Keys, TenPendingSequencesAreAcceptedAndTheEleventhEndsTheProgram) {
  static constexpr std::array<uint16_t, 2> one = {9, 0};
  for (int i = 0; i < KeyStackSlots; ++i) QueueKeys(one);
  EXPECT_EQ(KeyStack.top, 9);
  // The push that overflows runs in the death test's child, so this process still holds its ten
  // sequences for the reads below.
  EXPECT_EXIT(QueueKeys(one), ::testing::ExitedWithCode(255), "^$");
  for (int i = 0; i < KeyStackSlots; ++i) EXPECT_EQ(ReadKey(), 9);
}

TEST_F(Keys, KeyAvailableLooksAtPendingKeysThenAtTheBios) {
  static constexpr std::array<uint16_t, 2> one = {4, 0};
  static constexpr std::array<uint16_t, 3> two = {5, 6, 0};
  EXPECT_EQ(KeyAvailable(), 0);
  QueueKeys(one);
  EXPECT_EQ(KeyAvailable(), 1);
  EXPECT_EQ(ReadKey(), 4);
  EXPECT_EQ(KeyAvailable(), 0) << "a finished sequence counts as a key";
  QueueKeys(two);
  // An empty span on top must not hide the 5 and 6 below it.
  QueueKeys(std::span<const uint16_t>());
  EXPECT_EQ(KeyAvailable(), 1) << "an older sequence's keys were not seen";
  EXPECT_EQ(ReadKey(), 5);
  EXPECT_EQ(ReadKey(), 6);
  PostKey(KeyF5);
  EXPECT_EQ(KeyAvailable(), 1);
  EXPECT_EQ(KeyAvailable(), 1) << "the check removed the key";
  EXPECT_EQ(ReadKey(), KeyF5);
}

TEST_F(Keys, OnlyBiosKeysResendTheDrawingState) {
  static constexpr std::array<uint16_t, 2> one = {4, 0};
  QueueKeys(one);
  // Changing the service's copy but not GrState makes it visible whether ReadKey sends the state
  // again.
  screen().state.colour = 0;
  screen().state.font = Font16x12;
  EXPECT_EQ(ReadKey(), 4);
  EXPECT_EQ(screen().state.colour, 0);
  PostKey(KeyUp);
  EXPECT_EQ(ReadKey(), KeyUp);
  EXPECT_EQ(screen().state.colour, GrState.colour);
  EXPECT_EQ(screen().state.font, GrState.font);
}

TEST_F(Keys, TheModelSelectsStandardOrExtendedBiosFunctions) {
  // The standard functions pass over codes with scan codes above 84h.
  PalmtopModel = 0;
  PostKey(KeyMenu);
  PostKey(KeyF2);
  EXPECT_EQ(ReadKey(), KeyF2);
  PostKey(KeyMenu);
  EXPECT_EQ(KeyAvailable(), 0);
  PalmtopModel = 200;
  PostKey(KeyMenu);
  EXPECT_EQ(KeyAvailable(), 1);
  EXPECT_EQ(ReadKey(), KeyMenu);
}

TEST_F(Keys, ClipboardPresentNeedsBothVectorsInstalled) {
  struct Case {
    palmtop::ClipboardMode mode;
    int present;
  };
  for (const Case& c :
       {Case{palmtop::ClipboardMode::On, 1}, Case{palmtop::ClipboardMode::Busy, 1},
        Case{palmtop::ClipboardMode::Off, 0}, Case{palmtop::ClipboardMode::Iret, 0}}) {
    session().clipboardMode = c.mode;
    EXPECT_EQ(ClipboardPresent(), c.present) << static_cast<int>(c.mode);
  }
}

TEST(KeyCompare, KeysWithACharacterCompareOnIt) {
  // A non-zero low byte decides alone, so Enter and Ctrl+M, both 0Dh, compare equal. F1 has a zero
  // low byte and is compared by its whole code.
  EXPECT_EQ(KeyCompareCode(0x1C0D), KeyEnter);
  EXPECT_EQ(KeyCompareCode(0x320D), KeyEnter);  // Ctrl+M
  EXPECT_EQ(KeyCompareCode(0x011B), KeyEsc);
  EXPECT_EQ(KeyCompareCode(0x3B00), KeyF1);
}

}  // namespace
