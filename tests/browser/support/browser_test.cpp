/*
 * Runs the code under test on the calling thread while a feeder thread plays the launcher. When
 * the session's request counter leaves the answer counter behind, the feeder copies the screen,
 * delivers the next script key and evens the two; both threads share the session under its lock.
 * The text checks draw the expected text on a separate model screen and compare it with the
 * picture pixel by pixel. Drive works from outside: it runs the built program under the launcher
 * in a temporary folder and reads back the pictures and trace.
 */
#include "support/browser_test.h"

#include <cstdio>
#include <cstdlib>
#include <thread>

#include "launcher/keyscript.h"
#include "palmtop/graphics.h"
#include "palmtop/keyboard.h"
#include "platform/heap.h"

namespace browsertest {

namespace {

// More waits than any test's script needs once it ran out: the code under
// test is looping.
constexpr int OverrunLimit = 50;

constexpr int64_t FeederWaitNanoseconds = 20'000'000;

}  // namespace

ScriptedSession::ScriptedSession() {
  palmtop::Session& s = owner_.session();
  s.driver.scripted = true;
  s.resident = true;
  palmtop::SetSessionForTesting(&s);
  palmtop::GfxSetMode(s.screen, palmtop::ModeGraphics);
}

// One session at a time: the constructor takes over the process-wide testing pointer, and this
// clears it whoever set it last.
ScriptedSession::~ScriptedSession() {
  palmtop::SetSessionForTesting(nullptr);
}

// The limit is fixed at the moment of the call: with 5000 bytes in use, 2000 gives 7000. Memory
// freed later adds to the room.
void ScriptedSession::LimitHeap(std::size_t bytes) {
  session().heapLimit = static_cast<int64_t>(platform::HeapInUse() + bytes);
}

std::vector<WaitSnapshot> ScriptedSession::Run(std::string_view script,
                                               const std::function<void()>& body) {
  palmtop::KeyScript parsed = palmtop::ParseKeyScript(script);
  EXPECT_EQ(parsed.error, "") << script;
  std::vector<WaitSnapshot> snapshots;
  bool stop = false;
  palmtop::Session& s = session();
  overruns_ = 0;
  std::thread feeder([&] {
    std::size_t next = 0;
    palmtop::SessionLock lock(s);
    while (!stop) {
      palmtop::KeyDriver& d = s.driver;
      // Equal counters mean nobody is waiting for a key. A wake-up may have another cause, so this
      // is tested again after each.
      if (d.request == d.answer) {
        palmtop::WaitForChange(s, FeederWaitNanoseconds);
        continue;
      }
      // Taken before delivery and once per wait: MENU DOWN ENTER gives three snapshots, the first
      // without the menu.
      snapshots.push_back({s.screen.pixels, s.screen.cursor, d.waiting});
      // As the launcher serves it: Alt is lost on a program in a blocking read.
      for (bool served = false; !served;) {
        while (next < parsed.tokens.size() &&
               parsed.tokens[next].kind == palmtop::ScriptToken::Kind::Shot) {
          ++next;
        }
        palmtop::ScriptToken token;
        if (next < parsed.tokens.size()) {
          token = parsed.tokens[next++];
        } else {
          token = {palmtop::ScriptToken::Kind::Key, 0x011B, 0x01, {}};
          // The 51st extra Esc ends the process, because nothing here could make a looping body()
          // return.
          if (++overruns_ > OverrunLimit) {
            std::fprintf(stderr, "the code under test keeps waiting after the script: %s\n",
                         std::string(script).c_str());
            std::abort();
          }
        }
        // False means the token did not serve this wait; it is used up and the next one is tried
        // at once.
        served = palmtop::DeliverScriptedKey(s, token.code, token.portCode,
                                             token.kind == palmtop::ScriptToken::Kind::PortOnly);
      }
      // Set after delivery under the same lock, so the program finds its key in place when it sees
      // the answer.
      d.answer = d.request;
      palmtop::NotifyChange(s);
    }
  });
  body();
  {
    // The feeder reads `stop` under this lock. Once it is joined, `snapshots` can be returned
    // without one.
    palmtop::SessionLock lock(s);
    stop = true;
    palmtop::NotifyChange(s);
  }
  feeder.join();
  return snapshots;
}

namespace {

// The cells of `text` in `font` at (x, y), drawn alone on a blank screen.
const palmtop::Framebuffer& Rendered(int x, int y, uint16_t font, std::string_view text) {
  // One static model: the returned reference is good only until the next call, which wipes it.
  static palmtop::Screen model;
  model = {};
  palmtop::GfxSetMode(model, palmtop::ModeGraphics);
  uint32_t address = palmtop::GfxFontAddress(font);
  palmtop::GfxSelectFont(model, static_cast<uint16_t>(address >> 16),
                         static_cast<uint16_t>(address & 0xFFFF));
  palmtop::GfxSetColour(model, 1);
  palmtop::GfxSetRule(model, 8);
  std::string terminated(text);
  // The length counts the closing zero, which a string_view need not have; hence the copy.
  palmtop::GfxWriteText(
      model, static_cast<int16_t>(x), static_cast<int16_t>(y),
      {reinterpret_cast<const uint8_t*>(terminated.c_str()), terminated.size() + 1});
  return model.pixels;
}

}  // namespace

testing::AssertionResult TextShows(const InkAt& ink, int x, int y, uint16_t font,
                                   std::string_view text, bool inverted, int rows) {
  const palmtop::Framebuffer& model = Rendered(x, y, font, text);
  // A font number holds the cell width in its high byte and the height in its low byte: 0x0808 is
  // 8 x 8.
  int width = font >> 8;
  int height = rows > 0 ? rows : font & 0xFF;
  for (int row = y; row < y + height; ++row) {
    for (int col = x; col < x + width * static_cast<int>(text.size()); ++col) {
      if (col < 0 || col >= palmtop::ScreenWidth || row < 0 || row >= palmtop::ScreenHeight)
        continue;
      bool want = palmtop::PixelAt(model, col, row) != inverted;
      if (ink(col, row) != want) {
        return testing::AssertionFailure()
               << "\"" << text << "\" at (" << x << ", " << y << "): pixel (" << col << ", " << row
               << ") is " << (want ? "background" : "ink");
      }
    }
  }
  return testing::AssertionSuccess();
}

testing::AssertionResult KeyBarShows(const InkAt& ink, std::string_view text) {
  const palmtop::Framebuffer& model = Rendered(39, 191, 0x0808, text);
  // Boxes are 58 pixels wide with both ends counted, the first from 31 to 88.
  auto inBox = [](int x) {
    for (int box : {31, 91, 151, 211, 275, 335, 395, 455, 519, 579})
      if (x >= box && x <= box + 57) return true;
    return false;
  };
  for (int row = 191; row < 199; ++row) {
    for (int col = 39; col < std::min(39 + 8 * static_cast<int>(text.size()), 640); ++col) {
      bool want = palmtop::PixelAt(model, col, row) != inBox(col);
      if (ink(col, row) != want)
        return testing::AssertionFailure() << "key bar \"" << text << "\": pixel (" << col << ", "
                                           << row << ") is " << (want ? "background" : "ink");
    }
  }
  return testing::AssertionSuccess();
}

// Keeps a reference, so the pixels must outlive the returned function.
InkAt Ink(const palmtop::Framebuffer& pixels) {
  return [&pixels](int x, int y) { return palmtop::PixelAt(pixels, x, y); };
}

InkAt Ink(const e2e::Picture& picture) {
  return [&picture](int x, int y) { return picture.at(x, y); };
}

Drive::Drive() {
  std::filesystem::create_directories(tmp_ / "C" / "BIN");
  std::filesystem::create_directories(tmp_ / "C" / "ICONS");
  std::filesystem::create_symlink(e2e::Bin("looksee"), tmp_ / "C" / "BIN" / "LOOKSEE.EXE");
}

e2e::RunResult Drive::Run(const std::string& keys, const std::vector<std::string>& arguments,
                          const std::vector<std::string>& options) {
  std::vector<std::string> a = {"--headless",
                                "--clock",
                                "2026-12-23T10:00:00",
                                "--drive",
                                "C=" + (tmp_ / "C").string(),
                                "--keys",
                                keys,
                                "--trace",
                                (tmp_ / "trace.txt").string()};
  a.insert(a.end(), options.begin(), options.end());
  a.push_back("C:\\BIN\\LOOKSEE.EXE");
  a.insert(a.end(), arguments.begin(), arguments.end());
  // Without this, a run that wrote no trace would show the previous one's. Pictures of earlier
  // runs do stay.
  std::filesystem::remove(tmp_ / "trace.txt");
  return e2e::RunPalmtop(a);
}

std::string Drive::ShotToken(const std::string& name) const {
  return "shot:" + (tmp_ / name).string();
}

e2e::Picture Drive::Shot(const std::string& name) const {
  return e2e::ReadPicture(tmp_ / name);
}

std::string Drive::Trace() const {
  return e2e::ReadFile(tmp_ / "trace.txt");
}

}  // namespace browsertest
