#pragma once
// DOS services: files, directory search, attributes, delete, program
// execution with wait, the environment and the calendar clock.
//
// Every path is a DOS path resolved inside the session's mapped drives: "\"
// and "/" both separate, names and the drive letter match without regard to
// case, a path without a drive is on the drive of the program's argument 0,
// and only valid 8.3 names are visible.

#include <array>
#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace platform::dos {

using Handle = int;
constexpr Handle InvalidHandle = -1;

// DOS error codes the calls answer.
constexpr int ErrorNone = 0;
constexpr int ErrorFileNotFound = 2;
constexpr int ErrorPathNotFound = 3;
constexpr int ErrorAccessDenied = 5;
constexpr int ErrorNoMoreFiles = 18;

// File attributes.
constexpr uint16_t AttrReadOnly = 0x01;
constexpr uint16_t AttrHidden = 0x02;
constexpr uint16_t AttrSystem = 0x04;
constexpr uint16_t AttrVolume = 0x08;
constexpr uint16_t AttrDirectory = 0x10;
constexpr uint16_t AttrArchive = 0x20;

enum class Access { Read, Write, ReadWrite };
enum class Whence { Start = 0, Current = 1, End = 2 };

// Opens an existing file; InvalidHandle when it does not exist, is a directory,
// or (for writing) is read-only.
Handle Open(std::string_view path, Access access);
// Creates or truncates an ordinary file for writing; InvalidHandle when the
// directory does not exist, the name is a directory or a read-only file.
Handle Create(std::string_view path);
// Creates a file that must not exist yet.
Handle CreateNew(std::string_view path);
// Bytes read, or -1.
int32_t Read(Handle handle, std::span<uint8_t> buffer);
// Bytes written (fewer than asked when the disk is full), or -1.
int32_t Write(Handle handle, std::span<const uint8_t> data);
// The new position, or -1.
int32_t Seek(Handle handle, int32_t offset, Whence whence);
int Close(Handle handle);

// Reads an existing file whole, as Open, a Seek to its end and back, Read and
// Close would (and traced as those calls), with fewer host calls: `place` is
// given the file's size, from 1 to `limit` bytes, and answers a block of that
// size to read the file into, or an empty one to refuse it. Answers the size
// read; -1 when the file is missing, empty or longer than `limit`, `place`
// refused, or the file no longer held that many bytes. The block is the
// caller's either way.
using PlaceProc = std::function<std::span<uint8_t>(uint16_t size)>;
int32_t ReadWhole(std::string_view path, uint16_t limit, const PlaceProc& place);

// What FindFirst found of the directory: its names, the wildcard and the
// attributes searched for.
struct SearchState;

// Writing a file whole, so that it is always either the old file or the new
// one and a failed write leaves it as it was. CreateTemporary opens a file
// for writing in the host directory of the file `target` names (for a
// symbolic link, of the file it points to), named `stem` (1 to 5 characters)
// and a number: "LOOKS000.$$$". Such a file left behind by a writer that
// ended is taken over; the one of a writer at work never is. InvalidHandle
// when `target` is read-only or a directory, its directory is missing or
// read-only, or nothing can be created there.
Handle CreateTemporary(std::string_view target, std::string_view stem);
// Moves the temporary over `target` and closes it: `target` then names the
// new file (a symbolic link stays, and points to it). ErrorAccessDenied when
// that cannot be done; the temporary is then removed.
int CommitTemporary(Handle handle, std::string_view target);
// Removes the temporary and closes it.
int DiscardTemporary(Handle handle);

// The state of a directory search (the DTA). Names come in capitals, in the
// byte order of those capitals.
struct FindRecord {
  std::array<char, 13> name{};  // 8.3, zero-terminated
  uint16_t attributes = 0;
  uint32_t size = 0;
  // The search itself, shared by copies of the record, and the place in it.
  std::shared_ptr<const SearchState> search;
  std::size_t position = 0;
};
// Attribute 0 finds ordinary files only (read-only and archive included);
// AttrDirectory, AttrHidden, AttrSystem add those. Answers ErrorNone or an error.
// FindFirst reads the directory (at most once, and not at all while it is as
// a search before found it) and FindNext steps through what it read: a file
// gone since is skipped, one that came since is found by the next search.
int FindFirst(std::string_view pattern, uint16_t attributes, FindRecord& record);
int FindNext(FindRecord& record);

// ErrorNone and the attributes, or an error code.
int GetAttributes(std::string_view path, uint16_t& attributes);
// True when a file or directory of exactly that name exists (access, mode 0).
bool Exists(std::string_view path);
// ErrorNone, or an error (read-only files and directories are refused).
int Delete(std::string_view path);
// Moves `from` to `to`, replacing an ordinary, writable `to` in one step.
// ErrorAccessDenied when `to` is read-only or a directory.
int Replace(std::string_view from, std::string_view to);

// Runs the program and waits for it: `args[0]` is argument 0 as configured,
// the others reach the child exactly as given; the environment is passed on
// and the child runs in the same session. Answers the child's exit status, or
// -1 when it could not be started.
int Exec(std::string_view program, std::span<const std::string> args);

// The environment variable's value, or nullptr.
const char* GetEnv(const char* name);

// The calendar clock in seconds, and its breakdown in local time.
uint32_t Time();
std::tm LocalTime(uint32_t time);

}  // namespace platform::dos
