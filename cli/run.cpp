#include "cli/run.h"

#include <cstdio>
#include <system_error>

#include "cli/batch.h"
#include "icons/check.h"
#include "palmtop/version.h"
#include "platform/dos_names.h"

namespace cli {

namespace fs = std::filesystem;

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
  return icons::MessageCannotWrite;
}

Outcome FinishOutput(PendingWrite& pending) {
  return {std::string(WriteMessage(FinishWrite(pending))), true};
}

namespace {

// Usage errors of the inputs against -o; "" when they fit.
std::string CheckInputs(const Tool& tool, const BatchOptions& options,
                        const std::vector<fs::path>& inputs) {
  if (inputs.empty()) return "no icon files given";
  const bool toStandardOutput = IsStandardStream(options.output);
  if (toStandardOutput && inputs.size() != 1) return "-o - takes one icon file";
  for (const fs::path& input : inputs)
    if (IsStandardStream(input) && !toStandardOutput)
      return "the standard input has no name to give its " + std::string(tool.made) + ": add -o -";
  return {};
}

// Makes the -o directory when missing; false, reported, when it is no
// directory.
bool MakeOutputDirectory(const Tool& tool, const fs::path& directory) {
  if (directory.empty() || IsStandardStream(directory)) return true;
  std::error_code ec;
  fs::create_directories(directory, ec);
  if (fs::is_directory(directory, ec)) return true;
  Report(tool, directory, "not a directory");
  return false;
}

std::vector<OutputName> NameOutputs(const Tool& tool, const BatchOptions& options,
                                    const std::vector<fs::path>& inputs) {
  std::vector<OutputName> outputs;
  outputs.reserve(inputs.size());
  if (IsStandardStream(options.output)) {
    outputs.push_back(OutputName{options.output, false, {}});
    return outputs;
  }
  OutputNames names(options.output);
  for (const fs::path& input : inputs) outputs.push_back(names.For(input, tool.extension));
  return outputs;
}

// The reports, in the order of the arguments; answers how many files failed.
int ReportOutcomes(const Tool& tool, const BatchOptions& options,
                   const std::vector<fs::path>& inputs, const std::vector<OutputName>& outputs,
                   const std::vector<Outcome>& outcomes) {
  const bool toStandardOutput = IsStandardStream(options.output);
  int failures = 0;
  for (std::size_t k = 0; k < inputs.size(); ++k) {
    const OutputName& output = outputs[k];
    if (!output.takenBy.empty()) {
      std::fprintf(stderr, "%.*s: %s: not converted: its %.*s %s is that of %s\n",
                   static_cast<int>(tool.name.size()), tool.name.data(), inputs[k].c_str(),
                   static_cast<int>(tool.output.size()), tool.output.data(), output.path.c_str(),
                   output.takenBy.c_str());
      ++failures;
    } else if (!outcomes[k].ok()) {
      Report(tool, outcomes[k].aboutOutput ? output.path : inputs[k], outcomes[k].message);
      ++failures;
    } else if (tool.palmtopNames && !toStandardOutput &&
               !platform::dos::IsValidName(output.path.filename().string())) {
      Report(tool, output.path, "not an 8.3 name, the palmtop will not see it");
    }
  }
  return failures;
}

}  // namespace

int RunFiles(const Tool& tool, const BatchOptions& options, const std::vector<fs::path>& inputs,
             const BeginFile& begin) {
  if (std::string error = CheckInputs(tool, options, inputs); !error.empty())
    return UsageError(tool, error);
  if (!MakeOutputDirectory(tool, options.output)) return 1;
  const std::vector<OutputName> outputs = NameOutputs(tool, options, inputs);

  std::vector<Outcome> outcomes(inputs.size());
  std::vector<PendingWrite> pending(inputs.size());
  RunBatch(
      inputs.size(),
      [&](std::size_t worker, std::size_t k) {
        if (outputs[k].takenBy.empty()) outcomes[k] = begin(worker, k, outputs[k], pending[k]);
      },
      [&](std::size_t k) {
        if (outcomes[k].ok() && outputs[k].takenBy.empty()) outcomes[k] = FinishOutput(pending[k]);
      },
      tool.threads);
  return ReportOutcomes(tool, options, inputs, outputs, outcomes) == 0 ? 0 : 1;
}

}  // namespace cli
