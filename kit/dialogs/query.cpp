#include "kit/dialogs/query.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "kit/bars/bars.h"
#include "kit/graphics/graphics.h"
#include "kit/graphics/memory.h"

Dialog QueryDialog;
std::array<DialogControl, 1 + QueryButtonLimit> QueryControls;
const std::array<uint16_t, 10> FunctionKeyCodes = {0x3B00, 0x3C00, 0x3D00, 0x3E00, 0x3F00,
                                                   0x4000, 0x4100, 0x4200, 0x4300, 0x4400};

namespace {

constexpr char LiteralAmpersand = 0x13;
constexpr int16_t KeyBarLeft = 31;
constexpr int16_t KeyBarRight = 639;
constexpr int16_t KeyF9Slot = 8;
constexpr int16_t KeyF10Slot = 9;
constexpr int32_t LargestKeyNumber = 10;

// The widest box whose window and shadow fit on the screen. Texts that
// would make a box wider are cut to fit, so that nothing is drawn outside
// the window whose background was saved; the field's text is never cut, it
// scrolls.
constexpr int32_t MaxBoxWidth = ScreenWidth - 1 - ShadowDx;
constexpr std::string_view Ellipsis = "...";

bool BoxUp = false;

int16_t Width(const char* text) {
  return text == nullptr ? 0 : TextWidthFn(Font10x11, text);
}

// "[Fn]" or "[Fn:label]" at `bracket`: the key number (0 when it is not one
// from 1 to 10) and the label's text, which runs to the ']' or the end.
struct KeyBinding {
  int16_t key = 0;
  std::string_view label;
  bool labelled = false;
};

KeyBinding ReadBinding(const char* bracket) {
  KeyBinding b;
  const char* p = bracket + 2;  // past "[F"
  int32_t n = 0;
  bool digits = false;
  for (; *p >= '0' && *p <= '9'; ++p) {
    digits = true;
    if (n <= LargestKeyNumber) n = n * 10 + (*p - '0');
  }
  if (digits && n >= 1 && n <= LargestKeyNumber) b.key = static_cast<int16_t>(n);
  if (*p == ':') {
    ++p;
    const char* end = std::strchr(p, ']');
    b.label = end != nullptr ? std::string_view(p, static_cast<std::size_t>(end - p))
                             : std::string_view(p);
    b.labelled = true;
  }
  return b;
}

char* MakeLabel(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  char* label = static_cast<char*>(KitAlloc(static_cast<uint16_t>(text.size() + 1)));
  if (label != nullptr) PlainLabel({label, text.size() + 1}, text);
  return label;
}

void TrimTrailingSpaces(char* text) {
  std::size_t n = std::strlen(text);
  while (n > 0 && text[n - 1] == ' ') text[--n] = '\0';
}

DialogControl Control(int16_t x, int16_t y, int16_t width, int16_t height, uint32_t flags,
                      const char* label, ControlProc proc, uint16_t stateSize) {
  DialogControl c;
  c.x = x;
  c.y = y;
  c.width = width;
  c.height = height;
  c.flags = flags;
  c.label = label;
  c.proc = proc;
  c.stateSize = stateSize;
  return c;
}

// Everything one box takes from the heap, released however it ends.
struct QueryBlocks {
  char* body = nullptr;
  char* buttons = nullptr;
  char* title = nullptr;
  std::array<char*, 10> labels{};  // function-key labels
  std::span<uint8_t> strip;        // the screen under the function-key bar

  QueryBlocks() = default;
  QueryBlocks(const QueryBlocks&) = delete;
  QueryBlocks& operator=(const QueryBlocks&) = delete;
  ~QueryBlocks() {
    KitFree(body);
    KitFree(buttons);
    KitFree(title);
    for (char* label : labels) KitFree(label);
    KitFree(strip.data());
  }
};

// One box: its blocks, and the pieces, bindings and size made from them;
// the texts point into the blocks.
struct QueryParts {
  QueryBlocks blocks;
  EditParams fieldParams;

  const char* title = nullptr;
  std::array<char*, QueryLineLimit> lines{};
  int16_t lineCount = 0;
  std::array<char*, QueryButtonLimit> buttons{};
  int16_t buttonCount = 0;
  bool field = false;
  char* initial = nullptr;
  char* fieldLabel = nullptr;

  std::array<int16_t, 10> bound{};  // per function key the button it picks, or -1
  KeyLabels keyLabels{};
  int16_t defaultButton = -1;
  bool wantBar = false;

  int32_t width = 0;
  int32_t height = 0;
};

// Each button takes its text's width and 8.
int32_t ButtonRowWidth(const QueryParts& q) {
  int32_t total = 0;
  for (int16_t i = 0; i < q.buttonCount; ++i)
    total += Width(q.buttons[static_cast<std::size_t>(i)]) + 8;
  return total;
}

// The body formatted and split into lines, the buttons split, and with a
// field its initial text and label taken off the end of the lines.
void TakePieces(QueryParts& q, const char* title, const char* format, bool field,
                const char* buttons, va_list args) {
  QueryBlocks& b = q.blocks;
  if (format != nullptr) {
    b.body = static_cast<char*>(KitAlloc(QueryBodyCapacity));
    if (b.body != nullptr && std::vsnprintf(b.body, QueryBodyCapacity, format, args) < 0)
      b.body[0] = '\0';
  }
  if (buttons != nullptr) b.buttons = KitStrDup(buttons);
  if (title != nullptr) b.title = KitStrDup(title);
  q.title = b.title;
  q.lineCount = SplitAtBars(q.lines, b.body, QueryLineLimit);
  q.buttonCount = SplitAtBars(q.buttons, b.buttons, QueryButtonLimit);
  q.field = field;
  if (field) {
    if (q.lineCount > 0) q.initial = q.lines[static_cast<std::size_t>(--q.lineCount)];
    if (q.lineCount > 0) q.fieldLabel = q.lines[static_cast<std::size_t>(--q.lineCount)];
  }
}

// The default button ('!') and the function keys the buttons name, each
// button's text cut at its "[F".
void BindKeys(QueryParts& q) {
  q.bound.fill(-1);
  q.keyLabels = {};
  q.keyLabels[KeyF9Slot] = "Cancel";
  q.keyLabels[KeyF10Slot] = "OK";
  q.defaultButton = q.buttonCount > 0 ? 0 : -1;
  for (int16_t i = 0; i < q.buttonCount; ++i) {
    char*& text = q.buttons[static_cast<std::size_t>(i)];
    if (text[0] == '!') {
      ++text;
      q.defaultButton = i;
    }
    char* bracket = std::strstr(text, "[F");
    if (bracket == nullptr) continue;
    q.wantBar = true;
    const KeyBinding binding = ReadBinding(bracket);
    *bracket = '\0';
    if (binding.key == 0) continue;
    const auto slot = static_cast<std::size_t>(binding.key - 1);
    q.bound[slot] = i;
    char*& label = q.blocks.labels[slot];
    KitFree(label);
    label = MakeLabel(binding.labelled ? binding.label : std::string_view(text));
    q.keyLabels[slot] = label;
  }
}

// Cuts what the screen cannot hold and sizes the box: the widest of the
// title, the lines, the field and the button row, within MaxBoxWidth.
void Measure(QueryParts& q) {
  const int16_t fh = FontHeightFn(Font10x11);
  const int32_t textRoom = MaxBoxWidth - 8 - 4;
  CutToWidth(q.blocks.title, MaxBoxWidth - 8);
  int32_t textWidth = 0;
  for (int16_t k = 0; k < q.lineCount; ++k) {
    char* line = q.lines[static_cast<std::size_t>(k)];
    CutToWidth(line, textRoom);
    textWidth = std::max<int32_t>(textWidth, Width(line));
  }
  if (q.field) {
    CutToWidth(q.fieldLabel, textRoom / 2, true);
    // The field is as wide as its text where the screen allows; a wider
    // text scrolls in it.
    const int32_t shown = std::min<int32_t>(Width(q.initial), textRoom - Width(q.fieldLabel) - 48);
    textWidth = std::max<int32_t>(textWidth, shown + Width(q.fieldLabel) + 48);
  }
  FitButtonRow(std::span(q.buttons).first(static_cast<std::size_t>(q.buttonCount)),
               MaxBoxWidth - 8);
  q.height = (fh + 4) * q.lineCount + (q.title != nullptr ? fh + 4 : 0) + (q.field ? fh + 6 : 0) +
             (q.buttonCount > 0 ? fh + 12 : 0) + 8;
  q.width = std::max<int32_t>({ButtonRowWidth(q), Width(q.title), textWidth + 4}) + 8;
}

// QueryDialog and its controls: the field (when there is one) below the
// lines, the buttons centred below it.
void Build(QueryParts& q, std::size_t bufferSize) {
  const int16_t fh = FontHeightFn(Font10x11);
  QueryDialog = Dialog{};
  QueryControls = {};
  QueryDialog.width = static_cast<int16_t>(q.width);
  QueryDialog.height = static_cast<int16_t>(q.height);
  QueryDialog.proc = StdDialogProc;
  QueryDialog.initialFocus = q.field ? 0 : q.defaultButton;
  QueryDialog.count = static_cast<int16_t>(q.buttonCount + (q.field ? 1 : 0));
  QueryDialog.controls = std::span(QueryControls).subspan(q.field ? 0 : 1);

  int32_t y = (fh + 4) * q.lineCount + 4;
  if (q.field) {
    QueryControls[0] =
        Control(4, static_cast<int16_t>(y), static_cast<int16_t>(q.width - 12),
                static_cast<int16_t>(fh + 6), 0, q.fieldLabel, EditProc, sizeof(EditState));
    // The field takes what the caller's buffer takes, no more: the text
    // confirmed is the whole text. A field needs room for one character,
    // which a one-byte buffer cannot return.
    q.fieldParams.capacity =
        static_cast<int16_t>(std::clamp<std::size_t>(bufferSize - 1, 1, QueryBodyCapacity));
    QueryControls[0].params = &q.fieldParams;
    y += fh + 6;
  }
  int32_t x = (q.width - ButtonRowWidth(q)) / 2;
  for (int16_t i = 0; i < q.buttonCount; ++i) {
    const char* text = q.buttons[static_cast<std::size_t>(i)];
    const int32_t w = Width(text) + 4;
    QueryControls[static_cast<std::size_t>(i + 1)] =
        Control(static_cast<int16_t>(x), static_cast<int16_t>(y), static_cast<int16_t>(w),
                static_cast<int16_t>(fh + 8), i == q.defaultButton ? CtlDefault : 0, text,
                ButtonProc, sizeof(ButtonState));
    x += w + 4;
  }
}

void ShowKeyBar(QueryParts& q) {
  if (!q.wantBar) return;
  q.blocks.strip = GrGetImage(KeyBarLeft, KeyBarTop, KeyBarRight, KeyBarBottom);
  DrawKeyLabels(q.keyLabels);
}

// The controls made and the field given its initial text; false when the
// controls could not be made.
bool CreateControls(QueryParts& q) {
  if (DialogInit(QueryDialog) == 0) return false;
  if (q.field) {
    if (q.initial != nullptr) TrimTrailingSpaces(q.initial);
    DialogSetValue(QueryDialog, 0, SetValue,
                   static_cast<const char*>(q.initial != nullptr ? q.initial : ""));
  }
  return true;
}

// The window centred on the screen with its controls, then the lines in the
// drawing state the title and the controls left; false without a window.
bool Open(const QueryParts& q) {
  if (DialogOpen(QueryDialog, static_cast<int16_t>((ScreenWidth - q.width) / 2),
                 static_cast<int16_t>((ScreenHeight - q.height) / 2), q.title) == 0)
    return false;
  const int16_t fh = FontHeightFn(Font10x11);
  for (int16_t k = 0; k < q.lineCount; ++k)
    WindowText(QueryDialog.window, 4, static_cast<int16_t>((fh + 4) * k + 4),
               q.lines[static_cast<std::size_t>(k)]);
  return true;
}

// Keys until a final result, a bound function key counting as its button.
// Answers the engine's result (control indexes count the field).
int16_t Loop(const QueryParts& q) {
  int16_t r = DlgCancel;
  do {
    uint16_t key = 0;
    r = DialogStep(QueryDialog, &key);
    for (std::size_t k = 0; k < q.bound.size(); ++k) {
      if (q.bound[k] >= 0 && key == FunctionKeyCodes[k])
        r = static_cast<int16_t>(q.bound[k] + (q.field ? 1 : 0));
    }
  } while (r < 0 && r != DlgOk && r != DlgCancel);
  return r;
}

// The box closed, the records left pointing at nothing of this box, and
// the function-key bar as it was.
void Restore(QueryParts& q) {
  DialogClose(QueryDialog);
  for (DialogControl& c : QueryControls) {
    c.label = nullptr;
    c.params = {};
  }
  if (!q.blocks.strip.empty()) GrPutImage(KeyBarLeft, KeyBarTop, RuleReplace, q.blocks.strip);
}

int16_t Run(const char* title, const char* format, std::span<char> editBuffer, const char* buttons,
            va_list args) {
  QueryParts q;
  TakePieces(q, title, format, !editBuffer.empty(), buttons, args);
  BindKeys(q);
  Measure(q);
  Build(q, editBuffer.size());
  ShowKeyBar(q);
  int16_t r = DlgCancel;
  if (CreateControls(q)) {
    if (Open(q)) r = Loop(q);
    // The caller gets the field's text however the box ended.
    if (q.field) DialogGetValue(QueryDialog, 0, 0, editBuffer);
  }
  Restore(q);
  return static_cast<int16_t>(q.field && r > 0 ? r - 1 : r);
}

}  // namespace

void ResetDialogsState() {
  InsertMode = 1;
  QueryDialog = Dialog{};
  QueryControls = {};
  BoxUp = false;
}

int16_t QueryBox(const char* title, const char* format, std::span<char> editBuffer,
                 const char* buttons, ...) {
  if (BoxUp) return DlgCancel;
  BoxUp = true;
  va_list args;
  va_start(args, buttons);
  const int16_t result = Run(title, format, editBuffer, buttons, args);
  va_end(args);
  BoxUp = false;
  return result;
}

int AskYesNo(const char* question) {
  const int16_t r = QueryBox(question, " ", {}, " &Yes [F3]| &No  [F6]");
  return r == 0 || r == DlgOk ? 1 : 0;
}

int16_t SplitAtBars(std::span<char*> pieces, char* text, int16_t limit) {
  if (text == nullptr || *text == '\0') return 0;
  const auto most = static_cast<int16_t>(
      std::min<std::size_t>(static_cast<std::size_t>(std::max<int16_t>(limit, 0)), pieces.size()));
  int16_t stored = 0;
  char* start = text;
  for (char* p = text;; ++p) {
    const bool end = *p == '\0';
    if (*p == '|' || end) {
      if (stored < most) pieces[static_cast<std::size_t>(stored++)] = start;
      if (end) break;
      *p = '\0';
      start = p + 1;
    }
  }
  return stored;
}

char* PlainLabel(std::span<char> destination, std::string_view source) {
  if (destination.empty()) return nullptr;
  std::size_t n = 0;
  std::size_t lastNonSpace = 0;  // length up to the last character that is not a space
  for (char c : source) {
    if (c == '&') continue;
    if (n + 1 >= destination.size()) break;
    if (c == LiteralAmpersand) c = '&';
    destination[n++] = c;
    if (c != ' ') lastNonSpace = n;
  }
  if (lastNonSpace > 0) n = lastNonSpace;
  destination[n] = '\0';
  return destination.data();
}

void CutToWidth(char* text, int32_t room, bool marked) {
  if (text == nullptr || Width(text) <= room) return;
  const std::string_view whole(text);
  const int32_t dots = TextWidthFn(Font10x11, Ellipsis);
  // The longest head that leaves room for the dots within the text's bytes.
  std::size_t n = whole.size() > Ellipsis.size() ? whole.size() - Ellipsis.size() : 0;
  while (n > 0 && TextWidthFn(Font10x11, whole.substr(0, n)) + dots > room) --n;
  // A hotkey mark left last would mark the first dot.
  if (marked && n > 0 && text[n - 1] == '&') --n;
  if (dots <= room && n + Ellipsis.size() <= whole.size()) {
    std::copy(Ellipsis.begin(), Ellipsis.end(), text + n);
    text[n + Ellipsis.size()] = '\0';
    return;
  }
  // Not even the dots fit: as much of the text as does.
  n = whole.size();
  while (n > 0 && TextWidthFn(Font10x11, whole.substr(0, n)) > room) --n;
  text[n] = '\0';
}

void FitButtonRow(std::span<char*> buttons, int32_t room) {
  std::array<int32_t, QueryButtonLimit> widths{};
  const std::size_t m = std::min(buttons.size(), widths.size());
  int32_t total = 0;
  for (std::size_t i = 0; i < m; ++i) {
    widths[i] = Width(buttons[i]);
    total += widths[i] + 8;
  }
  if (total <= room) return;
  // The narrowest labels keep their width; the rest share what is left
  // equally, so only the widest are cut, and only as far as needed.
  std::sort(widths.begin(), widths.begin() + static_cast<std::ptrdiff_t>(m));
  int32_t left = room - 8 * static_cast<int32_t>(m);
  int32_t cap = 0;
  for (std::size_t k = 0; k < m; ++k) {
    const auto sharing = static_cast<int32_t>(m - k);
    if (widths[k] * sharing >= left) {
      cap = std::max<int32_t>(left / sharing, 0);
      break;
    }
    left -= widths[k];
  }
  for (std::size_t i = 0; i < m; ++i) CutToWidth(buttons[i], cap, true);
}
