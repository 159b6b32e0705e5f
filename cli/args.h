#pragma once
// The batch tools' command lines: plain arguments are the inputs (all of them
// after "--"), options come as "--name VALUE" or "--name=VALUE".

#include <filesystem>
#include <string_view>
#include <vector>

namespace cli {

// True when argv[i] is option `name` with a value, which goes to `out`; the
// separate form steps `i` over the value. `missing` is set when argv[i] is
// `name` and no value follows.
inline bool OptionValue(int argc, char** argv, int& i, std::string_view name, std::string_view& out,
                        bool& missing) {
  const std::string_view arg = argv[i];
  if (arg.size() > name.size() && arg.substr(0, name.size()) == name && arg[name.size()] == '=') {
    out = arg.substr(name.size() + 1);
    return true;
  }
  if (arg != name) return false;
  if (i + 1 >= argc) {
    missing = true;
    return false;
  }
  out = argv[++i];
  return true;
}

// Walks a command line from argument 1, stopping at each option for the
// caller to take; the inputs met on the way are kept in order.
class CommandLine {
 public:
  CommandLine(int argc, char** argv) : argc_(argc), argv_(argv) {}

  // Steps to the next option; false at the end of the line.
  bool Next() {
    while (++i_ < argc_) {
      arg_ = argv_[i_];
      missing_ = false;
      if (optionsEnd_ || arg_.empty() || arg_[0] != '-' || arg_ == "-") {
        inputs_.emplace_back(arg_);
      } else if (arg_ == "--") {
        optionsEnd_ = true;
      } else {
        return true;
      }
    }
    return false;
  }
  std::string_view arg() const { return arg_; }
  // True when the option is `name` with a value.
  bool Value(std::string_view name, std::string_view& out) {
    return OptionValue(argc_, argv_, i_, name, out, missing_);
  }
  // Set once Value met its option without a value.
  bool missing() const { return missing_; }
  const std::vector<std::filesystem::path>& inputs() const { return inputs_; }

 private:
  int argc_;
  char** argv_;
  int i_ = 0;
  std::string_view arg_;
  bool missing_ = false;
  bool optionsEnd_ = false;
  std::vector<std::filesystem::path> inputs_;
};

}  // namespace cli
