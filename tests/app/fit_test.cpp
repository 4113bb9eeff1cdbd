// Every text of the catalogue in its place, in each language: every window, page,
// menu and box is shown on the headless machine with the program's font, and every
// glyph drawn is watched. A text is cut where a glyph's ink reaches beyond the clip
// rectangle it is drawn in (its control, its window) or beyond the screen; texts
// overlap where the ink of two glyphs at different places meets; controls overlap
// where two sibling controls share pixels or one leaves its owner. At the end every
// text of the catalogue must have been looked up by one of these screens, so that no
// text escapes the check.
#include "app/charpage.h"
#include "app/coursewindow.h"
#include "app/desktop.h"
#include "app/extras.h"
#include "app/scripted_screen.h"
#include "app/settingswindow.h"
#include "app/statswindow.h"
#include "course/course.h"
#include "course/recent.h"
#include "engine/settings.h"
#include "gfx/draw.h"
#include "gfx/font.h"
#include "gfx/graphics.h"
#include "gfx/sprite.h"
#include "gui/button.h"
#include "gui/filedialog.h"
#include "gui/inputline.h"
#include "gui/msgbox.h"
#include "gui/notebook.h"
#include "gui/toolkit.h"
#include "gui/window.h"
#include "sending/results.h"
#include "sending/resultspage.h"
#include "sending/score.h"
#include "sending/sendreport.h"
#include "sending/sendsettings.h"
#include "sending/sendwindow.h"
#include "sending/timingreport.h"
#include "stats/chart.h"
#include "stats/sidefile.h"
#include "stats/statistics.h"
#include "support/catalogue.h"
#include "support/picture.h"
#include "support/temp_dir.h"
#include "support/utils.h"
#include "training/grouptraining.h"
#include "training/intro.h"
#include "training/materialchoice.h"
#include "training/memorytraining.h"
#include "training/runsummary.h"
#include "training/solutionwindow.h"
#include "training/texttraining.h"
#include "training/typedcopy.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <tuple>
#include <typeinfo>
#include <vector>

namespace {

struct NBox {
  int X1, Y1, X2, Y2; // inclusive, absolute
  bool Inside(const NBox &o) const { return X1 >= o.X1 && Y1 >= o.Y1 && X2 <= o.X2 && Y2 <= o.Y2; }
  bool Meets(const NBox &o) const { return X1 <= o.X2 && o.X1 <= X2 && Y1 <= o.Y2 && o.Y1 <= Y2; }
  bool operator<(const NBox &o) const {
    return std::tie(X1, Y1, X2, Y2) < std::tie(o.X1, o.Y1, o.X2, o.Y2);
  }
  bool operator==(const NBox &o) const = default;
};

struct NGlyphDraw {
  NBox Ink, Clip;
  uint8_t Char;
};

std::vector<NGlyphDraw> Drawn;
int16_t (*ScreenDrawBitmap)(int16_t, int16_t, const uint8_t *, uint8_t) = nullptr;

uint16_t Word16(const uint8_t *p) {
  return uint16_t(p[0] | p[1] << 8);
}

// Which character of the UI font a bitmap is; -1 for any other bitmap (the pointer).
int GlyphChar(const uint8_t *bitmap) {
  for (int c = 0; c < 256; ++c)
    if (FindGlyph(UiFont(), uint8_t(c)) == bitmap) return c;
  return -1;
}

// Records the ink of every glyph of the UI font drawn, with the clip it is drawn
// under, and draws it.
int16_t RecordingDrawBitmap(int16_t x, int16_t y, const uint8_t *bitmap, uint8_t colour) {
  const int c = bitmap ? GlyphChar(bitmap) : -1;
  if (c >= 0) {
    const int w = Word16(bitmap), h = Word16(bitmap + 2), rowBytes = (w + 7) / 8;
    NBox ink{INT16_MAX, INT16_MAX, INT16_MIN, INT16_MIN};
    for (int row = 0; row < h; ++row)
      for (int col = 0; col < w; ++col)
        if (bitmap[4 + row * rowBytes + (col >> 3)] & (0x80 >> (col & 7))) {
          ink.X1 = std::min(ink.X1, col);
          ink.X2 = std::max(ink.X2, col);
          ink.Y1 = std::min(ink.Y1, row);
          ink.Y2 = std::max(ink.Y2, row);
        }
    if (ink.X1 <= ink.X2) {
      const int ox = ClipState.DrawOriginX + x, oy = ClipState.DrawOriginY + y;
      Drawn.push_back({{ox + ink.X1, oy + ink.Y1, ox + ink.X2, oy + ink.Y2},
                       {ClipState.ClipX1, ClipState.ClipY1, ClipState.ClipX2, ClipState.ClipY2},
                       uint8_t(c)});
    }
  }
  return ScreenDrawBitmap(x, y, bitmap, colour);
}

NBox Absolute(const NView *v) {
  NBox b{v->Bounds.X1, v->Bounds.Y1, v->Bounds.X2, v->Bounds.Y2};
  for (const NView *o = v->Owner; o; o = o->Owner) {
    b.X1 += o->Bounds.X1;
    b.X2 += o->Bounds.X1;
    b.Y1 += o->Bounds.Y1;
    b.Y2 += o->Bounds.Y1;
  }
  return b;
}

// The texts of the catalogue that no screen shows: they go to the console (the
// help, the command line's and the run-time errors' messages, the fatal errors that
// end the program) or to the system (the sound stream's name).
const std::set<std::string> ConsoleTexts = {
    "%s bleibt unverändert",
    "%s ist ein Verzeichnis; die Sicherung steht in %s",
    "%s wurde nicht geschrieben",
    "--language braucht eine Sprache: de oder en",
    "Aufruf: zirpel [--user] [--extras] [--language de|en]\n        zirpel --help | --version\n",
    "Bereichsüberschreitung im Objekt \"NCollection\"\r\nIndex: %s",
    "Die Datei \"%s\" wurde nicht\r\n   gefunden oder konnte nicht geöffnet\r\n   werden.",
    "Die Verbindung zur Anzeige ist verloren.",
    "Es ist ein Laufzeitfehler aufgetreten",
    "Fehler im Objekt \"NCollection\"\r\nFehlernummer: %s  Info: %s",
    "Kein EMS vorhanden.\r\n   Das Programm benötigt EMS, um\r\n   ordnungsgemäss zu "
    "funktionieren.",
    "Laufzeitfehler %s",
    "Morsezeichen",
    "Trainer zum Hören von Morsezeichen. Ohne Optionen steht die Statistik in\n"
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
    "  --version           die Version zeigen und beenden\n",
    "Unterlauf des Stacks für die Clipping-Ränder!",
    "Videomodus nicht verfügbar!",
    "ein Verweis eines anderen Benutzers in einem für alle beschreibbaren Verzeichnis; ihm wird "
    "nicht gefolgt",
    "nicht lesbar; bleibt unverändert",
    "unbekannte Option '%s'",
    "unbekannte Sprache '%s' (de oder en)",
    "unerwartetes Argument '%s'",
    "Überlauf des Stacks für die Clipping-Ränder!",
    "Überlauf im Objekt \"NCollection\"\r\nGeforderte Grösse: %s",
};

class FitTest : public ScriptedDesktopTest, public testing::WithParamInterface<const char *> {
protected:
  void SetUp() override {
    if (std::string(GetParam()) == "en") {
      ASSERT_EQ(SelectLanguageFromFile("en", ZIRPEL_TEST_LOCALE_DIR "/en/LC_MESSAGES/zirpel.mo"),
                "en");
    }
    RecordLookups(&Looked); // the start-up's texts too
    ScriptedDesktopTest::SetUp();
    FreshRecords();
    ScreenDrawBitmap = DrawOps.DrawBitmap;
    DrawOps.DrawBitmap = RecordingDrawBitmap;
    Drawn.clear();
  }
  void TearDown() override {
    DrawOps.DrawBitmap = ScreenDrawBitmap;
    RecordLookups(nullptr);
    FreshRecords();
    ScriptedDesktopTest::TearDown();
    SelectLanguage("de");
  }
  // The extensions off, no side file, the course at its start with no answers:
  // whatever a case before left behind (a mastered lesson shows another advice).
  static void FreshRecords() {
    SwitchExtras(false);
    SideRecords.clear();
    SideState = NSideState::Missing;
    LoadCourseRecords();
  }

  void Run() { RunScript(300 * Ms); }
  // The screen, for looking at (ZIRPEL_PICTURES), named by language and screen.
  void Keep(const std::string &what) {
    std::string name = std::string("fit-") + GetParam() + "-" + std::to_string(++Kept) + "-" + what;
    for (char &c : name)
      if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-') c = '_';
    KeepPicture(Machine, name.substr(0, 60));
  }

  // Checks what was drawn since the last check, then forgets it. A fault is told
  // with the first few glyphs it concerns.
  void CheckDrawn(const std::string &what, const NView *window = nullptr) {
    // What an input line holds is the user's, scrolled inside it as typed; the
    // folder tree shows the machine's folders (the temporary folder's others too),
    // cut at its edge.
    std::vector<NBox> lines;
    const std::function<void(const NView *)> findLines = [&](const NView *v) {
      for (const NView *c = v->Children; c; c = c->Next) {
        if (dynamic_cast<const NInputLine *>(c) || dynamic_cast<const NDirTree *>(c))
          lines.push_back(Absolute(c));
        findLines(c);
      }
    };
    if (window) findLines(window);
    const auto inLine = [&](const NGlyphDraw &g) {
      return std::any_of(lines.begin(), lines.end(),
                         [&](const NBox &b) { return g.Clip.Inside(b); });
    };
    // A repaint draws the same glyph again, perhaps only a strip of it: a glyph is
    // shown whole when one of its draws shows it whole.
    std::vector<NGlyphDraw> glyphs;
    std::set<NBox> seen, whole;
    for (const NGlyphDraw &g : Drawn) {
      if (seen.insert(g.Ink).second) glyphs.push_back(g);
      if (Whole(g)) whole.insert(g.Ink);
    }
    Drawn.clear();
    const NBox screen{0, 0, ScreenWidth - 1, ScreenHeight - 1};
    std::vector<std::string> cut, overlaps;
    const auto at = [](const NGlyphDraw &g) {
      return "'" + std::string(1, char(g.Char)) + "' at " + std::to_string(g.Ink.X1) + "," +
             std::to_string(g.Ink.Y1);
    };
    for (const NGlyphDraw &g : glyphs)
      if (!inLine(g) && (!Shown(g, whole) || !g.Ink.Inside(screen)))
        cut.push_back(at(g) + " (clip " + std::to_string(g.Clip.X1) + "," +
                      std::to_string(g.Clip.Y1) + "-" + std::to_string(g.Clip.X2) + "," +
                      std::to_string(g.Clip.Y2) + ")");
    for (size_t i = 0; i < glyphs.size(); ++i)
      for (size_t j = i + 1; j < glyphs.size(); ++j)
        if (glyphs[i].Ink.Meets(glyphs[j].Ink) && !MarkOver(glyphs[i], glyphs[j]))
          overlaps.push_back(at(glyphs[i]) + " and " + at(glyphs[j]));
    const auto first = [](const std::vector<std::string> &list) {
      std::string s;
      for (size_t i = 0; i < list.size() && i < 4; ++i) s += "\n  " + list[i];
      return s;
    };
    EXPECT_TRUE(cut.empty()) << what << ": " << cut.size() << " glyphs cut" << first(cut);
    EXPECT_TRUE(overlaps.empty()) << what << ": " << overlaps.size() << " glyphs overlap"
                                  << first(overlaps);
  }

  // Its ink lies across the clip rectangle, and from its top row down inside it: the
  // toolkit's labels are as high as their capitals, and so cut the descenders of g, p
  // and the like in every language.
  static bool Whole(const NGlyphDraw &g) {
    return g.Ink.X1 >= g.Clip.X1 && g.Ink.X2 <= g.Clip.X2 && g.Ink.Y1 >= g.Clip.Y1 &&
           g.Ink.Y1 <= g.Clip.Y2;
  }
  static bool Shown(const NGlyphDraw &g, const std::set<NBox> &whole) { return whole.count(g.Ink); }
  // The file dialog marks the current folder with a '>' drawn over its tree line's '-'.
  static bool MarkOver(const NGlyphDraw &a, const NGlyphDraw &b) {
    return a.Ink.X1 == b.Ink.X1 &&
           ((a.Char == '>' && b.Char == '-') || (a.Char == '-' && b.Char == '>'));
  }
  // The controls that show texts: these must keep apart.
  static bool ShowsText(const NView *v) {
    return dynamic_cast<const NLabel *>(v) || dynamic_cast<const NButton *>(v) ||
           dynamic_cast<const NCheckBox *>(v);
  }

  // Every control lies inside its owner and a control with a text shares no pixel
  // with a sibling.
  void CheckControls(const NView *v, const std::string &what) {
    const NBox owner = Absolute(v);
    for (const NView *c = v->Children; c; c = c->Next) {
      const NBox b = Absolute(c);
      EXPECT_TRUE(b.Inside(owner)) << what << ": a " << typeid(*c).name() << " at " << b.X1 << ","
                                   << b.Y1 << " leaves its owner";
      for (const NView *d = c->Next; d; d = d->Next)
        EXPECT_FALSE((ShowsText(c) || ShowsText(d)) && b.Meets(Absolute(d)))
            << what << ": a " << typeid(*c).name() << " at " << b.X1 << "," << b.Y1
            << " overlaps a " << typeid(*d).name() << " at " << Absolute(d).X1 << ","
            << Absolute(d).Y1;
      CheckControls(c, what);
    }
  }

  // Shows the window, each of its notebook's pages in turn, checks each, closes it.
  void Show(NView *w, const std::string &what, NNotebook *notebook = nullptr) {
    Desk->Insert(w);
    Desk->State |= sfRedraw;
    Run();
    Keep(what);
    CheckDrawn(what, w);
    CheckControls(w, what);
    for (NTab *t = notebook ? notebook->Tabs : nullptr; t; t = t->NextTab) {
      const NBox n = Absolute(notebook);
      Click({int16_t(n.X1 + t->TabX + t->TabWidth / 2), int16_t(n.Y1 + t->TabY + 5)});
      Run();
      Keep(what + ", page " + t->Title);
      CheckDrawn(what + ", page " + t->Title, w);
      CheckControls(w, what + ", page " + t->Title);
    }
    w->State |= sfClosing;
    Desk->State |= sfRedraw;
    Run();
    Drawn.clear();
  }

  std::set<std::string> Looked;
  int Kept = 0;
};

TEST_P(FitTest, EveryTextFitsItsPlace) {
  // Statistics that fill the charts and the test list with figures of many digits.
  for (uint8_t c : std::string("abcdefghijklmnopqrstuvwxyz\x84\x94\x81\x82$0123456789.,?/"))
    for (int k = 0; k < 30; ++k) RecordAnswer(c, 25 + k, k % 3 == 0);
  AddTest(300, 32767, 16);
  AddTest(120, 250, 32);
  AddTest(50, 75, 99);

  // The main menu, opened over the desktop and left without a choice.
  Machine.CaptureAt(T + 60 * Ms); // while the menu is open
  RightChoose({4, 4}, {300, 190});
  Run();
  if (!Machine.Shots.empty() && std::getenv("ZIRPEL_PICTURES")) {
    std::copy(Machine.Shots[0].begin(), Machine.Shots[0].end(), Machine.Framebuffer);
    Keep("main menu");
  }
  CheckDrawn("main menu");

  auto *settings = new NSettingsWindow();
  Show(settings, "settings", settings->Notebook);
  Show(NewMemoryTraining(), "memory training");
  Show(new NGroupTraining(), "groups");
  Show(new NTextTraining(), "text practice");
  // With the extensions on, the material choice beside their controls, each name of
  // the list shown in its box.
  for (int row = 0; row < MaterialCount; ++row) {
    auto *groups = new NGroupTraining(true);
    if (row >= groups->MaterialBox->Items->Count()) {
      delete groups;
      break;
    }
    *groups->MaterialBox->Text = groups->MaterialBox->Items->StringAt(row);
    // The line shows its text from 2 pixels in, clipped at its edge: a name must
    // fit whole.
    EXPECT_LE(TextWidth(*groups->MaterialBox->Text, UiFont()) + 2,
              groups->MaterialBox->InputLine->Bounds.Width())
        << *groups->MaterialBox->Text;
    Show(groups, "groups with the material " + std::to_string(row));
  }
  for (int row = 0; row < 2; ++row) {
    auto *text = new NTextTraining(true);
    *text->MaterialBox->Text = text->MaterialBox->Items->StringAt(row);
    text->HandleEvent(evNotify, text->MaterialBox->Command); // as after a choice in the list
    Show(text, "text practice with the material " + std::to_string(row));
  }
  AddTest(100, 3, 16); // the solution window's, removed again when it closes
  Show(new NSolutionWindow("vvv abc", LastTestId), "solution");
  auto *stats = new NStatsWindow();
  Show(stats, "statistics", stats->Notebook);
  // With the extensions on: the side file's page in each of its states, with no
  // records and with more than fit.
  SwitchExtras(true);
  for (const NSideState state :
       {NSideState::Missing, NSideState::Loaded, NSideState::Damaged, NSideState::Unreadable}) {
    SideState = state;
    SideRecords.clear();
    if (state == NSideState::Loaded) {
      for (int k = 0; k < 30; ++k)
        PutSideRecord("T" + std::to_string(k + 100), std::string(k, 'x'));
      // The sending results at their most: the longest names, a thousand runs, figures
      // of many digits.
      NSendResult widest;
      widest.Seconds = 1798895140;
      widest.Exercise = NSendExercise::Characters;
      widest.Keying = NSendKeying::Straight;
      widest.Chars = 65535;
      widest.Errors = 65535;
      widest.UnitMicros = 1000;
      widest.DashDotMillis = 65535;
      std::string runs;
      for (size_t k = 0; k < MaxSendResults; ++k) runs = AddSendResult(runs, widest);
      PutSideRecord(SendResultsTag, runs);
    }
    stats = new NStatsWindow();
    Show(stats, "statistics with the extensions", stats->Notebook);
  }
  // The sending page with each exercise and keying of its newest run.
  for (int k = 0; k < 6; ++k) {
    NSendResult run;
    run.Exercise = static_cast<NSendExercise>(k);
    run.Keying = static_cast<NSendKeying>(k % 5);
    PutSideRecord(SendResultsTag, AddSendResult("", run));
    auto *window = new NWindow(MakeRect(0, 0, ScreenWidth - 1, ScreenHeight - 1), "");
    window->Insert(new NSendResultsPage(StatsPageBounds()));
    Show(window, "sending results " + std::to_string(k));
  }
  AddTest(100, 3, 16);
  Show(new NSolutionWindow("vvv abc", LastTestId), "solution with the extensions");
  settings = new NSettingsWindow();
  Show(settings, "settings with the extensions", settings->Notebook);
  Show(NewMemoryTraining(), "memory training with the extensions");
  Show(new NRunSummaryWindow({32767, 32767, 259'990'000, "\x82$?", "\x84\x94\x81"}), "run summary");
  // The timing report after a sending run: slow, with four-digit lengths and
  // deviations of three digits and a sign; and after a run that sent nothing.
  using K = NElementKind;
  const std::vector<NElement> slow = {
      {K::Dot, 100'000}, {K::ElementGap, 380'000}, {K::Dash, 1'000'000}, {K::CharGap, 300'000},
      {K::Dot, 200'000}, {K::WordGap, 3'400'000},  {K::Dash, 640'000},   {K::ElementGap, 400'000}};
  for (const auto &elements : {slow, std::vector<NElement>{}}) {
    auto *window = new NWindow(MakeRect(8, 30, 311, 170), "");
    window->Insert(new NTimingReport(MakeRect(4, 16, 299, 137), elements));
    Show(window, "timing report");
  }
  // The sending window with every key it names on its buttons, each exercise,
  // keying and input in its boxes; the box that learns a key; the report of a
  // scored run (errors of each kind, more steps than it shows) and of a free one.
  const std::vector<std::array<uint16_t, 2>> keyPairs = {{HidLeftCtrl, HidRightCtrl},
                                                         {HidLeftShift, HidRightShift},
                                                         {HidLeftAlt, HidRightAlt},
                                                         {HidSpace, 40},
                                                         {43, 4},
                                                         {39, 231}};
  for (size_t k = 0; k < keyPairs.size(); ++k) {
    NSendSettings sending;
    sending.Keys = keyPairs[k];
    sending.Exercise = static_cast<NSendExercise>(k % 6);
    sending.Keying = static_cast<NSendKeying>(k % 5);
    sending.Input = static_cast<NSendInputKind>(k % 3);
    KeepSendSettings(sending);
    auto *window = new NSendWindow();
    window->TextArea->Shown = std::string(200, 'm');
    window->TextArea->Decoded = "paris mmmmmmmm mmmmmmmmmmm mmmmmmmmmmmm mmmmmmmmm";
    Show(window, "sending " + std::to_string(k));
  }
  Show(new NKeyLearnBox(1), "key box");
  const NSendScore score = ScoreSending("paris test mmmmm mmmmm mmmmm mmmmm mmmmm mmmmm mmmmm",
                                        "parix tst mmmmmm mmmmm mmmmm mmmmm mmmmm mmmmm mmmmm");
  Show(new NSendReportWindow(&score, 9999, slow), "sending report");
  Show(new NSendReportWindow(nullptr, 9999, slow), "free sending report");
  // The course at its last lesson, every character with the widest figures, the
  // most confused pairs; not yet and then mastered; its boxes and the introduction.
  GoToLesson(999);
  PutSideRecord(ConfusionTag, AddConfusions("", {{'b', 'd'}, {'s', 'h'}, {0x84, 0x94}}));
  Show(new NCourseWindow(), "course");
  for (uint8_t c : Course.Order)
    for (int k = 0; k < 20; ++k) NoteRecentAnswer(c, true, 9'990'000);
  Show(new NCourseWindow(), "course, lesson mastered");
  Show(new NInputBox(0, Tr("Eingabe"), Tr("Welche Lektion (1 bis %s)?", {"53"}), 3), "lesson box");
  Show(new NInputBox(0, Tr("Eingabe"), Tr("Die Zeichen in der Reihenfolge der Lektionen:"), 255),
       "order box");
  Show(new NIntroWindow("km"), "introduction of two");
  Show(new NIntroWindow("\x84"), "introduction");
  FreshRecords();

  ScopedTempDir dir;
  std::ofstream(dir.Path / "text.txt") << "vvv";
  std::string path = dir.Path.string();
  Show(new NFileDialog(path, Tr("Name der Textdatei")), "file dialog");
  Show(new NInputBox(0, Tr("Eingabe"), Tr("Bitte Geben Sie den Namen der Kombination ein:"), 255),
       "input box");

  // The messages, each with the icon and buttons it is shown with, and the longest
  // names and numbers they hold.
  const std::string where = "\r/home/someone/.local/share/zirpel\r";
  const std::string name = "Buchstaben und Zahlen", file = "/home/someone/Texte/LANGERTEXT.TXT";
  struct NMessage {
    std::string Text;
    bool Icon;
    uint16_t Buttons;
  } messages[] = {
      {"  Zirpel V1.0", true, ButtonsOK},
      {NoSoundText(), false, ButtonsOK},
      {WelcomeText(), true, ButtonsOK},
      {Tr("ZIRPEL.STS in%swird schon von einem anderen laufenden Zirpel benutzt. Dieses Programm "
          "speichert am Ende nichts.",
          {where}),
       true, ButtonsOK},
      {Tr("ZIRPEL.STS in%sist ein Verweis, den ein anderer Benutzer in diesem für alle "
          "beschreibbaren Verzeichnis angelegt hat. Zirpel folgt ihm nicht; was Sie jetzt üben, "
          "geht am Ende verloren.",
          {where}),
       true, ButtonsOK},
      {Tr("ZIRPEL.STS kann in%snicht geschrieben werden (%s). Was Sie jetzt üben, geht am Ende "
          "verloren.",
          {where, "Read-only file system"}),
       true, ButtonsOK},
      {Tr("ZIRPEL.STS in%swar beschädigt und wurde nur zum Teil gelesen. Beim Speichern bleibt das "
          "Original als ZIRPEL.BAK erhalten.",
          {where}),
       true, ButtonsOK},
      {Tr("%s in%sist beschädigt und wurde nicht gelesen. Wird sie neu geschrieben, bleibt das "
          "Original als %s erhalten.",
          {SideFileName, where, SideBackupName}),
       true, ButtonsOK},
      {Tr("%s in%skann nicht gelesen werden und bleibt unverändert.", {SideFileName, where}), true,
       ButtonsOK},
      {ExtrasToggledText(true), true, ButtonsOK},
      {ExtrasToggledText(false), true, ButtonsOK},
      {Tr("Die Datei %s ist nicht vorhanden!", {file}), true, ButtonsOK},
      {Tr("Die Datei %s kann nicht gelesen werden!", {file}), true, ButtonsOK},
      {Tr("Die Datei %s ist zu groß!", {file}), true, ButtonsOK},
      {Tr("Was wollen Sie üben?\rGeben Sie zuerst im Einstellungsfenster die Zeichen ein, die Sie "
          "Üben wollen.\rDann können Sie es nocheinmal versuchen."),
       true, ButtonsOK},
      {Tr("Soll ich die bestehende Zeichenkombination '%s' überschreiben?", {name}), false,
       ButtonsYesNo},
      {Tr("Es können höchstens %s Zeichenkombinationen gespeichert werden. Bitte löschen Sie "
          "zuerst eine andere.",
          {"20"}),
       false, ButtonsOK},
      {Tr("Wollen sie die Zeichenkombination '%s' wirklich löschen?", {name}), false, ButtonsYesNo},
      {Tr("I/O Error"), false, ButtonsOK},
      {Tr("Die Schnittstelle %s kann nicht benutzt werden: %s",
          {"/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0",
           "Inappropriate ioctl for device"}),
       true, ButtonsOK},
      {Tr("Die Schnittstelle %s ist ausgefallen; die Übung ist beendet.",
          {"/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0"}),
       true, ButtonsOK},
  };
  for (const NMessage &m : messages)
    Show(new NMessageBox(0, Tr("Meldung"), m.Text, m.Icon ? GuiImages[InfoImage] : nullptr,
                         m.Buttons),
         "message \"" + m.Text.substr(0, 30) + "\"");
  // Every standard caption, in boxes of four buttons.
  for (uint16_t set : {0x000F, 0x00F0, 0x0F00, 0x8000})
    Show(new NMessageBox(0, Tr("Meldung"), "?", nullptr, set), "buttons " + std::to_string(set));

  // No text of the catalogue escaped the screens above.
  std::vector<uint8_t> data;
  ASSERT_TRUE(ReadDataFile(ZIRPEL_TEST_LOCALE_DIR "/en/LC_MESSAGES/zirpel.mo", data, 1 << 20));
  NCatalogue catalogue;
  ASSERT_TRUE(ParseCatalogue(data, catalogue));
  for (const auto &[german, english] : catalogue)
    EXPECT_TRUE(Looked.count(german) || ConsoleTexts.count(german))
        << "not checked in its place: " << german;
  for (const std::string &german : ConsoleTexts)
    EXPECT_TRUE(catalogue.count(german)) << "no longer in the catalogue: " << german;
}

INSTANTIATE_TEST_SUITE_P(Languages, FitTest, testing::Values("de", "en"));

} // namespace
