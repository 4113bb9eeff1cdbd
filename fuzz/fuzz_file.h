// Shared by the fuzz targets: the input as a file the loaders can open (they read
// by name), in a directory of this process's own; fatal reports that return instead
// of ending the process, as the loaders must survive a hook that returns; a headless
// screen in the graphics mode to draw what was loaded.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "gfx/graphics.h"
#include "platform/headless_platform.h"
#include "support/utils.h"

inline std::string InputFile(const uint8_t *data, size_t size, const char *name) {
  static const std::filesystem::path dir = [] {
    std::string t = (std::filesystem::temp_directory_path() / "zirpel-fuzz-XXXXXX").string();
    if (!mkdtemp(t.data())) std::abort();
    return std::filesystem::path(t);
  }();
  const std::string path = (dir / name).string();
  std::FILE *f = std::fopen(path.c_str(), "wb");
  if (!f || std::fwrite(data, 1, size, f) != size || std::fclose(f) != 0) std::abort();
  return path;
}

inline void IgnoreFatalError(const std::string &, bool) {}

inline void StartScreen() {
  static NHeadlessPlatform machine;
  static const bool started = [] {
    Platform = &machine;
    InitGraphics();
    SetVideoMode(Mode320x200x16);
    return true;
  }();
  (void)started;
}
