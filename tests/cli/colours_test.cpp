// The --colours list: numbers and the dialog's names in the spellings a
// shell user types, and refusals that leave the table alone.

#include "cli/colours.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Collects the positions in ascending order, so the order in which a list was typed drops out:
// "white,light purple,  grey blue " is expected back as {6, 13, 15}.
std::vector<int> Selected(const icons::ColourTable& table) {
  std::vector<int> out;
  for (int k = 0; k < icons::ColourCount; ++k)
    if (table[static_cast<std::size_t>(k)].selected) out.push_back(k);
  return out;
}

TEST(ColourListTest, SelectsExactlyTheListedColours) {
  struct Case {
    const char* list;
    std::vector<int> selected;
  };
  const Case cases[] = {
      {"0,8", {0, 8}},
      {"black,dark grey", {0, 8}},
      {"Black, Dark Grey", {0, 8}},
      {"dark-gray,DARK_GREY", {8}},
      {"15", {15}},
      {"white,light purple,  grey blue ", {6, 13, 15}},
      {"red,9", {9}},
      {"", {}},
      {"0,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15",
       {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}},
  };
  for (const Case& c : cases) {
    // The starting table already has colour 0 selected, as the refusal test below shows. "15" must
    // therefore give {15} and not {0, 15}, and an empty list must clear even that first colour.
    icons::ColourTable table = icons::InitialColourTable();
    std::string error;
    ASSERT_TRUE(cli::ParseColourList(c.list, table, error)) << c.list << ": " << error;
    EXPECT_EQ(Selected(table), c.selected) << c.list;
  }
}

TEST(ColourListTest, RefusesBadEntriesByNameAndKeepsTheTable) {
  for (const char* list : {"16", "-1", "0x8", "pink", "black,,white", "dark", "8 9", "black,"}) {
    icons::ColourTable table = icons::InitialColourTable();
    std::string error;
    EXPECT_FALSE(cli::ParseColourList(list, table, error)) << list;
    EXPECT_NE(error.find("unknown colour"), std::string::npos) << list << ": " << error;
    // A refusal must not leave half a list behind: "black,,white" has a good name after the bad
    // entry, and had it been stored, 15 would turn up here.
    EXPECT_EQ(Selected(table), std::vector<int>{0}) << list;
  }
}

}  // namespace
