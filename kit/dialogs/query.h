#pragma once
// The one-call message box: a box centred on the screen with a title, up to
// ten lines of formatted text, optionally a text field, and up to five push
// buttons, any of which may be bound to a function key shown in the
// function-key bar. AskYesNo is the yes/no question built on it.
//
// Buttons are separated by '|'. A button text may begin with '!' (the
// default button; the last one wins); '&' marks its hotkey, 13h a literal
// '&'; a suffix "[Fn]" or "[Fn:label]" (n from 1 to 10) binds function key
// Fn, whose bar label is the given label or the button's own text.

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "kit/dialogs/controls.h"
#include "kit/dialogs/dialogs.h"

constexpr std::size_t QueryBodyCapacity = 1024;  // the formatted body, terminator included
constexpr int16_t QueryLineLimit = 10;
constexpr int16_t QueryButtonLimit = 5;

// Shared by every box, so one box can be up at a time; a box asked for
// while another is up answers DlgCancel at once.
extern Dialog QueryDialog;
extern std::array<DialogControl, 1 + QueryButtonLimit> QueryControls;
extern const std::array<uint16_t, 10> FunctionKeyCodes;

// The body is `format` with its arguments, printf-style, cut to the body's
// capacity, and split into lines at '|'; pieces past the tenth are dropped.
// With a non-empty `editBuffer` the last line is the field's initial text
// and the line before it (if any) the field's label. The field holds its
// whole text, scrolling it when it is wider than the box, and takes no more
// characters than `editBuffer` has room for: its size less one (an initial
// text keeps at most its size less two; a one-byte buffer gets the empty
// text). Its final text is copied into `editBuffer` whatever the outcome.
// Body lines, the title, the label and buttons wider than the screen are
// cut, with "..." at the cut. `title`, `format` and `buttons` may be
// nullptr. Answers the index of the button that ended the box, DlgOk
// (accepted without a button) or DlgCancel.
[[gnu::format(printf, 2, 5)]] int16_t QueryBox(const char* title, const char* format,
                                               std::span<char> editBuffer, const char* buttons,
                                               ...);
// 1 for yes (the Yes button, F3 or F10), 0 for no.
int AskYesNo(const char* question);

// Turns every '|' of `text` into a terminator and stores the pieces' starts
// until `limit` (at most pieces.size()) are stored; answers how many. No text
// or an empty text gives 0.
int16_t SplitAtBars(std::span<char*> pieces, char* text, int16_t limit);
// Cuts the text (in Font10x11) to at most `room` pixels, ending the cut
// with "..." where the dots fit; a text that fits is left alone. With
// `marked`, a hotkey '&' is never left just before the dots.
void CutToWidth(char* text, int32_t room, bool marked = false);
// Fits the buttons' texts into a row `room` pixels wide (each button takes
// its text's width and 8): when they do not fit, the widest are cut, to one
// width that the row just holds, and the narrower ones are kept whole.
void FitButtonRow(std::span<char*> buttons, int32_t room);
// The source without '&', with 13h as '&', ended after its last character
// that is not a space (a text of spaces only keeps them); cut to fit the
// destination. Answers the destination's text.
char* PlainLabel(std::span<char> destination, std::string_view source);
