#pragma once
// The launcher's key script: whitespace-separated tokens, each a key, a key
// held only on the port (Alt), or a screenshot.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace palmtop {

// The most bytes a key script may hold (a file or --keys): a megabyte types
// for hours, and a file without end (/dev/zero) is refused, not read whole.
constexpr std::size_t KeyScriptLimit = std::size_t{1} << 20;

struct ScriptToken {
  enum class Kind : uint8_t { Key, PortOnly, Shot };
  Kind kind = Kind::Key;
  uint16_t code = 0;     // Key: the key code
  uint8_t portCode = 0;  // make code shown on the port, 0 for none
  std::string shotName;  // Shot: the file to write
};

struct KeyScript {
  std::vector<ScriptToken> tokens;
  std::string error;  // empty when the script parsed
};

KeyScript ParseKeyScript(std::string_view text);

// The key code a character has when typed on a US keyboard (scan code high,
// ASCII low); nothing for characters outside printable ASCII.
std::optional<uint16_t> TypedKey(char c);

}  // namespace palmtop
