#pragma once
// Host file access of the batch tools: whole small files read into a reused
// buffer, writes that replace a file in one step (or go straight to a device),
// and the names of outputs.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace cli {

// As a file name, "-" is the standard input or output.
constexpr std::string_view StandardStream = "-";
bool IsStandardStream(const std::filesystem::path& path);

// What a read found: `size` bytes, or the errno of the failure (`error`).
struct ReadResult {
  std::size_t size = 0;
  int error = 0;
  bool ok() const { return error == 0; }
};

// The file's first bytes, at most `limit`, into `buffer` (grown when needed,
// never shrunk, so that a worker's buffer serves every file it reads): the
// content is buffer[0, size). A reader asks for more than the format holds,
// so that a longer file shows itself by its count. "-" reads the standard
// input to its end.
ReadResult ReadInto(const std::filesystem::path& path, std::vector<uint8_t>& buffer,
                    std::size_t limit);

// The text for a failed read; `notFound` is the program's own wording for a
// file that is not there.
std::string_view ReadErrorMessage(int error, std::string_view notFound);

enum class WriteResult { Written, CannotCreate, CannotWrite };

// A write begun by BeginWrite: the bytes are in a temporary file, unnamed
// where the file system allows, that FinishWrite puts under its name.
// Destroying it unfinished leaves nothing behind.
class PendingWrite {
 public:
  PendingWrite() = default;
  explicit PendingWrite(WriteResult result) : result_(result) {}
  ~PendingWrite();
  PendingWrite(PendingWrite&& other) noexcept;
  PendingWrite& operator=(PendingWrite&& other) noexcept;
  PendingWrite(const PendingWrite&) = delete;
  PendingWrite& operator=(const PendingWrite&) = delete;

 private:
  friend PendingWrite BeginWrite(const std::filesystem::path&, std::span<const uint8_t>, bool);
  friend WriteResult FinishWrite(PendingWrite&);
  enum class Step : uint8_t { Done, Link, Replace, Rename };
  void Drop();

  WriteResult result_ = WriteResult::Written;
  Step step_ = Step::Done;
  int fd_ = -1;
  std::filesystem::path target_;  // the file that gets the bytes, links followed
  std::filesystem::path temp_;    // Rename: the named temporary file
};

// Writes `bytes` for `target` so that readers see the old file or the new one,
// never a part: into a temporary file in the target's directory, which
// FinishWrite links under the name or renames over the old file.
// - A symbolic link stays; the file it points to is replaced (or made).
// - What is not a regular file (a device such as /dev/stdout, a FIFO), and "-",
//   is written straight, with no temporary file; so is a file named through
//   the process file system (/dev/fd/N).
// - A read-only file, a directory or a missing directory: CannotCreate, as
//   DOS refuses to create over a read-only file.
// A replaced file keeps its permissions. `absent` says the caller knows no
// file of that name exists, which saves asking; a file that turns up all the
// same is still handled as above.
// Begin and finish may run on different threads, so that a batch keeps the
// changes of one directory on one thread.
PendingWrite BeginWrite(const std::filesystem::path& target, std::span<const uint8_t> bytes,
                        bool absent = false);
WriteResult FinishWrite(PendingWrite& pending);

// BeginWrite and FinishWrite at once.
WriteResult WriteReplacing(const std::filesystem::path& target, std::span<const uint8_t> bytes,
                           bool absent = false);

// The name OutputNames gives an input.
struct OutputName {
  std::filesystem::path path;
  // No file of that name was there when the directory was listed.
  bool absent = false;
  // An earlier input of the same call that was given the same name, or empty.
  std::filesystem::path takenBy;
};

// How output names are made and matched against a directory's names.
enum class NameRule : uint8_t {
  // For pictures on the PC: the input's own name, matched exactly.
  Exact,
  // For palmtop icons: the input's own name, matched without regard to case,
  // so that "apple.icn" is replaced rather than joined by "apple.ICN": the
  // palmtop matches names without case and would see only one of them.
  Palmtop,
  // As Palmtop, the name made a palmtop name (DosName), each given once.
  DosNames,
};

// The palmtop name of attempt `number` for a file named `stem`: 0 its name
// characters in capitals when that is all of it in at most 8 ("DOCUMENT"),
// else ""; from 1 on, the first of them cut to leave room for "~N"
// ("DOCUME~1"), "ICON~N" when there are none; "" when N leaves no room.
std::string DosStem(std::string_view stem, int number);

// Where the outputs go, named by `rule`. Each directory is listed once.
class OutputNames {
 public:
  // `directory` empty: each output goes beside its input.
  explicit OutputNames(std::filesystem::path directory = {}, NameRule rule = NameRule::Palmtop)
      : directory_(std::move(directory)), rule_(rule) {}

  // The output for `input`: its name with the extension replaced by
  // `extension` (".ICN"), in the output directory or beside the input, spelt
  // as an existing file of that name is spelt.
  OutputName For(const std::filesystem::path& input, std::string_view extension);
  // The output named `path` for `input` (-o FILE), looked up as For does.
  OutputName Named(const std::filesystem::path& path, const std::filesystem::path& input);

 private:
  struct Known {
    std::string spelt;               // as on disk, or as given out
    std::filesystem::path givenFor;  // the input it was given to, or empty
  };
  using Listing = std::unordered_map<std::string, Known>;  // Key(name) -> what is known
  std::string Key(std::string_view name) const;
  Listing& Listed(const std::filesystem::path& directory);
  OutputName Give(const std::filesystem::path& directory, Listing& names, const std::string& name,
                  const std::filesystem::path& input);

  std::filesystem::path directory_;
  NameRule rule_;
  // directory as given -> the directory it is, links followed
  std::unordered_map<std::string, std::string> places_;
  // directory -> its listing
  std::unordered_map<std::string, Listing> listed_;
};

std::string Capitals(std::string_view text);

}  // namespace cli
