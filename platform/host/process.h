#pragma once
// What the host implementation knows of the calling program.

#include <string>

#include "palmtop/session.h"

namespace platform::host {

// Argument 0 of this process as it was started (a DOS path in a session).
const std::string& ProgramPath();
// The last component of ProgramPath(), for the trace.
const std::string& ProgramName();

// The session this program runs in, or nullptr. A session that fails its
// checks ends the program (status 125) instead.
palmtop::Session* CurrentSession();

// Appends one line to the session's trace file, when there is one: the
// calling program's name, a blank, then the formatted text. Each line is
// written with one write, so lines of several programs never mix.
void Trace(const char* format, ...) __attribute__((format(printf, 1, 2)));
bool Tracing();
// The same for `session`, which CurrentSession() answered just now: a call
// that has its session need not fetch and check it again.
bool Tracing(const palmtop::Session* session);

}  // namespace platform::host
