// ico2icn writes the same bytes as LOOKSEE's Convert (F8) with the same
// colour options, for every demo Windows icon.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/e2e.h"

namespace {

namespace fs = std::filesystem;

std::string Tabs(int count) {
  std::string keys;
  for (int k = 0; k < count; ++k) keys += "TAB ";
  return keys;
}

class SameAsLookseeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* program : {"looksee", "icogen", "ico2icn"})
      if (!fs::exists(e2e::Bin(program))) GTEST_SKIP() << program << " is not built in this tree";
    fs::create_directories(drive_ / "BIN");
    fs::copy_file(e2e::Bin("looksee"), drive_ / "BIN" / "LOOKSEE.EXE");
    const e2e::RunResult made =
        e2e::Run({e2e::Bin("icogen"), (e2e::SourceDir() / "tools" / "icogen" / "art").string(),
                  (drive_ / "WINICONS").string()});
    ASSERT_EQ(made.status, 0) << made.err;
    for (const auto& entry : fs::directory_iterator(drive_ / "WINICONS"))
      icons_.push_back(entry.path().filename().string());
    std::sort(icons_.begin(), icons_.end());
    ASSERT_GE(icons_.size(), 12u);
  }

  e2e::TempDir tmp_;
  fs::path drive_ = tmp_ / "C";
  std::vector<std::string> icons_;
};

TEST_F(SameAsLookseeTest, EveryDemoIconUnderEachSetOfOptions) {
  struct Case {
    const char* what;
    std::string colourKeys;  // in LOOKSEE's Colours dialog, before F10 accepts it
    std::vector<std::string> options;
  };
  // The dialog's focus starts on "Black" (colour 0); TAB k reaches colour k,
  // 16 "Background" and 17 "Reverse video".
  const Case cases[] = {
      {"initial options", "", {"--colours", "black"}},
      {"dark grey and black, black background",
       Tabs(8) + "SPACE " + Tabs(8) + "SPACE ",
       {"--colours", "black,dark grey", "--background"}},
      {"only yellow, reverse video",
       "SPACE " + Tabs(11) + "SPACE " + Tabs(6) + "SPACE ",
       {"--colours", "11", "--reverse"}},
      {"every colour, both whole-picture options",
       [] {
         std::string keys = "TAB ";
         for (int k = 1; k < 16; ++k) keys += "SPACE TAB ";
         return keys + "SPACE TAB SPACE ";
       }(),
       {"--colours", "0,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15", "--background", "--reverse"}},
  };
  std::vector<std::string> results;  // every icon's bytes, per case
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const auto& entry : fs::directory_iterator(drive_ / "WINICONS"))
      if (entry.path().extension() == ".ICN") fs::remove(entry.path());

    // LOOKSEE: the options once, then each icon opened and converted under
    // the proposed name (the same path ending in ".ICN"), the notice closed.
    std::string keys = "SPACE ";
    if (!c.colourKeys.empty()) keys += "F9 " + c.colourKeys + "F10 SPACE ";
    for (const std::string& icon : icons_) keys += "F2 \"" + icon + "\" ENTER F8 ENTER SPACE ";
    keys += "F10";
    const e2e::RunResult looksee = e2e::RunPalmtop({"--headless", "--clock", "2026-12-23T10:00:00",
                                                    "--drive", "C=" + drive_.string(), "--keys",
                                                    keys, "C:\\BIN\\LOOKSEE.EXE", "C:\\WINICONS"});
    ASSERT_EQ(looksee.status, 0) << looksee.err;

    std::vector<std::string> args = {e2e::Bin("ico2icn")};
    args.insert(args.end(), c.options.begin(), c.options.end());
    for (const std::string& icon : icons_) args.push_back((drive_ / "WINICONS" / icon).string());
    args.insert(args.end(), {"-o", (tmp_ / "out").string()});
    fs::remove_all(tmp_ / "out");
    const e2e::RunResult tool = e2e::Run(args);
    ASSERT_EQ(tool.status, 0) << tool.err;

    std::string all;
    for (const std::string& icon : icons_) {
      const std::string icn = fs::path(icon).stem().string() + ".ICN";
      const fs::path byLooksee = drive_ / "WINICONS" / icn;
      ASSERT_TRUE(fs::exists(byLooksee)) << icn << " was not written by LOOKSEE";
      EXPECT_EQ(e2e::ReadFile(tmp_ / "out" / icn), e2e::ReadFile(byLooksee)) << icn;
      all += e2e::ReadFile(byLooksee);
    }
    // Each set of options made a difference in LOOKSEE too.
    for (const std::string& earlier : results) EXPECT_NE(all, earlier);
    results.push_back(all);
  }
}

}  // namespace
