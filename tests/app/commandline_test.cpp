/*
 * Checks the command line parser with a table: each row holds the arguments and the complete
 * expected result, and one loop parses every row and compares all five fields. A second test ties
 * the help text to the usage text and the option names.
 */
#include "app/commandline.h"

#include <gtest/gtest.h>

namespace {

// Rows fill these fields by position, so a new field belongs at the end with a default; anywhere
// else it would shift the values of the existing rows.
struct NCommandLineCase {
  std::vector<std::string> Args;
  NCommandLine::NAction Action;
  // On a misuse this keeps what was read before the bad argument: "--user ZIRPEL.STS" expects
  // true. When help wins it is expected false, even with --user given.
  bool User;
  // Compared character for character; empty unless the action is Misuse. With several bad
  // arguments the first is named: "a b" reports 'a'.
  std::string Problem;
  // Empty when no language was accepted, so a rejected "fr" leaves it empty too.
  std::string Language = "";
  bool Extras = false;
};

TEST(CommandLine, OptionsAndMisuses) {
  using L = NCommandLine;
  const NCommandLineCase cases[] = {
      {{}, L::Run, false, ""},
      {{"--user"}, L::Run, true, ""},
      {{"--user", "--user"}, L::Run, true, ""},
      {{"--help"}, L::Help, false, ""},
      {{"-h"}, L::Help, false, ""},
      // --help with anything else still only prints the help.
      {{"--user", "--bogus", "--help"}, L::Help, false, ""},
      {{"stray", "-h"}, L::Help, false, ""},
      {{"--version"}, L::Version, false, ""},
      {{"--version", "--user"}, L::Version, true, ""},
      {{"--bogus"}, L::Misuse, false, "unbekannte Option '--bogus'"},
      {{"-u"}, L::Misuse, false, "unbekannte Option '-u'"},
      {{"--user", "ZIRPEL.STS"}, L::Misuse, true, "unerwartetes Argument 'ZIRPEL.STS'"},
      {{"--version", "--bogus"}, L::Misuse, false, "unbekannte Option '--bogus'"},
      {{"--help=x"}, L::Misuse, false, "unbekannte Option '--help=x'"},
      {{"a", "b"}, L::Misuse, false, "unerwartetes Argument 'a'"},
      // The language, in both spellings; the last one given counts.
      {{"--language", "en"}, L::Run, false, "", "en"},
      {{"--language=de", "--user"}, L::Run, true, "", "de"},
      {{"--language", "de", "--language", "en"}, L::Run, false, "", "en"},
      // A value is always taken as the language, even one that looks like an option.
      {{"--language", "--user"}, L::Misuse, false, "unbekannte Sprache '--user' (de oder en)"},
      {{"--language", "fr"}, L::Misuse, false, "unbekannte Sprache 'fr' (de oder en)"},
      {{"--language="}, L::Misuse, false, "unbekannte Sprache '' (de oder en)"},
      {{"--user", "--language"}, L::Misuse, true, "--language braucht eine Sprache: de oder en"},
      {{"--language", "en", "--help"}, L::Help, false, "", "en"},
      {{"--bogus", "-h", "--language=en", "--user"}, L::Help, false, "", "en"},
      {{"--extras"}, L::Run, false, "", "", true},
      {{"--user", "--extras", "--language", "en"}, L::Run, true, "", "en", true},
      {{"--extras=1"}, L::Misuse, false, "unbekannte Option '--extras=1'"},
  };
  for (const NCommandLineCase &c : cases) {
    const NCommandLine line = ParseCommandLine(c.Args);
    // All rows share the same checks, so the joined arguments tell which row failed.
    std::string args;
    for (const std::string &a : c.Args) args += a + " ";
    EXPECT_EQ(line.Action, c.Action) << args;
    EXPECT_EQ(line.User, c.User) << args;
    EXPECT_EQ(line.Problem, c.Problem) << args;
    EXPECT_EQ(line.Language, c.Language) << args;
    EXPECT_EQ(line.Extras, c.Extras) << args;
  }
}

TEST(CommandLine, TheHelpNamesEveryOptionAndStartsWithTheUsage) {
  const std::string help = HelpText();
  // Searching backwards from position 0 can match only at the very start, so 0 means the help
  // begins with the usage.
  EXPECT_EQ(help.rfind(UsageText(), 0), 0u);
  for (const char *option : {"--user", "--extras", "--language", "--help", "-h", "--version"})
    EXPECT_NE(help.find(option), std::string::npos) << option;
}

} // namespace
