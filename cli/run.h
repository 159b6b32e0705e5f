#pragma once
// What the two batch tools share: the table their command lines are read
// by, and the tail of a run over files (outputs named, the work done in the
// batch's two steps, reports in the order of the arguments).

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cli/args.h"
#include "cli/files.h"

namespace cli {

// What became of one file: `message` empty on success, else the refusal of
// the input or, with `aboutOutput`, the trouble with its output.
struct Outcome {
  std::string message;
  bool aboutOutput = false;
  // A warning about a file done all the same, reported unless --quiet.
  std::string warning;
  bool ok() const { return message.empty(); }
};
inline Outcome AboutInput(std::string message) {
  Outcome outcome;
  outcome.message = std::move(message);
  return outcome;
}
inline Outcome AboutOutput(std::string message) {
  Outcome outcome = AboutInput(std::move(message));
  outcome.aboutOutput = true;
  return outcome;
}

// The options of every batch run.
struct BatchOptions {
  // -o: "", "-", a directory, or with one input the output file itself.
  std::filesystem::path output;
  bool help = false;
  bool version = false;
  bool quiet = false;     // no warnings
  bool verbose = false;   // a line for every file done
  bool dosNames = false;  // --dos-names: outputs named for the palmtop
};

// The options every tool takes, for its table. Options holds `batch`.
template <class Options>
std::string TakeHelp(Options& o, std::string_view) {
  o.batch.help = true;
  return {};
}
template <class Options>
std::string TakeVersion(Options& o, std::string_view) {
  o.batch.version = true;
  return {};
}
template <class Options>
std::string TakeQuiet(Options& o, std::string_view) {
  o.batch.quiet = true;
  return {};
}
template <class Options>
std::string TakeVerbose(Options& o, std::string_view) {
  o.batch.verbose = true;
  return {};
}
template <class Options>
std::string TakeOutput(Options& o, std::string_view v) {
  if (v.empty()) return "-o needs a file or directory";
  o.batch.output = v;
  return {};
}

// One option of a tool whose options record is `Options`: its spellings,
// whether it takes a value, and what it does with it (empty for a flag),
// answering "" or the usage error.
template <class Options>
struct OptionSpec {
  std::string_view name;
  std::string_view alias;  // a second spelling, or ""
  bool value;
  std::string (*take)(Options&, std::string_view);
};

// Reads the command line into `options` (which holds a BatchOptions `batch`)
// by `table`, inputs into `inputs`. Answers "" or the usage error; stops at
// --help or --version, which need nothing else.
template <class Options, std::size_t N>
std::string ReadOptions(int argc, char** argv, const std::array<OptionSpec<Options>, N>& table,
                        Options& options, std::vector<std::filesystem::path>& inputs) {
  CommandLine line(argc, argv);
  while (line.Next()) {
    const std::string_view arg = line.arg();
    const OptionSpec<Options>* found = nullptr;
    std::string_view value;
    for (const OptionSpec<Options>& spec : table) {
      // A one-letter option takes its value glued on too ("-oDIR"), as getopt
      // does; "-o=DIR" is the long form's.
      if (spec.value && spec.name.size() == 2 && arg.size() > 2 && arg.substr(0, 2) == spec.name &&
          arg[2] != '=') {
        found = &spec;
        value = arg.substr(2);
        break;
      }
      const bool match =
          spec.value ? line.Value(spec.name, value) ||
                           (!spec.alias.empty() && !line.missing() && line.Value(spec.alias, value))
                     : arg == spec.name || (!spec.alias.empty() && arg == spec.alias);
      if (match) {
        found = &spec;
        break;
      }
      if (line.missing()) return std::string(arg) + " needs a value";
    }
    if (found == nullptr) return "unknown option " + std::string(arg);
    if (std::string error = found->take(options, value); !error.empty()) return error;
    if (options.batch.help || options.batch.version) break;
  }
  inputs = line.inputs();
  return {};
}

// One of the tools, as the shared steps speak of it.
struct Tool {
  std::string_view name;       // "ico2icn", as its messages begin
  std::string_view usage;      // the usage lines
  std::string_view help;       // the rest of --help
  std::string_view extension;  // of its outputs: ".ICN"
  std::string_view made;       // what it makes of a file: "icon"
  std::string_view output;     // what the taken-name report calls an output
  // Its outputs are palmtop icons, whose names the palmtop must list.
  bool palmtopNames = false;
  // First-step threads of a large batch (see RunBatch).
  std::size_t threads = 2;
};

// Prints the message and the usage to standard error; answers 2.
int UsageError(const Tool& tool, std::string_view message);
// "TOOL: PATH: MESSAGE" on standard error.
void Report(const Tool& tool, const std::filesystem::path& path, std::string_view message);
// Prints --help's or --version's answer when one was asked; true then.
bool Answered(const Tool& tool, const BatchOptions& options);
// A warning about PATH, unless --quiet.
void Warn(const Tool& tool, const BatchOptions& options, const std::filesystem::path& path,
          std::string_view message);
// With --verbose, "TOOL: INPUT -> OUTPUT" on standard error.
void Tell(const Tool& tool, const BatchOptions& options, const std::filesystem::path& input,
          const std::filesystem::path& output);

// What is said of an output that would replace one of the run's inputs,
// which is refused before anything is read or written.
std::string ReplacesInput(const std::filesystem::path& input);

// The identity of an existing file (links followed): device and inode.
struct FileId {
  uint64_t device = 0;
  uint64_t inode = 0;
  bool operator==(const FileId&) const = default;
};
std::optional<FileId> IdOf(const std::filesystem::path& path);

// The message of a finished write, "" when written.
std::string_view WriteMessage(WriteResult result);
// Puts the output of a first step that succeeded under its name.
Outcome FinishOutput(PendingWrite& pending);

// The first step for file `k` of the inputs: read, convert and begin writing
// into `pending` (BeginWrite) on worker `worker`'s state; a refused input
// writes nothing.
using BeginFile = std::function<Outcome(std::size_t worker, std::size_t k, const OutputName& output,
                                        PendingWrite& pending)>;

// The run over `inputs`: checks the -o given against them, makes the output
// directory, names every output (refusing a file whose output would replace
// an input), does the files in two steps (BeginFile, then
// FinishOutput, on `BatchWorkers(inputs.size(), tool.threads)` workers) and
// reports in the order of the arguments. Answers the exit status: 0 when
// every file was done, 1 when any was refused or not written, 2 for a usage
// error.
int RunFiles(const Tool& tool, const BatchOptions& options,
             const std::vector<std::filesystem::path>& inputs, const BeginFile& begin);

}  // namespace cli
