// Any text as the launcher's key script: the parser answers tokens or an
// error; the tokens of a script that parsed, written out again in the
// grammar's plainest spelling (0xNNNN, ALT, shot:NAME), parse to the same
// tokens; every printable character types as a key and nothing else does.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "launcher/keyscript.h"

namespace {

std::string Respelled(const palmtop::KeyScript& script) {
  std::string out;
  for (const palmtop::ScriptToken& t : script.tokens) {
    switch (t.kind) {
      case palmtop::ScriptToken::Kind::Key: {
        char hex[8];
        std::snprintf(hex, sizeof hex, "0x%04X", t.code);
        out += hex;
        break;
      }
      case palmtop::ScriptToken::Kind::PortOnly:
        out += "ALT";
        break;
      case palmtop::ScriptToken::Kind::Shot:
        out += "shot:" + t.shotName;
        break;
    }
    out += '\n';
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const palmtop::KeyScript script = palmtop::ParseKeyScript(text);
  if (!script.error.empty()) return 0;
  for (const palmtop::ScriptToken& t : script.tokens) {
    if (t.kind == palmtop::ScriptToken::Kind::Shot && t.shotName.empty()) std::abort();
    if (t.kind == palmtop::ScriptToken::Kind::PortOnly && t.portCode == 0) std::abort();
  }
  const palmtop::KeyScript again = palmtop::ParseKeyScript(Respelled(script));
  if (!again.error.empty() || again.tokens.size() != script.tokens.size()) std::abort();
  for (std::size_t k = 0; k < script.tokens.size(); ++k) {
    const palmtop::ScriptToken& a = script.tokens[k];
    const palmtop::ScriptToken& b = again.tokens[k];
    if (a.kind != b.kind || a.code != b.code || a.shotName != b.shotName) std::abort();
    // A key's own spelling may show on the port; 0xNNNN never does.
    if (b.kind == palmtop::ScriptToken::Kind::Key && b.portCode != 0) std::abort();
  }
  for (char c : text) {
    const auto u = static_cast<unsigned char>(c);
    if (palmtop::TypedKey(c).has_value() != (u >= 0x20 && u <= 0x7E)) std::abort();
  }
  return 0;
}
