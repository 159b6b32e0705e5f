/*
 * Delivers keys from a stack of pushed sequences first and from the BIOS keyboard once that stack
 * is empty. ReadKey consumes the newest sequence and drops finished ones, while KeyAvailable scans
 * the same stack without changing it. PalmtopModel selects the extended BIOS calls, so the model
 * should be detected before keys are read.
 */
#include "kit/keys/keys.h"

#include <cstdlib>

#include "kit/graphics/graphics.h"
#include "kit/graphics/start.h"
#include "platform/clipboard.h"
#include "platform/keyboard.h"
#include "platform/registers.h"

KeyStackRecord KeyStack;

void ResetKeysState() {
  KeyStack = {};
}

namespace {

constexpr uint8_t ClipboardVectors[] = {0x7E, 0x7F};
constexpr uint8_t IretOpcode = 0xCF;

bool Extended() {
  return PalmtopModel != 0;
}

}  // namespace

void QueueKeys(std::span<const uint16_t> sequence) {
  if (KeyStack.top >= KeyStackSlots - 1) std::exit(-1);
  ++KeyStack.top;
  KeyStack.slots[static_cast<std::size_t>(KeyStack.top)] = sequence;
}

uint16_t ReadKey() {
  while (KeyStack.top >= 0) {
    auto& rest = KeyStack.slots[static_cast<std::size_t>(KeyStack.top)];
    const uint16_t code = rest.empty() ? 0 : rest.front();
    if (!rest.empty()) rest = rest.subspan(1);
    if (code != 0) return code;
    rest = {};
    --KeyStack.top;
  }
  platform::Registers r;
  const uint16_t key = GrCall(
      platform::KeyboardInterrupt,
      platform::Word(Extended() ? platform::KeyboardReadExtended : platform::KeyboardRead, 0), 0, 0,
      0, &r);
  GrRestoreState(GrState);
  return key;
}

int KeyAvailable() {
  for (int16_t slot = KeyStack.top; slot >= 0; --slot) {
    const auto& rest = KeyStack.slots[static_cast<std::size_t>(slot)];
    // A sequence such as {KeyUp, 0} stays on the stack as {0} after its last key, until the next
    // ReadKey pops it. Such a slot holds no key, so the search goes on below it.
    if (!rest.empty() && rest.front() != 0) return 1;
  }
  const uint16_t flags = platform::KeyCheckStub(
      platform::Word(Extended() ? platform::KeyboardCheckExtended : platform::KeyboardCheck, 0));
  return (flags & platform::ZeroFlag) != 0 ? 0 : 1;
}

int ClipboardPresent() {
  for (uint8_t number : ClipboardVectors) {
    const platform::FarVector v = platform::ReadInterruptVector(number);
    // A null vector or one that points straight at an IRET has no service behind it.
    if ((v.offset == 0 && v.segment == 0) || v.firstByte == IretOpcode) return 0;
  }
  return 1;
}
