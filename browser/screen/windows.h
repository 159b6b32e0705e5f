#pragma once
// Window slots with saved backgrounds, the frame styles, the title and key
// bars, and the key read that every wait for the user goes through.

#include <cstdint>
#include <optional>
#include <string_view>

namespace looksee {

constexpr int WindowSlotCount = 12;
constexpr int AppSlot = 1;    // every window of the application
constexpr int DropSlot = 10;  // the pull-down menu
constexpr int BarSlot = 11;   // the menu bar

// 0: one outline, 8x8 title; 1: double outline, 10x11 title; 2: thick border,
// no shadow, 10x11 title.
void ScrFrame(int style, int16_t x1, int16_t y1, int16_t x2, int16_t y2,
              std::optional<std::string_view> title = std::nullopt);
// Saves the screen under the window and its shadow into the slot, then draws
// the frame. 0, or 1 when no memory could be had: nothing drawn, slot unchanged.
// Opening a slot that is open already is refused with 1.
int ScrWindowOpen(int slot, int style, int16_t x1, int16_t y1, int16_t x2, int16_t y2,
                  std::optional<std::string_view> title = std::nullopt);
// Puts the saved screen back and frees it. A slot that is not open (its open
// failed) is left alone: nothing drawn, nothing freed.
void ScrWindowClose(int slot);
bool ScrWindowIsOpen(int slot);

void ScrTitleBar(std::string_view text);
// Leaves rule 3 and font 0A0Bh set.
void ScrKeyBar(std::string_view text);

// The last key read by ScrGetKey; the menu and dialogs also write them to feed
// a key on to the next step.
extern uint8_t LastKeyChar;
extern uint8_t LastKeyScan;

// Waits for a key (INT 16h AH = 00h), sends the drawing state again, records
// the key in LastKeyChar/LastKeyScan and returns it (scan * 256 + ASCII).
uint16_t ScrGetKey();
// The BIOS check that matches ScrGetKey's read (INT 16h AH = 01h): true when
// a key waits that the read would hand over.
bool ScrKeyWaiting();

}  // namespace looksee
