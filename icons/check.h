#pragma once
// The answer of every check and conversion in this layer.

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

namespace icons {

constexpr int16_t Accepted = 0;
constexpr int16_t Refused = -1;

// `result` is Accepted (0) or Refused (-1); `message` is the refusal's text
// as the user sees it, empty when accepted. Messages are static strings.
struct Check {
  int16_t result = Accepted;
  std::string_view message;
  constexpr bool ok() const { return result == Accepted; }
};

constexpr Check Accept() {
  return {};
}
constexpr Check Refuse(std::string_view message) {
  return {Refused, message};
}

// The answer of the readers of icon files and pictures of any kind, whose
// refusals name what they found ("icon entry 2 reaches past the end of the
// file"): the same two results, the message held by value.
struct Verdict {
  int16_t result = Accepted;
  std::string message;
  bool ok() const { return result == Accepted; }
};

inline Verdict Refusal(std::string message) {
  return {Refused, std::move(message)};
}

// The refusals' texts. The two "cannot be opened" texts belong to the callers
// that open files; they live here so every program words them alike.
constexpr std::string_view MessageIcnNotFound = "File does not exist";
constexpr std::string_view MessageIcoNotFound = "No such file or directory";
constexpr std::string_view MessageInvalidSize = "Invalid icon file size";
constexpr std::string_view MessageInvalidFile = "Invalid icon file";
// A palmtop icon file that cannot be made, or whose 200 bytes cannot all be
// written.
constexpr std::string_view MessageCannotCreate = "Could not create file";
constexpr std::string_view MessageCannotWrite = "Could not write file";

}  // namespace icons
