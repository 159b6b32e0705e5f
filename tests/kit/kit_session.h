#pragma once
// A virtual palmtop of the test's own for the kit and the gallery: a session
// with drive C: in a fresh temporary folder, the graphics service resident,
// and every piece of kit state back at its program-start value.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "kit/bars/bars.h"
#include "kit/config/config.h"
#include "kit/graphics/graphics.h"
#include "kit/graphics/memory.h"
#include "kit/graphics/start.h"
#include "kit/keys/keys.h"
#include "palmtop/dos.h"
#include "palmtop/keyboard.h"
#include "palmtop/session.h"

namespace kittest {

namespace fs = std::filesystem;

class KitSession : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "kit_session.XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    temp_ = pattern;
    c_ = temp_ / "c";
    fs::create_directories(c_);
    ASSERT_TRUE(owner_.ok());
    ASSERT_TRUE(palmtop::dos::MapDrive(session().drives, 'C', c_.string()));
    palmtop::SetSessionForTesting(&session());
    ResetKit();
  }
  void TearDown() override {
    FreeConfig();
    palmtop::SetSessionForTesting(nullptr);
    std::error_code ignored;
    fs::remove_all(temp_, ignored);
  }

  // The layers this session's tests link; the layers above reset their own
  // in their fixtures.
  static void ResetKit() {
    FreeConfig();
    ResetGraphicsState();
    ResetKeysState();
    ResetBarsState();
  }

  palmtop::Session& session() { return owner_.session(); }
  palmtop::Screen& screen() { return session().screen; }
  const fs::path& drive() const { return c_; }

  // Writes a file below drive C:, making its directories.
  void Write(const std::string& relative, std::string_view bytes) {
    const fs::path path = c_ / relative;
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }

  void PostKey(uint16_t code) {
    palmtop::SessionLock lock(session());
    palmtop::PostKey(session(), code, 0);
  }

  bool Pixel(int x, int y) { return palmtop::PixelAt(screen().pixels, x, y); }
  int Ink(int x1, int y1, int x2, int y2) {
    int n = 0;
    for (int y = y1; y <= y2; ++y)
      for (int x = x1; x <= x2; ++x) n += Pixel(x, y) ? 1 : 0;
    return n;
  }
  // Drawing calls the service has taken so far.
  uint32_t Calls() { return session().screenSerial; }

 private:
  palmtop::SessionOwner owner_;
  fs::path temp_, c_;
};

}  // namespace kittest
