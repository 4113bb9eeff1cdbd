// The settings window end to end: the real desktop's loop, the real font and
// images, scripted mouse and keys on the headless machine's virtual clock.
#include "app/settingswindow.h"

#include "app/bandpage.h"
#include "app/charpage.h"
#include "app/desktop.h"
#include "app/extras.h"
#include "app/scripted_screen.h"
#include "app/speedpage.h"
#include "app/startup.h"
#include "app/tonepage.h"
#include "engine/keyer.h"
#include "engine/settings.h"
#include "gfx/sprite.h"
#include "gui/button.h"
#include "gui/inputline.h"
#include "gui/listbox.h"
#include "gui/msgbox.h"
#include "gui/notebook.h"
#include "gui/numberfield.h"
#include "gui/scrollbar.h"
#include "platform/headless_platform.h"
#include "stats/sidefile.h"
#include "support/collection.h"
#include "support/mouse.h"
#include "support/picture.h"
#include "support/utils.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr uint16_t KeyEnd = 79 * 256, KeyBackspace = 8, KeyEnter = 13;

class SettingsWindowTest : public ScriptedDesktopTest {
protected:
  // Opens a settings window in the desktop and lets the desktop paint it.
  NSettingsWindow *Open() {
    auto *w = new NSettingsWindow();
    Desk->Insert(w);
    Desk->State |= sfRedraw;
    Run();
    return w;
  }

  // Clicks into a field, deletes what it holds and types s.
  void Retype(NPoint p, const std::string &s, size_t oldLength) {
    Click(p);
    Key(KeyEnd);
    for (size_t i = 0; i < oldLength; ++i) Key(KeyBackspace);
    Type(s);
  }
  // "Speichern..." on the character page, then the name typed into the input box
  // and confirmed with its OK button.
  void SaveAs(const NSettingsWindow *w, const std::string &name) {
    Click(PageAt(w, 40, 145));
    T += 200 * Ms;
    Type(name);
    Click(InputBoxOK());
  }
  void Run(uint64_t settle = 200 * Ms) {
    RunScript(settle);
    ASSERT_FALSE(Machine.QuitRequested());
  }

  // --- where things are on the screen ---
  static NPoint PageAt(const NSettingsWindow *w, int16_t x, int16_t y) {
    return {int16_t(w->Bounds.X1 + 7 + x), int16_t(w->Bounds.Y1 + 37 + y)};
  }
  static NPoint Header(const NSettingsWindow *w, int index) {
    NTab *t = w->Notebook->Tabs;
    while (index-- > 0) t = t->NextTab;
    return {int16_t(w->Bounds.X1 + 5 + t->TabX + t->TabWidth / 2), int16_t(w->Bounds.Y1 + 28)};
  }
  template <class Page> static Page *PageOf(const NSettingsWindow *w, int index) {
    NTab *t = w->Notebook->Tabs;
    while (index-- > 0) t = t->NextTab;
    return static_cast<Page *>(w->Notebook->PageViews(t));
  }
  static NPoint InputBoxOK() {
    NInputBox box(0, "Eingabe", "Bitte Geben Sie den Namen der Kombination ein:", 255);
    return ButtonOf(box, FirstButtonCommand);
  }
  static NPoint MessageButton(const std::string &text, uint16_t buttons, uint16_t command) {
    NMessageBox box(0, "Meldung", text, nullptr, buttons);
    return ButtonOf(box, command);
  }
  // The screen a free-standing box paints, inside its bounds down to row `lastRow`
  // (relative to the box; -1: the whole box), compared with a shot.
  bool LooksLike(NView &box, const std::vector<uint8_t> &shot, int lastRow = -1) {
    RedrawView(&box);
    HideOverlays();
    const NRect &r = box.Bounds;
    int16_t y2 = lastRow < 0 ? r.Y2 : int16_t(r.Y1 + lastRow);
    bool same = true;
    for (int y = r.Y1; y <= y2; ++y)
      for (int x = r.X1; x <= r.X2; ++x)
        same = same && Machine.Framebuffer[y * FrameWidth + x] == shot[y * FrameWidth + x];
    ShowOverlays();
    return same;
  }

  // The speaker's tone-on intervals from the tone log, after `from`.
  // Whether the speaker sounds at any moment from a to b.
  bool SoundingBetween(uint64_t a, uint64_t b) const {
    bool onAtA = false;
    for (const NToneEvent &e : Machine.ToneLog) {
      if (e.Micros <= a)
        onAtA = e.Hz != 0;
      else if (e.Micros <= b && e.Hz != 0)
        return true;
    }
    return onAtA;
  }
  // Lengths of marks and spaces, in units of `unit`, from the first mark on; -1 for
  // a length that is no whole number of units.
  static std::vector<int> Units(const std::vector<NMark> &marks, uint32_t unit, size_t count) {
    std::vector<int> u;
    for (size_t i = 0; i < marks.size() && u.size() < count; ++i) {
      auto push = [&](uint64_t len) { u.push_back(len % unit == 0 ? int(len / unit) : -1); };
      push(marks[i].Off - marks[i].On);
      if (i + 1 < marks.size()) push(marks[i + 1].On - marks[i].Off);
    }
    u.resize(std::min(u.size(), count));
    return u;
  }
};

// The marks and spaces of "v" (dot, dot, dot, dash) and the silence before the next
// character with the default pause of 10 units.
const std::vector<int> VPattern = {1, 1, 1, 1, 1, 1, 3, 11};

TEST_F(SettingsWindowTest, TheMenuEntryOpensIndependentWindowsAtRandomPlaces) {
  // The places the two windows will take, to right-click beside the first one.
  SeedRandom(2024);
  NRect first, second;
  first.PlaceRandomly(300, 200);
  second.PlaceRandomly(300, 200);
  SeedRandom(2024);
  NPoint free = {int16_t(first.X1 >= 10 ? 3 : 316), 100};
  // "Einstellungen" is the fourth entry of the main menu (entries 12 pixels from y 5).
  RightChoose({3, 20}, {20, 20 + 5 + 3 * 12 + 6});
  RightChoose({free.X, 20}, {int16_t(free.X < 160 ? 20 : free.X - 30), 20 + 5 + 3 * 12 + 6});
  Run();
  std::vector<NSettingsWindow *> windows;
  for (NView *c = Desk->Children; c; c = c->Next)
    if (auto *w = dynamic_cast<NSettingsWindow *>(c)) windows.push_back(w);
  ASSERT_EQ(windows.size(), 2u);
  EXPECT_EQ(windows[0]->Bounds.X1, first.X1);
  EXPECT_EQ(windows[1]->Bounds.X1, second.X1);
  for (NSettingsWindow *w : windows) {
    EXPECT_EQ(w->Title, "Einstellungen");
    EXPECT_EQ(w->Bounds.Width(), 300);
    EXPECT_EQ(w->Bounds.Height(), 200);
  }
  // The windows do not share their pages: switching a tab in the front one leaves
  // the other as it was.
  Click(Header(windows[1], 2));
  Run();
  EXPECT_EQ(windows[1]->Notebook->CurrentTab, windows[1]->Notebook->Tabs->NextTab->NextTab);
  EXPECT_EQ(windows[0]->Notebook->CurrentTab, windows[0]->Notebook->Tabs);
}

TEST_F(SettingsWindowTest, EveryPageShowsItsControlsAndKeepsThemAcrossTabSwitches) {
  NSettingsWindow *w = Open();
  std::vector<std::string> titles;
  for (NTab *t = w->Notebook->Tabs; t; t = t->NextTab) titles.push_back(t->Title);
  EXPECT_EQ(titles, (std::vector<std::string>{"Geschwindigkeit", "Ton", "Zeichen"}));
  KeepPicture(Machine, "settings_speed");

  Retype(PageAt(w, 40, 73), "60", 2); // typed, not yet confirmed
  Click(Header(w, 1));
  Run();
  EXPECT_EQ(w->Notebook->CurrentTab->Title, "Ton");
  // Leaving the page ended the editing there: the speed took effect.
  EXPECT_EQ(Tempo, 60);
  KeepPicture(Machine, "settings_tone");

  Click(Header(w, 2));
  Run();
  EXPECT_EQ(w->Notebook->CurrentTab->Title, "Zeichen");
  KeepPicture(Machine, "settings_chars");

  Click(Header(w, 0));
  Run();
  auto *speed = PageOf<NSpeedPage>(w, 0);
  EXPECT_EQ(w->Notebook->Children, speed);
  EXPECT_EQ(speed->TempoField->DigitText, "60");
}

TEST_F(SettingsWindowTest, TypedSpeedValuesAreBoundedWhenTheFieldReportsThem) {
  NSettingsWindow *w = Open();
  auto *page = PageOf<NSpeedPage>(w, 0);
  NPoint scale = PageAt(w, 100, 33), tempo = PageAt(w, 40, 73), pause = PageAt(w, 40, 113);

  Retype(tempo, "999", 2);
  Key(KeyEnter);
  Run();
  EXPECT_EQ(Tempo, 300);
  EXPECT_EQ(page->TempoField->DigitText, "300");
  EXPECT_EQ(UnitMicros, 10526u);

  Retype(tempo, "abc", 3);
  Key(KeyEnter);
  Run();
  EXPECT_EQ(Tempo, 30); // the value the field was built with
  EXPECT_EQ(page->TempoField->DigitText, "30");

  Retype(tempo, "", 2);
  Key(KeyEnter);
  Run();
  EXPECT_EQ(Tempo, 30);

  Retype(pause, "0", 2);
  Click(tempo); // leaving the field reports it
  Run();
  EXPECT_EQ(CharPause, 1);
  EXPECT_EQ(page->PauseField->DigitText, "1");

  Retype(scale, "VVV", 3);
  Click(pause);
  Run();
  EXPECT_EQ(TestText, "vvv");
  Retype(scale, "#*!", 3); // no character with a Morse code
  Key(KeyEnter);
  Run();
  EXPECT_EQ(TestText, "");
  EXPECT_EQ(UnitMicros, 60000000u / Tempo);
}

TEST_F(SettingsWindowTest, TheRightButtonOffersPresetsForBothFields) {
  NSettingsWindow *w = Open();
  auto *page = PageOf<NSpeedPage>(w, 0);
  // The speed list (14 entries, 178 pixels high) reaches the bottom from the field,
  // so it opens upwards, clamped to the top: entry k is at row 5 + 12 k.
  NPoint tempo = PageAt(w, 40, 73);
  RightChoose(tempo, {int16_t(tempo.X + 8), 5 + 12 * 13 + 6}); // 140
  Run();
  EXPECT_EQ(Tempo, 140);
  EXPECT_EQ(page->TempoField->DigitText, "140");

  // The pause list (10 entries, 130 high) opens above the pointer, its bottom one
  // row below it.
  NPoint pause = PageAt(w, 40, 113);
  int16_t top = int16_t(pause.Y + 1 - 130);
  RightChoose(pause, {int16_t(pause.X + 8), int16_t(top + 5 + 12 * 2 + 6)}); // 3
  Run();
  EXPECT_EQ(CharPause, 3);
  EXPECT_EQ(page->PauseField->DigitText, "3");
}

TEST_F(SettingsWindowTest, ThePitchBarSetsThePitchInStepsOfTenHertz) {
  NSettingsWindow *w = Open();
  auto *page = PageOf<NTonePage>(w, 1);
  EXPECT_EQ(page->PitchBar->Position, 100);
  Click(Header(w, 1));
  Click(PageAt(w, 271, 33)); // the right arrow
  Run();
  EXPECT_EQ(TonePitch, 1010);

  Click(PageAt(w, 250, 33)); // the track after the thumb: one page
  Run();
  EXPECT_EQ(TonePitch, 1110);

  // The thumb (at 111: 227 * 111 div 300 + 17 = 100 in the bar) dragged beyond the
  // track's left end, the pointer held on the bar meanwhile.
  NPoint thumb = PageAt(w, 5 + 100 + 7, 33);
  MoveTo(thumb);
  MoveTo(thumb, PlatLeftButton);
  MoveTo({int16_t(thumb.X - 200), int16_t(thumb.Y + 40)}, PlatLeftButton);
  MoveTo({int16_t(thumb.X - 200), int16_t(thumb.Y + 40)}, 0);
  Run();
  EXPECT_EQ(page->PitchBar->Position, 0);
  EXPECT_EQ(TonePitch, 0);
  PollMouse();
  EXPECT_EQ(MouseY, PageAt(w, 0, 26 + 8).Y);

  Click(PageAt(w, 12, 33)); // the left arrow at 0 changes nothing
  Run();
  EXPECT_EQ(TonePitch, 0);

  // At pitch 0 the test sounds nothing, with the same unit as before. (The test
  // loop runs until the window is closed.)
  uint32_t unit = UnitMicros;
  Click(PageAt(w, 40, 145));
  T += 3000 * Ms;
  Click(CloseBox(w));
  Run();
  EXPECT_EQ(Desk->Children, nullptr);
  EXPECT_TRUE(Machine.ToneLog.empty());
  EXPECT_EQ(UnitMicros, unit);
}

TEST_F(SettingsWindowTest, TestSoundsTheScaleRestartsOnTestAndEndsWithTheWindow) {
  // The test loops run until the window is closed, so the whole scenario is
  // scripted first and the tone log read afterwards.
  NSettingsWindow *w = Open();
  const uint32_t unit = UnitMicros; // "vvv" at 30: 105,263 us
  NPoint test = PageAt(w, 40, 145);
  Click(test);
  const uint64_t started = T - 50 * Ms; // the release
  // Again, in the silence after the first "v" (units 10 .. 21 after the start).
  T = started + 15 * unit;
  Click(test);
  const uint64_t restarted = T - 50 * Ms;
  // A faster speed typed during the test takes over from the next unit on.
  T = restarted + 25 * unit;
  const uint64_t typing = T;
  Retype(PageAt(w, 40, 73), "60", 2);
  Key(KeyEnter);
  const uint64_t changed = T;
  T += 60 * unit;
  Click(test);
  const uint64_t third = T - 50 * Ms;
  T = third + 25 * (unit / 2);
  // Closing the window ends every nested test loop at once, with the tone off.
  Click(CloseBox(w));
  const uint64_t closed = T - 50 * Ms;
  Run(2000 * Ms);

  EXPECT_EQ(Desk->Children, nullptr);
  EXPECT_EQ(Machine.ToneHz(), 0u);
  ASSERT_FALSE(Machine.ToneLog.empty());
  EXPECT_LE(Machine.ToneLog.back().Micros, closed);
  EXPECT_EQ(Machine.ToneLog.back().Hz, 0u);

  std::vector<NMark> first = Marks(started), second = Marks(restarted), fast = Marks(third);
  ASSERT_GE(first.size(), 4u);
  EXPECT_EQ(first[0].On, started + unit);
  EXPECT_EQ(Units(first, unit, 7), std::vector<int>(VPattern.begin(), VPattern.end() - 1));
  EXPECT_GT(second[0].On, first[3].Off + 5 * unit); // no second "v" before the restart
  // The text began again: a whole "v" and the next one's start.
  ASSERT_GE(second.size(), 5u);
  EXPECT_GT(second[0].On, restarted);
  EXPECT_LE(second[0].On, restarted + unit);
  EXPECT_EQ(Units(second, unit, 8), VPattern);
  EXPECT_EQ(second[0].On + 20 * uint64_t(unit), second[4].On); // 9 + 1 + 10 units a "v"
  // From the unit after the change on, every mark and space (until the next
  // restart) is a whole number of the new unit.
  EXPECT_EQ(UnitMicros, 52631u);
  std::vector<NMark> after;
  for (const NMark &m : Marks(changed + unit))
    if (m.Off < third) after.push_back(m);
  ASSERT_GE(after.size(), 4u);
  for (size_t i = 0; i < after.size(); ++i) {
    EXPECT_EQ((after[i].Off - after[i].On) % UnitMicros, 0u) << i;
    if (i > 0) {
      EXPECT_EQ((after[i].On - after[i - 1].Off) % UnitMicros, 0u) << i;
    }
  }
  ASSERT_GE(fast.size(), 4u);
  EXPECT_EQ(Units(fast, UnitMicros, 8), VPattern);
  EXPECT_GT(third, typing);
}

// Test pressed again after the first sending ended, while the test's loop still
// runs: the restarted sending begins one unit after the release, as the first one
// does, on a unit wait started there, with every mark and space whole. (It began
// on the loop's running units, less than a unit after the release; in the browser
// a press handled after the end of the unit it fell into stamped the first mark
// at the press, and that mark came out short.)
TEST_F(SettingsWindowTest, TestPressedAgainRestartsOneUnitAfterTheRelease) {
  NSettingsWindow *w = Open();
  const uint32_t unit = UnitMicros;
  NPoint test = PageAt(w, 40, 145);
  Click(test);
  T += 70 * unit;
  Click(test);
  const uint64_t again = T - 50 * Ms; // the release
  T += 30 * unit;
  Click(CloseBox(w));
  Run();
  std::vector<NMark> second = Marks(again);
  ASSERT_GE(second.size(), 5u);
  EXPECT_EQ(second[0].On, again + unit);
  EXPECT_EQ(Units(second, unit, 8), VPattern);
}

// While the test runs, the window keeps the mouse: the main menu cannot be opened
// beside it. Afterwards the desktop is within reach again.
TEST_F(SettingsWindowTest, DuringTheTestClicksBesideTheWindowAreLost) {
  NSettingsWindow *w = Open();
  NPoint beside = {int16_t(w->Bounds.X1 >= 10 ? 3 : 316), 100};
  NPoint entry = {int16_t(beside.X < 160 ? 20 : beside.X - 30), 100 + 5 + 3 * 12 + 6};
  // The test loop runs until the window is closed: the whole scenario is scripted
  // first. Only the choice made after closing opens a window.
  Click(PageAt(w, 40, 145)); // "Test"
  RightChoose(beside, entry);
  Click(CloseBox(w));
  RightChoose(beside, entry);
  Run();
  ASSERT_NE(Desk->Children, nullptr);
  EXPECT_NE(dynamic_cast<NSettingsWindow *>(Desk->Children), nullptr);
  EXPECT_EQ(Desk->Children->Next, nullptr);
}

// A press that runs a loop of its own (a preset list, a held arrow) holds the test's
// loop up: the dash sounding at that moment must not go on until the release.
TEST_F(SettingsWindowTest, ALoopOpenedDuringTheTestSilencesTheToneUntilItEnds) {
  struct NCase {
    const char *Name;
    int Tab; // page the test is started from
    NPoint (*Press)(const NSettingsWindow *w);
    uint8_t Button;
  };
  const NCase cases[] = {
      {"preset list", 0, [](const NSettingsWindow *w) { return PageAt(w, 40, 73); },
       PlatRightButton},
      {"pitch arrow", 1, [](const NSettingsWindow *w) { return PageAt(w, 271, 33); },
       PlatLeftButton},
  };
  for (const NCase &c : cases) {
    Machine.ToneLog.clear();
    NSettingsWindow *w = Open();
    const uint32_t unit = UnitMicros;
    Click(Header(w, c.Tab));
    Click(PageAt(w, 40, 145)); // "Test"
    const uint64_t started = T - 50 * Ms;
    // In the middle of the first dash of "v" (units 7 to 9), held for a second.
    NPoint p = c.Press(w);
    T = started + 8 * unit + unit / 2;
    MoveTo(p);
    const uint64_t pressed = T;
    MoveTo(p, c.Button);
    T = pressed + 1000 * Ms;
    const uint64_t released = T;
    MoveTo({315, 195}, c.Button); // off the list and the arrow
    MoveTo({315, 195});
    T += 30 * unit;
    Click(CloseBox(w));
    Run(500 * Ms);

    std::vector<NMark> marks = Marks(started);
    ASSERT_GE(marks.size(), 4u) << c.Name;
    EXPECT_EQ(marks[3].On, started + 7 * uint64_t(unit)) << c.Name; // the dash began
    EXPECT_FALSE(SoundingBetween(pressed + Ms, released)) << c.Name;
    EXPECT_FALSE(Marks(released).empty()) << c.Name << ": the test goes on afterwards";
    EXPECT_EQ(Machine.ToneHz(), 0u) << c.Name;
  }
}

TEST_F(SettingsWindowTest, TheCharacterPageSetsTheTrainingSetAndKeepsNamedCombinations) {
  NSettingsWindow *w = Open();
  auto *page = PageOf<NCharSetPage>(w, 2);
  Click(Header(w, 2));
  Retype(PageAt(w, 100, 28), "Hallo, Welt", CharSet.size());
  Key(KeyEnter);
  Run();
  EXPECT_EQ(CharSet, "allo,elt");
  EXPECT_EQ(page->SetText, "Hallo, Welt");

  auto row = [&](int i) { return PageAt(w, 60, int16_t(75 + 10 * i + 5)); };
  Click(row(3)); // "Sonderzeichen"
  Run();
  EXPECT_EQ(page->SetText, ".:-(),?/'=+;_");
  EXPECT_EQ(CharSet, ".:-(),?/'=+;_");

  // Saved under a new name: appended to both lists.
  const std::string prompt = "Bitte Geben Sie den Namen der Kombination ein:";
  Retype(PageAt(w, 100, 28), "ab#c", 13);
  Click(PageAt(w, 40, 145)); // "Speichern..."
  Machine.CaptureAt(T + 100 * Ms);
  T += 200 * Ms;
  Type("Meine");
  Click(InputBoxOK());
  Run();
  ASSERT_EQ(CharSetNames->Count(), 5);
  EXPECT_EQ(CharSetNames->StringAt(4), "Meine");
  EXPECT_EQ(CharSetTexts->StringAt(4), "ab#c"); // as typed
  EXPECT_EQ(page->ComboList->Count(), 5);
  {
    NInputBox box(0, "Eingabe", prompt, 255);
    ASSERT_EQ(Machine.Shots.size(), 1u);
    int16_t lineTop = 0;
    for (NView *c = box.Children; c; c = c->Next)
      if (dynamic_cast<NInputLine *>(c)) lineTop = c->Bounds.Y1;
    EXPECT_TRUE(LooksLike(box, Machine.Shots[0], lineTop - 1)) << "the prompt as shown";
  }

  // The same name again: the question, "Nein" keeps the stored text, "Ja" replaces it.
  const std::string ask = "Soll ich die bestehende Zeichenkombination 'Meine' \x81"
                          "berschreiben?";
  Retype(PageAt(w, 100, 28), "xyz", 4);
  SaveAs(w, "Meine");
  Machine.CaptureAt(T + 100 * Ms);
  T += 200 * Ms;
  Click(MessageButton(ask, ButtonsYesNo, FirstButtonCommand + 3));
  Run();
  EXPECT_EQ(CharSetTexts->StringAt(4), "ab#c");
  EXPECT_EQ(CharSetNames->Count(), 5);
  {
    NMessageBox box(0, "Meldung", ask, nullptr, ButtonsYesNo);
    ASSERT_EQ(Machine.Shots.size(), 2u);
    EXPECT_TRUE(LooksLike(box, Machine.Shots[1])) << "the question as shown";
  }
  SaveAs(w, "Meine");
  T += 200 * Ms;
  Click(MessageButton(ask, ButtonsYesNo, FirstButtonCommand + 2));
  Run();
  EXPECT_EQ(CharSetTexts->StringAt(4), "xyz");
  EXPECT_EQ(CharSetNames->Count(), 5);

  // Chosen again, the stored text is filtered into the training set.
  Click(row(4));
  Run();
  EXPECT_EQ(page->SetText, "xyz");
  EXPECT_EQ(CharSet, "xyz");

  // Deleted after "Ja": both lists as before.
  const std::string del = "Wollen sie die Zeichenkombination 'Meine' wirklich l\x94schen?";
  Click(PageAt(w, 240, 145)); // "Löschen"
  Machine.CaptureAt(T + 100 * Ms);
  T += 200 * Ms;
  Click(MessageButton(del, ButtonsYesNo, FirstButtonCommand + 2));
  Run();
  EXPECT_EQ(CharSetNames->Count(), 4);
  EXPECT_EQ(CharSetTexts->Count(), 4);
  EXPECT_EQ(CharSetNames->StringAt(3), "Sonderzeichen");
  EXPECT_EQ(page->ComboList->Count(), 4);
  {
    NMessageBox box(0, "Meldung", del, nullptr, ButtonsYesNo);
    ASSERT_EQ(Machine.Shots.size(), 3u);
    EXPECT_TRUE(LooksLike(box, Machine.Shots[2])) << "the question as shown";
  }
}

TEST_F(SettingsWindowTest, AnEmptyNameOrAnEmptyListChangesNothing) {
  NSettingsWindow *w = Open();
  auto *page = PageOf<NCharSetPage>(w, 2);
  Click(Header(w, 2));
  SaveAs(w, "");              // OK with nothing typed
  Click(PageAt(w, 240, 145)); // "Löschen" with nothing selected
  Run();
  EXPECT_EQ(CharSetNames->Count(), 4);

  // Every combination gone, a press on the empty list selects nothing.
  CharSetNames->FreeAllItems();
  CharSetTexts->FreeAllItems();
  page->ComboList->SetItems(CharSetNames.get());
  std::string before = CharSet;
  Click(PageAt(w, 60, 80));
  Run();
  EXPECT_EQ(page->ComboList->Selected, -1);
  EXPECT_EQ(CharSet, before);
}

TEST_F(SettingsWindowTest, TheCombinationBeyondTheCapacityIsRefusedWithAMessage) {
  for (int i = CharSetNames->Count(); i < CharSetCapacity; ++i) {
    CharSetNames->AddString("K" + std::to_string(i));
    CharSetTexts->AddString("abc");
  }
  NSettingsWindow *w = Open();
  auto *page = PageOf<NCharSetPage>(w, 2);
  Click(Header(w, 2));
  SaveAs(w, "Neu");
  Machine.CaptureAt(T + 100 * Ms);
  T += 200 * Ms;
  Click(MessageButton("", ButtonsOK, FirstButtonCommand));
  // A full list still lets an existing combination be overwritten.
  SaveAs(w, "K100");
  T += 200 * Ms;
  Click(MessageButton("", ButtonsYesNo, FirstButtonCommand + 2));
  Run();
  EXPECT_EQ(CharSetNames->Count(), CharSetCapacity);
  EXPECT_EQ(CharSetNames->IndexOfString("Neu"), -1);
  EXPECT_EQ(CharSetTexts->StringAt(100), page->SetText);
  // The refusal was a message on the screen, not the end of the program.
  ASSERT_EQ(Machine.Shots.size(), 1u);
  NMessageBox box(0, "Meldung",
                  "Es k\x94nnen h\x94"
                  "chstens 256 Zeichenkombinationen gespeichert werden. Bitte l\x94schen Sie "
                  "zuerst eine andere.",
                  nullptr, ButtonsOK);
  EXPECT_TRUE(LooksLike(box, Machine.Shots[0]));
}

TEST_F(SettingsWindowTest, AValueStillBeingTypedTakesEffectWhenTheWindowCloses) {
  NSettingsWindow *w = Open();
  Retype(PageAt(w, 40, 73), "45", 2);
  Click(CloseBox(w));
  Run();
  EXPECT_EQ(Desk->Children, nullptr);
  EXPECT_EQ(Tempo, 45);
}

} // namespace

// A window whose fields still show older values leaves a setting made in another
// window alone when its editing ends without a change (closing it, another tab).
TEST_F(SettingsWindowTest, AFieldLeftUnchangedKeepsWhatAnotherWindowSet) {
  struct Case {
    const char *name;
    int tab;
    NPoint field;
    std::string set; // the settings after "5" was typed in the second window
    int16_t tempo, pause;
  };
  for (const Case &c :
       {Case{"pause", 0, {40, 113}, "et", 30, 5}, Case{"tempo", 0, {40, 73}, "et", 5, 10},
        Case{"characters", 2, {100, 28}, "5", 30, 10}}) {
    SCOPED_TRACE(c.name);
    CharSet = "et";
    Tempo = 30;
    CharPause = 10;
    NSettingsWindow *a = Open();
    if (c.tab != 0) Click(Header(a, c.tab));
    Run();
    NSettingsWindow *b = Open();
    if (c.tab != 0) Click(Header(b, c.tab));
    Retype(PageAt(b, c.field.X, c.field.Y), "5", 2);
    Key(KeyEnter);
    Click(CloseBox(b));
    Run();
    EXPECT_EQ(CharSet, c.set);
    EXPECT_EQ(Tempo, c.tempo);
    EXPECT_EQ(CharPause, c.pause);
    Click(PageAt(a, c.field.X, c.field.Y)); // into a's field again, nothing typed
    Click(Header(a, (c.tab + 1) % 3));      // a's editing ends here
    Click(CloseBox(a));
    Run();
    EXPECT_EQ(Desk->Children, nullptr);
    EXPECT_EQ(CharSet, c.set);
    EXPECT_EQ(Tempo, c.tempo);
    EXPECT_EQ(CharPause, c.pause);
  }
}

namespace {

// With the extensions on the speed page shows and takes the speeds in wpm: typed,
// they set the speed and the pause, and where the pause cannot give the spacing an
// extra spacing that the side file keeps and the keyer follows while they are on; a
// pause set by hand is the whole spacing again.
TEST_F(SettingsWindowTest, SpeedsTypedInWordsPerMinute) {
  SideRecords.clear();
  SwitchExtras(true);
  NSettingsWindow *w = Open();
  auto *page = PageOf<NSpeedPage>(w, 0);
  ASSERT_NE(page->CharWpmField, nullptr);
  const NPoint charWpm = PageAt(w, 150, 73), effective = PageAt(w, 230, 73);
  // "vvv" at 30 with pause 10: 11.4 and 5.9 wpm.
  EXPECT_EQ(page->CharWpmField->DigitText, "11");
  EXPECT_EQ(page->EffectiveWpmField->DigitText, "6");
  KeepPicture(Machine, "settings_speed_wpm");

  // 11 wpm at the usual spacing: pause 2.
  Retype(effective, "11", 1);
  Key(KeyEnter);
  Run();
  EXPECT_EQ(CharPause, 2);
  EXPECT_EQ(page->PauseField->DigitText, "2");
  EXPECT_EQ(page->CharWpmField->DigitText, "11");
  EXPECT_EQ(page->EffectiveWpmField->DigitText, "11");

  // 20 / 11: 91 units a word, pause 9; 56 characters of "vvv" a minute give 20.2 wpm.
  Retype(charWpm, "20", 2);
  Key(KeyEnter);
  Run();
  EXPECT_EQ(CharPause, 9);
  EXPECT_EQ(Tempo, 56);
  EXPECT_EQ(page->TempoField->DigitText, "56");
  EXPECT_EQ(page->CharWpmField->DigitText, "20");
  Retype(effective, "5", 2);
  Key(KeyEnter);
  Run();
  EXPECT_EQ(Tempo, 53);
  EXPECT_EQ(CharPause, 10);
  EXPECT_EQ(ExtraCharUnits, 16);
  EXPECT_EQ(ExtraWordUnits, 23);
  EXPECT_EQ(page->EffectiveWpmField->DigitText, "5");
  ASSERT_NE(FindSideRecord(SpacingTag), nullptr);
  EXPECT_EQ(*FindSideRecord(SpacingTag), std::string("\x10\x00\x17\x00", 4));
  KeepPicture(Machine, "settings_speed_farnsworth");

  // Off, the keyer has its own timing; on again, the spacing kept.
  SwitchExtras(false);
  EXPECT_EQ(ExtraCharUnits + ExtraWordUnits, 0);
  SwitchExtras(true);
  EXPECT_EQ(ExtraCharUnits, 16);
  EXPECT_EQ(ExtraWordUnits, 23);

  Retype(PageAt(w, 40, 113), "4", 2);
  Key(KeyEnter);
  Run();
  EXPECT_EQ(CharPause, 4);
  EXPECT_EQ(ExtraCharUnits + ExtraWordUnits, 0);
  EXPECT_EQ(*FindSideRecord(SpacingTag), std::string(4, '\0'));
  EXPECT_EQ(page->CharWpmField->DigitText, "14"); // the unit grew with the smaller pause
  SwitchExtras(false);
  SideRecords.clear();
}

TEST_F(SettingsWindowTest, TheBandPageSetsTheConditionsTheToneStreamMixesIn) {
  SideRecords.clear();
  SwitchExtras(true);
  NSettingsWindow *w = Open();
  int index = 0;
  NTab *t = w->Notebook->Tabs;
  for (; t && t->Title != "Band"; t = t->NextTab) ++index;
  ASSERT_NE(t, nullptr);
  Click(Header(w, index));
  Run();
  auto *page = PageOf<NBandPage>(w, index);
  EXPECT_FALSE(Machine.SoundConditions.Mixed());
  // Noise on, a ratio beyond its bound typed; the sine's edge below its bound.
  Click(PageAt(w, 10, 33));
  Retype(PageAt(w, 95, 34), "99", 2);
  Key(KeyEnter);
  Run();
  EXPECT_TRUE(page->NoiseBox->Marked);
  EXPECT_EQ(page->SnrField->DigitText, "40");
  Click(PageAt(w, 10, 99)); // static
  Click(PageAt(w, 10, 11)); // the sine
  Retype(PageAt(w, 95, 12), "0", 1);
  Key(KeyEnter);
  Run();
  KeepPicture(Machine, "settings_band");
  const NBandConditions &c = Machine.SoundConditions;
  EXPECT_TRUE(c.Noise && c.Qrn && !c.Qsb && !c.Qrm);
  EXPECT_EQ(c.SnrDb, 40);
  EXPECT_EQ(c.Shape, NToneShape::Sine);
  EXPECT_EQ(c.EdgeMicros, 1000u);
  EXPECT_EQ(c.WantedHz, TonePitch);
  ASSERT_NE(FindSideRecord(BandTag), nullptr);
  EXPECT_EQ(DecodeBandSettings(*FindSideRecord(BandTag)), BandSettings);
  EXPECT_TRUE(BandSettings.Sine && BandSettings.Noise && BandSettings.Qrn);
  // The tone page's pitch moves the noise band with it.
  TonePitch = 800;
  FollowBandConditions(true);
  EXPECT_EQ(Machine.SoundConditions.WantedHz, 800);
  // Off, today's sound; on again, the kept conditions.
  SwitchExtras(false);
  EXPECT_FALSE(Machine.SoundConditions.Mixed());
  EXPECT_EQ(Machine.SoundConditions.Shape, NToneShape::Square);
  SwitchExtras(true);
  EXPECT_TRUE(Machine.SoundConditions.Noise && Machine.SoundConditions.Qrn);
  SwitchExtras(false);
  SideRecords.clear();
  BandSettings = {};
}

TEST_F(SettingsWindowTest, WithTheExtensionsOffTheSpeedPageHasNoWpmFields) {
  NSettingsWindow *w = Open();
  EXPECT_EQ(PageOf<NSpeedPage>(w, 0)->CharWpmField, nullptr);
}

} // namespace
