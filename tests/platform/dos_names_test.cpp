// The one 8.3 name rule: what it takes, and that the palmtop's drives list
// exactly the names it takes, byte for byte.

#include <gtest/gtest.h>

#include <string>

#include "palmtop/dos.h"
#include "platform/dos_names.h"

namespace {

TEST(DosNameRule, TakesPrintableAsciiNamesOfEightDotThree) {
  for (const char* name :
       {"A.ICN", "ABCDEFGH.ICN", "MY ICON.ICN", "X", "A-B_C~1.I", "12345678", "{}!@#%^&.()'", " A"})
    EXPECT_TRUE(platform::dos::IsValidName(name)) << name;
  for (const char* name :
       {"ABCDEFGHI.ICN", "A.ICNX", "A.B.C", ".ICN", "A.", "A+B.ICN", "A;B", "", "..",
        "B\xC3\xA4UME.ICN", "\xE6\x97\xA5\xE6\x9C\xAC.ICN", "A\x7F", "A\t.ICN", "\xFF"})
    EXPECT_FALSE(platform::dos::IsValidName(name)) << name;
}

// Every byte in the base and in the extension, and every length around the
// limits: the drives' rule is this rule.
TEST(DosNameRule, IsTheRuleTheDrivesListBy) {
  for (int byte = 0; byte < 256; ++byte) {
    const char c = static_cast<char>(byte);
    for (const std::string& name :
         {std::string(1, c), "A" + std::string(1, c) + "B.ICN", "ICON." + std::string(1, c)})
      EXPECT_EQ(platform::dos::IsValidName(name), palmtop::dos::IsValidName(name)) << byte;
  }
  for (std::size_t base = 0; base <= 10; ++base)
    for (std::size_t extension = 0; extension <= 5; ++extension) {
      const std::string name = std::string(base, 'N') + "." + std::string(extension, 'E');
      EXPECT_EQ(platform::dos::IsValidName(name), palmtop::dos::IsValidName(name)) << name;
      EXPECT_EQ(platform::dos::IsValidName(name),
                base >= 1 && base <= 8 && extension >= 1 && extension <= 3)
          << name;
    }
}

}  // namespace
