#pragma once
// The batch tools' command lines: "--name VALUE" and "--name=VALUE".

#include <string_view>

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

}  // namespace cli
