// The program's command line: what the user asked for before anything starts.
#pragma once

#include <string>
#include <vector>

struct NCommandLine {
  enum NAction { Run, Help, Version, Misuse };
  NAction Action = Run;
  bool User = false;    // --user: the statistics in the user's data directory
  bool Extras = false;  // --extras: the extensions on (and remembered)
  std::string Language; // --language: "de" or "en"; empty: as the environment says
  std::string Problem;  // Misuse: which argument was not understood (console text)
};

// --help anywhere wins over everything else (but a --language beside it), so that
// it never starts anything; otherwise an argument not understood is a misuse, then --version is
// asked for. The texts are in the language chosen before (SelectLanguage).
NCommandLine ParseCommandLine(const std::vector<std::string> &args);

// The text --help prints; the usage's first lines also follow a misuse.
std::string HelpText();
std::string UsageText();
