#include "app/startup.h"

#include <chrono>
#include <filesystem>
#include <memory>

#include "app/desktop.h"
#include "engine/settings.h"
#include "gfx/graphics.h"
#include "gui/filedialog.h"
#include "gui/toolkit.h"
#include "platform/platform.h"
#include "platform/sdl_platform.h"
#include "stats/statistics.h"
#include "support/ems.h"
#include "support/mouse.h"
#include "support/utils.h"

namespace {
// The machine the program runs on; a test may have installed its own platform first.
std::unique_ptr<NPlatform> OwnPlatform;
} // namespace

// One function per step, in the order they run: the order is observable (expanded
// memory before anything is drawn, the defaults before the statistics file).

void StartModules() {
  // Run-time support: the platform (window, keyboard, clock, speaker) comes first.
  // Without a display it stays absent and switching to the graphics screen fails
  // with the video mode's own message.
  if (!Platform) {
    OwnPlatform = CreateSdlPlatform();
    Platform = OwnPlatform.get();
  }
  // Expanded memory; without it the program ends here, before the screen changes.
  InitEms();
  InitUtilities();
  InitGraphics();
  InitMouse();
  // The toolkit: its fatal-error reporter, "system.chr", "std256.spr".
  InitGui();
  InitFileDialog();
  InitTrainer();
}

void InitTrainer() {
  ResetStatistics();
  SetDefaultSettings();
}

void SeedFromClock() {
  if (Platform) {
    SeedRandom(Platform->TimeSeed());
    return;
  }
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  SeedRandom(
      static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::microseconds>(now).count()));
}

void StartGraphics() {
  SetVideoMode(Mode320x200x16);
}

void StartMouse() {
  MouseStart();
}

void LoadStatsFile(const std::filesystem::path &directory) {
  // Fixed once as an absolute path, so the save at the end reaches the directory the
  // program started in whatever the current directory is by then.
  std::error_code ec;
  const std::filesystem::path file = std::filesystem::absolute(directory / "ZIRPEL.STS", ec);
  if (ec) RunTimeError(IoErrorNumber(ec.value(), false), "ZIRPEL.STS (" + ec.message() + ")");
  StatsFileName = file.lexically_normal().string();
  LoadStatistics();
}

void RunDesktop() {
  RunMainDesktop();
}

void SaveStatsFile() {
  // The user's data directory may not exist before the first save.
  std::error_code ec;
  std::filesystem::create_directories(std::filesystem::path(StatsFileName).parent_path(), ec);
  SaveStatistics();
}

void StopMouse() {
  MouseStop();
}

void StopGraphics() {
  SetVideoMode(TextMode);
}

int RunProgram(const std::filesystem::path &statsDirectory) {
  StartModules();
  SeedFromClock();
  StartGraphics();
  StartMouse();
  LoadStatsFile(statsDirectory);
  RunDesktop();
  SaveStatsFile();
  StopMouse();
  StopGraphics();
  return 0;
}
