/*
 * Moves plain text between the program and the system clipboard through one service call that
 * takes a function code and an argument record. Both directions check for the service, open it, do
 * their transfer and close it again, also when a step after opening is refused.
 */
#include <algorithm>

#include "kit/dialogs/controls.h"
#include "kit/keys/keys.h"
#include "platform/clipboard.h"

namespace {

uint16_t Call(uint16_t function, std::string_view name = {}) {
  platform::ClipboardArgs args;
  args.name = name;
  return platform::ClipboardCall(function, args);
}

}  // namespace

void ClipboardCopy(std::string_view text) {
  if (ClipboardPresent() == 0) return;
  if (Call(platform::ClipOpen) != 0) return;
  if (Call(platform::ClipBeginWrite, ClipboardOwner) != 0) {
    // The clipboard is already open here, so it must be closed before giving up.
    Call(platform::ClipClose);
    return;
  }
  Call(platform::ClipBeginRepresentation, ClipboardText);
  platform::ClipboardArgs write;
  write.data = {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
  platform::ClipboardCall(platform::ClipWriteData, write);
  Call(platform::ClipEndRepresentation);
  Call(platform::ClipClose);
}

int ClipboardPaste(std::span<char> buffer, uint16_t limit) {
  if (buffer.empty() || ClipboardPresent() == 0) return 0;
  if (Call(platform::ClipOpen) != 0) return 0;
  uint16_t index = 0;
  uint16_t size = 0;
  platform::ClipboardArgs find;
  find.name = ClipboardText;
  find.indexOut = &index;
  find.sizeOut = &size;
  if (platform::ClipboardCall(platform::ClipFindRepresentation, find) != 0) {
    Call(platform::ClipClose);
    return 0;
  }
  // One byte is kept back for the terminator: limit 30, size 25 and a buffer of 21 give min(30,
  // 25, 20) = 20, with the terminator at index 20.
  const std::size_t count = std::min<std::size_t>({limit, size, buffer.size() - 1});
  platform::ClipboardArgs read;
  read.buffer = {reinterpret_cast<uint8_t*>(buffer.data()), count};
  read.index = index;
  read.offset = 0;
  const uint16_t failed = platform::ClipboardCall(platform::ClipReadData, read);
  Call(platform::ClipClose);
  if (failed != 0) return 0;
  buffer[count] = '\0';
  return 1;
}
