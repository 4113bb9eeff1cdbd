// The program's start-up and shutdown sequence, one function per step in the order
// they run. RunProgram runs them all; tests run single steps.
#pragma once

#include <filesystem>
#include <string>

// The whole program: start-up, the desktop's loop, shutdown, with the statistics
// file in statsDirectory (the current directory when empty), the extensions on when
// extras (--extras) or remembered. Returns the exit code. welcome: started as a
// desktop program (or on the web page), the very first start (no ZIRPEL.STS there)
// greets the user with how to open the menu.
int RunProgram(const std::filesystem::path &statsDirectory = {}, bool extras = false,
               bool welcome = false);

// --- start-up ---
// Start-up of the modules in their fixed order, ending with InitTrainer.
void StartModules();
// The trainer's start-up: every setting and statistics table at its default, the text
// practice's two filters appended to the file dialog's FileFilters (created first if
// it does not exist).
void InitTrainer();
// The random generator, seeded once from the time of day.
void SeedFromClock();
// The 320 x 200 16-colour screen.
void StartGraphics();
void StartMouse();
// StatsFileName := the absolute path of "ZIRPEL.STS" in directory (the current
// directory when empty), then LoadStatistics.
// The file is then locked for this run; when another running copy holds it, this run
// will not save. A directory where the file cannot be written is found here as well.
// Both are told in StatsFileNotice, which RunDesktop shows before anything else.
void LoadStatsFile(const std::filesystem::path &directory = {});
// Reads the side file beside the statistics file and switches the extensions on when
// commandLine asks for them or the side file remembers them on. A damaged or unreadable
// side file is told in StatsFileNotice too.
void StartExtensions(bool commandLine = false);
// Empty when the file can be saved as usual.
const std::string &StatsFileNotice();
// No ZIRPEL.STS was there when LoadStatsFile looked: the program's first start.
bool FirstStart();

// --- the main loop ---
// Creates the main desktop, runs its loop until "Programmende" and disposes it with
// every window still inside.
// With welcome, the first start (FirstStart) shows the welcome message after it.
void RunDesktop(bool welcome = false);

// --- shutdown ---
// Saves the statistics unless another copy of the program holds the file, creating
// the file's directory first if it is missing; then the side file when the extensions
// want it (SideFileWanted).
void SaveStatsFile();
// The save itself: the statistics file, then the side file when the extensions want
// it; a failure is a run-time error. The web page's saves while it runs use it too.
void SaveKeptFiles();
void StopMouse();
// Back to text mode.
void StopGraphics();
