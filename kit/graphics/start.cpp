/*
 * Sets up the graphics service and the default drawing state for a program and takes them down
 * again. KitStart records in KitLoadedService that it ran the loader, and KitStop goes by that
 * mark. Running out of memory ends in AbortWithMessage, under the default hook.
 */
#include "kit/graphics/start.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "kit/graphics/graphics.h"
#include "platform/bios.h"
#include "platform/dos.h"

uint16_t PalmtopModel = 0;
uint16_t KitLoadedService = 0;

namespace {

constexpr const char* LoaderVariable = "CGAGRAPH";

// Runs the loader that CGAGRAPH names, if any; its result is not looked at.
void RunLoader() {
  const char* loader = platform::dos::GetEnv(LoaderVariable);
  if (loader == nullptr) return;
  const std::string args[] = {loader};
  platform::dos::Exec(loader, args);
}

}  // namespace

void ResetGraphicsState() {
  GrState = {};
  DrawNest = 0;
  DrawTextFn = DefaultDrawText;
  TextWidthFn = DefaultTextWidth;
  FontHeightFn = DefaultFontHeight;
  PalmtopModel = 0;
  KitLoadedService = 0;
  SetMemFailHook(MemFailAbort);
}

uint16_t DetectPalmtopModel() {
  platform::Registers r;
  GrCall(platform::SystemInterrupt, platform::IdentifyCall, 0, 0, 0, &r);
  if (r.bx != platform::PalmtopSignature) return 0;
  if (r.cx == platform::Hp95Version) return 95;
  // The 100 and the 200 report the same version in CX; the high byte of DX tells them apart.
  if (r.cx == platform::Hp100Version) return platform::High(r.dx) != 0 ? 200 : 100;
  return 0;
}

int KitStart(int full) {
  if (full != 0 && !GrServicePresent()) {
    if (platform::dos::GetEnv(LoaderVariable) != nullptr) {
      RunLoader();
      KitLoadedService = 1;
    }
  }
  PalmtopModel = DetectPalmtopModel();
  // A failed load shows up here, as GrEnterGraphics probes the service again. KitLoadedService
  // stays 1 even then, so KitStop still runs the loader.
  if (full != 0 && GrEnterGraphics() == 0) return 0;
  GrSetColor(1);
  GrSetRule(RuleReplace);
  GrSetLineType(LineSolid);
  GrSelectFont(Font10x11);
  GrMoveTo(0, 0);
  return 1;
}

void KitStop(int full) {
  if (full != 0) GrLeaveGraphics();
  if (KitLoadedService != 0) RunLoader();
}

void AbortWithMessage(std::string_view text, int status) {
  // Text mode comes before the message; without the service no mode call is made.
  GrLeaveGraphics();
  std::fprintf(stderr, "Fatal error: %.*s\n", static_cast<int>(text.size()), text.data());
  std::exit(status);
}

// Beside the fatal exit it takes, so that memory needs nothing above it.
uint16_t MemFailAbort(uint16_t) {
  AbortWithMessage("VokMemFail: Out of memory !", 99);
}
