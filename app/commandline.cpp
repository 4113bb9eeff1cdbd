/*
 * Reduces the argument list to one action, the --user flag and a message, and supplies the texts
 * for help and misuse. Nothing here prints or exits; the caller acts on the result.
 */
#include "app/commandline.h"

#include <algorithm>

NCommandLine ParseCommandLine(const std::vector<std::string> &args) {
  NCommandLine line;
  const auto has = [&](const char *option) {
    return std::find(args.begin(), args.end(), option) != args.end();
  };
  if (has("--help") || has("-h")) {
    line.Action = NCommandLine::Help;
    return line;
  }
  for (const std::string &arg : args) {
    if (arg == "--version") {
      line.Action = NCommandLine::Version;
    } else if (arg == "--user") {
      line.User = true;
    } else if (line.Problem.empty()) {
      // Only the first argument not understood is kept: "-x foo" reports the option -x and drops
      // foo.
      line.Problem = arg.starts_with("-") ? "unknown option '" + arg + "'"
                                          : "unexpected argument '" + arg + "'";
    }
  }
  // Decided after the loop, so a bad argument overrides --version on either side of it: "--version
  // foo" ends as Misuse.
  if (!line.Problem.empty()) line.Action = NCommandLine::Misuse;
  return line;
}

std::string UsageText() {
  return "Usage: zirpel [--user]\n"
         "       zirpel --help | --version\n";
}

std::string HelpText() {
  return UsageText() +
         "Trainer for receiving Morse code by ear. Without options the statistics are\n"
         "kept in ZIRPEL.STS in the current directory.\n"
         "\n"
         "  --user      keep the statistics in $XDG_DATA_HOME/zirpel/ (by default\n"
         "              ~/.local/share/zirpel/); a ZIRPEL.STS in the current\n"
         "              directory is still used\n"
         "  -h, --help  print this help and exit\n"
         "  --version   print the version and exit\n";
}
