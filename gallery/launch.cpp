#include "gallery/launch.h"

// Placeholders until the launch commands are written; the keys do nothing.
void RunEditor(int) {}
void RunBrowser() {}
void RunSaver() {}
