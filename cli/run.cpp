/*
 * Turns a list of input files and the parsed options into output files, messages and an exit
 * status. RunFiles first settles where the outputs go, refuses combinations that cannot work,
 * names the outputs and marks those that would land on an input; only then does the batch start.
 * The vectors of inputs, names, clashes, outcomes and pending writes share one index, so k means
 * the same file in each. What happens to a file is kept in its Outcome until ReportOutcomes goes
 * through them after the batch, whichever worker finished first.
 */
#include "cli/run.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <system_error>
#include <tuple>

#include "cli/batch.h"
#include "icons/check.h"
#include "palmtop/version.h"
#include "platform/dos_names.h"

namespace cli {

namespace fs = std::filesystem;

// The texts are views and need not end in a null byte, so each is printed by its length. No
// newline is added after the usage, which has to bring its own.
int UsageError(const Tool& tool, std::string_view message) {
  std::fprintf(stderr, "%.*s: %.*s\n%.*s", static_cast<int>(tool.name.size()), tool.name.data(),
               static_cast<int>(message.size()), message.data(),
               static_cast<int>(tool.usage.size()), tool.usage.data());
  return 2;
}

void Report(const Tool& tool, const fs::path& path, std::string_view message) {
  std::fprintf(stderr, "%.*s: %s: %.*s\n", static_cast<int>(tool.name.size()), tool.name.data(),
               path.c_str(), static_cast<int>(message.size()), message.data());
}

bool Answered(const Tool& tool, const BatchOptions& options) {
  if (options.help) {
    std::fwrite(tool.usage.data(), 1, tool.usage.size(), stdout);
    std::fwrite(tool.help.data(), 1, tool.help.size(), stdout);
  } else if (options.version) {
    std::printf("%.*s %s\n", static_cast<int>(tool.name.size()), tool.name.data(),
                palmtop::ProjectVersion);
  }
  return options.help || options.version;
}

std::string_view WriteMessage(WriteResult result) {
  switch (result) {
    case WriteResult::Written:
      return {};
    case WriteResult::CannotCreate:
      return icons::MessageCannotCreate;
    case WriteResult::CannotWrite:
      return icons::MessageCannotWrite;
  }
  // Reached only by a value that is none of the enumerators. The switch has no default label, so
  // compilers can warn when a new result is left out of it.
  return icons::MessageCannotWrite;
}

// The Outcome is marked as about the output even on success, where the empty message is what makes
// ok() true. It is a fresh one and carries no warning.
Outcome FinishOutput(PendingWrite& pending) {
  return AboutOutput(std::string(WriteMessage(FinishWrite(pending))));
}

void Warn(const Tool& tool, const BatchOptions& options, const fs::path& path,
          std::string_view message) {
  if (!options.quiet) Report(tool, path, message);
}

void Tell(const Tool& tool, const BatchOptions& options, const fs::path& input,
          const fs::path& output) {
  if (options.verbose)
    std::fprintf(stderr, "%.*s: %s -> %s\n", static_cast<int>(tool.name.size()), tool.name.data(),
                 input.c_str(), output.c_str());
}

std::string ReplacesInput(const fs::path& input) {
  return "would replace the input " + input.string();
}

// Two spellings of one file, or two hard links to it, give equal ids, which comparing paths would
// miss. A standard stream or a path that stat cannot reach gives nothing and so matches no file.
std::optional<FileId> IdOf(const fs::path& path) {
  struct stat info {};
  if (IsStandardStream(path) || ::stat(path.c_str(), &info) != 0) return std::nullopt;
  return FileId{static_cast<uint64_t>(info.st_dev), static_cast<uint64_t>(info.st_ino)};
}

namespace {

// Where -o sends the outputs.
enum class Place : uint8_t { Beside, StandardOutput, Directory, File };

bool EndsInSlash(const fs::path& path) {
  return !path.empty() && path.native().back() == '/';
}

// With "-o out" and no such directory, one input makes "out" the output file, while two inputs
// make it a directory still to be created. "-o out/" means a directory in both cases. The error
// code keeps is_directory from throwing on a path it cannot look at.
Place PlaceOf(const BatchOptions& options, std::size_t inputs) {
  if (options.output.empty()) return Place::Beside;
  if (IsStandardStream(options.output)) return Place::StandardOutput;
  std::error_code ec;
  if (EndsInSlash(options.output) || fs::is_directory(options.output, ec)) return Place::Directory;
  return inputs == 1 ? Place::File : Place::Directory;
}

// Usage errors of the inputs against -o; "" when they fit.
std::string CheckInputs(const Tool& tool, const BatchOptions& options,
                        const std::vector<fs::path>& inputs, Place place) {
  if (inputs.empty()) return "no icon files given";
  const bool toStandardOutput = place == Place::StandardOutput;
  if (toStandardOutput && inputs.size() != 1) return "-o - takes one icon file";
  std::error_code ec;
  // A path that does not exist passes here, as MakeOutputDirectory creates it later.
  if (place == Place::Directory && fs::exists(options.output, ec) &&
      !fs::is_directory(options.output, ec))
    return "-o " + options.output.string() +
           ": several files go into a directory, and this is not one";
  // Output names are derived from input names, which "-" lacks. It is accepted only where the
  // output needs no derived name: on standard output, or when -o names the file itself.
  for (const fs::path& input : inputs)
    if (IsStandardStream(input) && !toStandardOutput && place != Place::File)
      return "the standard input has no name to give its " + std::string(tool.made) + ": add -o -";
  return {};
}

// Makes the -o directory when missing; false, reported, when it is no
// directory.
bool MakeOutputDirectory(const Tool& tool, const fs::path& directory) {
  std::error_code ec;
  // The error is not looked at, because the test below decides: a directory that was there already
  // is as good as a new one, and a failed creation leaves none to find.
  fs::create_directories(directory, ec);
  if (fs::is_directory(directory, ec)) return true;
  Report(tool, directory, "not a directory");
  return false;
}

NameRule RuleOf(const Tool& tool, const BatchOptions& options) {
  if (!tool.palmtopNames) return NameRule::Exact;
  return options.dosNames ? NameRule::DosNames : NameRule::Palmtop;
}

// Answers one entry per input, in the same order. For standard output a single entry is enough,
// since CheckInputs has let only one input through.
std::vector<OutputName> NameOutputs(const Tool& tool, const BatchOptions& options,
                                    const std::vector<fs::path>& inputs, Place place) {
  std::vector<OutputName> outputs;
  outputs.reserve(inputs.size());
  if (place == Place::StandardOutput) {
    outputs.push_back(OutputName{options.output, false, {}});
    return outputs;
  }
  OutputNames names(place == Place::Directory ? options.output : fs::path(), RuleOf(tool, options));
  if (place == Place::File) {
    outputs.push_back(names.Named(options.output, inputs[0]));
    return outputs;
  }
  for (const fs::path& input : inputs) outputs.push_back(names.For(input, tool.extension));
  return outputs;
}

// For each output that is the file of one of the inputs, that input, else
// empty. An output not there before cannot be one, so the inputs are looked
// at only when some output is there already.
std::vector<fs::path> OutputsOnInputs(const std::vector<fs::path>& inputs,
                                      const std::vector<OutputName>& outputs) {
  std::vector<fs::path> clashes(outputs.size());
  std::vector<std::pair<FileId, std::size_t>> there;
  // Standard output never enters the list, as IdOf answers nothing for it. Outputs already refused
  // for a taken name are passed over too.
  for (std::size_t k = 0; k < outputs.size(); ++k)
    if (!outputs[k].absent && outputs[k].takenBy.empty())
      if (const std::optional<FileId> id = IdOf(outputs[k].path)) there.emplace_back(*id, k);
  if (there.empty()) return clashes;
  auto order = [](const std::pair<FileId, std::size_t>& a,
                  const std::pair<FileId, std::size_t>& b) {
    // The index is left out of the order, so outputs that are the same file count as equal and the
    // 0 in the search key below has no effect.
    return std::tie(a.first.device, a.first.inode) < std::tie(b.first.device, b.first.inode);
  };
  std::sort(there.begin(), there.end(), order);
  for (const fs::path& input : inputs) {
    const std::optional<FileId> id = IdOf(input);
    if (!id) continue;
    const std::pair<FileId, std::size_t> key{*id, 0};
    // Several outputs may be one file, so the whole run of equal ids is walked. With (device 1,
    // inode 7) for outputs 0 and 2 and (1, 9) for output 1, an input that is (1, 7) marks 0 and 2
    // and stops at (1, 9). The first such input is kept, and it may be the very one the output is
    // made from.
    for (auto it = std::lower_bound(there.begin(), there.end(), key, order);
         it != there.end() && it->first == *id; ++it)
      if (clashes[it->second].empty()) clashes[it->second] = input;
  }
  return clashes;
}

// The reports, in the order of the arguments; answers how many files failed.
int ReportOutcomes(const Tool& tool, const BatchOptions& options,
                   const std::vector<fs::path>& inputs, const std::vector<OutputName>& outputs,
                   const std::vector<fs::path>& clashes, const std::vector<Outcome>& outcomes) {
  const bool toStandardOutput = IsStandardStream(options.output);
  int failures = 0;
  for (std::size_t k = 0; k < inputs.size(); ++k) {
    const OutputName& output = outputs[k];
    // Taken names and clashes are tested before the outcome: RunFiles never starts such files, so
    // their Outcome is still the default one, whose ok() is true, and they would be counted as
    // done.
    if (!output.takenBy.empty()) {
      std::fprintf(stderr, "%.*s: %s: not converted: its %.*s %s is that of %s\n",
                   static_cast<int>(tool.name.size()), tool.name.data(), inputs[k].c_str(),
                   static_cast<int>(tool.output.size()), tool.output.data(), output.path.c_str(),
                   output.takenBy.c_str());
      ++failures;
      continue;
    }
    if (!clashes[k].empty()) {
      std::fprintf(stderr, "%.*s: %s: not converted: its %.*s %s %s\n",
                   static_cast<int>(tool.name.size()), tool.name.data(), inputs[k].c_str(),
                   static_cast<int>(tool.output.size()), tool.output.data(), output.path.c_str(),
                   ReplacesInput(clashes[k]).c_str());
      ++failures;
      continue;
    }
    if (!outcomes[k].ok()) {
      Report(tool, outcomes[k].aboutOutput ? output.path : inputs[k], outcomes[k].message);
      ++failures;
      continue;
    }
    Tell(tool, options, inputs[k], output.path);
    if (!outcomes[k].warning.empty()) Warn(tool, options, inputs[k], outcomes[k].warning);
    // Only the last part of the path is tested. The file is already written, so a bad name brings
    // a warning and leaves the exit status alone.
    if (tool.palmtopNames && !toStandardOutput &&
        !platform::dos::IsValidName(output.path.filename().string()))
      Warn(tool, options, output.path, "not an 8.3 name, the palmtop will not see it");
  }
  return failures;
}

}  // namespace

int RunFiles(const Tool& tool, const BatchOptions& options, const std::vector<fs::path>& inputs,
             const BeginFile& begin) {
  const Place place = PlaceOf(options, inputs.size());
  if (std::string error = CheckInputs(tool, options, inputs, place); !error.empty())
    return UsageError(tool, error);
  // Comes after the usage checks, so a refused command line leaves no new directory behind.
  if (place == Place::Directory && !MakeOutputDirectory(tool, options.output)) return 1;
  const std::vector<OutputName> outputs = NameOutputs(tool, options, inputs, place);
  // Nothing is written over an input of the run: it may not be read yet.
  const std::vector<fs::path> clashes = OutputsOnInputs(inputs, outputs);

  // Both vectors get their full size before the batch and are not resized during it, so the steps
  // can fill element k while other elements are in use.
  std::vector<Outcome> outcomes(inputs.size());
  std::vector<PendingWrite> pending(inputs.size());
  RunBatch(
      inputs.size(),
      [&](std::size_t worker, std::size_t k) {
        if (outputs[k].takenBy.empty() && clashes[k].empty())
          outcomes[k] = begin(worker, k, outputs[k], pending[k]);
      },
      [&](std::size_t k) {
        // ok() alone is not enough: a skipped file has a default Outcome that looks like success,
        // but nothing was begun in its pending write.
        if (outcomes[k].ok() && outputs[k].takenBy.empty() && clashes[k].empty()) {
          // FinishOutput's answer replaces the whole Outcome, so the first step's warning is moved
          // out before and put back after.
          std::string warning = std::move(outcomes[k].warning);
          outcomes[k] = FinishOutput(pending[k]);
          outcomes[k].warning = std::move(warning);
        }
      },
      tool.threads);
  // The number of failures is not used as the status itself: only its low eight bits would reach
  // the shell, and 256 failures would read as 0.
  return ReportOutcomes(tool, options, inputs, outputs, clashes, outcomes) == 0 ? 0 : 1;
}

}  // namespace cli
