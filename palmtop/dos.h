#pragma once
// The DOS drives of the virtual palmtop: DOS paths resolved inside the mapped
// host directories, the 8.3 names that are visible there, directory search,
// and starting host programs. Plain host machinery over a drive table; it
// needs no session, so the launcher, the platform and tests share it.
//
// Visibility: a host entry is there for DOS when its name is a valid 8.3 name
// (see IsValidName) and it is a regular file or a directory (symbolic links
// are followed). Of several such names that are equal in capitals only the
// first in host byte order is there ("CALC.ICN" hides "calc.icn"). Host paths
// are built from the drive's directory and host entry names only, so no DOS
// path reaches above its drive's directory.

#include <sys/stat.h>
#include <sys/types.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "palmtop/session.h"

namespace palmtop::dos {

constexpr int DriveCount = 26;
// Host directory of each drive A: to Z:, "" for an unmapped drive.
using DriveTable = std::array<std::array<char, HostPathCapacity>, DriveCount>;
static_assert(std::is_same_v<DriveTable, decltype(Session::drives)>);

// DOS attribute bits, as the platform reports them.
constexpr uint16_t AttrReadOnly = 0x01;
constexpr uint16_t AttrHidden = 0x02;
constexpr uint16_t AttrSystem = 0x04;
constexpr uint16_t AttrVolume = 0x08;
constexpr uint16_t AttrDirectory = 0x10;
constexpr uint16_t AttrArchive = 0x20;

// Longest 8.3 name, "NAMENAME.EXT".
constexpr std::size_t NameLength = 12;

// ---- Drives

// 0 for A or a, ..., 25 for Z or z; -1 for anything else.
int DriveIndex(char letter);
// Maps drive `letter` to `hostDirectory`; "" unmaps it. False when the letter
// is not a drive letter or the directory does not fit the table.
bool MapDrive(DriveTable& drives, char letter, std::string_view hostDirectory);
// The host directory of drive `index`, "" when unmapped or out of range.
std::string_view DriveDirectory(const DriveTable& drives, int index);
// The default drive of a program: the drive of its argument 0 ("C:\BIN\X.EXE"
// is on C:), C: when argument 0 names no drive.
int ProgramDrive(std::string_view argument0);

// ---- Held folders

// A host path as the system calls take it: a directory descriptor and a path
// from it (valid while the host path it was made of lives).
struct Anchored {
  int at = -100;  // AT_FDCWD
  const char* path = "";
};

// Each drive's folder is held open from the first time a path in it is
// resolved in this process, and every host path below that folder is then
// looked up from the folder held, so that the drive stays the folder it was
// at that start: a symbolic link or another folder put in its place later
// leads nowhere else. A folder that was removed is looked up by its path
// again, unless a symbolic link now stands where a folder stood. Host paths
// elsewhere are taken as they are.
Anchored Anchor(const std::string& hostPath);

// ---- Names

// A valid 8.3 name: 1 to 8 characters, optionally a dot and 1 to 3 more, each
// a printable ASCII character (blanks included) other than the dot and
// *?/\:"<>|+=;,[] ; a name beginning with "." is never valid (hidden).
bool IsValidName(std::string_view name);
// ASCII a-z turned to A-Z; every other byte as it is.
std::string Capitals(std::string_view name);
// DOS 8.3 wildcard match without regard to case: name and pattern are split
// into an 8-character name and a 3-character extension padded with blanks,
// "*" fills the rest of its field with "?", and "?" matches any character
// there, the padding included. So "*.ICN" matches "A.ICN", "*" only names
// without an extension, "*.*" every name.
bool MatchesWildcard(std::string_view pattern, std::string_view name);

// ---- Resolution

enum class PathStatus : uint8_t {
  Exists,       // hostPath is the existing entry
  Missing,      // the directory exists, the last name is a valid new name
  BadName,      // the directory exists, the last name is not there and not valid
  NoDirectory,  // unmapped drive, or a directory on the way is not there
};

struct Location {
  PathStatus status = PathStatus::NoDirectory;
  // Exists: the entry. Missing: hostDirectory + "/" + name as given.
  std::string hostPath;
  // The directory that holds the last name (the drive's directory for its
  // root), for every status but NoDirectory.
  std::string hostDirectory;
  std::string name;         // the last name as given, "" for a drive's root
  uint16_t attributes = 0;  // Exists only
  uint32_t size = 0;        // Exists only: file size, clamped to 32 bits
};

// What an opening leaves of the O_NONBLOCK it is made with: a descriptor
// handed out must block as an opened file does; one read at once and closed
// may keep it, as a regular file's reads do not notice it (a system call less).
enum class Waiting { Restored, Kept };

// The file a DOS path names, opened with `flags` from the drive's held folder
// in one step when every name on its way is there on the host in capitals,
// as DOS sees it, and it is a regular file: a host descriptor, with `info`
// filled. -1 when it is not so simple (a name in small letters, a missing
// file, anything but a regular file): Resolve then answers.
int OpenCapitalFile(const DriveTable& drives, int defaultDrive, std::string_view dosPath, int flags,
                    struct stat& info, Waiting waiting = Waiting::Restored);

// Resolves a DOS path. "\" and "/" both separate; "X:" picks the drive (either
// case), otherwise the path is on `defaultDrive`; every path starts at its
// drive's root. Empty names and "." are skipped and ".." drops the name
// before it (never the root), textually, before any lookup. A name given with
// a trailing dot ("NAME.") is the name without it. A path that ends in a
// separator must name a directory.
Location Resolve(const DriveTable& drives, int defaultDrive, std::string_view dosPath);

// ---- Directory search

struct Entry {
  std::string name;  // the DOS name, in capitals
  std::string hostPath;
  uint16_t attributes = 0;
  uint32_t size = 0;
};

// Attributes of a host path: AttrDirectory for a directory; AttrArchive for a
// regular file, with AttrReadOnly when its owner write bit is clear (the mode
// bits, not access(2), so that it holds for root too). nullopt for anything
// else or a path that is not there.
std::optional<Entry> Inspect(const std::string& hostPath);
// The same from what stat found there.
std::optional<Entry> EntryOf(const std::string& hostPath, const struct stat& info);

// The visible entries of a host directory in the byte order of their DOS
// names; empty when it cannot be read.
std::vector<Entry> ListDirectory(const std::string& hostDirectory);

// A directory's names as one read of it found them.
struct Listing;

struct Search {
  std::string hostDirectory;
  std::string wildcard;  // in capitals
  uint16_t attributes = 0;
  // The directory's names as the search found them at its start, shared by
  // copies of it: stepping through them never reads the directory again.
  std::shared_ptr<const Listing> listing;
};

// An entry is found when its name matches and it has no AttrHidden,
// AttrSystem or AttrDirectory bit that the search does not ask for; "." and
// ".." are never found, nor is a volume label.
bool SearchFinds(const Search& search, const Entry& entry);

// Splits "C:\ICONS\*.ICN" into its directory and wildcard and resolves the
// directory. PathStatus::Exists when the directory is there (search filled,
// its listing taken), else the status of the directory's resolution
// (NoDirectory for a file).
PathStatus StartSearch(const DriveTable& drives, int defaultDrive, std::string_view pattern,
                       uint16_t attributes, Search& search);

// The next found entry of the search's listing from `position` on (0 for the
// first), or nullopt; `position` moves past it. Each entry is looked at when
// it is reached, so a name gone since the start is skipped; a name that came
// since is left to the next search, as DOS leaves it.
std::optional<Entry> NextMatch(const Search& search, std::size_t& position);

// How many times this process has read a directory: a directory is read once
// per change however often it is searched or its names are resolved.
uint64_t DirectoryReads();

// ---- Files

// Opens `hostPath` with `flags` (and O_CLOEXEC, O_NOCTTY) only when what it
// opens is a regular file, and without waiting: a FIFO or a device put in the
// place of a file is refused, never waited on. The check is made on the
// opened file, so it holds for the file used. A host descriptor, or -1;
// `info`, when given, gets what the check found.
int OpenRegular(const std::string& hostPath, int flags, Waiting waiting = Waiting::Restored,
                struct stat* info = nullptr);
// Takes back the O_NONBLOCK of such an opening of `fd` with `flags`.
bool Blocking(int fd, int flags);

// The host path that writing a file over `hostPath` replaces: the file a
// symbolic link there points to, so that the link stays; else `hostPath`.
std::string WrittenPath(const std::string& hostPath);

// Names tried for a temporary file in one directory. Only writers at work at
// the same moment hold names (leftovers are taken over), so they do not run out.
constexpr int TemporaryNames = 1000;

struct Temporary {
  int fd = -1;  // open for writing, locked; -1 when none could be made
  std::string hostPath;
};

// A temporary file in `hostDirectory` named `stem` (1 to 5 characters of an
// 8.3 name) and a number, "LOOKS000.$$$": a new file, or one of such a name
// left behind by a writer of this user that has ended, emptied: a regular
// file of one link that the user owns and may write; any other entry of such
// a name is left alone and the next name tried. Each is locked while it is
// open, so the file of a writer at work is never taken: that writer must
// move it into place, or remove it, before closing it.
// Where locks do not work (a lock refused on a file no one else can reach),
// one line on standard error says so once, and temporaries are then made new
// and unlocked, and leftovers no longer taken over.
Temporary CreateTemporary(const std::string& hostDirectory, std::string_view stem);

// The lock call of the temporaries (flock); nullptr puts flock back and
// forgets that locks were seen to fail. For tests of a file system whose
// locks fail.
using LockCall = int (*)(int fd, int operation);
void SetLockCallForTesting(LockCall call);

// ---- Programs

// The host path of an existing regular file named by a DOS path, or nullopt.
std::optional<std::string> ResolveProgram(const DriveTable& drives, int defaultDrive,
                                          std::string_view dosPath);

constexpr pid_t InheritProcessGroup = -1;

// Starts the host program at `hostPath` with exactly `args` as its argument
// vector (the host path alone when `args` is empty) and this process's
// environment, through posix_spawn: never a shell, never a PATH search. File
// descriptors without close-on-exec are inherited (the session's among them).
// `processGroup`: InheritProcessGroup, 0 for a new group led by the child, or
// a group to join. The child's pid, or -1 when it could not be started (not a
// regular file, not executable, not a host executable format).
pid_t SpawnProgram(const std::string& hostPath, std::span<const std::string> args,
                   pid_t processGroup = InheritProcessGroup);

// Waits for a child of SpawnProgram: its exit status (0..255), 128 + the
// signal number when a signal ended it, -1 when it cannot be waited for.
int WaitProgram(pid_t pid);

// SpawnProgram then WaitProgram; -1 when the program could not be started.
int RunProgram(const std::string& hostPath, std::span<const std::string> args);

// ---- Trace text

// `text` in double quotes for a trace line, control characters as \xNN so a
// line stays one line.
std::string Quoted(std::string_view text);
// The trace line of a program start: "START <program> <arg 1> ...", each
// argument quoted when it is empty or holds blanks, quotes or control
// characters. `args[0]` is not repeated.
std::string StartLine(std::string_view program, std::span<const std::string> args);

}  // namespace palmtop::dos
