#include "gui/filedialog.h"

#include "control_fixture.h"
#include "gui/button.h"
#include "gui/inputline.h"
#include "gui/listbox.h"
#include "gui/msgbox.h"
#include "gui/scrollbar.h"
#include "support/collection.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

TEST(FilePattern, DosWildcardsWithoutRegardToCase) {
  struct Case {
    const char *Pattern, *Name;
    bool Match;
  } cases[] = {
      {"*.txt", "a.txt", true},
      {"*.txt", "A.TXT", true},
      {"*.TXT", "notes.Txt", true},
      {"*.txt", "a.txt.bak", false},
      {"*.txt", "txt", false},
      {"*.*", "README", true}, // no dot: still every file
      {"*.* ", "README", true},
      {"*.*   ", "a.b.c", true},
      {"notes.*", "notes", true},
      {"notes.*", "notes.md", true},
      {"notes.*", "notesx", false},
      {"?.txt", "b.txt", true},
      {"?.txt", "bb.txt", false},
      {"?.txt", ".txt", false},
      {"a*b*c", "axxbyyc", true},
      {"a*b*c", "axxbyy", false},
      {"*", "anything", true},
      // A trailing "*" also stands for no character at all.
      {"notes*", "notes", true},
      {"a*b**", "ab", true},
      {"no?*", "no", false},
      {"", "anything", true},
      {"\x81*",
       "\x9A"
       "bung.txt",
       true}, // ü finds Ü
      {"*\x84*",
       "M\x8E"
       "rz",
       true}, // ä finds Ä
      {"abc", "abcd", false},
      {"abc", "ab", false},
  };
  for (const Case &c : cases)
    EXPECT_EQ(MatchesPattern(c.Pattern, c.Name), c.Match) << c.Pattern << " / " << c.Name;
}

TEST(FileNames, ShownInCp437) {
  EXPECT_EQ(DisplayName("\xC3\x9C"
                        "bung.txt"),
            "\x9A"
            "bung.txt");                                // UTF-8 Ü
  // The three bytes are one character, so they become a single "?".
  EXPECT_EQ(DisplayName("\xE6\x97\xA5.txt"), "?.txt");  // no CP437 form
  EXPECT_EQ(DisplayName("bad\xFC.txt"), "bad\xFC.txt"); // not UTF-8: taken as CP437
}

using FitTailTest = ControlTest;

// The longest end of the text that fits with "..." before it: one character more
// would not; names of any length (a damaged record's thousands of characters too).
TEST_F(FitTailTest, TheLongestEndThatFits) {
  const uint16_t font = UiFont();
  const std::string path = "/home/learner/texte/morse/qso.txt";
  for (const std::string &text : {path, std::string(70000, 'x') + path}) {
    for (int16_t width : {int16_t(0), int16_t(20), int16_t(120), TextWidth(path, font),
                          int16_t(TextWidth(path, font) - 1), int16_t(540)}) {
      SCOPED_TRACE(std::to_string(text.size()) + " in " + std::to_string(width));
      const std::string tail = FitTail(text, width);
      if (TextWidth(text, font) <= width) {
        EXPECT_EQ(tail, text); // what fits stays whole
        continue;
      }
      if (tail.empty()) {
        EXPECT_GT(TextWidth("..." + text.substr(text.size() - 1), font), width);
        continue;
      }
      ASSERT_EQ(tail.substr(0, 3), "...");
      const std::string end = tail.substr(3);
      ASSERT_LT(end.size(), text.size());
      EXPECT_EQ(text.substr(text.size() - end.size()), end);
      EXPECT_LE(TextWidth(tail, font), width);
      EXPECT_GT(TextWidth("..." + text.substr(text.size() - end.size() - 1), font), width);
    }
  }
}

class FileDialogTest : public ControlTest {
protected:
  void SetUp() override {
    ControlTest::SetUp();
    InitFileDialog();
    // The part before the semicolon is the pattern, the rest a description. The first entry is the
    // filter a new dialog starts with.
    FileFilters->AddString("*.txt; Textdateien");
    FileFilters->AddString("*.* ;alle Dateien");
    // Remembered so that TearDown can tell whether a test left the process in another directory.
    Home = fs::current_path();
    // Links are resolved because the current directory, which one test compares with Base, is
    // reported without them.
    Base = fs::canonical(Temp.Path).string();
  }
  void TearDown() override {
    // No look into a directory may have moved the process.
    EXPECT_EQ(fs::current_path(), Home);
    FileFilters.reset();
    ControlTest::TearDown();
  }

  void MakeFile(const std::string &rel) { std::ofstream(Base + "/" + rel) << "x"; }
  void MakeDirs(const std::string &rel) { fs::create_directories(Base + "/" + rel); }

  // The names the list shows, in order.
  static std::vector<std::string> Shown(const NFileDialog &d) {
    std::vector<std::string> r;
    for (int i = 0; i < d.FileList->Count(); ++i) r.push_back(d.FileList->StringAt(i));
    return r;
  }
  // The tree's lines below the line of path (an ancestor of the shown directory or
  // the shown directory itself), as "level name", up to the next line of its level.
  static std::vector<std::string> LinesBelow(const NDirTree &t, const std::string &path) {
    std::vector<std::string> r;
    size_t i = LineOf(t, path);
    // Returned as a list so that a failed comparison prints the missing path.
    if (i == t.DirEntries.size()) return {"no line " + path};
    // The tree is a flat list with parents before their children, so everything deeper than line i
    // belongs to it until a line of the same or a lower level comes.
    for (size_t j = i + 1; j < t.DirEntries.size() && t.DirEntries[j].Level > t.DirEntries[i].Level;
         ++j)
      r.push_back(std::to_string(t.DirEntries[j].Level) + " " + t.DirEntries[j].Name);
    return r;
  }
  static size_t LineOf(const NDirTree &t, const std::string &path) {
    for (size_t i = 0; i < t.DirEntries.size(); ++i)
      if (t.LinePath(i) == path) return i;
    // One past the last line stands for "not there"; tests compare with it to show that a
    // directory is gone.
    return t.DirEntries.size();
  }
  // A left press on line i of the tree (scrolled so that it is visible).
  void PressLine(NFileDialog &d, size_t i) {
    NDirTree &t = *d.DirTree;
    // Line i becomes the first visible row, so the press always goes to the same height: rows are
    // 10 pixels high and start 2 below the top, and 5 more is the middle.
    t.TopLine = int16_t(i);
    t.TreeScrollBar->Position = t.TopLine;
    PressAt(d, int16_t(t.AbsoluteX() + 20), int16_t(t.AbsoluteY() + 2 + 5));
  }
  void PressAt(NView &v, int16_t x, int16_t y) {
    PointerAt(x, y, PlatLeftButton);
    v.HandleEvent(evMouse, mbLeftDown);
    PointerAt(x, y, 0);
  }
  // Where the "OK" of the "I/O Error" box lies; a click scripted there is taken only
  // if that box comes up.
  void ScriptMessageOK(uint64_t at) {
    // A twin of the expected box, built only to learn where its button lies and never run. The
    // width test picks out the button among its children, and the click goes 10 pixels inside it.
    NMessageBox box(0, "Meldung", "I/O Error", nullptr, ButtonsOK);
    for (NView *v = box.Children; v; v = v->Next)
      if (v->Bounds.Width() > 60)
        Machine.ScriptClick(at, int16_t(box.Bounds.X1 + v->Bounds.X1 + 10),
                            int16_t(box.Bounds.Y1 + v->Bounds.Y1 + 10));
  }

  ScopedTempDir Temp;
  fs::path Home;
  std::string Base;
};

TEST_F(FileDialogTest, ListsVisibleRegularFilesThatMatchTheFilter) {
  for (const char *f : {"a.txt", "B.TXT", "c.txt.bak", "notes", ".hidden.txt",
                        "\xC3\x9C"
                        "bung.txt",
                        "bad\xFC.txt", "\xE6\x97\xA5.txt"})
    MakeFile(f);
  // Matches "*.txt" by name and must still stay out of the list, as must the pipe and the link
  // that leads nowhere. The link to a.txt counts as a file.
  MakeDirs("dir.txt");
  ASSERT_EQ(::mkfifo((Base + "/pipe.txt").c_str(), 0600), 0);
  fs::create_symlink("a.txt", Base + "/link.txt");
  fs::create_symlink("gone", Base + "/dead.txt");

  NFileDialog d(Base, "T");
  EXPECT_EQ(d.FilterText, "*.txt"); // the description is cut off
  // Sorted by the shown name without regard to case: "?" comes before the letters, and \x9A after
  // them.
  EXPECT_EQ(Shown(d),
            (std::vector<std::string>{"?.txt", "a.txt", "B.TXT", "bad\xFC.txt", "link.txt",
                                      "\x9A"
                                      "bung.txt"}));
  // FileNames runs parallel to the list and keeps the name as it is on disk, which "?.txt" could
  // not give back.
  EXPECT_EQ(d.FileNames[0], "\xE6\x97\xA5.txt");
  EXPECT_EQ(d.FileListBox->Count(), 6);
  EXPECT_EQ(d.FileListBox->Selected, -1);

  struct Case {
    std::string Filter;
    std::vector<std::string> Names;
  } cases[] = {
      {"*.* ;alle Dateien",
       {"?.txt", "a.txt", "B.TXT", "bad\xFC.txt", "c.txt.bak", "link.txt", "notes",
        "\x9A"
        "bung.txt"}},
      {"notes.*", {"notes"}},
      {"?.TXT", {"?.txt", "a.txt", "B.TXT"}},
      {"*.md", {}},
  };
  for (const Case &c : cases) {
    d.FilterText = c.Filter;
    // Notification 4 makes the dialog read FilterText again and refill the list. "?.TXT" finds the
    // name shown as "?.txt", so the pattern is held against the shown name and not against its
    // three bytes on disk.
    d.HandleEvent(evNotify, 4);
    EXPECT_EQ(Shown(d), c.Names) << c.Filter;
    EXPECT_EQ(d.FileListBox->Count(), int16_t(c.Names.size())) << c.Filter;
  }
}

TEST_F(FileDialogTest, TreeShowsTheBranchWithTheSubdirectoriesOfEachLevel) {
  MakeDirs("Texte/kurs/eins");
  MakeDirs("Texte/kurs/zwei");
  MakeDirs("Texte/.git");
  MakeDirs("Texte/Alt");
  MakeDirs("andere/tief");
  MakeDirs("\xC3\x9C"
           "bung");
  MakeFile("Texte/datei");
  std::string dir = Base + "/Texte/kurs/"; // a trailing "/" is dropped

  NFileDialog d(dir, "T");
  const NDirTree &t = *d.DirTree;
  EXPECT_EQ(dir, Base + "/Texte/kurs");
  EXPECT_EQ(t.DirEntries[0].Level, 1);
  EXPECT_EQ(t.DirEntries[0].Name, "/");
  // Level of the directories directly in Base. For a Base of /tmp/x, "/" is level 1, tmp 2 and x
  // 3, so they are at 4.
  const int16_t level = int16_t(PathDepth(Base) + 1);
  auto line = [&](int16_t l, const std::string &name) { return std::to_string(l) + " " + name; };
  // Only the branch to the shown directory is open: "andere" appears without "tief". Hidden
  // directories and plain files are left out.
  EXPECT_EQ(LinesBelow(t, Base),
            (std::vector<std::string>{line(level, "andere"), line(level, "Texte"),
                                      line(level + 1, "Alt"), line(level + 1, "kurs"),
                                      line(level + 2, "eins"), line(level + 2, "zwei"),
                                      line(level, "\xC3\x9C"
                                                  "bung")}));
  EXPECT_EQ(t.CurrentDepth, level + 1);
  // Every line's path leads back to "/" through its ancestors.
  EXPECT_EQ(t.LinePath(LineOf(t, Base + "/Texte/kurs/zwei")), Base + "/Texte/kurs/zwei");
  EXPECT_EQ(t.LinePath(0), "/");
  // A path too long for the label shows its end.
  const std::string &label = d.DirLabel->Text;
  // Holds only while the temporary path is too wide for the label.
  EXPECT_EQ(label.substr(0, 3), "...");
  EXPECT_TRUE(label.ends_with("/Texte/kurs")) << label;
  EXPECT_LE(TextWidth(label, UiFont()), d.DirLabel->Bounds.Width());
}

TEST_F(FileDialogTest, ClickingTreeLinesChangesTheShownDirectory) {
  MakeDirs("a/b");
  MakeFile("a/in-a.txt");
  MakeFile("a/b/in-b.txt");
  MakeFile("top.txt");
  std::string dir = Base;
  NFileDialog d(dir, "T");
  EXPECT_EQ(Shown(d), std::vector<std::string>{"top.txt"});

  PressLine(d, LineOf(*d.DirTree, Base + "/a"));
  EXPECT_EQ(dir, Base + "/a");
  EXPECT_EQ(Shown(d), std::vector<std::string>{"in-a.txt"});
  // Base itself is at level PathDepth(Base), "a" one below it and "b" two below.
  EXPECT_EQ(LinesBelow(*d.DirTree, Base + "/a"),
            std::vector<std::string>{std::to_string(PathDepth(Base) + 2) + " b"});

  PressLine(d, LineOf(*d.DirTree, Base + "/a/b"));
  EXPECT_EQ(dir, Base + "/a/b");
  EXPECT_EQ(Shown(d), std::vector<std::string>{"in-b.txt"});

  // A press below the last line takes the last line.
  NDirTree &t = *d.DirTree;
  // With the last line at the top of the view, the rows under it are empty and the press near the
  // bottom edge hits none.
  t.TopLine = int16_t(t.DirEntries.size() - 1);
  // Taken before the press, because the press changes the directory and with it the tree's lines.
  const std::string last = t.LinePath(t.DirEntries.size() - 1);
  PressAt(d, int16_t(t.AbsoluteX() + 20), int16_t(t.AbsoluteY() + t.Bounds.Height() - 3));
  EXPECT_EQ(dir, last);

  PressLine(d, 0);
  EXPECT_EQ(dir, "/");
  EXPECT_EQ(d.DirTree->CurrentDepth, 1);
  EXPECT_EQ(d.DirLabel->Text, "/");
  // In "/" the tree holds "/" and the directories in it, nothing deeper.
  const auto &lines = d.DirTree->DirEntries;
  // Starts at the second line, as the first is "/" itself at level 1.
  EXPECT_TRUE(
      std::all_of(lines.begin() + 1, lines.end(), [](const DirEntry &e) { return e.Level == 2; }));
  EXPECT_NE(LineOf(*d.DirTree, "/tmp"), lines.size());
}

TEST_F(FileDialogTest, OnlyTheShownDirectoryIsMarked) {
  // Parent and child share a name, so a mark chosen by name alone would appear on both.
  MakeDirs("same/same");
  std::string dir = Base + "/same";
  NFileDialog d(dir, "T");
  NDirTree &t = *d.DirTree;
  const size_t shown = LineOf(t, Base + "/same"), child = LineOf(t, Base + "/same/same");
  ASSERT_EQ(child, shown + 1);
  t.TopLine = int16_t(shown);
  RedrawView(&d);
  // "-" is a 3-pixel stroke in the test font, ">" a solid 5 x 8 block over it.
  auto inked = [&](size_t line) {
    // Two columns by eight rows where the marker is drawn. The solid block fills all 16 pixels,
    // the plain stroke only its one row, 2 pixels. Rows count from the shown line because it was
    // scrolled to the top.
    const int x = t.AbsoluteX() + t.DirEntries[line].Level * 10 - 4;
    const int y = t.AbsoluteY() + int(line - shown) * 10 + 2;
    return CountColour(x + 1, y, x + 2, y + 7, 0);
  };
  EXPECT_EQ(inked(shown), 16);
  EXPECT_EQ(inked(child), 2);
}

TEST_F(FileDialogTest, HiddenDirectoryOnTheBranchStaysReachable) {
  // Hidden directories are normally left out, but this one is part of the branch; without it the
  // tree could not lead to the shown directory.
  MakeDirs(".versteckt/innen");
  MakeDirs("sichtbar");
  std::string dir = Base + "/.versteckt/innen";
  NFileDialog d(dir, "T");
  const std::string l = std::to_string(PathDepth(Base) + 1);
  EXPECT_EQ(
      LinesBelow(*d.DirTree, Base),
      (std::vector<std::string>{l + " .versteckt", std::to_string(PathDepth(Base) + 2) + " innen",
                                l + " sichtbar"}));
}

TEST_F(FileDialogTest, DirectoryLabelShowsEachNameInCp437) {
  // The first name is valid UTF-8 and the second is not. Converting the path as a whole would fail
  // on \xFC and leave the first name unconverted too, so each name has to be converted by itself.
  MakeDirs("\xC3\x9C"
           "bung/alt\xFC");
  std::string dir = Base + "/\xC3\x9C"
                           "bung/alt\xFC";
  NFileDialog d(dir, "T");
  EXPECT_TRUE(d.DirLabel->Text.ends_with("/\x9A"
                                         "bung/alt\xFC"))
      << d.DirLabel->Text;
}

TEST_F(FileDialogTest, ConnectingLinesOfALongTreeReachOverTheWholeView) {
  // Far more lines than ten pixels each fit into 16-bit screen rows.
  for (int i = 0; i < 3400; ++i) MakeDirs("viele/d" + std::to_string(10000 + i));
  std::string dir = Base + "/viele";
  NFileDialog d(dir, "T");
  NDirTree &t = *d.DirTree;
  const auto isFirst = [](const DirEntry &e) { return e.Name == "d10000"; };
  const size_t first = size_t(std::find_if(t.DirEntries.begin(), t.DirEntries.end(), isFirst) -
                              t.DirEntries.begin());
  ASSERT_LT(first, t.DirEntries.size());
  ASSERT_EQ(t.DirEntries[first].Level, t.CurrentDepth + 1);
  for (size_t top : {first + 3300, first + 10}) {
    t.TopLine = int16_t(top);
    RedrawView(&d);
    const int x = t.AbsoluteX() + (t.CurrentDepth + 1) * 10 - 5;
    // The line must fill its column from edge to edge, leaving out one pixel of frame at the top
    // and one at the bottom.
    EXPECT_EQ(CountColour(x, t.AbsoluteY() + 1, x, t.AbsoluteY() + t.Bounds.Height() - 2, 0),
              t.Bounds.Height() - 2)
        << top;
  }
}

TEST_F(FileDialogTest, VanishedDirectoryFallsBackToTheNearestThatCanBeRead) {
  MakeDirs("a/b/c");
  MakeFile("a/da.txt");
  MakeFile("x.txt");

  struct Case {
    const char *Name;
    std::string Start;
    std::string Shown;
  } cases[] = {
      {"removed below", Base + "/a/b/c/gone/deeper", Base + "/a/b/c"},
      {"a file on the way", Base + "/x.txt/sub", Base},
  };
  for (const Case &c : cases) {
    // Scripted before the dialog is created, since the box already comes up in the constructor and
    // waits there for its click.
    ScriptMessageOK(Machine.Now() + 100000);
    std::string dir = c.Start;
    NFileDialog d(dir, "T");
    // The click is used up only if something took it, so a finished script proves that the box
    // appeared.
    EXPECT_TRUE(Machine.ScriptDone()) << c.Name << ": no \"I/O Error\" box";
    EXPECT_EQ(dir, c.Shown) << c.Name;
    EXPECT_EQ(d.DirTree->LinePath(LineOf(*d.DirTree, c.Shown)), c.Shown) << c.Name;
  }

  // The shown directory goes away while the dialog is open: changing the filter
  // reports it and moves up to the nearest directory left.
  std::string dir = Base + "/a/b/c";
  NFileDialog d(dir, "T");
  // Removes "b" along with the shown "c", so the dialog has to climb two levels to reach "a".
  fs::remove_all(Base + "/a/b");
  ScriptMessageOK(Machine.Now() + 100000);
  d.HandleEvent(evNotify, 4);
  EXPECT_TRUE(Machine.ScriptDone());
  EXPECT_EQ(dir, Base + "/a");
  EXPECT_EQ(Shown(d), std::vector<std::string>{"da.txt"});
  EXPECT_EQ(LineOf(*d.DirTree, Base + "/a/b"), d.DirTree->DirEntries.size());

  // A line whose directory has gone since: the message, and the directory stays.
  MakeDirs("a/neu");
  // Puts the new directory into the tree; it is then removed again, so that the tree holds a line
  // with nothing behind it.
  d.DirTree->BuildTree();
  const size_t line = LineOf(*d.DirTree, Base + "/a/neu");
  fs::remove(Base + "/a/neu");
  ScriptMessageOK(Machine.Now() + 100000);
  PressLine(d, line);
  EXPECT_TRUE(Machine.ScriptDone());
  EXPECT_EQ(dir, Base + "/a");
}

// The whole dialog as the text practice uses it, driven by the mouse.
class RunDialogTest : public FileDialogTest {
protected:
  // Plays clicks at 0.5 s steps, each at an absolute point, then runs the dialog.
  std::string Run(std::string &dir, const std::vector<std::pair<int16_t, int16_t>> &clicks) {
    // Starts half a second ahead, so the dialog is already running when the first click is due.
    uint64_t t = Machine.Now() + 500000;
    for (auto [x, y] : clicks) {
      Machine.ScriptClick(t, x, y);
      t += 500000;
    }
    // A value the dialog would not return, so an empty result after a cancel shows that it was
    // cleared and not merely left alone.
    std::string result = "unchanged";
    RunFileDialog(result, dir, "Name der Textdatei");
    return result;
  }
  // The screen point of row i of the file list (the dialog fills the screen).
  static std::pair<int16_t, int16_t> FileRow(int i) { return {30, int16_t(40 + 1 + 10 * i + 4)}; }
  static constexpr std::pair<int16_t, int16_t> OK{200, 185}, Cancel{260, 185}, CloseBox{5, 5};
};

TEST_F(RunDialogTest, ChoosingAFileGivesItsFullPathUnderItsRealName) {
  MakeFile("\xC3\x9C"
           "bung.txt");
  // Both shown as "?.txt"; each row opens its own file.
  MakeFile("\xE6\x97\xA5.txt");
  // Equal when shown, so the bytes on disk decide the order: \x97 comes before \x9C. The rows are
  // then the two "?.txt", z.txt and the name with Ü.
  MakeFile("\xE6\x9C\xAC.txt");
  MakeFile("z.txt");
  struct Case {
    const char *Name;
    std::vector<std::pair<int16_t, int16_t>> Clicks;
    std::string Result;
  } cases[] = {
      {"first row", {FileRow(0), OK}, Base + "/\xE6\x97\xA5.txt"},
      {"second of two equal rows", {FileRow(1), OK}, Base + "/\xE6\x9C\xAC.txt"},
      {"plain name", {FileRow(2), OK}, Base + "/z.txt"},
      {"press below the rows takes the last",
       {{30, 165}, OK},
       Base + "/\xC3\x9C"
              "bung.txt"},
      {"cancel", {FileRow(3), Cancel}, ""},
      {"close box", {FileRow(3), CloseBox}, ""},
      {"OK without a name", {OK}, ""},
  };
  for (const Case &c : cases) {
    std::string dir = Base;
    EXPECT_EQ(Run(dir, c.Clicks), c.Result) << c.Name;
    EXPECT_EQ(dir, Base) << c.Name;
  }
}

TEST_F(RunDialogTest, TypedNameIsOpenedInTheFileSystemsEncoding) {
  MakeDirs("sub");
  std::string dir = Base + "/sub";
  // The name line has the keys; ü (CP437 129) becomes UTF-8.
  Machine.ScriptText(Machine.Now() + 200000, "m\x81"
                                             "de.txt");
  Machine.ScriptClick(Machine.Now() + 400000, OK.first, OK.second);
  std::string result;
  RunFileDialog(result, dir, "Name der Textdatei");
  EXPECT_EQ(result, Base + "/sub/m\xC3\xBC"
                           "de.txt");
}

TEST_F(RunDialogTest, EmptyDirectoryStartsInTheCurrentOneAndKeepsTheLastShown) {
  MakeDirs("unten");
  MakeFile("unten/u.txt");
  fs::current_path(Base); // the program was started in Base
  std::pair<int16_t, int16_t> line;
  {
    // A first dialog on the same directory, only to find out at which height the line for "unten"
    // is drawn. It is gone before the real run starts.
    std::string probe = Base;
    NFileDialog d(probe, "T");
    const NDirTree &t = *d.DirTree;
    const int row = int(LineOf(t, Base + "/unten")) - t.TopLine;
    line = {int16_t(t.AbsoluteX() + 30), int16_t(t.AbsoluteY() + 2 + 10 * row + 5)};
  }
  std::string dir;
  // The first click changes the directory, so row 0 of the second one is already the file in
  // "unten".
  const std::string result = Run(dir, {line, FileRow(0), OK});
  const fs::path after = fs::current_path();
  // Moved back before the checks, because TearDown expects the process to be in Home whatever
  // their outcome.
  fs::current_path(Home);
  // The dialog started from the current directory and went down into "unten" without moving the
  // process there.
  EXPECT_EQ(after, fs::path(Base));
  EXPECT_EQ(result, Base + "/unten/u.txt");
  EXPECT_EQ(dir, Base + "/unten");
}

} // namespace

// The dialog worked by keys: Enter is "OK" for the typed name, Escape is "Abbruch",
// Tab then Down selects in the file list, Backspace in the empty name line goes to
// the parent directory, Up and Down in the tree to the directory above or below.
TEST_F(RunDialogTest, KeysChooseFilesAndDirectories) {
  MakeDirs("a/b");
  MakeDirs("a/c");
  MakeFile("a/one.txt");
  MakeFile("a/two.txt");
  MakeFile("top.txt");
  const uint16_t Tab = kbTab, Down = kbDown, Up = kbUp, Enter = kbEnter, Bs = kbBackspace;
  struct Case {
    const char *Name;
    std::vector<uint16_t> Keys;
    std::string Result, Dir;
  } cases[] = {
      {"typed name and Enter", {'x', '.', 't', 'x', 't', Enter}, Base + "/a/x.txt", Base + "/a"},
      {"Escape", {'x', kbEscape}, "", Base + "/a"},
      {"list by key", {Tab, Down, Down, Enter}, Base + "/a/two.txt", Base + "/a"},
      {"Backspace in the empty line", {Bs, Enter}, "", Base},
      {"Backspace deleting the last letter stays",
       {'q', Bs, 't', 'o', 'p', '.', 't', 'x', 't', Enter},
       Base + "/a/top.txt",
       Base + "/a"},
      {"parent, then its file", {Bs, Tab, Down, Enter}, Base + "/top.txt", Base},
      // The tree's lines below a: b, c. Down from a shows b, Up from there a again.
      {"tree down", {Tab, Tab, Down, kbEscape}, "", Base + "/a/b"},
      {"tree down and up", {Tab, Tab, Down, Up, kbEscape}, "", Base + "/a"},
      {"tree down, its file list empty",
       {Tab, Tab, Down, kbShiftTab, Down, Enter},
       "",
       Base + "/a/b"},
  };
  for (const Case &c : cases) {
    std::string dir = Base + "/a";
    uint64_t t = Machine.Now();
    for (uint16_t k : c.Keys) Machine.ScriptKey(t += 50000, k);
    std::string result = "unchanged";
    RunFileDialog(result, dir, "Name der Textdatei");
    EXPECT_EQ(result, c.Result) << c.Name;
    EXPECT_EQ(dir, c.Dir) << c.Name;
  }
}
