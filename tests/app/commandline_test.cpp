/*
 * Checks ParseCommandLine against a table of argument lists, then the contents of the help text.
 * The table pins down both the precedence among options and the exact wording of Problem, so
 * changing either means changing rows here.
 */
#include "app/commandline.h"

#include <gtest/gtest.h>

namespace {

// Problem is empty in each row whose Action is not Misuse.
struct NCommandLineCase {
  std::vector<std::string> Args;
  NCommandLine::NAction Action;
  bool User;
  std::string Problem;
};

TEST(CommandLine, OptionsAndMisuses) {
  using L = NCommandLine;
  // Help also discards a --user given before it, whereas a misuse keeps it. Of two stray arguments
  // the first is named.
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
      {{"--bogus"}, L::Misuse, false, "unknown option '--bogus'"},
      {{"-u"}, L::Misuse, false, "unknown option '-u'"},
      {{"--user", "ZIRPEL.STS"}, L::Misuse, true, "unexpected argument 'ZIRPEL.STS'"},
      {{"--version", "--bogus"}, L::Misuse, false, "unknown option '--bogus'"},
      {{"--help=x"}, L::Misuse, false, "unknown option '--help=x'"},
      {{"a", "b"}, L::Misuse, false, "unexpected argument 'a'"},
  };
  for (const NCommandLineCase &c : cases) {
    const NCommandLine line = ParseCommandLine(c.Args);
    // The joined arguments identify the failing row, since all rows share the same checks.
    std::string args;
    for (const std::string &a : c.Args) args += a + " ";
    EXPECT_EQ(line.Action, c.Action) << args;
    EXPECT_EQ(line.User, c.User) << args;
    EXPECT_EQ(line.Problem, c.Problem) << args;
  }
}

TEST(CommandLine, TheHelpNamesEveryOptionAndStartsWithTheUsage) {
  const std::string help = HelpText();
  // A search limited to position 0 succeeds only if the help begins with the usage text.
  EXPECT_EQ(help.rfind(UsageText(), 0), 0u);
  for (const char *option : {"--user", "--help", "-h", "--version"})
    EXPECT_NE(help.find(option), std::string::npos) << option;
}

} // namespace
