#include "app/startup.h"

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

#include "app/desktop.h"
#include "app/extras.h"
#include "course/course.h"
#include "engine/settings.h"
#include "gfx/graphics.h"
#include "gui/filedialog.h"
#include "gui/toolkit.h"
#include "platform/ending.h"
#include "platform/platform.h"
#include "stats/sidefile.h"
#include "stats/statistics.h"
#include "stats/statsfile.h"
#include "support/catalogue.h"
#include "support/ems.h"
#include "support/mouse.h"
#include "support/utils.h"

namespace fs = std::filesystem;

namespace {
// The machine the program runs on; a test may have installed its own platform first.
std::unique_ptr<NPlatform> OwnPlatform;
// Whether this run writes the statistics file at its end (not while another copy of
// the program uses it), and what the user is told about the file before the desktop
// runs.
bool SaveAtEnd = false;
std::string StatsNotice;
bool NoStatsFileAtStart = false;
} // namespace

// One function per step, in the order they run: the order is observable (expanded
// memory before anything is drawn, the defaults before the statistics file).

void StartModules() {
  // Run-time support: the platform (window, keyboard, clock, speaker) comes first.
  // Without a display it stays absent and switching to the graphics screen fails
  // with the video mode's own message.
  if (!Platform) {
    OwnPlatform = CreateProgramPlatform();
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
  if (!FileFilters) InitFileDialog();
  FileFilters->AddString(Tr("*.txt; Textdateien"));
  FileFilters->AddString(Tr("*.* ;alle Dateien"));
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
  NoStatsFileAtStart = !std::filesystem::exists(file, ec) && !std::filesystem::is_symlink(file, ec);
  LoadStatistics();

  // A user's data directory may not exist before the first run; made now, it can be
  // locked and checked.
  const fs::path dir = fs::path(StatsFileName).parent_path();
  fs::create_directories(dir, ec);
  const std::string where = "\r" + dir.string() + "\r";
  StatsNotice.clear();
  SaveBeforeExit = nullptr;
  SaveAtEnd = LockStatsFile();
  if (!SaveAtEnd) {
    StatsNotice = Tr("ZIRPEL.STS in%swird schon von einem anderen laufenden Zirpel benutzt. "
                     "Dieses Programm speichert am Ende nichts.",
                     {where});
    return;
  }
  // Nobody else saves here now: what a killed save left behind can go.
  RemoveStaleStatsTemporaries();
  // From here on every way of ending saves what was recorded.
  SaveBeforeExit = SaveStatisticsBeforeExit;
  InstallTerminateSave();
  if (!StatsFile().RefusedLink.empty()) {
    StatsNotice = Tr("ZIRPEL.STS in%sist ein Verweis, den ein anderer Benutzer in diesem für "
                     "alle beschreibbaren Verzeichnis angelegt hat. Zirpel folgt ihm nicht; was "
                     "Sie jetzt üben, geht am Ende verloren.",
                     {where});
  } else if (const int err = ProbeStatsFile()) {
    StatsNotice = Tr("ZIRPEL.STS kann in%snicht geschrieben werden (%s). Was Sie jetzt üben, "
                     "geht am Ende verloren.",
                     {where, std::generic_category().message(err)});
  } else if (StatsNeedBackup) {
    // Told now, not found out later in the statistics window: what could not be read
    // is not lost, the save at the end keeps the original beside the new file.
    StatsNotice = Tr("ZIRPEL.STS in%swar beschädigt und wurde nur zum Teil gelesen. Beim "
                     "Speichern bleibt das Original als ZIRPEL.BAK erhalten.",
                     {where});
  }
}

namespace {
// Writes the side file when the extensions want it; false with the failure.
bool SaveSideFileIfWanted(NFileError &error) {
  return !SideFileWanted() || SaveSideFile(error);
}

void SaveAllBeforeExit() {
  SaveStatisticsBeforeExit();
  NFileError error;
  if (!SaveSideFileIfWanted(error))
    ReportRunTimeError(IoErrorNumber(error.Err, true), error.Text());
}
} // namespace

void StartExtensions(bool commandLine) {
  LoadSideFile();
  LoadCourseRecords();
  if (SaveAtEnd) {
    RemoveStaleSideTemporaries();
    SaveBeforeExit = SaveAllBeforeExit;
  }
  StartExtras(commandLine);
  const std::string where = "\r" + SideFilePath().parent_path().string() + "\r";
  std::string notice;
  if (SideState == NSideState::Damaged)
    notice = Tr("%s in%sist beschädigt und wurde nicht gelesen. Wird sie neu geschrieben, bleibt "
                "das Original als %s erhalten.",
                {SideFileName, where, SideBackupName});
  else if (SideState == NSideState::Unreadable)
    notice = Tr("%s in%skann nicht gelesen werden und bleibt unverändert.", {SideFileName, where});
  if (!notice.empty()) StatsNotice += (StatsNotice.empty() ? "" : "\r\r") + notice;
}

const std::string &StatsFileNotice() {
  return StatsNotice;
}

bool FirstStart() {
  return NoStatsFileAtStart;
}

void RunDesktop(bool welcome) {
  RunMainDesktop(StatsNotice, welcome && NoStatsFileAtStart);
}

void SaveStatsFile() {
  SaveBeforeExit = nullptr; // a failure here is reported once, by this save
  if (!SaveAtEnd) return;
  // The directory may have gone since the start.
  std::error_code ec;
  std::filesystem::create_directories(std::filesystem::path(StatsFileName).parent_path(), ec);
  SaveKeptFiles();
}

void SaveKeptFiles() {
  SaveStatistics();
  NFileError error;
  if (!SaveSideFileIfWanted(error)) RunTimeError(IoErrorNumber(error.Err, true), error.Text());
}

void StopMouse() {
  MouseStop();
}

void StopGraphics() {
  SetVideoMode(TextMode);
}

int RunProgram(const std::filesystem::path &statsDirectory, bool extras, bool welcome) {
  InstallQuitSignals();
  StartModules();
  SeedFromClock();
  StartGraphics();
  StartMouse();
  LoadStatsFile(statsDirectory);
  StartExtensions(extras);
  RunDesktop(welcome);
  SaveStatsFile();
  StopMouse();
  StopGraphics();
  // A lost window ended the run like "Programmende", but not as the user chose.
  return Platform && Platform->DisplayLost() ? 1 : 0;
}
