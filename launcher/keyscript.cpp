/*
 * Turns the text of a key script into tokens, and single characters into US keyboard key codes.
 * ParseKeyScript walks the text once from left to right: quoted text becomes one key token per
 * character through TypedKey, a shot: word becomes a screenshot, and other words go to KeyToken,
 * which tries named keys, function keys, Alt or Ctrl with one character, then a raw hex code. The
 * first mistake ends the parse with a message in error, while tokens read before it stay in the
 * list, so a caller has to look at error first.
 */
#include "launcher/keyscript.h"

#include <array>
#include <cctype>
#include <charconv>
#include <utility>

#include "launcher/keycodes.h"

namespace palmtop {

namespace {

// clang-format off
// Scan codes of the US keyboard for printable ASCII 20h..7Eh.
constexpr std::array<uint8_t, 95> TypedScan = {
  0x39, 0x02, 0x28, 0x04, 0x05, 0x06, 0x08, 0x28,  //   ! " # $ % & '
  0x0A, 0x0B, 0x09, 0x0D, 0x33, 0x0C, 0x34, 0x35,  // ( ) * + , - . /
  0x0B, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08,  // 0 1 2 3 4 5 6 7
  0x09, 0x0A, 0x27, 0x27, 0x33, 0x0D, 0x34, 0x35,  // 8 9 : ; < = > ?
  0x03, 0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22,  // @ A B C D E F G
  0x23, 0x17, 0x24, 0x25, 0x26, 0x32, 0x31, 0x18,  // H I J K L M N O
  0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11,  // P Q R S T U V W
  0x2D, 0x15, 0x2C, 0x1A, 0x2B, 0x1B, 0x07, 0x0C,  // X Y Z [ \ ] ^ _
  0x29, 0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22,  // ` a b c d e f g
  0x23, 0x17, 0x24, 0x25, 0x26, 0x32, 0x31, 0x18,  // h i j k l m n o
  0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11,  // p q r s t u v w
  0x2D, 0x15, 0x2C, 0x1A, 0x2B, 0x1B, 0x29,        // x y z { | } ~
};

// Code 0 marks a key that shows only on the port; ALT is the one named entry of that kind.
struct NamedKey { std::string_view name; uint16_t code; uint8_t port; };
constexpr std::array<NamedKey, 22> NamedKeys = {{
  {"ENTER", EnterCode, 0},  {"ESC", EscCode, EscPort},  {"TAB", TabCode, 0},
  {"S-TAB", ShiftTabCode, 0}, {"BKSP", BackspaceCode, 0}, {"SPACE", SpaceCode, 0},
  {"UP", UpCode, 0},        {"DOWN", DownCode, 0},      {"LEFT", LeftCode, 0},
  {"RIGHT", RightCode, 0},  {"HOME", HomeCode, 0},      {"END", EndCode, 0},
  {"PGUP", PageUpCode, 0},  {"PGDN", PageDownCode, 0},  {"INS", InsCode, 0},
  {"DEL", DelCode, 0},      {"MENU", MenuCode, MenuPort}, {"CUT", CutCode, 0},
  {"COPY", CopyCode, 0},    {"PASTE", PasteCode, 0},    {"ALT", 0, AltPort},
  {"", 0, 0},
}};
// clang-format on

std::optional<int> FunctionNumber(std::string_view digits) {
  int n = 0;
  auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
  // from_chars stops at the first character that is no digit, so F1X leaves end short of the text
  // and is refused.
  if (ec != std::errc() || end != digits.data() + digits.size() || n < 1 || n > 10) return {};
  // F01 is refused, which leaves each function key one spelling.
  if (digits.size() > 1 && digits[0] == '0') return {};
  return n;
}

// The key code of Alt with a letter or digit.
std::optional<uint16_t> AltCode(char c) {
  // The table starts at 20h: 'A' (41h) is entry 21h, scan code 1Eh, so A-A gives 1E00h. The ASCII
  // byte stays 0.
  if (c >= 'A' && c <= 'Z')
    return static_cast<uint16_t>(TypedScan[static_cast<std::size_t>(c - 0x20)] << 8);
  if (c == '0') return AltDigit0Code;
  // A-1 gives 7800h and A-9 gives 8000h.
  if (c >= '1' && c <= '9') return static_cast<uint16_t>((c - '1' + AltDigit1Scan) << 8);
  return {};
}

std::optional<ScriptToken> KeyToken(std::string_view t) {
  ScriptToken token;
  for (const NamedKey& k : NamedKeys) {
    if (!k.name.empty() && k.name == t) {
      if (k.code == 0) {
        token.kind = ScriptToken::Kind::PortOnly;
        token.portCode = AltPort;
      } else {
        token.code = k.code;
        token.portCode = k.port;
      }
      return token;
    }
  }
  struct Prefix {
    std::string_view text;
    uint8_t firstScan;
  };
  // The number counts from F1's scan code: S-F5 is 54h + 5 - 1 = 58h, so 5800h. A prefix needs
  // text after it, so A-F alone falls through to Alt with the letter F below.
  for (Prefix p : {Prefix{"F", F1Scan}, Prefix{"S-F", ShiftF1Scan}, Prefix{"A-F", AltF1Scan}}) {
    if (t.size() > p.text.size() && t.substr(0, p.text.size()) == p.text) {
      if (auto n = FunctionNumber(t.substr(p.text.size()))) {
        token.code = static_cast<uint16_t>((p.firstScan + *n - 1) << 8);
        return token;
      }
    }
  }
  if (t.size() == 3 && t[1] == '-' && (t[0] == 'A' || t[0] == 'C')) {
    char c = t[2];
    if (t[0] == 'A') {
      if (auto code = AltCode(c)) {
        token.code = *code;
        return token;
      }
    } else if (c >= 'A' && c <= 'Z') {
      // Ctrl with a letter has its place in the alphabet as the low byte: C-C is scan code 2Eh and
      // 3, so 2E03h.
      token.code = static_cast<uint16_t>((TypedScan[static_cast<std::size_t>(c - 0x20)] << 8) |
                                         (c - 'A' + 1));
      return token;
    }
    return {};
  }
  // Exactly four hex digits, taken as the key code unchecked against the known keys. The port code
  // stays 0, so 0x011B has the code of ESC but not its make code.
  if (t.size() == 6 && t[0] == '0' && t[1] == 'x') {
    unsigned value = 0;
    auto [end, ec] = std::from_chars(t.data() + 2, t.data() + 6, value, 16);
    if (ec == std::errc() && end == t.data() + 6) {
      token.code = static_cast<uint16_t>(value);
      return token;
    }
  }
  return {};
}

}  // namespace

// The low byte is the character itself, so 'a' gives 1E61h and 'A' gives 1E41h with the same scan
// code.
std::optional<uint16_t> TypedKey(char c) {
  auto u = static_cast<unsigned char>(c);
  if (u < 0x20 || u > 0x7E) return {};
  return static_cast<uint16_t>((TypedScan[u - 0x20] << 8) | u);
}

KeyScript ParseKeyScript(std::string_view text) {
  KeyScript script;
  std::size_t i = 0;
  auto blank = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
  while (i < text.size()) {
    if (blank(text[i])) {
      ++i;
      continue;
    }
    if (text[i] == '"') {
      std::size_t close = text.find('"', i + 1);
      if (close == std::string_view::npos) {
        script.error = "unterminated quoted text in key script";
        return script;
      }
      // Nothing escapes a quote inside the text, empty quotes add no token, and a line break
      // between the quotes is refused by TypedKey.
      for (char c : text.substr(i + 1, close - i - 1)) {
        auto code = TypedKey(c);
        if (!code) {
          script.error = "key script text holds a character that cannot be typed";
          return script;
        }
        script.tokens.push_back(ScriptToken{ScriptToken::Kind::Key, *code, 0, {}});
      }
      i = close + 1;
      // A blank or the end must follow, so "ab"ENTER is an error and not two tokens.
      if (i < text.size() && !blank(text[i])) {
        script.error = "key script: text after a closing quote";
        return script;
      }
      continue;
    }
    // A word runs to the next blank, so a screenshot's file name cannot hold one.
    std::size_t end = i;
    while (end < text.size() && !blank(text[end])) ++end;
    std::string_view t = text.substr(i, end - i);
    i = end;
    if (t.substr(0, 5) == "shot:") {
      std::string_view name = t.substr(5);
      // Only the last dot counts, so a.b.png passes; the suffix has to be in lower case.
      auto dot = name.rfind('.');
      std::string_view suffix = dot == std::string_view::npos ? "" : name.substr(dot);
      if (name.empty() || (suffix != ".png" && suffix != ".pbm")) {
        script.error = "key script: shot needs a .png or .pbm file: " + std::string(t);
        return script;
      }
      ScriptToken token;
      token.kind = ScriptToken::Kind::Shot;
      token.shotName = std::string(name);
      script.tokens.push_back(std::move(token));
      continue;
    }
    auto token = KeyToken(t);
    if (!token) {
      script.error = "unknown key token: " + std::string(t);
      return script;
    }
    script.tokens.push_back(*token);
  }
  return script;
}

}  // namespace palmtop
