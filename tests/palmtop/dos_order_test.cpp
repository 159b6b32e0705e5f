// A search that is stopped early and one that runs through find the names of
// a big directory in the same order as a full sort of them, case variants
// and names DOS does not see included.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "palmtop/dos.h"

namespace palmtop::dos {
namespace {

namespace fs = std::filesystem;

TEST(DosOrder, EveryStretchOfABigDirectoryComesInFullOrder) {
  std::string pattern = (fs::temp_directory_path() / "dos_order.XXXXXX").string();
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  const fs::path root = pattern;
  std::mt19937 random(7);
  std::vector<std::string> expected;
  const std::string letters = "AbCdEfGh_";
  for (int i = 0; i < 3000; ++i) {
    std::string name;
    for (int k = 0; k < 1 + static_cast<int>(random() % 4); ++k) name += letters[random() % 9];
    name += i % 5 == 0 ? ".icn" : ".ICN";
    if (fs::exists(root / name)) continue;
    if (i % 97 == 0) {
      fs::create_directory(root / name);  // found only when asked for
    } else {
      std::ofstream(root / name) << "x";
    }
  }
  // The names DOS sees, as a full sort of every host name gives them.
  for (const auto& entry : fs::directory_iterator(root)) {
    const std::string name = entry.path().filename().string();
    if (entry.is_regular_file()) expected.push_back(Capitals(name));
  }
  std::sort(expected.begin(), expected.end());
  expected.erase(std::unique(expected.begin(), expected.end()), expected.end());

  DriveTable drives{};
  ASSERT_TRUE(MapDrive(drives, 'C', root.string()));
  for (const std::size_t stop : {std::size_t{1}, std::size_t{200}, std::size_t{1000000}}) {
    Search search;
    ASSERT_EQ(StartSearch(drives, 2, "C:\\*.ICN", 0, search), PathStatus::Exists);
    std::vector<std::string> found;
    std::size_t position = 0;
    while (found.size() < stop) {
      const std::optional<Entry> entry = NextMatch(search, position);
      if (!entry) break;
      found.push_back(entry->name);
    }
    const std::size_t count = std::min(stop, expected.size());
    ASSERT_EQ(found.size(), count);
    EXPECT_TRUE(std::equal(found.begin(), found.end(), expected.begin())) << stop;
  }
  std::vector<std::string> listed;
  for (const Entry& entry : ListDirectory(root.string()))
    if ((entry.attributes & AttrDirectory) == 0) listed.push_back(entry.name);
  EXPECT_EQ(listed, expected);
  fs::remove_all(root);
}

}  // namespace
}  // namespace palmtop::dos
