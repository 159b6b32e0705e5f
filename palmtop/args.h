#pragma once
// The command lines of every host program: options come as "--name VALUE" or
// "--name=VALUE"; plain arguments are inputs. "--" ends the options.

#include <cstdint>
#include <filesystem>
#include <span>
#include <string_view>
#include <vector>

namespace palmtop {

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
// caller to take.
class CommandLine {
 public:
  enum class Inputs : uint8_t {
    Anywhere,  // inputs may stand between options; they are kept in order
    End,       // the first input ends the options: a program and its arguments
  };

  CommandLine(int argc, char** argv, Inputs inputs = Inputs::Anywhere)
      : argc_(argc), argv_(argv), mode_(inputs) {}

  // Steps to the next option; false at the end of the options.
  bool Next() {
    while (++i_ < argc_) {
      arg_ = argv_[i_];
      missing_ = false;
      if (optionsEnd_ || arg_.empty() || arg_[0] != '-' || arg_ == "-") {
        if (mode_ == Inputs::End) break;
        inputs_.emplace_back(arg_);
      } else if (arg_ == "--") {
        optionsEnd_ = true;
      } else {
        return true;
      }
    }
    rest_ = i_ < argc_ ? i_ : argc_;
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
  // Inputs::End, once Next is false: the arguments from the first input on.
  std::span<char* const> rest() const {
    return {argv_ + rest_, static_cast<std::size_t>(argc_ - rest_)};
  }

 private:
  int argc_;
  char** argv_;
  Inputs mode_;
  int i_ = 0;
  int rest_ = 0;
  std::string_view arg_;
  bool missing_ = false;
  bool optionsEnd_ = false;
  std::vector<std::filesystem::path> inputs_;
};

}  // namespace palmtop
