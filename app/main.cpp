#include "app/commandline.h"
#include "app/startup.h"
#include "app/statsplace.h"
#include "platform/ending.h"
#include "platform/platform.h"
#include "support/catalogue.h"

#include <cstdio>

#ifdef __EMSCRIPTEN__
constexpr bool OnWebPage = true;
#else
constexpr bool OnWebPage = false;
#endif

int main(int argc, char **argv) {
  InstallQuitSignals(); // first of all: an early SIGTERM ends the run as "Programmende" does
  // The language first, so that even a misuse is told in it; --language then
  // overrides the environment's.
  const std::vector<std::string> args(argv + (argc > 0), argv + argc);
  SelectLanguage(LanguageOfEnvironment());
  NCommandLine line = ParseCommandLine(args);
  if (!line.Language.empty()) {
    SelectLanguage(line.Language);
    line = ParseCommandLine(args);
  }
  PlatformTexts = {TrConsole("Die Verbindung zur Anzeige ist verloren."),
                   TrConsole("Morsezeichen")};
  switch (line.Action) {
  case NCommandLine::Help: std::fputs(HelpText().c_str(), stdout); return 0;
  case NCommandLine::Version: std::puts("zirpel " ZIRPEL_VERSION); return 0;
  case NCommandLine::Misuse:
    std::fprintf(stderr, "zirpel: %s\n%s", line.Problem.c_str(), UsageText().c_str());
    return 2;
  case NCommandLine::Run: break;
  }
  // Started as a desktop program (as the desktop entry does) or on the web page, the
  // first start tells how to open the menu.
  return RunProgram(StatsDirectory(line.User), line.Extras, line.User || OnWebPage);
}
