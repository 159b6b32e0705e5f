#pragma once
// Whole-number option values of the batch tools.

#include <charconv>
#include <string_view>
#include <system_error>

namespace cli {

// True when `text` is a whole number from `low` to `high`, which goes to `out`.
template <typename Number>
bool ParseWhole(std::string_view text, Number low, Number high, Number& out) {
  Number n{};
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
  if (ec != std::errc() || end != text.data() + text.size() || n < low || n > high) return false;
  out = n;
  return true;
}

}  // namespace cli
