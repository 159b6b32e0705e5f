// The drive and its saves attacked as a hostile user or a broken machine
// would: leftovers that are not a dead writer's own, modes a save must keep,
// locks that cannot work, a drive's folder swapped during a run, and
// configuration values and files far beyond the palmtop's limits. Each row
// checks the answer and that nothing changed that should not have.

#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <string>

#include "gallery/gallery.h"
#include "gallery_session.h"
#include "kit/config/icon_files.h"
#include "palmtop/dos.h"
#include "platform/dos.h"
#include "support/e2e.h"

namespace {

namespace fs = std::filesystem;
namespace dos = platform::dos;
using gallerytest::GallerySession;
using gallerytest::Icon;
using ::testing::HasSubstr;

constexpr uid_t Nobody = 65534;

class DriveAttacks : public GallerySession {
 protected:
  void SetUp() override {
    GallerySession::SetUp();
    outside_ = drive().parent_path() / "outside";
    fs::create_directories(outside_);
    Write("ICONS/APPLE.ICN", Icon(1));
    fs::create_directories(drive() / "BIN");
  }
  void TearDown() override {
    palmtop::dos::SetLockCallForTesting(nullptr);
    GallerySession::TearDown();
  }
  fs::path IconDir() const { return drive() / "ICONS"; }
  // Every file of the drive and the outside folder but `except` (relative to
  // the drive's parent), with its bytes.
  e2e::TreeFiles Others(const std::string& except = "c/ICONS/APPLE.ICN") const {
    e2e::TreeFiles files = e2e::FilesUnder(drive().parent_path());
    std::erase_if(files, [&](const auto& file) { return file.first == except; });
    return files;
  }
  // LOOKSEE's Convert writes this way: a "LOOKS" temporary moved in place.
  static int ConvertSave(std::string_view target, const std::string& bytes) {
    const dos::Handle handle = dos::CreateTemporary(target, "LOOKS");
    if (handle == dos::InvalidHandle) return WriteCannotCreate;
    const std::span data(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    if (dos::Write(handle, data) != static_cast<int32_t>(bytes.size())) {
      dos::DiscardTemporary(handle);
      return WriteCannotWrite;
    }
    return dos::CommitTemporary(handle, target) == dos::ErrorNone ? WriteDone : WriteCannotCreate;
  }
  static int EditorSave(std::string_view target, const std::string& bytes) {
    return WriteWholeFile(
        target, std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), "ICNED");
  }

  fs::path outside_;
};

// A name a save could take over is left alone unless it is the user's own
// leftover, and the save goes to another name.
TEST_F(DriveAttacks, OnlyTheUsersOwnLeftoverIsTakenOver) {
  struct Row {
    const char* what;
    const char* leftover;
    std::function<void(const fs::path& leftover, const fs::path& outside)> plant;
    bool needsRoot = false;
  };
  const Row rows[] = {
      {"a hard link to a file outside the drive", "ICNED000.$$$",
       [](const fs::path& leftover, const fs::path& outside) {
         e2e::WriteFile(outside / "SECRET", "outside");
         fs::create_hard_link(outside / "SECRET", leftover);
       }},
      {"a file of another user, mode 0666", "LOOKS000.$$$",
       [](const fs::path& leftover, const fs::path&) {
         e2e::WriteFile(leftover, "nobody's");
         ASSERT_EQ(chown(leftover.c_str(), Nobody, Nobody), 0);
         ASSERT_EQ(chmod(leftover.c_str(), 0666), 0);
       },
       true},
      {"a symbolic link to a file outside", "LOOKS000.$$$",
       [](const fs::path& leftover, const fs::path& outside) {
         e2e::WriteFile(outside / "SECRET", "outside");
         fs::create_symlink(outside / "SECRET", leftover);
       }},
      {"a FIFO", "ICNED000.$$$",
       [](const fs::path& leftover, const fs::path&) {
         ASSERT_EQ(mkfifo(leftover.c_str(), 0666), 0);
       }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    if (row.needsRoot && geteuid() != 0) continue;
    fs::remove_all(IconDir());
    fs::remove_all(outside_);
    fs::create_directories(outside_);
    Write("ICONS/APPLE.ICN", Icon(1));
    const fs::path leftover = IconDir() / row.leftover;
    row.plant(leftover, outside_);
    struct stat before {};
    ASSERT_EQ(lstat(leftover.c_str(), &before), 0);
    const e2e::TreeFiles others = Others();

    const std::string icon = Icon(2);
    const bool editor = std::string_view(row.leftover).starts_with("ICNED");
    EXPECT_EQ(editor ? EditorSave("C:\\ICONS\\APPLE.ICN", icon)
                     : ConvertSave("C:\\ICONS\\APPLE.ICN", icon),
              WriteDone);

    EXPECT_EQ(e2e::ReadFile(IconDir() / "APPLE.ICN"), icon);
    EXPECT_EQ(Others(), others);
    struct stat after {};
    ASSERT_EQ(lstat(leftover.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_mode, before.st_mode);
    EXPECT_EQ(after.st_uid, before.st_uid);
    struct stat saved {};
    ASSERT_EQ(stat((IconDir() / "APPLE.ICN").c_str(), &saved), 0);
    EXPECT_EQ(saved.st_uid, geteuid());
    EXPECT_NE(saved.st_mode & 07777, 0666u);
  }
}

// A save keeps the replaced file's mode, and its owner where the user may
// give it, also behind a symbolic link that points outside the drive.
TEST_F(DriveAttacks, SavesKeepTheReplacedFilesModeAndOwner) {
  struct Row {
    const char* what;
    bool throughLink;
    bool editor;
    mode_t mode;
    uid_t owner;  // 0: the user's own
  };
  const Row rows[] = {
      {"editor, 0600", false, true, 0600, 0},
      {"Convert, 0600", false, false, 0600, 0},
      {"editor, 0640 behind a link outside", true, true, 0640, 0},
      {"Convert, 0600 behind a link outside", true, false, 0600, 0},
      {"editor, another user's 0666 icon", false, true, 0666, Nobody},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    if (row.owner != 0 && geteuid() != 0) continue;
    fs::remove_all(IconDir());
    fs::remove_all(outside_);
    fs::create_directories(outside_);
    fs::create_directories(IconDir());
    const fs::path file = row.throughLink ? outside_ / "APPLE.ICN" : IconDir() / "APPLE.ICN";
    e2e::WriteFile(file, Icon(1));
    if (row.throughLink) fs::create_symlink(file, IconDir() / "APPLE.ICN");
    ASSERT_EQ(chmod(file.c_str(), row.mode), 0);
    if (row.owner != 0) {
      ASSERT_EQ(chown(file.c_str(), row.owner, row.owner), 0);
    }
    const mode_t mask = umask(022);

    const std::string icon = Icon(3);
    EXPECT_EQ(row.editor ? EditorSave("C:\\ICONS\\APPLE.ICN", icon)
                         : ConvertSave("C:\\ICONS\\APPLE.ICN", icon),
              WriteDone);
    umask(mask);

    EXPECT_EQ(e2e::ReadFile(file), icon);
    EXPECT_EQ(fs::is_symlink(IconDir() / "APPLE.ICN"), row.throughLink);
    struct stat saved {};
    ASSERT_EQ(stat(file.c_str(), &saved), 0);
    EXPECT_EQ(saved.st_mode & 07777, row.mode);
    EXPECT_EQ(saved.st_uid, row.owner != 0 ? row.owner : geteuid());
  }
}

int failedLockError = 0;
int calls = 0;
int FailingLock(int, int) {
  ++calls;
  errno = failedLockError;
  return -1;
}

// Locks that cannot work (as on some network file systems) cost no save and
// leave no temporary; they are reported once.
TEST_F(DriveAttacks, ALockThatCannotWorkLeavesNoTemporariesAndFailsNoSave) {
  for (const int error : {EAGAIN, ENOLCK}) {
    SCOPED_TRACE(error);
    failedLockError = error;
    palmtop::dos::SetLockCallForTesting(FailingLock);
    calls = 0;
    ::testing::internal::CaptureStderr();
    for (int save = 0; save < 3; ++save) {
      EXPECT_EQ(EditorSave("C:\\ICONS\\APPLE.ICN", Icon(10 + save)), WriteDone);
      EXPECT_EQ(ConvertSave("C:\\ICONS\\NEW.ICN", Icon(20 + save)), WriteDone);
    }
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_THAT(said, HasSubstr("cannot be locked"));
    EXPECT_EQ(said.find('\n'), said.size() - 1) << said;
    EXPECT_LE(calls, 2);
    EXPECT_EQ(e2e::ReadFile(IconDir() / "APPLE.ICN"), Icon(12));
    EXPECT_EQ(e2e::ReadFile(IconDir() / "NEW.ICN"), Icon(22));
    for (const auto& entry : fs::directory_iterator(IconDir()))
      EXPECT_NE(entry.path().extension(), ".$$$") << entry.path();
    palmtop::dos::SetLockCallForTesting(nullptr);
  }
}

// The drive stays the folder it was when the program first used it: a
// symbolic link put in its place leads reads, writes and deletes nowhere else.
TEST_F(DriveAttacks, ADriveFolderSwappedForALinkStaysTheFolderItWas) {
  uint16_t attributes = 0;
  ASSERT_EQ(dos::GetAttributes("C:\\ICONS\\APPLE.ICN", attributes), dos::ErrorNone);
  fs::create_directories(outside_ / "ICONS");
  e2e::WriteFile(outside_ / "ICONS" / "APPLE.ICN", "victim");
  e2e::WriteFile(outside_ / "ICONS" / "PEAR.ICN", "victim");
  const fs::path moved = drive().parent_path() / "c.old";
  fs::rename(drive(), moved);
  fs::create_directory_symlink(outside_, drive());
  const e2e::TreeFiles outside = e2e::FilesUnder(outside_);

  EXPECT_EQ(dos::Delete("C:\\ICONS\\PEAR.ICN"), dos::ErrorFileNotFound);
  EXPECT_EQ(EditorSave("C:\\ICONS\\NEW.ICN", Icon(4)), WriteDone);
  const dos::Handle handle = dos::Open("C:\\ICONS\\APPLE.ICN", dos::Access::Read);
  ASSERT_NE(handle, dos::InvalidHandle);
  std::array<uint8_t, 8> head{};
  EXPECT_EQ(dos::Read(handle, head), 8);
  dos::Close(handle);
  EXPECT_EQ(head[4], 44);
  EXPECT_EQ(dos::Delete("C:\\ICONS\\APPLE.ICN"), dos::ErrorNone);

  EXPECT_EQ(e2e::FilesUnder(outside_), outside);
  EXPECT_EQ(e2e::ReadFile(moved / "ICONS" / "NEW.ICN"), Icon(4));
  EXPECT_FALSE(fs::exists(moved / "ICONS" / "APPLE.ICN"));
  fs::remove(drive());
  fs::rename(moved, drive());
}

// MAXCONS is read whole: every value over 256 is 256, none wraps.
TEST_F(DriveAttacks, MaxconsOverTheLimitIsTheLimitAndNeverWraps) {
  Icons("ICONS", 300);
  struct Row {
    const char* value;
    int16_t listed;
  };
  const Row rows[] = {{"200", 200},   {"256", 256},   {"257", 256},     {"32768", 256},
                      {"65536", 256}, {"65736", 256}, {"0x10000", 256}, {"4294967496", 256},
                      {"0", 0},       {"-65336", 0},  {"-1", 0}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.value);
    Write("BIN/MOSAK.CFG",
          std::string("[Settings]\nIconPath=C:\\ICONS\nMAXCONS=") + row.value + "\n");
    FreeConfig();
    LoadConfig("C:\\BIN\\MOSAK.EXE");
    MaxIcons = ConfiguredIconLimit();
    EXPECT_EQ(MaxIcons, row.listed);
    if (row.listed > 0) {
      ScanIcons();
      EXPECT_EQ(IconCount, row.listed);
    }
  }
}

// A huge configuration file is read up to the stated size, the rest refused
// with one line; what came before still counts.
TEST_F(DriveAttacks, AHugeConfigurationIsReadUpToItsLimit) {
  struct Row {
    const char* what;
    std::function<void(const fs::path&)> grow;
    bool cut;
  };
  const Row rows[] = {
      {"4 GB of NUL bytes", [](const fs::path& p) { fs::resize_file(p, 4ULL << 30); }, true},
      {"at the limit", [](const fs::path& p) { fs::resize_file(p, ConfigSizeLimit); }, false},
      {"one byte over", [](const fs::path& p) { fs::resize_file(p, ConfigSizeLimit + 1); }, true},
      {"40,000 lines",
       [](const fs::path& p) { std::ofstream(p, std::ios::app) << std::string(40000 - 3, '\n'); },
       true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    Write("BIN/MOSAK.CFG", "[Settings]\nIconPath=C:\\ICONS\nMAXCONS=200\n");
    row.grow(drive() / "BIN" / "MOSAK.CFG");
    FreeConfig();
    ::testing::internal::CaptureStderr();
    LoadConfig("C:\\BIN\\MOSAK.EXE");
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_STREQ(ConfigString("Settings", "IconPath", ""), "C:\\ICONS");
    int entries = 0;
    for (const ConfigEntry* e = ConfigHead; e != nullptr; e = e->next) ++entries;
    EXPECT_LE(entries, ConfigLineLimit + 1);
    if (row.cut) {
      EXPECT_THAT(said, HasSubstr("C:\\BIN\\MOSAK.CFG: only the first 65535 bytes"));
    } else {
      EXPECT_EQ(said, "");
    }
  }
}

}  // namespace
