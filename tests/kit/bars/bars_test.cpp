// Date and time formats, the settings file they come from, and the drawing
// of the top bar and the function-key bar.

#include "kit/bars/bars.h"

#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <iterator>
#include <string>

#include "kit/graphics/graphics.h"
#include "kit/graphics/start.h"
#include "kit/kit_session.h"

namespace {

using kittest::KitSession;

// std::tm counts years from 1900 and months from 0, so 1995, 1, 2 is stored as 95, 0, 2. The
// weekday and day of the year stay 0.
std::tm Time(int year, int month, int day, int hour, int minute, int second) {
  std::tm t{};
  t.tm_year = year - 1900;
  t.tm_mon = month - 1;
  t.tm_mday = day;
  t.tm_hour = hour;
  t.tm_min = minute;
  t.tm_sec = second;
  return t;
}

// Seconds since 1970 of a local time, as the session's clock counts them.
int64_t Seconds(std::tm t) {
  // timegm applies no time zone, so the result is the same on every machine. It may also normalise
  // the struct it is given, which here is the function's own copy.
  return static_cast<int64_t>(timegm(&t));
}

// Only offsets 12 (date format) and 14 (time format) are filled, and only when the file is long
// enough: 14 bytes hold the date but not the time, 15 is the shortest with both.
std::string SetupFile(uint8_t date, uint8_t time, std::size_t size = 32) {
  std::string bytes(size, '\0');
  if (size > 12) bytes[12] = static_cast<char>(date);
  if (size > 14) bytes[14] = static_cast<char>(time);
  return bytes;
}

// KitSession must be set up before KitStart runs. A fatal failure in SetUp keeps the test body
// from running.
class Bars : public KitSession {
 protected:
  void SetUp() override {
    KitSession::SetUp();
    ASSERT_EQ(KitStart(1), 1);
  }
  void UseFormats(uint8_t date, uint8_t time) {
    // The two formats sit one byte apart, as at offsets 12 and 14 of the file. Marking them loaded
    // keeps the formatters from looking for a file and replacing them.
    SetupFormats.bytes = {date, 0, time};
    SetupFormats.loaded = true;
  }
  // The text is copied into a std::string while the local buffer still exists.
  std::string Date(const std::tm& t) {
    std::array<char, ClockTextCapacity> buffer{};
    return std::string(FormatDate(buffer, t));
  }
  std::string TimeText(const std::tm& t) {
    std::array<char, ClockTextCapacity> buffer{};
    return std::string(FormatTime(buffer, t));
  }
  // The clock then stands still, and a test moves time on by changing `clockBase` itself.
  void StopClockAt(const std::tm& t) {
    session().clockFixed = true;
    session().clockBase = Seconds(t);
  }
};

TEST_F(Bars, EveryDateFormat) {
  // The position in this list is the format's number in the settings file, so a new format needs
  // its text at the matching index. Day 2 and month 1 differ, so swapped fields show.
  const char* expected[] = {"02-Jan-95", "02-Jan", "Jan-95", "01/02/95", "02/01/95", "02.01.95",
                            "95-01-02",  "01/02",  "02/01",  "02.01",    "01-02"};
  for (uint8_t i = 0; i < DateFormatCount; ++i) {
    UseFormats(i, 1);
    EXPECT_EQ(Date(Time(1995, 1, 2, 15, 7, 9)), expected[i]) << "format " << int(i);
  }
  UseFormats(0, 1);
  // December checks the last month name, and 2000 checks that `tm_year` 100 is written as 00.
  EXPECT_EQ(Date(Time(2026, 12, 23, 0, 0, 0)), "23-Dec-26");
  EXPECT_EQ(Date(Time(2000, 10, 5, 0, 0, 0)), "05-Oct-00");
}

TEST_F(Bars, EveryTimeFormat) {
  const char* expected[] = {" 3:07:09 pm", " 3:07 pm", "15:07:09", "15.07.09", "15,07,09",
                            "15h07m09s",   "15:07",    "15.07",    "15,07",    "15h07m"};
  for (uint8_t i = 0; i < TimeFormatCount; ++i) {
    UseFormats(3, i);
    EXPECT_EQ(TimeText(Time(1995, 1, 2, 15, 7, 9)), expected[i]) << "format " << int(i);
  }
}

TEST_F(Bars, MidnightAndNoon) {
  struct Case {
    uint8_t format;
    int hour;
    const char* text;
  };
  // On the 12-hour clock hour 0 is 12 am and hour 12 is 12 pm; a plain hour % 12 would print 0 for
  // both. One-digit hours are padded with a space in both kinds of format.
  for (const Case& c : {Case{1, 0, "12:00 am"}, Case{1, 12, "12:00 pm"}, Case{1, 11, "11:00 am"},
                        Case{1, 23, "11:00 pm"}, Case{6, 0, " 0:00"}, Case{6, 12, "12:00"},
                        Case{0, 9, " 9:00:00 am"}}) {
    UseFormats(3, c.format);
    EXPECT_EQ(TimeText(Time(1995, 1, 2, c.hour, 0, 0)), c.text) << int(c.format) << " " << c.hour;
  }
}

TEST_F(Bars, FormatsAreReadOnceFromTheSettingsFile) {
  // Without the file the defaults hold, and every call looks again.
  EXPECT_EQ(Date(Time(1995, 1, 2, 15, 7, 9)), "01/02/95");
  EXPECT_FALSE(SetupFormats.loaded);
  Write("_DAT/SETUP.ENV", SetupFile(6, 5));
  EXPECT_EQ(Date(Time(1995, 1, 2, 15, 7, 9)), "95-01-02");
  EXPECT_EQ(TimeText(Time(1995, 1, 2, 15, 7, 9)), "15h07m09s");
  EXPECT_TRUE(SetupFormats.loaded);
  // Read again, this file would give 02-Jan-95; the old text shows that the loaded formats are
  // kept.
  Write("_DAT/SETUP.ENV", SetupFile(0, 2));
  EXPECT_EQ(Date(Time(1995, 1, 2, 15, 7, 9)), "95-01-02") << "read again";
}

TEST_F(Bars, ABadSettingsFileFallsBackToTheDefaults) {
  struct Case {
    std::string file;
    bool loaded;
  };
  // A file too short for offset 14 counts as not loaded, and its date byte is ignored as well.
  // With 15 bytes it is loaded, but 11 and 10 are the first numbers past the date and time lists,
  // so each falls back to its default: date 3, time 1.
  for (const Case& c : {Case{SetupFile(6, 5, 14), false}, Case{SetupFile(6, 5, 0), false},
                        Case{SetupFile(11, 10, 15), true}, Case{SetupFile(255, 255), true}}) {
    // Formats loaded by an earlier row would otherwise stay in force and this row's file would not
    // be read.
    SetupFormats = {};
    Write("_DAT/SETUP.ENV", c.file);
    EXPECT_EQ(Date(Time(1995, 1, 2, 15, 7, 9)), "01/02/95") << c.file.size();
    EXPECT_EQ(TimeText(Time(1995, 1, 2, 15, 7, 9)), " 3:07 pm") << c.file.size();
    EXPECT_EQ(SetupFormats.loaded, c.loaded) << c.file.size();
  }
}

TEST_F(Bars, TheClockTextOfTheTopBar) {
  struct Case {
    uint8_t date, time;
    const char* right;
  };
  // The right text is a space, the date, a space and the time. The 12-hour time brings its own
  // padding space, hence two spaces before 3:07.
  for (const Case& c : {Case{3, 1, " 01/02/95  3:07 pm"}, Case{6, 5, " 95-01-02 15h07m09s"},
                        Case{0, 0, " 02-Jan-95  3:07:09 pm"}}) {
    UseFormats(c.date, c.time);
    StopClockAt(Time(1995, 1, 2, 15, 7, 9));
    DrawTopBar(" Viewing 1 of 5 (200 max)", std::string_view(c.right));
    const palmtop::Framebuffer expected = screen().pixels;
    // Wiped so that the comparison cannot pass on pixels left by DrawTopBar.
    GrFillBox(0, 0, 639, 199, 0);
    UpdateTopBar(" Viewing 1 of 5 (200 max)", 1);
    EXPECT_TRUE(screen().pixels == expected) << c.right;
  }
}

TEST_F(Bars, UpdateTopBarDrawsOncePerSecondUnlessForced) {
  StopClockAt(Time(1995, 1, 2, 15, 7, 9));
  UpdateTopBar("a", 0);
  // Counting calls is needed here: redrawing the same text would leave the same pixels and go
  // unnoticed.
  const uint32_t drawn = Calls();
  UpdateTopBar("a", 0);
  EXPECT_EQ(Calls(), drawn) << "drew again within the second";
  UpdateTopBar("a", 1);
  EXPECT_GT(Calls(), drawn);
  const uint32_t forced = Calls();
  session().clockBase += 1;
  UpdateTopBar("a", 0);
  EXPECT_GT(Calls(), forced);
}

// Counted in the trace: each drawing of the clock looks for a missing
// settings file once, and takes both formats from a file that came.
TEST_F(Bars, EachClockDrawingLooksForTheSettingsFileOnce) {
  const std::filesystem::path trace = drive().parent_path() / "trace.txt";
  const std::string name = trace.string();
  ASSERT_LT(name.size(), session().traceFile.size());
  std::copy(name.begin(), name.end(), session().traceFile.begin());
  // Each call reads the whole trace from its start, so the counts are running totals: 2 after two
  // drawings without a file, 3 once the file has been read.
  auto looks = [&] {
    std::ifstream in(trace);
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    int n = 0;
    for (std::size_t at = text.find("SETUP.ENV"); at != std::string::npos;
         at = text.find("SETUP.ENV", at + 1))
      ++n;
    return n;
  };
  StopClockAt(Time(1995, 1, 2, 15, 7, 9));
  // Forced, because the clock is stopped and a second unforced update within the same second would
  // draw nothing.
  UpdateTopBar("a", 1);
  UpdateTopBar("a", 1);
  EXPECT_EQ(looks(), 2);
  Write("_DAT/SETUP.ENV", SetupFile(6, 5));
  UpdateTopBar("a", 1);
  EXPECT_TRUE(SetupFormats.loaded);
  const palmtop::Framebuffer drawn = screen().pixels;
  DrawTopBar("a", std::string_view(" 95-01-02 15h07m09s"));
  EXPECT_TRUE(screen().pixels == drawn);
  UpdateTopBar("a", 1);
  EXPECT_EQ(looks(), 3) << "a file read is not read again";
}

TEST_F(Bars, TopBarTextIsLeftWithARightTextElseCentred) {
  GrFillBox(0, 0, 639, 199, 0);
  // (640 - 160) / 2 = 240, so the text covers columns 240 to 399 and both margins must be solid.
  DrawTopBar("MMMMMMMMMMMMMMMMMMMM");  // 20 characters, 160 pixels, at x = 240
  // White pixels are the letters (colour 0 under the cell rule).
  EXPECT_EQ(Ink(0, 0, 239, 9), 240 * 10);
  EXPECT_EQ(Ink(400, 0, 639, 9), 240 * 10);
  EXPECT_LT(Ink(240, 1, 247, 8), 64);
  EXPECT_EQ(Ink(0, 10, 639, 199), 0) << "the bar is rows 0 to 9";

  DrawTopBar("MM", std::string_view("MMM"));
  EXPECT_LT(Ink(0, 1, 7, 8), 64);
  // MM ends at column 15 and MMM, 24 pixels wide, starts at 614, leaving 598 solid columns. The
  // centred text drawn before lay in this stretch, so this also shows that the whole bar is
  // repainted.
  EXPECT_EQ(Ink(16, 0, 613, 9), 598 * 10);
  EXPECT_LT(Ink(630, 1, 637, 8), 64) << "the right text ends at x = 637";
  EXPECT_EQ(Ink(638, 0, 639, 9), 20);
  EXPECT_EQ(GrState.colour, 0);
  EXPECT_EQ(GrState.rule, RuleCell);
  EXPECT_EQ(GrState.font, Font8x8);
}

TEST_F(Bars, KeyLabelsAreCentredInTheirBlackFields) {
  GrFillBox(0, 0, 639, 199, 0);
  KeyLabels labels{};
  labels[0] = "MMMMMMM";  // 56 pixels: starts at the field's edge
  labels[1] = "M";        // starts 24 pixels in
  DrawKeyLabels(labels);
  for (int i = 0; i < 10; ++i) {
    const int x = KeyFieldLeft[static_cast<std::size_t>(i)];
    // A field is 58 by 10 pixels; those without ink belong to the label.
    const int white = 58 * 10 - Ink(x, 190, x + 57, 199);
    if (i == 0) {
      EXPECT_GT(white, 0);
      EXPECT_LT(Ink(x, 191, x + 7, 198), 64) << "first letter not at the field's left edge";
      EXPECT_EQ(Ink(x + 56, 190, x + 57, 199), 20);
    } else if (i == 1) {
      // One letter starts at (56 - 8) / 2 = 24: it is centred in the seven-character width, not in
      // the field's 58 pixels, which would give 25. That leaves 24 solid columns before it and 26
      // after.
      EXPECT_EQ(Ink(x, 190, x + 23, 199) + Ink(x + 32, 190, x + 57, 199), (24 + 26) * 10);
      EXPECT_LT(Ink(x + 24, 191, x + 31, 198), 64);
    } else {
      // Fields with an empty label are still painted solid.
      EXPECT_EQ(white, 0) << "field " << i;
    }
  }
  EXPECT_EQ(Ink(0, 190, 30, 199), 0) << "left of the first field";
  EXPECT_EQ(Ink(89, 190, 90, 199), 0) << "between fields 1 and 2";
  EXPECT_EQ(Ink(0, 0, 639, 189), 0);
  // The state left behind differs from DrawTopBar's, which ends with colour 0 and RuleCell, so
  // code drawing after either must not assume the other's settings.
  EXPECT_EQ(GrState.colour, 1);
  EXPECT_EQ(GrState.rule, RuleInvert);
  EXPECT_EQ(GrState.font, Font8x8);
}

}  // namespace

namespace {

// A label longer than its field is cut to seven characters: nothing outside
// the field changes, the gaps and the bar's edge included.
TEST_F(Bars, ALongLabelIsCutToItsField) {
  GrFillBox(0, 0, 639, 199, 0);
  KeyLabels seven{}, long_{};
  seven[0] = "Cancel ";
  // The first seven characters equal the short label, trailing space included, and nine tabs
  // follow. Centring by the full length, or drawing any of the tabs, would make the screens
  // differ.
  long_[0] = "Cancel \t\t\t\t\t\t\t\t\t";
  DrawKeyLabels(seven);
  // A copy of the whole screen, taken before the wipe, so that a stray pixel anywhere is caught
  // and not just one in the first field.
  const palmtop::Framebuffer want = session().screen.pixels;
  GrFillBox(0, 0, 639, 199, 0);
  DrawKeyLabels(long_);
  EXPECT_EQ(session().screen.pixels, want);
}

}  // namespace
