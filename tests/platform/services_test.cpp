// The clipboard service, the interrupt vectors that announce it, the
// identification call and the heap limit, on a session of the test's own.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>

#include "palmtop/session.h"
#include "platform/bios.h"
#include "platform/clipboard.h"
#include "platform/heap.h"
#include "platform/registers.h"

namespace {

// Each test gets a new fixture object and with it a session of its own, so a clipboard mode, model
// or heap limit set in one test is gone in the next. The platform calls take no session argument;
// SetUp and TearDown decide which one they work on.
class Services : public ::testing::Test {
 protected:
  void SetUp() override {
    // A failed ASSERT in SetUp makes gtest skip the test body, so no test runs on a session that
    // could not be made.
    ASSERT_TRUE(owner_.ok());
    palmtop::SetSessionForTesting(&owner_.session());
  }
  // TearDown runs before owner_ is destroyed, so the pointer is taken back while the session still
  // exists.
  void TearDown() override { palmtop::SetSessionForTesting(nullptr); }
  palmtop::Session& session() { return owner_.session(); }

  palmtop::SessionOwner owner_;
};

// Returns 0 only when both the open and the close return 0. The results of the calls between them
// are dropped, so a failed write shows only when the text is read back.
uint16_t Copy(std::string_view text) {
  using namespace platform;
  if (uint16_t r = ClipboardCall(ClipOpen, {}); r != 0) return r;
  ClipboardArgs owner;
  owner.name = "ZuRura";
  ClipboardCall(ClipBeginWrite, owner);
  ClipboardArgs rep;
  rep.name = "TEXT";
  ClipboardCall(ClipBeginRepresentation, rep);
  ClipboardArgs data;
  // The span has the text's length and no closing zero: "first" goes over as 5 bytes.
  data.data = {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
  ClipboardCall(ClipWriteData, data);
  ClipboardCall(ClipEndRepresentation, {});
  return ClipboardCall(ClipClose, {});
}

// The text on the clipboard, or nothing when the calls fail.
std::optional<std::string> Paste(std::size_t limit) {
  using namespace platform;
  if (ClipboardCall(ClipOpen, {}) != 0) return {};
  uint16_t index = 0, size = 0;
  ClipboardArgs find;
  find.name = "TEXT";
  find.indexOut = &index;
  find.sizeOut = &size;
  if (ClipboardCall(ClipFindRepresentation, find) != 0) {
    // The clipboard is open by now, so this way out has to close it too, or the next ClipOpen
    // would meet one still open.
    ClipboardCall(ClipClose, {});
    return {};
  }
  // The smaller of the two sizes counts: for the 17 characters of the CALC.ICN path, a limit of
  // 100 gives 17 bytes and a limit of 4 gives 4. The template argument is spelled out because the
  // two operands differ in type.
  std::string buffer(std::min<std::size_t>(limit, size), '\0');
  ClipboardArgs read;
  read.index = index;
  read.buffer = {reinterpret_cast<uint8_t*>(buffer.data()), buffer.size()};
  uint16_t r = ClipboardCall(ClipReadData, read);
  // Closes before r is looked at, so a failed read leaves nothing open either.
  ClipboardCall(ClipClose, {});
  if (r != 0) return {};
  return buffer;
}

TEST_F(Services, ClipboardKeepsTheLastTextWritten) {
  EXPECT_EQ(Paste(100), std::nullopt);  // nothing on it yet
  EXPECT_EQ(Copy("first"), 0);
  EXPECT_EQ(Copy("C:\\ICONS\\CALC.ICN"), 0);
  EXPECT_EQ(Paste(100), "C:\\ICONS\\CALC.ICN");
  EXPECT_EQ(Paste(4), "C:\\I");  // never more than the reader asks for
}

// Empty spans carry no storage (a null pointer): the calls take them as no
// bytes, as UBSan checks.
TEST_F(Services, ClipboardTakesEmptyDataAndEmptyReads) {
  using namespace platform;
  ASSERT_EQ(ClipboardCall(ClipOpen, {}), 0);
  ClipboardArgs rep;
  rep.name = "TEXT";
  ClipboardCall(ClipBeginWrite, {});
  ClipboardCall(ClipBeginRepresentation, rep);
  EXPECT_EQ(ClipboardCall(ClipWriteData, {}), 0);
  ClipboardCall(ClipEndRepresentation, {});
  EXPECT_EQ(ClipboardCall(ClipReadData, {}), 0);
  ClipboardCall(ClipClose, {});
  // An empty string, not nullopt: the representation is there with size 0, which differs from none
  // being found.
  EXPECT_EQ(Paste(100), "");
}

TEST_F(Services, VectorsTellWhetherTheClipboardIsThere) {
  struct Case {
    palmtop::ClipboardMode mode;
    bool zero;
    uint8_t firstByte;
    bool works;
  } cases[] = {
      {palmtop::ClipboardMode::On, false, 0xFB, true},
      {palmtop::ClipboardMode::Busy, false, 0xFB, false},
      {palmtop::ClipboardMode::Off, true, 0x00, false},
      {palmtop::ClipboardMode::Iret, false, 0xCF, false},
  };
  // On and Busy show the same vector and first byte, so only the call itself tells them apart.
  // Iret has a vector that is not zero, but its handler starts with 0xCF, the x86 IRET
  // instruction, and Copy fails.
  for (const Case& c : cases) {
    session().clipboardMode = c.mode;
    for (uint8_t vector : std::initializer_list<uint8_t>{0x7E, 0x7F}) {
      platform::FarVector v = platform::ReadInterruptVector(vector);
      EXPECT_EQ(v.offset == 0 && v.segment == 0, c.zero);
      EXPECT_EQ(v.firstByte, c.firstByte);
    }
    EXPECT_EQ(Copy("x") == 0, c.works);
    // An absent service leaves AX as the function code: never "success".
    if (c.mode == palmtop::ClipboardMode::Off) {
      EXPECT_EQ(platform::ClipboardCall(platform::ClipOpen, {}), platform::ClipOpen);
    }
  }
}

TEST_F(Services, IdentificationAnswersForEachModel) {
  struct Case {
    palmtop::Model model;
    uint16_t bx, cx, dh;
  } cases[] = {
      {palmtop::Model::Hp200, 0x4850, 0x0102, 1},
      {palmtop::Model::Hp100, 0x4850, 0x0102, 0},
      {palmtop::Model::Hp95, 0x4850, 0x0101, 0},
      {palmtop::Model::Pc, 0, 0, 0},
  };
  for (const Case& c : cases) {
    session().model = c.model;
    platform::Registers r;
    r.ax = platform::IdentifyCall;
    platform::Interrupt(platform::SystemInterrupt, r);
    EXPECT_EQ(r.bx, c.bx);
    EXPECT_EQ(r.cx, c.cx);
    // DH is the high byte of DX, so 0x0100 gives 1; the low byte is not compared.
    EXPECT_EQ(r.dx >> 8, c.dh);
  }
}

TEST_F(Services, HeapLimitCountsWhatIsHeld) {
  session().heapLimit = 1000;
  void* a = platform::HeapAlloc(600);
  ASSERT_NE(a, nullptr);
  // 600 held and 600 asked for make 1200, over the limit of 1000. The refused request must not be
  // counted, or the 400 below would fail as well.
  EXPECT_EQ(platform::HeapAlloc(600), nullptr);
  // 600 + 400 is exactly 1000: the limit itself may be reached.
  void* b = platform::HeapAlloc(400);
  EXPECT_NE(b, nullptr);
  platform::HeapFree(a);
  // With a given back 400 are held, so 600 fit again, which shows that HeapFree lowers the count
  // by the size of the block.
  void* c = platform::HeapAlloc(600);
  EXPECT_NE(c, nullptr);
  platform::HeapFree(b);
  platform::HeapFree(c);
  EXPECT_EQ(platform::HeapInUse(), 0u);
}

}  // namespace
