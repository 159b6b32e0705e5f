// Choosing the front-end, and loading the window's module when a window is
// to open.
#include <dlfcn.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>

#include "launcher/front_end.h"
#include "launcher/png_module.h"

namespace palmtop {

namespace {

// Null until OpenWindow has opened a display; RunWindow takes null to mean headless.
const WindowModule* window = nullptr;

// A variable set to the empty string counts as unset.
bool Set(const char* variable) {
  const char* value = std::getenv(variable);
  return value != nullptr && *value != '\0';
}

// Called only in the branch built with PALMTOP_WINDOW_MODULE, hence the attribute. DISPLAY wins
// when both are set; OpenWindow has already checked that at least one is.
[[maybe_unused]] const char* DisplayName() {
  return Set("DISPLAY") ? std::getenv("DISPLAY") : std::getenv("WAYLAND_DISPLAY");
}

void NoDisplayNotice() {
  std::fputs(
      "palmtop: no display found (neither DISPLAY nor WAYLAND_DISPLAY is set), so it runs "
      "headless.\n"
      "palmtop: give keys with --keys 'RIGHT ENTER' or --keys-file FILE, and see the screen with\n"
      "palmtop: --screenshot FILE.png or shot:FILE.png tokens in the keys (--headless: no "
      "notice).\n",
      stderr);
}

}  // namespace

// `self` is used as a directory: with /usr/bin, the installed layout is taken when
// /usr/bin/../libexec/mosak/cgagraph exists, otherwise the paths follow the build tree. Only the
// loader is probed, so the other paths may name files that are absent.
Layout FindLayout(const std::string& self) {
  Layout layout;
  const std::string libexec = self + "/../libexec/mosak";
  if (access((libexec + "/cgagraph").c_str(), F_OK) == 0) {
    layout.installed = true;
    layout.loader = libexec + "/cgagraph";
    layout.windowModule = libexec + "/" + WindowModuleFile;
    layout.pngModule = libexec + "/" + PngModuleFile;
    layout.demoData = self + "/../share/mosak/demo";
    layout.programDrive = libexec + "/programs";
  } else {
    layout.loader = self + "/cgagraph";
    layout.windowModule = self + "/" + WindowModuleFile;
    layout.pngModule = self + "/" + PngModuleFile;
    layout.demoData = self + "/../demo";
    layout.programDrive = self + "/../programs";
  }
  return layout;
}

// Answers true only once the module has opened the display. Every other outcome is false, leaves
// `window` as it was, and puts a notice on stderr unless headless was asked for.
bool OpenWindow(const LaunchOptions& options, const Layout& layout) {
  if (options.headless) return false;
  if (!Set("DISPLAY") && !Set("WAYLAND_DISPLAY")) {
    NoDisplayNotice();
    return false;
  }
#ifndef PALMTOP_WINDOW_MODULE
  (void)layout;
  std::fputs("palmtop: no window, this palmtop is built without one; running headless\n", stderr);
  return false;
#else
  // Never unloaded: the desktop's libraries keep threads and handlers.
  void* module = dlopen(layout.windowModule.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (module == nullptr) {
    std::fprintf(stderr,
                 "palmtop: no window, the window front-end cannot be loaded (%s); "
                 "running headless\n",
                 dlerror());
    return false;
  }
  using Entry = const WindowModule* (*)();
  auto entry = reinterpret_cast<Entry>(dlsym(module, WindowModuleEntry));
  // A library that lacks the entry symbol, or whose entry answers null, is refused before its
  // `open` is reached.
  if (entry == nullptr || entry() == nullptr) {
    std::fprintf(stderr, "palmtop: no window, %s is not the window front-end; running headless\n",
                 layout.windowModule.c_str());
    return false;
  }
  // Zeroed, so a module that writes no reason leaves an empty string and the notice omits the
  // brackets.
  std::array<char, 256> reason{};
  if (!entry()->open(reason)) {
    std::string error = reason.data();
    if (!error.empty()) error = " (" + error + ")";
    std::fprintf(stderr,
                 "palmtop: no window, the display %s cannot be opened%s; running headless\n",
                 DisplayName(), error.c_str());
    return false;
  }
  // Set last, after `open` succeeded, so RunWindow never runs a module whose display failed to
  // open.
  window = entry();
  return true;
#endif
}

int RunWindow(Session& session, Program& program, const LaunchOptions& options) {
  if (window == nullptr) return RunHeadless(session, program, options);
  return window->run(session, program, options);
}

}  // namespace palmtop
