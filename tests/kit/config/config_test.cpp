// The configuration reader: the file name beside the program, lines, headers,
// keys and values as they are stored and looked up, the number conversion,
// and files no editor would write.

#include "kit/config/config.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "kit/graphics/memory.h"
#include "kit/kit_session.h"
#include "platform/heap.h"

namespace {

using kittest::KitSession;

// Runs the configuration reader on small files written to the session's drive and checks what the
// lookups return and what the list of entries holds. Load puts a text beside an imagined program
// and reads it; Value and ConfigInt then look keys up, while Entries and some tests walk the list
// itself. The list is global, from ConfigHead to ConfigTail, so it has to be freed before another
// file is to be seen alone. The last tests measure the heap and make it run out.
class Config : public KitSession {
 protected:
  // Releases the previous entries first, so that a lookup sees this text alone. LoadConfig is
  // given the program's name and derives MOSAK.CFG from it.
  void Load(const std::string& text) {
    FreeConfig();
    Write("BIN/MOSAK.CFG", text);
    LoadConfig("C:\\BIN\\MOSAK.EXE");
  }
  std::string Value(const char* section, const char* key) {
    const char* v = ConfigString(section, key, nullptr);
    return v == nullptr ? "<none>" : v;
  }
  // The count includes the entry that stands for the file itself, so it is one more than the lines
  // read.
  int Entries() {
    int n = 0;
    for (const ConfigEntry* e = ConfigHead; e != nullptr; e = e->next) ++n;
    return n;
  }
};

TEST_F(Config, LookupsFollowTheFileExactly) {
  struct Case {
    const char* file;
    const char* section;
    const char* key;
    const char* value;
  };
  // Blanks and tabs around a key or value are dropped, but those inside the brackets belong to the
  // section's name. Names match by exact case, and the first of two equal keys wins. A closed pair
  // of single quotes is taken off a value; double quotes, a lone quote and a trailing comment
  // stay. A header line is an entry too: [A=B] gives key A with value B in section "A=B", and
  // [Settings] gives an empty key with value Settings.
  const Case cases[] = {
      {"[Settings]\nIconPath=C:\\ICONS\n", "Settings", "IconPath", "C:\\ICONS"},
      {"[Settings]\n  IconPath  =   C:\\ICONS   \n", "Settings", "IconPath", "C:\\ICONS"},
      {"[ Settings ]\nIconPath=C:\\ICONS\n", "Settings", "IconPath", "<none>"},
      {"[ Settings ]\nIconPath=C:\\ICONS\n", " Settings ", "IconPath", "C:\\ICONS"},
      {"[Settings]\niconpath=C:\\ICONS\n", "Settings", "IconPath", "<none>"},
      {"[settings]\nIconPath=C:\\ICONS\n", "Settings", "IconPath", "<none>"},
      {"[Settings]\nIconPath=A\nIconPath=B\n", "Settings", "IconPath", "A"},
      {"IconPath=A\n[Settings]\nX=1\n", "Settings", "IconPath", "<none>"},
      {"[Other]\nIconPath=A\n[Settings]\nIconPath=B\n", "Settings", "IconPath", "B"},
      {"[Settings]\nIconPath='C:\\MY ICONS'\n", "Settings", "IconPath", "C:\\MY ICONS"},
      {"[Settings]\nIconPath='\n", "Settings", "IconPath", "'"},
      {"[Settings]\nIconPath=''\n", "Settings", "IconPath", ""},
      {"[Settings]\nIconPath=\"C:\\A\"\n", "Settings", "IconPath", "\"C:\\A\""},
      {"[Settings]\nIconPath=C:\\ICONS ; mine\n", "Settings", "IconPath", "C:\\ICONS ; mine"},
      {"[Settings]\nIconPath=a=b\n", "Settings", "IconPath", "a=b"},
      {"[Settings]\n'K'=v\n", "Settings", "'K'", "v"},
      {"[Settings]\n;IconPath=A\n", "Settings", "IconPath", "<none>"},
      {"[Settings]\r\nIconPath=C:\\ICONS\r\n", "Settings", "IconPath", "C:\\ICONS"},
      {"[Settings]\nIconPath=C:\\ICONS", "Settings", "IconPath", "C:\\ICONS"},
      {"[Settings]\nIconPath=C:\\A\x1AIconEdit=x\n", "Settings", "IconEdit", "<none>"},
      {"[Settings]\n\tIconPath\t=\tX\t\n", "Settings", "IconPath", "X"},
      {"[A=B]\n", "A=B", "A", "B"},
      {"[Settings]\n", "Settings", "", "Settings"},
      {"[]\nK=V\n", "", "K", "V"},
      {"[Settings\nK=V\n", "[Settings", "K", "<none>"},
  };
  for (const Case& c : cases) {
    Load(c.file);
    EXPECT_EQ(Value(c.section, c.key), c.value) << "file: " << c.file;
  }
}

TEST_F(Config, NulBytesEndTheirLineOnly) {
  using namespace std::string_literals;
  // The s suffix keeps the bytes after the NUL; a plain char pointer would end the text there, and
  // the lines below would prove nothing.
  Load("[Settings]\nIconPath=C:\\A\0junk=1\nMAXCONS=5\n"s);
  EXPECT_EQ(Value("Settings", "IconPath"), "C:\\A");
  EXPECT_EQ(Value("Settings", "junk"), "<none>");
  EXPECT_EQ(ConfigInt("Settings", "MAXCONS", 0), 5);
}

TEST_F(Config, EveryLineIsAnEntryWithItsNumber) {
  // Five lines: a comment, an empty one, the header, a key, and text without an equals sign.
  Load("; comment\n\n[Settings]\nIconPath=C:\\ICONS\nno equals here\n");
  // The file's own entry, then one per line.
  ASSERT_EQ(Entries(), 6);
  const ConfigEntry* e = ConfigHead;
  EXPECT_EQ(e->line, 0);
  EXPECT_STREQ(e->key, "");
  EXPECT_STREQ(e->value, "C:\\BIN\\MOSAK.CFG");
  EXPECT_STREQ(e->section, "C:\\BIN\\MOSAK.CFG");
  const ConfigEntry* comment = e->next;
  EXPECT_EQ(comment->line, 1);
  EXPECT_STREQ(comment->value, "; comment");
  // Comparing the two pointers, not the text, shows that one section string serves several
  // entries.
  EXPECT_EQ(comment->section, e->section) << "lines before a header share the file's section";
  const ConfigEntry* header = comment->next->next;
  EXPECT_EQ(header->line, 3);
  EXPECT_STREQ(header->section, "Settings");
  EXPECT_EQ(header->next->section, header->section);
  // A line without an equals sign keeps its whole text as the value.
  EXPECT_STREQ(ConfigTail->value, "no equals here");
  EXPECT_EQ(ConfigTail->line, 5);
  EXPECT_EQ(ConfigTail->previous->next, ConfigTail);
}

TEST_F(Config, LongLinesAreReadInPiecesOf255) {
  const std::string value(300, 'v');
  Load("[Settings]\nK=" + value + "\nNext=1\n");
  // "K=" and 253 characters, then the other 47 as a line of their own.
  EXPECT_EQ(Value("Settings", "K"), value.substr(0, 253));
  EXPECT_EQ(ConfigInt("Settings", "Next", 0), 1);
  const ConfigEntry* rest = ConfigHead->next->next->next;
  EXPECT_EQ(rest->line, 3);
  EXPECT_EQ(std::string(rest->value), value.substr(253));
  // Exactly 255 characters: the line feed comes as an empty line.
  Load("[Settings]\nK=" + std::string(253, 'w') + "\nNext=2\n");
  EXPECT_EQ(Value("Settings", "K").size(), 253u);
  // The header is 1, the full piece 2, the empty remainder 3 and Next 4.
  EXPECT_EQ(ConfigTail->line, 4);
}

TEST_F(Config, ThousandsOfLinesAndBinaryGarbage) {
  std::string text = "[Settings]\n";
  for (int i = 0; i < 5000; ++i) text += "Key" + std::to_string(i) + "=" + std::to_string(i) + "\n";
  Load(text);
  EXPECT_EQ(ConfigInt("Settings", "Key4999", -1), 4999);
  EXPECT_EQ(ConfigTail->line, 5001);

  std::string garbage(20000, '\0');
  // A fixed seed gives the same bytes on each run, so a failure can be repeated. The unsigned
  // arithmetic wraps by definition.
  uint32_t seed = 7;
  for (char& c : garbage) {
    seed = seed * 1103515245u + 12345u;
    c = static_cast<char>(seed >> 16);
  }
  Load(garbage + "\n[Settings]\nIconPath=X\n");
  // Only the count is checked, because the garbage before the header decides how the rest is read.
  EXPECT_GT(Entries(), 1);
  Load("[Settings]\nIconPath=X\n" + garbage);
  // Garbage after the entry cannot change it, as the first match wins.
  EXPECT_EQ(Value("Settings", "IconPath"), "X");
}

TEST_F(Config, TheFileIsTheProgramsNameWithCfg) {
  struct Case {
    const char* program;
    const char* file;
  };
  // In the last case the program has no suffix, so the dot in the directory's name is taken for
  // its start, and C:\MY.DIR\MOSAK leads to C:\MY.CFG.
  for (const Case& c :
       {Case{"C:\\BIN\\MOSAK.EXE", "BIN/MOSAK.CFG"}, Case{"C:\\BIN\\MOSAK", "BIN/MOSAK.CFG"},
        Case{"C:\\MY.DIR\\MOSAK", "MY.CFG"}}) {
    FreeConfig();
    std::error_code ignored;
    // Empties the drive so that only this case's file can be found. The error code overload
    // reports a failure there and does not throw it.
    std::filesystem::remove_all(drive(), ignored);
    Write(c.file, "[Settings]\nK=found\n");
    LoadConfig(c.program);
    EXPECT_EQ(Value("Settings", "K"), "found") << c.program;
  }
}

TEST_F(Config, AMissingFileOrANameTooLongLeavesTheListEmpty) {
  LoadConfig("C:\\BIN\\NONE.EXE");
  EXPECT_EQ(ConfigHead, nullptr);
  EXPECT_STREQ(ConfigString("Settings", "IconPath", "dflt"), "dflt");
  // 60 characters before the suffix do not fit the 64-byte name with ".CFG".
  const std::string dir = "C:\\" + std::string(8, 'D') + "\\" + std::string(8, 'E') + "\\" +
                          std::string(8, 'F') + "\\" + std::string(8, 'G') + "\\" +
                          std::string(8, 'H') + "\\" + std::string(8, 'I');
  // 3 for the drive, 48 for six names and 5 separators. \AB.CFG makes 63, which leaves a byte for
  // the terminator; \ABC.CFG makes 64 and leaves none.
  ASSERT_EQ(dir.size(), 56u);
  std::string host = dir.substr(3);
  std::replace(host.begin(), host.end(), '\\', '/');
  Write(host + "/AB.CFG", "[Settings]\nK=1\n");
  // This file exists, so the empty list below comes from the name's length and not from a missing
  // file.
  Write(host + "/ABC.CFG", "[Settings]\nK=2\n");
  LoadConfig(dir + "\\AB.EXE");
  EXPECT_EQ(ConfigInt("Settings", "K", 0), 1) << "63 characters fit";
  // Without this the list would still hold AB.CFG, and the null check below would fail.
  FreeConfig();
  LoadConfig(dir + "\\ABC.EXE");
  EXPECT_EQ(ConfigHead, nullptr) << "64 characters do not";
}

TEST_F(Config, ConfigIntReadsALongWithAutomaticBase) {
  struct Case {
    const char* value;
    // The number is read as 32 bits, stopping at the limits, and then cut to 16. So 70000 becomes
    // 70000 - 65536 = 4464, and 99999999999 stops at 0x7FFFFFFF, whose low half is -1.
    int16_t expected;
  };
  // A leading 0x means hexadecimal and a leading 0 octal, so 08 is refused at the 8. After the
  // digits only blanks and a semicolon comment may follow; anything else gives the default, -7. An
  // empty value or a lone sign gives 0, not the default.
  const Case cases[] = {
      {"200", 200},
      {"200 ; limit", 200},
      {"0x100", 256},
      {"0X1f", 31},
      {"010", 8},
      {"20 icons", -7},
      {"", 0},
      {"-5", -5},
      {"+7", 7},
      {"-", 0},
      {"12;", 12},
      {"12\t3", -7},
      {"12 \t; x", 12},
      {"0x", -7},
      {"08", -7},
      {"abc", -7},
      {"70000", 4464},
      {"65535", -1},
      {"-32768", -32768},
      {"99999999999", -1},
      {"-99999999999", 0},
      {"1.5", -7},
      {"0", 0},
  };
  for (const Case& c : cases) {
    Load(std::string("[Settings]\nMAXCONS=") + c.value + "\n");
    EXPECT_EQ(ConfigInt("Settings", "MAXCONS", -7), c.expected) << '"' << c.value << '"';
  }
  EXPECT_EQ(ConfigInt("Settings", "Absent", -7), -7);
  Load("[Settings]\nMAXCONS='300'\n");
  EXPECT_EQ(ConfigInt("Settings", "MAXCONS", 0), 300);
}

TEST_F(Config, FreeConfigReleasesEverything) {
  // Taken before loading, so that whatever the session already holds does not count.
  const std::size_t heap = platform::HeapInUse();
  Load("a\n[S1]\nk=v\nk2=v2\n[S2]\n\nx=y\n");
  // Loads a second time without freeing, so the one FreeConfig below has to release both loads.
  LoadConfigFile("C:\\BIN\\MOSAK.CFG");
  EXPECT_GT(platform::HeapInUse(), heap);
  FreeConfig();
  EXPECT_EQ(platform::HeapInUse(), heap);
  EXPECT_EQ(ConfigHead, nullptr);
  EXPECT_EQ(ConfigTail, nullptr);
}

using ConfigDeathTest = Config;

TEST_F(ConfigDeathTest, NoMemoryForAnEntryEndsWithStatusMinusOne) {
  Write("BIN/MOSAK.CFG", "[Settings]\nIconPath=C:\\ICONS\n");
  // A hook that returns 0 lets the failed request come back to its caller, so that AddConfigEntry
  // reports it itself.
  SetMemFailHook([](uint16_t) -> uint16_t { return 0; });
  session().heapLimit = static_cast<int64_t>(platform::HeapInUse() + 40);
  // The load runs in a child process, so the list here stays empty. An exit status of -1 is seen
  // as its low eight bits, 255.
  EXPECT_EXIT(LoadConfig("C:\\BIN\\MOSAK.EXE"), ::testing::ExitedWithCode(255),
              "^out of mem in AddConfigEntry\n$");
  // The heap limit still holds; with this hook the process ends in the hook, with status 99.
  SetMemFailHook(MemFailAbort);
  EXPECT_EXIT(LoadConfig("C:\\BIN\\MOSAK.EXE"), ::testing::ExitedWithCode(99),
              "VokMemFail: Out of memory !");
}

}  // namespace
