#pragma once
// All keyboard input of the kit: the BIOS keyboard, with a stack of pushed
// key sequences delivered before any real key, and the test for the
// palmtop's clipboard service.

#include <array>
#include <cstdint>
#include <span>

// Key codes: scan code high, ASCII low. The kit compares a key that has a
// character code on its character code alone, so the ASCII keys are given
// here as their low byte.
constexpr uint16_t KeyEnter = 0x000D;
constexpr uint16_t KeyEsc = 0x001B;
constexpr uint16_t KeyTab = 0x0009;
constexpr uint16_t KeyBackspace = 0x0008;
constexpr uint16_t KeySpace = 0x0020;
constexpr uint16_t KeyShiftTab = 0x0F00;
constexpr uint16_t KeyF1 = 0x3B00;
constexpr uint16_t KeyF2 = 0x3C00;
constexpr uint16_t KeyF3 = 0x3D00;
constexpr uint16_t KeyF4 = 0x3E00;
constexpr uint16_t KeyF5 = 0x3F00;
constexpr uint16_t KeyF6 = 0x4000;
constexpr uint16_t KeyF7 = 0x4100;
constexpr uint16_t KeyF8 = 0x4200;
constexpr uint16_t KeyF9 = 0x4300;
constexpr uint16_t KeyF10 = 0x4400;
constexpr uint16_t KeyShiftF1 = 0x5400;
constexpr uint16_t KeyAltF10 = 0x7100;
constexpr uint16_t KeyHome = 0x4700;
constexpr uint16_t KeyUp = 0x4800;
constexpr uint16_t KeyPageUp = 0x4900;
constexpr uint16_t KeyLeft = 0x4B00;
constexpr uint16_t KeyRight = 0x4D00;
constexpr uint16_t KeyEnd = 0x4F00;
constexpr uint16_t KeyDown = 0x5000;
constexpr uint16_t KeyPageDown = 0x5100;
constexpr uint16_t KeyIns = 0x5200;
constexpr uint16_t KeyDel = 0x5300;
// Alt with an arrow, on keyboards that give these codes (the editor's and
// the saver's fast keys).
constexpr uint16_t KeyAltUp = 0x9800;
constexpr uint16_t KeyAltLeft = 0x9B00;
constexpr uint16_t KeyAltRight = 0x9D00;
constexpr uint16_t KeyAltDown = 0xA000;
constexpr uint16_t KeyMenu = 0xC800;
constexpr uint16_t KeyCut = 0xD400;
constexpr uint16_t KeyCopy = 0xD500;
constexpr uint16_t KeyPaste = 0xD600;

// A key as the kit compares it: its ASCII code when it has one, else the
// whole code.
constexpr uint16_t KeyCompareCode(uint16_t key) {
  return (key & 0xFF) != 0 ? (key & 0xFF) : key;
}

constexpr int KeyStackSlots = 10;

// Pending pushed sequences; the newest is on top. A slot holds the unread
// rest of its sequence; a sequence ends at its first 0 word or at the end of
// its span.
struct KeyStackRecord {
  std::array<std::span<const uint16_t>, KeyStackSlots> slots{};
  int16_t top = -1;
};
extern KeyStackRecord KeyStack;
// No sequence pending, as at program start.
void ResetKeysState();

// Pushes `sequence`, which is not copied and must stay unchanged until read
// to its end. An eleventh pending sequence ends the program with status -1,
// without a message.
void QueueKeys(std::span<const uint16_t> sequence);
// The next pushed key, else waits for a BIOS key; after a BIOS key the whole
// drawing state is sent again.
uint16_t ReadKey();
// 1 when ReadKey would answer at once.
int KeyAvailable();
// 1 when the clipboard service's vectors 7Eh and 7Fh are both installed.
int ClipboardPresent();
