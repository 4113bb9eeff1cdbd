/*
 * Reads the arguments in one pass into an NCommandLine and supplies the usage and help texts.
 * Parsing goes on after a problem, so that a --language further on still counts. It prints nothing
 * and selects no language itself, which lets main parse twice: once to find the language and again
 * to get Problem worded in it.
 */
#include "app/commandline.h"

#include "support/catalogue.h"

#include <algorithm>

NCommandLine ParseCommandLine(const std::vector<std::string> &args) {
  NCommandLine line;
  // Looks through all the arguments, also those the loop takes as a value: in "--language --help"
  // the second word is read as a language, yet it still brings the help.
  const auto has = [&](const char *option) {
    return std::find(args.begin(), args.end(), option) != args.end();
  };
  // The first problem is kept; later ones are dropped.
  const auto misuse = [&](const std::string &problem) {
    if (line.Problem.empty()) line.Problem = problem;
  };
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string &arg = args[i];
    if (arg == "--version") {
      line.Action = NCommandLine::Version;
    } else if (arg == "--user") {
      line.User = true;
    } else if (arg == "--language" || arg.starts_with("--language=")) {
      // "--language=en" carries its value in the same argument, "--language en" in the next one,
      // which ++i steps over so that it is not read as an argument of its own.
      const bool joined = arg != "--language";
      if (!joined && i + 1 == args.size()) {
        misuse(TrConsole("--language braucht eine Sprache: de oder en"));
        continue;
      }
      const std::string language = joined ? arg.substr(arg.find('=') + 1) : args[++i];
      if (language == "de" || language == "en")
        line.Language = language;
      else
        misuse(TrConsole("unbekannte Sprache '%s' (de oder en)", {language}));
    } else if (arg == "--extras") {
      line.Extras = true;
    } else {
      // --help and -h also end up here as unknown options; the problem they leave is dropped
      // together with line when the help is returned below.
      misuse(arg.starts_with("-") ? TrConsole("unbekannte Option '%s'", {arg})
                                  : TrConsole("unerwartetes Argument '%s'", {arg}));
    }
  }
  if (has("--help") || has("-h")) {
    // The help only, but in the language asked for.
    NCommandLine help;
    help.Action = NCommandLine::Help;
    help.Language = line.Language;
    return help;
  }
  // Done after the loop, so that a problem also replaces an Action already set by --version.
  if (!line.Problem.empty()) line.Action = NCommandLine::Misuse;
  return line;
}

std::string UsageText() {
  return TrConsole("Aufruf: zirpel [--user] [--extras] [--language de|en]\n"
                   "        zirpel --help | --version\n");
}

std::string HelpText() {
  return UsageText() +
         TrConsole("Trainer zum Hören von Morsezeichen. Ohne Optionen steht die Statistik in\n"
                   "ZIRPEL.STS im aktuellen Verzeichnis.\n"
                   "\n"
                   "  --user              die Statistik in $XDG_DATA_HOME/zirpel/ führen (ohne\n"
                   "                      XDG_DATA_HOME in ~/.local/share/zirpel/); eine\n"
                   "                      ZIRPEL.STS im aktuellen Verzeichnis gilt weiter\n"
                   "  --language de|en    die Sprache der Texte: Deutsch oder Englisch (sonst\n"
                   "                      nach LC_ALL, LC_MESSAGES, LANG und LANGUAGE: Deutsch\n"
                   "                      für de, C und POSIX, Englisch für jede andere)\n"
                   "  --extras            die Erweiterungen einschalten (in ZIRPEL.EXT neben\n"
                   "                      ZIRPEL.STS vermerkt, also auch bei den nächsten\n"
                   "                      Starts; Strg+E im Programm schaltet sie um)\n"
                   "  -h, --help          diese Hilfe zeigen und beenden\n"
                   "  --version           die Version zeigen und beenden\n");
}
