#pragma once
// Host file access of the batch tools: short reads of whole small files,
// writes that replace a file in one step, and the names of outputs.

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>

namespace cli {

// At most `buffer.size()` bytes from the start of the file; nullopt when it
// cannot be opened or read (a directory cannot). A reader asks for more than
// the format holds, so that a longer file shows itself by its count; a
// short read is the end of the file.
std::optional<std::size_t> ReadPrefix(const std::filesystem::path& path, std::span<uint8_t> buffer);

enum class WriteResult { Written, CannotCreate, CannotWrite };

// Writes `bytes` to a hidden temporary file beside `target` and renames it
// over `target`, so that readers see the old file or the new one, never a
// part. A read-only `target` is left alone (CannotCreate), as DOS refuses to
// create over it. The temporary file never outlives the call. `absent` says
// the caller knows no file of that name exists, which saves asking; a file
// that turns up all the same is still replaced.
WriteResult WriteReplacing(const std::filesystem::path& target, std::span<const uint8_t> bytes,
                           bool absent = false);

// True for a name DOS shows: up to 8 characters, optionally a dot and up to 3
// more, none a control character or one of *?/\:"<>|+=;,[] .
bool IsDosName(std::string_view name);

// Where the outputs go. A name is looked up in its directory without regard
// to case, so that "apple.icn" is replaced rather than joined by "apple.ICN":
// the palmtop matches names without case and would see only one of them.
// Each directory is listed once.
class OutputNames {
 public:
  // `directory` empty: each output goes beside its input.
  explicit OutputNames(std::filesystem::path directory = {}) : directory_(std::move(directory)) {}

  // The output for `input`: its name with the extension replaced by
  // `extension` (".ICN"), in the output directory or beside the input, spelt
  // as an existing file of that name in any case is spelt.
  // `absent` (when given) is set when no file of that name was there when
  // the directory was listed, nor given out since.
  std::filesystem::path For(const std::filesystem::path& input, std::string_view extension,
                            bool* absent = nullptr);

 private:
  std::filesystem::path directory_;
  // directory -> (name in capitals -> name as spelt on disk)
  std::unordered_map<std::string, std::unordered_map<std::string, std::string>> listed_;
};

std::string Capitals(std::string_view text);

}  // namespace cli
