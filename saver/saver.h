#pragma once
// The icon saver's program: start-up, the key loop and the commands. It runs
// in a palmtop session and is started by the gallery (F8) with no argument;
// with a picture's path as argument 1 it opens that picture at once.

#include <cstdint>
#include <string>

#include "kit/keys/keys.h"
#include "saver/picture.h"
#include "saver/screen.h"

// Key codes the saver adds to the kit's: Ctrl or Alt with an arrow moves
// the frame by eight pixels.
constexpr uint16_t KeyCtrlLeft = 0x7300;
constexpr uint16_t KeyCtrlRight = 0x7400;
constexpr uint16_t KeyCtrlUp = 0x8D00;
constexpr uint16_t KeyCtrlDown = 0x9100;
constexpr int32_t FastStep = 8;
// Ctrl with Home, End, PgUp or PgDn moves the frame by a page of the view;
// - and + (or =) zoom out and in, as F7 and F8 do.
constexpr uint16_t KeyCtrlHome = 0x7700;
constexpr uint16_t KeyCtrlEnd = 0x7500;
constexpr uint16_t KeyCtrlPageUp = 0x8400;
constexpr uint16_t KeyCtrlPageDown = 0x7600;
constexpr uint16_t KeyMinus = 0x002D;
constexpr uint16_t KeyPlus = 0x002B;
constexpr uint16_t KeyEquals = 0x003D;

// The whole state between two keys.
struct SaverSession {
  SaverPicture picture;
  SaverView view;
  std::string programPath;  // argument 0, where the gallery's configuration is looked for
  std::string pictureName;  // the open picture's path, as given
  std::string folder;       // the folder the open dialog lists
  std::string status;       // the top bar's text until the next key
  int saved = 0;            // icons written in this run
};
extern SaverSession Saver;

// What a key did: the loop goes on, or the saver ends.
constexpr int SaverGoesOn = 0;
constexpr int SaverEnds = 1;

int SaverDispatch(uint16_t key);
// Opens the picture at `path`, or notices why not and keeps what was open;
// answers 1 when it was opened.
int SaverOpen(const std::string& path);
// Asks for a picture and opens it; answers 1 when one was opened.
int SaverAskPicture();
// Asks for a name and writes the framed part; answers 1 when written.
int SaverSave();
void SaverHelp();
// Sets up the session from the arguments; answers 1 when a picture is open.
int SaverStart(int argc, char** argv);
void SaverLoop();
int SaverMain(int argc, char** argv);
