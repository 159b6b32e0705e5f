// DOS services over the session's drives. Handles are host file descriptors
// of files this program opened through here (close-on-exec, so children do
// not inherit them); any other number is not a handle.

#include "platform/dos.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cinttypes>
#include <cstdlib>
#include <optional>
#include <vector>

#include "palmtop/dos.h"
#include "palmtop/keyboard.h"
#include "palmtop/rename_no_replace.h"
#include "platform/host/process.h"

namespace platform::dos {
namespace {

namespace pd = palmtop::dos;
using platform::host::Trace;

// Attribute words pass between the two namespaces unconverted: tests here mask a pd::Location with
// this namespace's constants, and GetAttributes and Fill hand the bits on as they are. Unequal
// values would misread files without any error.
static_assert(AttrReadOnly == pd::AttrReadOnly && AttrHidden == pd::AttrHidden &&
              AttrSystem == pd::AttrSystem && AttrVolume == pd::AttrVolume &&
              AttrDirectory == pd::AttrDirectory && AttrArchive == pd::AttrArchive);

struct OpenFile {
  Handle handle = InvalidHandle;
  std::string temporary;  // host path of a file of CreateTemporary, else ""
  // The file's position for DOS, and the descriptor's own offset. No one
  // else shares the descriptor, so both are known: a seek from the start or
  // the position costs no system call, and reads and writes go to the
  // position with pread and pwrite when the two differ.
  int64_t position = 0;
  int64_t offset = 0;
};

// Built on first use, so it is ready even for a call made during static initialisation. Adding or
// erasing a row can invalidate iterators from Find, so none may be kept across Adopt or CloseFile.
std::vector<OpenFile>& OpenFiles() {
  static std::vector<OpenFile> files;
  return files;
}

std::vector<OpenFile>::iterator Find(Handle handle) {
  auto& files = OpenFiles();
  return std::find_if(files.begin(), files.end(),
                      [handle](const OpenFile& file) { return file.handle == handle; });
}

// Host paths below a drive's folder are looked up from the folder held.
bool Unlink(const std::string& hostPath) {
  const pd::Anchored anchored = pd::Anchor(hostPath);
  return unlinkat(anchored.at, anchored.path, 0) == 0;
}

bool Rename(const std::string& from, const std::string& to) {
  const pd::Anchored source = pd::Anchor(from);
  const pd::Anchored target = pd::Anchor(to);
  return renameat(source.at, source.path, target.at, target.path) == 0;
}

// Outside a session nothing resolves.
pd::Location Locate(std::string_view path) {
  const palmtop::Session* session = platform::host::CurrentSession();
  if (session == nullptr) return {};
  return pd::Resolve(session->drives, pd::ProgramDrive(platform::host::ProgramPath()), path);
}

// BadName counts as a file not found: a name that DOS cannot have cannot exist either. With no
// default label, a compiler that checks switches can point out a status added later.
int ErrorOf(pd::PathStatus status) {
  switch (status) {
    case pd::PathStatus::Exists:
      return ErrorNone;
    case pd::PathStatus::Missing:
    case pd::PathStatus::BadName:
      return ErrorFileNotFound;
    case pd::PathStatus::NoDirectory:
      break;
  }
  return ErrorPathNotFound;
}

// Callers test the status first; the attributes are consulted only for a name that exists.
bool IsDirectory(const pd::Location& location) {
  return (location.attributes & AttrDirectory) != 0;
}
bool IsReadOnly(const pd::Location& location) {
  return (location.attributes & AttrReadOnly) != 0;
}

// New names go only into a directory that is not read-only.
bool TakesNewNames(const pd::Location& location) {
  // A directory that cannot be inspected takes no names. Delete and Replace ask this too, because
  // removing or moving a name changes the directory as well.
  const std::optional<pd::Entry> directory = pd::Inspect(location.hostDirectory);
  return directory && (directory->attributes & AttrReadOnly) == 0;
}

Handle Adopt(int fd, std::string temporary = {}) {
  if (fd < 0) return InvalidHandle;
  OpenFiles().push_back({fd, std::move(temporary), 0, 0});
  return fd;
}

// Between the look at a name and its opening, anything may be put in its
// place: only a regular file is opened, and nothing waits.
int OpenHost(const std::string& hostPath, int flags) {
  return pd::OpenRegular(hostPath, flags);
}

// The closing of a handle that Find found: the descriptor is gone even when
// close reports an error.
int CloseFile(std::vector<OpenFile>::iterator file) {
  // Copied first, because the erase below invalidates `file`.
  const Handle handle = file->handle;
  OpenFiles().erase(file);
  // EINTR counts as closed. Linux has released the number by then, and a second close could hit a
  // descriptor that was opened meanwhile under the same number.
  return close(handle) == 0 || errno == EINTR ? 0 : -1;
}

// The host file that writing `target` whole replaces or makes, and the
// directory its temporary goes into; nullopt when DOS would not write it.
// A new name is never put over a host entry that DOS does not see (a FIFO, a
// dangling link), as Create never writes through one.
struct Written {
  std::string hostPath;
  std::string hostDirectory;
  bool replaces = false;  // an existing file
};
std::optional<Written> WrittenFile(std::string_view target) {
  pd::Location location;
  // A name DOS does not see but the host has is looked up once more: it may
  // be a file another writer put there just now.
  for (int look = 0; look < 2; ++look) {
    location = Locate(target);
    struct stat info {};
    if (location.status != pd::PathStatus::Missing) break;
    const pd::Anchored anchored = pd::Anchor(location.hostPath);
    if (fstatat(anchored.at, anchored.path, &info, AT_SYMLINK_NOFOLLOW) != 0) {
      if (!TakesNewNames(location)) return std::nullopt;
      return Written{location.hostPath, location.hostDirectory, false};
    }
  }
  if (location.status != pd::PathStatus::Exists || IsDirectory(location) || IsReadOnly(location))
    return std::nullopt;
  Written written{pd::WrittenPath(location.hostPath), {}, true};
  const std::size_t slash = written.hostPath.rfind('/');
  written.hostDirectory = slash == 0 ? "/" : written.hostPath.substr(0, slash);
  const std::optional<pd::Entry> directory = pd::Inspect(written.hostDirectory);
  if (!directory || (directory->attributes & AttrReadOnly) != 0) return std::nullopt;
  return written;
}

// The new file takes the permissions of the one it replaces, whatever the
// umask says, and its owner and group as far as this user may give them.
// The owner goes first: changing it clears set-id bits.
void KeepOwnerAndMode(int fd, const std::string& replaced) {
  struct stat info {};
  const pd::Anchored anchored = pd::Anchor(replaced);
  if (fstatat(anchored.at, anchored.path, &info, 0) != 0 || !S_ISREG(info.st_mode)) return;
  struct stat own {};
  if (fstat(fd, &own) == 0 && (own.st_uid != info.st_uid || own.st_gid != info.st_gid)) {
    if (fchown(fd, info.st_uid, info.st_gid) != 0 &&
        fchown(fd, static_cast<uid_t>(-1), info.st_gid) != 0) {
      // Neither may be given: the file stays this user's, as a new one would.
    }
  }
  (void)fchmod(fd, info.st_mode & 07777);
}

// Moves the temporary to the file `target` names. A new name that something
// took meanwhile is written over only when that is a file DOS sees: another
// writer's save of the same name, which this one then replaces.
bool MoveInPlace(int fd, const std::string& temporary, std::string_view target) {
  std::optional<Written> written = WrittenFile(target);
  if (written && !written->replaces) {
    const pd::Anchored from = pd::Anchor(temporary);
    const pd::Anchored to = pd::Anchor(written->hostPath);
    if (palmtop::RenameNoReplace(from.at, from.path, to.at, to.path) == 0) return true;
    if (errno != EEXIST) return false;
    written = WrittenFile(target);
    if (written && !written->replaces) return false;
  }
  if (!written) return false;
  KeepOwnerAndMode(fd, written->hostPath);
  return Rename(temporary, written->hostPath);
}

// Create and CreateNew: a new name is made with O_EXCL, so a host entry that
// DOS does not see (a dangling link, say) is never written through.
Handle CreateFile(std::string_view path, bool mustBeNew) {
  const pd::Location location = Locate(path);
  int fd = -1;
  if (location.status == pd::PathStatus::Exists) {
    // An existing file is emptied by O_TRUNC and keeps its place on the host. For CreateNew, and
    // for a directory or read-only file, `fd` stays -1 and Adopt turns that into InvalidHandle.
    if (!mustBeNew && !IsDirectory(location) && !IsReadOnly(location)) {
      fd = OpenHost(location.hostPath, O_WRONLY | O_TRUNC);
    }
  } else if (location.status == pd::PathStatus::Missing && TakesNewNames(location)) {
    fd = OpenHost(location.hostPath, O_WRONLY | O_CREAT | O_EXCL);
  }
  return Adopt(fd);
}

const char* WhenceName(Whence whence) {
  switch (whence) {
    case Whence::Start:
      return "start";
    case Whence::Current:
      return "current";
    case Whence::End:
      break;
  }
  return "end";
}

// One read or write at the file's DOS position.
ssize_t Transfer(OpenFile& file, uint8_t* bytes, std::size_t count, bool writing) {
  ssize_t done;
  if (file.position == file.offset) {
    done = writing ? write(file.handle, bytes, count) : read(file.handle, bytes, count);
    if (done > 0) file.offset += done;
  } else {
    done = writing ? pwrite(file.handle, bytes, count, file.position)
                   : pread(file.handle, bytes, count, file.position);
  }
  if (done > 0) file.position += done;
  return done;
}

// Takes up to `wanted` bytes of the session's write budget; Refund gives back
// what was not written.
std::size_t Reserve(std::size_t wanted) {
  palmtop::Session* session = platform::host::CurrentSession();
  if (session == nullptr) return wanted;
  // Reading the budget and taking from it must be one step, or two programs could be granted the
  // same bytes. The lock ends with this function and is not held during the write itself.
  palmtop::SessionLock lock(*session);
  // A negative budget means no limit.
  if (session->writeBudget < 0) return wanted;
  const auto budget = static_cast<uint64_t>(session->writeBudget);
  // With 100 bytes left and 300 wanted, 100 are granted and 0 remain. The next caller is granted
  // 0, which Write reports as 0 bytes written, not as an error.
  const std::size_t granted = static_cast<std::size_t>(std::min<uint64_t>(budget, wanted));
  session->writeBudget -= static_cast<int64_t>(granted);
  return granted;
}

void Refund(std::size_t unused) {
  palmtop::Session* session = platform::host::CurrentSession();
  if (session == nullptr || unused == 0) return;
  palmtop::SessionLock lock(*session);
  // An unlimited budget must stay negative: adding 5 to -1 would turn it into a limit of 4.
  if (session->writeBudget >= 0) session->writeBudget += static_cast<int64_t>(unused);
}

}  // namespace

// A file named in capitals on the host, opened and checked in two calls;
// -1 when DOS's longer way must answer.
int OpenQuickly(std::string_view path, int mode) {
  const palmtop::Session* session = platform::host::CurrentSession();
  if (session == nullptr) return -1;
  struct stat info {};
  const int fd = pd::OpenCapitalFile(
      session->drives, pd::ProgramDrive(platform::host::ProgramPath()), path, mode, info);
  if (fd >= 0 && mode != O_RDONLY && (info.st_mode & S_IWUSR) == 0) {
    close(fd);
    return -1;
  }
  return fd;
}

Handle Open(std::string_view path, Access access) {
  const int mode = access == Access::Read ? O_RDONLY : access == Access::Write ? O_WRONLY : O_RDWR;
  int fd = OpenQuickly(path, mode);
  if (fd < 0) {
    const pd::Location location = Locate(path);
    if (location.status == pd::PathStatus::Exists && !IsDirectory(location) &&
        (access == Access::Read || !IsReadOnly(location))) {
      fd = OpenHost(location.hostPath, mode);
    }
  }
  const Handle handle = Adopt(fd);
  Trace("DOS open %s -> %d", pd::Quoted(path).c_str(), handle);
  return handle;
}

Handle Create(std::string_view path) {
  const Handle handle = CreateFile(path, false);
  Trace("DOS create %s -> %d", pd::Quoted(path).c_str(), handle);
  return handle;
}

Handle CreateNew(std::string_view path) {
  const Handle handle = CreateFile(path, true);
  Trace("DOS createnew %s -> %d", pd::Quoted(path).c_str(), handle);
  return handle;
}

int32_t Read(Handle handle, std::span<uint8_t> buffer) {
  int32_t result = -1;
  if (const auto file = Find(handle); file != OpenFiles().end()) {
    const std::size_t wanted = std::min<std::size_t>(buffer.size(), INT32_MAX);
    std::size_t done = 0;
    bool failed = false;
    while (done < wanted) {
      const ssize_t got = Transfer(*file, buffer.data() + done, wanted - done, false);
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) {
        failed = got < 0 && done == 0;
        break;
      }
      done += static_cast<std::size_t>(got);
    }
    result = failed ? -1 : static_cast<int32_t>(done);
  }
  Trace("DOS read %d %zu -> %" PRId32, handle, buffer.size(), result);
  return result;
}

int32_t Write(Handle handle, std::span<const uint8_t> data) {
  int32_t result = -1;
  if (const auto file = Find(handle); file != OpenFiles().end()) {
    const std::size_t granted = Reserve(std::min<std::size_t>(data.size(), INT32_MAX));
    std::size_t done = 0;
    bool failed = false;
    while (done < granted) {
      // Transfer takes a writable pointer for both ways and writes nothing
      // through it when writing.
      const ssize_t put =
          Transfer(*file, const_cast<uint8_t*>(data.data() + done), granted - done, true);
      if (put < 0 && errno == EINTR) continue;
      if (put <= 0) {
        failed = put < 0 && done == 0;
        break;
      }
      done += static_cast<std::size_t>(put);
    }
    Refund(granted - done);
    result = failed ? -1 : static_cast<int32_t>(done);
  }
  Trace("DOS write %d %zu -> %" PRId32, handle, data.size(), result);
  return result;
}

int32_t Seek(Handle handle, int32_t offset, Whence whence) {
  int32_t result = -1;
  if (const auto file = Find(handle); file != OpenFiles().end()) {
    int64_t position = -1;
    if (whence == Whence::End) {
      const off_t end = lseek(handle, offset, SEEK_END);
      if (end >= 0) file->offset = position = end;
    } else {
      position = (whence == Whence::Start ? 0 : file->position) + offset;
    }
    // As lseek: a position before the start is refused and nothing moves;
    // one past 32 bits moves but is not answered.
    if (position >= 0) {
      file->position = position;
      if (position <= INT32_MAX) result = static_cast<int32_t>(position);
    }
  }
  Trace("DOS seek %d %" PRId32 " %s -> %" PRId32, handle, offset, WhenceName(whence), result);
  return result;
}

// For a handle of CreateTemporary this closes the descriptor only; the file is moved or removed by
// CommitTemporary or DiscardTemporary.
int Close(Handle handle) {
  const auto file = Find(handle);
  const int result = file != OpenFiles().end() ? CloseFile(file) : -1;
  Trace("DOS close %d -> %d", handle, result);
  return result;
}

int32_t ReadWhole(std::string_view path, uint16_t limit, const PlaceProc& place) {
  // The descriptor never leaves here, so it is opened as Open opens, but
  // keeps its O_NONBLOCK, and the size comes from the check's stat.
  struct stat info {};
  int fd = -1;
  const palmtop::Session* session = platform::host::CurrentSession();
  if (session != nullptr) {
    fd = pd::OpenCapitalFile(session->drives, pd::ProgramDrive(platform::host::ProgramPath()), path,
                             O_RDONLY, info, pd::Waiting::Kept);
  }
  if (fd < 0) {
    const pd::Location location = Locate(path);
    if (location.status == pd::PathStatus::Exists && !IsDirectory(location))
      fd = pd::OpenRegular(location.hostPath, O_RDONLY, pd::Waiting::Kept, &info);
  }
  const bool tracing = platform::host::Tracing(session);
  if (tracing) Trace("DOS open %s -> %d", pd::Quoted(path).c_str(), fd < 0 ? InvalidHandle : fd);
  if (fd < 0) return -1;
  auto closed = [&](int32_t answer) {
    const int result = close(fd) == 0 || errno == EINTR ? 0 : -1;
    if (tracing) Trace("DOS close %d -> %d", fd, result);
    return answer;
  };
  const int32_t end = info.st_size <= INT32_MAX ? static_cast<int32_t>(info.st_size) : -1;
  if (tracing) Trace("DOS seek %d 0 end -> %" PRId32, fd, end);
  if (end <= 0 || end > limit) return closed(-1);
  if (tracing) Trace("DOS seek %d 0 start -> 0", fd);
  const auto size = static_cast<uint16_t>(end);
  const std::span<uint8_t> block = place(size);
  if (block.size() != size) return closed(-1);
  std::size_t done = 0;
  bool failed = false;
  bool waits = false;
  while (done < size) {
    const ssize_t got = pread(fd, block.data() + done, size - done, static_cast<off_t>(done));
    if (got < 0 && errno == EINTR) continue;
    // A file system that heeds O_NONBLOCK for regular files gets it taken back.
    if (got < 0 && errno == EAGAIN && !waits) {
      waits = pd::Blocking(fd, O_RDONLY);
      if (waits) continue;
    }
    if (got <= 0) {
      failed = got < 0 && done == 0;
      break;
    }
    done += static_cast<std::size_t>(got);
  }
  const int32_t result = failed ? -1 : static_cast<int32_t>(done);
  if (tracing) Trace("DOS read %d %zu -> %" PRId32, fd, block.size(), result);
  return closed(result == size ? result : -1);
}

Handle CreateTemporary(std::string_view target, std::string_view stem) {
  Handle handle = InvalidHandle;
  if (const std::optional<Written> written = WrittenFile(target)) {
    // Made in the directory of the file to be written, so that the later rename stays within one
    // file system. A target that could not be written is refused here, before the caller produces
    // any data.
    pd::Temporary temporary = pd::CreateTemporary(written->hostDirectory, stem);
    handle = Adopt(temporary.fd, std::move(temporary.hostPath));
  }
  Trace("DOS createtemp %s %s -> %d", pd::Quoted(target).c_str(), pd::Quoted(stem).c_str(), handle);
  return handle;
}

int CommitTemporary(Handle handle, std::string_view target) {
  int result = ErrorAccessDenied;
  const auto file = Find(handle);
  if (file != OpenFiles().end() && !file->temporary.empty()) {
    if (MoveInPlace(file->handle, file->temporary, target)) {
      result = ErrorNone;
    } else {
      Unlink(file->temporary);
    }
    // Closed only now: the lock keeps other writers off the name until here.
    CloseFile(file);
  }
  Trace("DOS commit %d %s -> %d", handle, pd::Quoted(target).c_str(), result);
  return result;
}

int DiscardTemporary(Handle handle) {
  int result = ErrorAccessDenied;
  const auto file = Find(handle);
  if (file != OpenFiles().end() && !file->temporary.empty()) {
    result = Unlink(file->temporary) ? ErrorNone : ErrorAccessDenied;
    CloseFile(file);
  }
  Trace("DOS discard %d -> %d", handle, result);
  return result;
}

// Stands outside the unnamed namespaces because FindRecord refers to it by name. The record itself
// carries the position, so FindNext needs nothing but the record.
struct SearchState {
  pd::Search search;
};

namespace {

void Fill(FindRecord& record, const pd::Entry& entry) {
  record.name.fill('\0');
  // One byte is held back for the terminator, which the fill above has put there. A field of 13
  // bytes, say, takes 12 characters of a longer name.
  const std::size_t length = std::min(entry.name.size(), record.name.size() - 1);
  std::copy_n(entry.name.begin(), length, record.name.begin());
  record.attributes = entry.attributes;
  record.size = entry.size;
}

int Next(FindRecord& record) {
  const std::optional<pd::Entry> entry = pd::NextMatch(record.search->search, record.position);
  // The record is left alone here, so after the last match it still holds that match.
  if (!entry) return ErrorNoMoreFiles;
  Fill(record, *entry);
  return ErrorNone;
}

}  // namespace

int FindFirst(std::string_view pattern, uint16_t attributes, FindRecord& record) {
  // Drops an earlier search and clears the old name, which the trace line below prints even when
  // nothing is found.
  record = FindRecord{};
  int result = ErrorPathNotFound;
  if (const palmtop::Session* session = platform::host::CurrentSession()) {
    auto state = std::make_shared<SearchState>();
    const pd::PathStatus status =
        pd::StartSearch(session->drives, pd::ProgramDrive(platform::host::ProgramPath()), pattern,
                        attributes, state->search);
    if (status == pd::PathStatus::Exists) {
      record.search = std::move(state);
      result = Next(record);
      // No match at all is "file not found"; "no more files" is kept for the calls that follow.
      if (result == ErrorNoMoreFiles) result = ErrorFileNotFound;
    } else {
      result = ErrorPathNotFound;
    }
  }
  Trace("DOS findfirst %s %02Xh -> %d %s", pd::Quoted(pattern).c_str(), attributes, result,
        pd::Quoted(record.name.data()).c_str());
  return result;
}

int FindNext(FindRecord& record) {
  int result = ErrorNoMoreFiles;
  if (record.search) result = Next(record);
  Trace("DOS findnext -> %d %s", result, pd::Quoted(record.name.data()).c_str());
  return result;
}

int GetAttributes(std::string_view path, uint16_t& attributes) {
  const pd::Location location = Locate(path);
  const int result = ErrorOf(location.status);
  // On failure the caller's variable keeps its value.
  if (result == ErrorNone) attributes = location.attributes;
  Trace("DOS attributes %s -> %d %02Xh", pd::Quoted(path).c_str(), result,
        result == ErrorNone ? location.attributes : 0);
  return result;
}

// Directories count as existing too.
bool Exists(std::string_view path) {
  const bool result = Locate(path).status == pd::PathStatus::Exists;
  Trace("DOS exists %s -> %d", pd::Quoted(path).c_str(), result ? 1 : 0);
  return result;
}

int Delete(std::string_view path) {
  const pd::Location location = Locate(path);
  int result = ErrorOf(location.status);
  if (result == ErrorNone) {
    if (IsDirectory(location) || IsReadOnly(location) || !TakesNewNames(location) ||
        !Unlink(location.hostPath)) {
      result = ErrorAccessDenied;
    }
  }
  Trace("DOS delete %s -> %d", pd::Quoted(path).c_str(), result);
  return result;
}

int Replace(std::string_view from, std::string_view to) {
  const pd::Location source = Locate(from);
  const pd::Location target = Locate(to);
  int result = ErrorOf(source.status);
  if (result == ErrorNone) {
    if (IsDirectory(source) || !TakesNewNames(source)) {
      result = ErrorAccessDenied;
    } else if (target.status == pd::PathStatus::Exists) {
      if (IsDirectory(target) || IsReadOnly(target) || !TakesNewNames(target))
        result = ErrorAccessDenied;
    } else if (target.status != pd::PathStatus::Missing) {
      result = ErrorPathNotFound;
    } else if (!TakesNewNames(target)) {
      result = ErrorAccessDenied;
    }
  }
  if (result == ErrorNone && !Rename(source.hostPath, target.hostPath)) {
    result = ErrorAccessDenied;
  }
  Trace("DOS replace %s %s -> %d", pd::Quoted(from).c_str(), pd::Quoted(to).c_str(), result);
  return result;
}

int Exec(std::string_view program, std::span<const std::string> args) {
  int result = -1;
  std::optional<std::string> hostPath;
  if (const palmtop::Session* session = platform::host::CurrentSession()) {
    hostPath = pd::ResolveProgram(session->drives, pd::ProgramDrive(platform::host::ProgramPath()),
                                  program);
  }
  std::string line = "DOS exec " + pd::Quoted(program);
  // Starts at 1 because args[0] is the program's own name, which the line already holds.
  for (std::size_t i = 1; i < args.size(); ++i) line += " " + pd::Quoted(args[i]);
  if (hostPath) {
    // A named vector, because `argv` below only points into it and must stay valid until
    // RunProgram returns. With no arguments given, the program still gets its name as argument 0.
    const std::vector<std::string> programOnly{std::string(program)};
    const std::span<const std::string> argv = args.empty() ? programOnly : args;
    Trace("%s", pd::StartLine(program, argv).c_str());
    if (palmtop::Session* s = platform::host::CurrentSession()) {
      // The lock ends with this block, before RunProgram, so that other programs can take it while
      // the new one runs.
      palmtop::SessionLock lock(*s);
      palmtop::KeysForNewProgram(*s);
    }
    result = pd::RunProgram(*hostPath, argv);
  }
  Trace("%s -> %d", line.c_str(), result);
  return result;
}

const char* GetEnv(const char* name) {
  // getenv must not be given a null pointer. The text returned belongs to the environment and can
  // change with it.
  const char* value = name == nullptr ? nullptr : std::getenv(name);
  Trace("DOS getenv %s -> %s", pd::Quoted(name == nullptr ? "" : name).c_str(),
        value == nullptr ? "none" : pd::Quoted(value).c_str());
  return value;
}

uint32_t Time() {
  int64_t seconds;
  if (const palmtop::Session* session = platform::host::CurrentSession()) {
    seconds = palmtop::SessionLocalTime(*session);
  } else {
    // The host clock as local time counted as if it were UTC, like a session's.
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // At 12:00 UTC with the clock two hours ahead, tm_gmtoff is 7200 and the sum reads as 14:00
    // when split up as UTC, which is what LocalTime does.
    seconds = static_cast<int64_t>(now) + local.tm_gmtoff;
  }
  const uint32_t result =
      static_cast<uint32_t>(std::clamp<int64_t>(seconds, 0, static_cast<int64_t>(UINT32_MAX)));
  Trace("DOS time -> %" PRIu32, result);
  return result;
}

std::tm LocalTime(uint32_t time) {
  const std::time_t t = static_cast<std::time_t>(time);
  std::tm result{};
  // gmtime_r, because the count from Time already holds local time; localtime_r would add the
  // offset a second time.
  gmtime_r(&t, &result);
  Trace("DOS localtime %" PRIu32 " -> %04d-%02d-%02dT%02d:%02d:%02d", time, result.tm_year + 1900,
        result.tm_mon + 1, result.tm_mday, result.tm_hour, result.tm_min, result.tm_sec);
  return result;
}

}  // namespace platform::dos
