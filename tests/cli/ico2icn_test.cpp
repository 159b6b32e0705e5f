// ico2icn as a user runs it: the options reach the colour rule, refused
// files are named with the browser's messages and leave nothing behind, and
// outputs land where the user asked under the palmtop's names.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "icons/windows_icon.h"
#include "support/cli_files.h"
#include "support/e2e.h"

namespace {

namespace fs = std::filesystem;
using clitest::Names;

// Every colour, transparent pixels and a distinct shape, so that each option
// changes the result.
icons::WindowsPixels Sample() {
  icons::WindowsPixels pixels;
  for (int y = 0; y < icons::WindowsSide; ++y)
    for (int x = 0; x < icons::WindowsSide; ++x) {
      const auto row = static_cast<std::size_t>(y), col = static_cast<std::size_t>(x);
      // Colours run through the 16 numbers in pairs along a row and shift by one with each row: x
      // = 5, y = 3 gives 2 + 3 = 5.
      pixels.colour[row][col] = static_cast<uint8_t>((x / 2 + y) % 16);
      // Transparency repeats every 7 pixels, out of step with the 16 colours, so it falls on many
      // of them. At x = 1, y = 3 the sum is 7 and the pixel is transparent; at x = 5, y = 3 it is
      // 11 and the pixel is not.
      pixels.transparent[row][col] = (x + 2 * y) % 7 == 0;
    }
  return pixels;
}

// The icon file as a string, so that tests can damage it with substr, an index or + before writing
// it.
std::string IcoBytes(const icons::WindowsPixels& pixels) {
  const auto file = icons::MakeWindowsIcon(pixels);
  return {file.begin(), file.end()};
}

// What the icon layer makes of the file under the options.
std::string Expected(const std::string& ico, const icons::ConversionOptions& options) {
  icons::PalmtopImage image{};
  const std::vector<uint8_t> bytes(ico.begin(), ico.end());
  // EXPECT, not ASSERT: gtest's fatal checks need a function returning void. After a failure the
  // helper still returns a file, so the caller's comparison runs too.
  EXPECT_TRUE(icons::ConvertWindowsIcon(bytes, options, image).ok());
  const auto file = icons::WritePalmtopIcon(image);
  return {file.begin(), file.end()};
}

// gtest builds a new fixture for each test, so each starts with its own dir_ and no outputs of
// another test.
class Ico2IcnTest : public ::testing::Test {
 protected:
  e2e::RunResult Ico2Icn(std::vector<std::string> args) {
    // The program goes first, as argv[0]. args is a copy, so the caller's vector stays as it was
    // and can still be printed in a failure message.
    args.insert(args.begin(), e2e::Bin("ico2icn"));
    return e2e::Run(args);
  }
  e2e::TempDir dir_;
};

TEST_F(Ico2IcnTest, OptionsChooseTheColourRule) {
  const std::string ico = IcoBytes(Sample());
  e2e::WriteFile(dir_ / "SAMPLE.ICO", ico);
  struct Case {
    std::vector<std::string> options;
    std::vector<int> colours;
    int16_t background, reverse;
  };
  // Colours are given by name, by number and in the --colours=LIST form, where "dark grey" holds a
  // space. The numbers in the second column are a set: the third case names 8, 15 and 3 in that
  // order. --reverse also stands before --colours once, so the order of options must not matter.
  const Case cases[] = {
      {{"--colours", "black"}, {0}, 0, 0},
      {{"--colours", "0,8"}, {0, 8}, 0, 0},
      {{"--colours=dark grey,white,brown"}, {3, 8, 15}, 0, 0},
      {{"--colours", "black", "--background"}, {0}, 1, 0},
      {{"--reverse", "--colours", "black"}, {0}, 0, 1},
      {{"--colours", "red", "--background", "--reverse"}, {9}, 1, 1},
  };
  // Each run replaces the SAMPLE.ICN of the run before, so the comparison below has to follow its
  // own run within the loop.
  for (const Case& c : cases) {
    std::vector<std::string> args = c.options;
    args.push_back((dir_ / "SAMPLE.ICO").string());
    const e2e::RunResult run = Ico2Icn(args);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    icons::ConversionOptions options;
    // Clear whatever the options select by default, so that just the case's colours count. The
    // colour's number is its index in the array.
    for (auto& colour : options.colours) colour.selected = 0;
    for (const int k : c.colours) options.colours[static_cast<std::size_t>(k)].selected = 1;
    options.blackBackground = c.background;
    options.reverseVideo = c.reverse;
    EXPECT_EQ(e2e::ReadFile(dir_ / "SAMPLE.ICN"), Expected(ico, options))
        << ::testing::PrintToString(c.options);
  }
}

TEST_F(Ico2IcnTest, RefusedFilesAreNamedWithTheIconLayersMessagesAndWriteNothing) {
  const std::string good = IcoBytes(Sample());
  std::string cursor = good;
  // Bytes 2 and 3 of the header hold the type, 1 for an icon and 2 for a cursor. The picture is
  // unchanged, so the output must equal GOOD.ICN.
  cursor[2] = 2;
  std::string lying = good;
  // Byte 18 is the low byte of the first entry's image offset: 6 bytes of header, then 12 into the
  // entry. Moving the image's start makes its stated size run over the end.
  lying[18] = 0x7F;  // the entry's offset far past the end
  e2e::WriteFile(dir_ / "GOOD.ICO", good);
  // The header and the entry are whole here and only the end of the image is cut off, hence the
  // same message as for LYING.ICO.
  e2e::WriteFile(dir_ / "SHORT.ICO", good.substr(0, 765));
  e2e::WriteFile(dir_ / "LONG.ICO", good + "x");  // bytes after the image do no harm
  e2e::WriteFile(dir_ / "CURSOR.CUR", cursor);
  e2e::WriteFile(dir_ / "LYING.ICO", lying);
  // Its own name already ends in .ICN, so the output path would be the input path. It must be
  // refused for that, before its content matters.
  e2e::WriteFile(dir_ / "PALMTOP.ICN", std::string(200, '\0'));
  fs::create_directory(dir_ / "FOLDER.ICO");
  const std::string missing = (dir_ / "MISSING.ICO").string();

  // Good files stand between refused ones: a refusal must not stop the files after it, yet one is
  // enough for status 1. The messages must come in the order of the arguments.
  const e2e::RunResult run =
      Ico2Icn({"--colours", "black", (dir_ / "SHORT.ICO").string(), (dir_ / "GOOD.ICO").string(),
               (dir_ / "LONG.ICO").string(), (dir_ / "CURSOR.CUR").string(), missing,
               (dir_ / "LYING.ICO").string(), (dir_ / "PALMTOP.ICN").string(),
               (dir_ / "FOLDER.ICO").string()});
  EXPECT_EQ(run.status, 1);
  const std::string d = dir_.path().string() + "/";
  EXPECT_EQ(run.err, "ico2icn: " + d +
                         "SHORT.ICO: icon entry 1 reaches past the end of the file\n" +
                         "ico2icn: " + missing + ": No such file or directory\n" + "ico2icn: " + d +
                         "LYING.ICO: icon entry 1 reaches past the end of the file\n" +
                         "ico2icn: " + d + "PALMTOP.ICN: not converted: its output " + d +
                         "PALMTOP.ICN would replace the input " + d + "PALMTOP.ICN\n" +
                         "ico2icn: " + d + "FOLDER.ICO: Is a directory\n");
  // The refused ones, the palmtop icon passed by mistake among them, are as
  // they were.
  EXPECT_EQ(
      Names(dir_.path()),
      (std::vector<std::string>{"CURSOR.CUR", "CURSOR.ICN", "FOLDER.ICO", "GOOD.ICN", "GOOD.ICO",
                                "LONG.ICN", "LONG.ICO", "LYING.ICO", "PALMTOP.ICN", "SHORT.ICO"}));
  EXPECT_EQ(e2e::ReadFile(dir_ / "PALMTOP.ICN"), std::string(200, '\0'));
  // Default options serve as the expectation for --colours black, since both select the same ink
  // for this sample.
  for (const char* name : {"GOOD.ICN", "LONG.ICN", "CURSOR.ICN"})
    EXPECT_EQ(e2e::ReadFile(dir_ / name), Expected(good, {})) << name;
}

TEST_F(Ico2IcnTest, WritesIntoTheOutputDirectoryUnderThePalmtopsNames) {
  const std::string ico = IcoBytes(Sample());
  fs::create_directories(dir_ / "in");
  e2e::WriteFile(dir_ / "in" / "apple.ico", ico);
  e2e::WriteFile(dir_ / "in" / "Bell.Ico", ico);
  e2e::WriteFile(dir_ / "in" / "long file name.ico", ico);
  const fs::path out = dir_ / "out" / "icons";  // made when missing
  fs::create_directories(out);
  // The existing file is matched without regard to case and keeps its spelling, so the listing
  // below shows APPLE.icn with new content and no second file.
  e2e::WriteFile(out / "APPLE.icn", "old");  // replaced, not joined by apple.ICN
  e2e::WriteFile(out / "BELL.ICN", "locked");
  ::chmod((out / "BELL.ICN").c_str(), 0444);

  const e2e::RunResult run =
      Ico2Icn({"--colours", "black", "-o", out.string(), (dir_ / "in" / "apple.ico").string(),
               (dir_ / "in" / "Bell.Ico").string(), (dir_ / "in" / "long file name.ico").string()});
  EXPECT_EQ(run.status, 1);
  // Two different outcomes share the error stream: BELL.ICN fails and gives status 1, while the
  // long name is only warned about and its icon is still written.
  EXPECT_EQ(run.err, "ico2icn: " + (out / "BELL.ICN").string() + ": Could not create file\n" +
                         "ico2icn: " + (out / "long file name.ICN").string() +
                         ": not an 8.3 name, the palmtop will not see it\n");
  EXPECT_EQ(Names(out), (std::vector<std::string>{"APPLE.icn", "BELL.ICN", "long file name.ICN"}));
  EXPECT_EQ(e2e::ReadFile(out / "APPLE.icn"), Expected(ico, {}));
  EXPECT_EQ(e2e::ReadFile(out / "BELL.ICN"), "locked");
  // Still the three inputs alone: with -o nothing is written beside them.
  EXPECT_EQ(Names(dir_ / "in").size(), 3u);
}

TEST_F(Ico2IcnTest, ManyFilesInOneCallKeepTheirOrderOfReports) {
  // Enough files for several workers; every tenth one is refused.
  const std::string ico = IcoBytes(Sample());
  std::vector<std::string> args = {"--colours", "black"};
  std::string expected;
  for (int i = 0; i < 600; ++i) {
    // I1000 to I1599 fit an 8.3 name, so no name warning gets into the error text, which is
    // compared whole.
    const std::string name = "I" + std::to_string(1000 + i) + ".ICO";
    // Without its first byte the file has no known signature. This hits i = 3, 13, up to 593,
    // which makes 60 refusals.
    e2e::WriteFile(dir_ / name, i % 10 == 3 ? ico.substr(1) : ico);
    args.push_back((dir_ / name).string());
    if (i % 10 == 3)
      expected += "ico2icn: " + args.back() + ": not a Windows icon, cursor, PNG or BMP file\n";
  }
  const e2e::RunResult run = Ico2Icn(args);
  EXPECT_EQ(run.status, 1);
  // Workers may finish in any order, but the reports must follow the command line, so the whole
  // text is compared and not just its lines.
  EXPECT_EQ(run.err, expected);
  const std::string icn = Expected(ico, {});
  for (int i = 0; i < 600; ++i) {
    const fs::path out = dir_ / ("I" + std::to_string(1000 + i) + ".ICN");
    if (i % 10 == 3)
      EXPECT_FALSE(fs::exists(out)) << out;
    else
      EXPECT_EQ(e2e::ReadFile(out), icn) << out;
  }
}

// Each worker keeps its own picture from file to file: a batch of different
// icons on several threads writes what the same files give in batches small
// enough for one thread.
TEST_F(Ico2IcnTest, ABatchOnSeveralThreadsWritesWhatOneThreadWrites) {
  constexpr int Count = 300, Small = 50;  // Small: under the threads' threshold
  std::vector<std::string> all;
  for (int i = 0; i < Count; ++i) {
    // Only the transparent pixels of the sample survive; the loop below sets every colour anew.
    icons::WindowsPixels pixels = Sample();
    for (int y = 0; y < icons::WindowsSide; ++y)
      for (int x = 0; x < icons::WindowsSide; ++x) {
        // For i = 18 the whole icon has colour 2. For i = 1 the pixel at x = 2, y = 3 gets 5, and
        // for i = 2 it gets 7, so a picture left over from a neighbouring file would show.
        const auto row = static_cast<std::size_t>(y), col = static_cast<std::size_t>(x);
        // Some icons of one colour, so that the picture is read to tell.
        pixels.colour[row][col] =
            i % 9 == 0 ? static_cast<uint8_t>(i % 16) : static_cast<uint8_t>((x * i + y) % 16);
      }
    const std::string name = "I" + std::to_string(1000 + i) + ".ICO";
    e2e::WriteFile(dir_ / name, IcoBytes(pixels));
    all.push_back((dir_ / name).string());
  }
  fs::create_directory(dir_ / "many");
  fs::create_directory(dir_ / "few");
  std::vector<std::string> args = {"-q", "-o", (dir_ / "many").string() + "/"};
  args.insert(args.end(), all.begin(), all.end());
  EXPECT_EQ(Ico2Icn(args).status, 0);
  // Six batches of 50: 0 to 49, then on to 250 to 299. The min keeps the last one inside the list
  // if Count is not a multiple of Small.
  for (int first = 0; first < Count; first += Small) {
    std::vector<std::string> few = {"-q", "-o", (dir_ / "few").string() + "/"};
    few.insert(few.end(), all.begin() + first, all.begin() + std::min(Count, first + Small));
    EXPECT_EQ(Ico2Icn(few).status, 0);
  }
  // The count comes first because the loop goes by the names in "few" and would not notice extra
  // files in "many".
  EXPECT_EQ(Names(dir_ / "many").size(), static_cast<std::size_t>(Count));
  for (const std::string& name : Names(dir_ / "few"))
    EXPECT_EQ(e2e::ReadFile(dir_ / "many" / name), e2e::ReadFile(dir_ / "few" / name)) << name;
}

// A 16-colour icon of dark grey and yellow, without black: LOOKSEE's rule makes
// it blank, a level of 255 all ink; both are written and warned about, with
// what to try. The default keeps its picture and says nothing.
TEST_F(Ico2IcnTest, AnIconThatLostItsPictureIsWarnedAbout) {
  icons::WindowsPixels pixels;
  // Squares of 4 pixels: at y = 0, x = 3 gives colour 8 and x = 4 gives 11.
  for (int y = 0; y < icons::WindowsSide; ++y)
    for (int x = 0; x < icons::WindowsSide; ++x)
      pixels.colour[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)] =
          (x / 4 + y / 4) % 2 == 0 ? 8 : 11;  // dark grey and yellow squares
  const std::string ico = IcoBytes(pixels);
  e2e::WriteFile(dir_ / "GREY.ICO", ico);
  const std::string grey = (dir_ / "GREY.ICO").string();
  struct Case {
    std::vector<std::string> options;
    std::string warning;  // empty: none
  };
  // Bright yellow has a luminance of about 226, so at a level of 255 even the lighter squares
  // count as dark and nothing stays white.
  const Case cases[] = {
      {{"--colours", "black"}, "the icon came out blank"},
      {{"--threshold", "255"}, "the icon came out all ink"},
      {{}, ""},
      {{"--dither"}, ""},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = c.options;
    args.push_back(grey);
    const e2e::RunResult run = Ico2Icn(args);
    // A lost picture is a warning, not a refusal: the status stays 0 and the file is there.
    EXPECT_EQ(run.status, 0) << run.err;
    ASSERT_TRUE(fs::exists(dir_ / "GREY.ICN"));
    if (c.warning.empty()) {
      EXPECT_EQ(run.err, "") << ::testing::PrintToString(c.options);
    } else {
      // rfind from position 0 can match only at the start, so this checks that the message begins
      // with the program, the file and the warning.
      EXPECT_EQ(run.err.rfind("ico2icn: " + grey + ": " + c.warning, 0), 0u) << run.err;
      EXPECT_NE(run.err.find("--dither"), std::string::npos) << run.err;
      EXPECT_NE(run.err.find("--threshold N"), std::string::npos) << run.err;
    }
    // Otherwise the next case would find this file and pass the check that it wrote one.
    fs::remove(dir_ / "GREY.ICN");
  }
}

TEST_F(Ico2IcnTest, UsageErrorsAndHelp) {
  e2e::WriteFile(dir_ / "A.ICO", IcoBytes(Sample()));
  const std::string a = (dir_ / "A.ICO").string();
  // Missing inputs or option values, unknown words, numbers just out of range (256, 0), and
  // options that exclude each other. The last two concern "-": as the only argument it is refused,
  // and two inputs cannot share one standard output.
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {},
           {"--colours", "pink", a},
           {a, "--colours"},
           {"--frobnicate", a},
           {a, "-o"},
           {"--threshold", "256", a},
           {"--threshold", "dark", a},
           {"--dither", "--threshold", "90", a},
           {"--colours", "red", "--dither", a},
           {"--image", "0", a},
           {"--size", "0", a},
           {"--image", "1", "--size", "16", a},
           {"--list", "-o", (dir_ / "out").string(), a},
           {"-"},
           {a, a, "-o", "-"},
       }) {
    const e2e::RunResult run = Ico2Icn(args);
    // Status 2 sets a wrong command line apart from status 1, which means that a file was refused.
    EXPECT_EQ(run.status, 2) << ::testing::PrintToString(args);
    EXPECT_NE(run.err.find("usage: ico2icn"), std::string::npos) << run.err;
  }
  // A.ICO is a good icon and most of the calls name it, so its missing output shows that the
  // command line is judged before any file is converted.
  EXPECT_FALSE(fs::exists(dir_ / "A.ICN"));

  // Help that was asked for is no error: it goes to standard output with status 0, where the usage
  // text above goes to standard error.
  const e2e::RunResult help = Ico2Icn({"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("--colours LIST"), std::string::npos);
  EXPECT_NE(help.out.find("dark grey"), std::string::npos);
}

}  // namespace
