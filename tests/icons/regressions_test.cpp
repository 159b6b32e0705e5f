// Inputs that once broke a reader or that lie in ways worth keeping, replayed
// through every reader with the fuzz target's promises: the files of
// tests/icons/regressions (fuzz finds are added there under names saying
// what they hold) and the fuzz target's seed corpus. Run under the
// sanitizers in CI, so a read outside a buffer fails here as in the fuzzer.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "fuzz/icon_inputs.h"
#include "support/e2e.h"
#include "support/tools.h"

namespace {

namespace fs = std::filesystem;

void ReplayFolder(const fs::path& folder, int& count) {
  ASSERT_TRUE(fs::is_directory(folder)) << folder;
  for (const auto& entry : fs::directory_iterator(folder)) {
    if (!entry.is_regular_file()) continue;
    const std::vector<uint8_t> bytes = icontest::ReadBytes(entry.path());
    EXPECT_EQ(fuzzcheck::ExerciseIconReaders(bytes), "") << entry.path().filename();
    ++count;
  }
}

TEST(RegressionsTest, EveryKeptInputKeepsTheReadersPromises) {
  int count = 0;
  ReplayFolder(e2e::SourceDir() / "tests" / "icons" / "regressions", count);
  EXPECT_GT(count, 0);
}

TEST(RegressionsTest, EverySeedOfTheFuzzTargetKeepsTheReadersPromises) {
  int count = 0;
  ReplayFolder(e2e::SourceDir() / "fuzz" / "corpus" / "ico", count);
  EXPECT_GT(count, 0);
}

// The kept lies are refused with what they hold, not read.
TEST(RegressionsTest, KeptLiesAreRefusedByName) {
  const fs::path folder = e2e::SourceDir() / "tests" / "icons" / "regressions";
  const std::pair<const char*, const char*> rows[] = {
      {"entry-offset-past-end.ico", "icon entry 2 reaches past the end of the file"},
      {"entry-size-wraps.ico", "icon entry 1 reaches past the end of the file"},
      {"count-past-directory.ico", "icon file ends inside its directory"},
      {"png-claims-16-million-pixels.png", "PNG picture is too short for its size"},
      {"icon-entry-png-claims-16-million-pixels.ico",
       "icon entry 1: PNG picture is too short for its size"},
      {"bmp-pixels-offset-past-end.bmp", "BMP picture is too short for its image"},
      {"bmp-truncated-palette.bmp", "BMP picture is too short for its image"},
      {"pbm-rows-end-early.pbm", "PBM picture ends before its last row"},
  };
  for (const auto& [name, message] : rows) {
    const std::vector<uint8_t> bytes = icontest::ReadBytes(folder / name);
    icons::RgbaImage image;
    const icons::Verdict verdict = icons::FileKind(bytes) == icons::KindPbm
                                       ? icons::ReadPicture(bytes, image)
                                       : icons::ReadIconOrPicture(bytes, {}, image);
    EXPECT_EQ(verdict.message, message) << name;
  }
}

}  // namespace
