// The trainer worked from the keyboard, end to end on the headless machine: the
// main menu by F10 and the Menu key, the Tab order of every window, Enter and
// Escape in the windows, and a memory-training run that keeps every key an answer.
#include "gui/keyboard.h"

#include "app/settingswindow.h"
#include "app/statswindow.h"
#include "gui/listbox.h"
#include "gui/notebook.h"
#include "gui/numberfield.h"
#include "gui/scrollbar.h"
#include "platform/platform.h"
#include "training/grouptraining.h"
#include "training/memorytraining.h"
#include "training/texttraining.h"
#include "training_fixture.h"

#include <algorithm>
#include <string>
#include <typeinfo>
#include <vector>

namespace {

// A control as the Tab order is written down here: a button or box by its text,
// the others by their kind.
std::string Describe(const NView *v) {
  if (auto *b = dynamic_cast<const NButton *>(v)) return b->Caption;
  if (dynamic_cast<const NCheckBox *>(v)) {
    const auto *label = dynamic_cast<const NLabel *>(v->Children);
    return label ? label->Text : "?";
  }
  if (dynamic_cast<const NNumberField *>(v)) return "number";
  if (dynamic_cast<const NInputLine *>(v)) return "line";
  if (dynamic_cast<const NScrollBar *>(v)) return "bar";
  if (dynamic_cast<const NListBox *>(v)) return "list";
  if (dynamic_cast<const NComboBox *>(v)) return "combo";
  if (dynamic_cast<const NNotebook *>(v)) return "tabs";
  return "?";
}

class KeyboardTest : public TrainingTest {
protected:
  void TearDown() override {
    HideFocusMark(Desk.get());
    TrainingTest::TearDown();
  }
  // The controls the focus visits with Tab from the window's first stop, once round.
  std::vector<std::string> TabOrder(NView *w) {
    std::vector<std::string> order;
    const std::vector<NView *> stops = TabStops(w);
    for (size_t i = 0; i < stops.size(); ++i) {
      Key(kbTab);
      Run();
      order.push_back(Describe(FocusedStop(w)));
    }
    return order;
  }
};

// Every window's stops in reading order, and Tab and Shift+Tab going round them
// from the control that has the focus when the window opens.
TEST_F(KeyboardTest, TabGoesRoundTheControlsOfEachWindowInReadingOrder) {
  struct NCase {
    int Entry;
    std::vector<std::string> Stops;
  };
  const std::vector<NCase> cases = {
      // "Abbrechen" is disabled until a run starts.
      {1, {"Starten", "bar", "Zeichen wiederholen"}},
      {2, {"number", "number", "Starten"}},
      // The section options are disabled while the whole text is chosen.
      {3, {"line", "Durchsuchen...", "Ganzen Text morsen", "Start"}},
      // The notebook's own stop, then the page shown.
      {4, {"tabs", "line", "number", "number", "Test"}},
      // The last row: the radio group left of the errors field.
      {5,
       {"tabs", "list", "Neu",
        "\x8E"
        "ndern",
        "L\x94schen", "number", "number", "Gruppen", "number"}},
  };
  for (const NCase &c : cases) {
    SCOPED_TRACE(c.Entry);
    Restart();
    Key(kbF10);
    Key(uint16_t('0' + c.Entry));
    Run();
    NView *w = Desk->LastChild();
    ASSERT_NE(w, nullptr);
    const std::vector<NView *> stops = TabStops(w);
    std::vector<std::string> names;
    for (const NView *v : stops) names.push_back(Describe(v));
    EXPECT_EQ(names, c.Stops);
    const size_t n = stops.size();
    auto at = std::find(stops.begin(), stops.end(), FocusedStop(w));
    size_t i = at == stops.end() ? n - 1 : size_t(at - stops.begin());
    for (size_t k = 0; k < n + 1; ++k) {
      Key(kbTab);
      Run();
      i = (i + 1) % n;
      ASSERT_EQ(FocusedStop(w), stops[i]) << "Tab " << k;
    }
    for (size_t k = 0; k < 2; ++k) {
      Key(kbShiftTab);
      Run();
      i = (i + n - 1) % n;
      ASSERT_EQ(FocusedStop(w), stops[i]) << "Shift+Tab " << k;
    }
  }
}

// The main menu by key: F10 or the Menu key, then digits, arrows and Enter, or
// Escape; each way opens the entry's window or nothing.
TEST_F(KeyboardTest, F10AndTheMenuKeyOpenTheMainMenu) {
  struct NCase {
    std::vector<uint16_t> Keys;
    const std::type_info *Window; // nullptr: none
  };
  const std::vector<NCase> cases = {
      {{kbF10, '1'}, &typeid(NMemoryTraining)},
      {{kbMenu, '2'}, &typeid(NGroupTraining)},
      {{kbF10, kbDown, kbDown, kbEnter}, &typeid(NTextTraining)},
      {{kbMenu, kbEnd, kbUp, kbUp, kbUp, kbEnter}, &typeid(NSettingsWindow)},
      {{kbF10, '5'}, &typeid(NStatsWindow)},
      {{kbF10, kbEscape}, nullptr},
      {{kbF10, '8', kbEscape}, nullptr},
  };
  for (const NCase &c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.Keys));
    Restart();
    for (uint16_t k : c.Keys) Key(k);
    Run();
    NView *w = Desk->LastChild();
    if (!c.Window)
      EXPECT_EQ(w, nullptr);
    else
      EXPECT_TRUE(w && typeid(*w) == *c.Window);
    EXPECT_TRUE(Desk->ModalRunning());
  }
  // "Programmende" by key ends the desktop's loop.
  Restart();
  Key(kbF10);
  Key('7');
  Run();
  EXPECT_FALSE(Desk->ModalRunning());
}

// Opened by key, the menu lies at the pointer when the pointer is over the free
// desktop, else at the top left corner (its black outer frame starts there).
TEST_F(KeyboardTest, TheKeyboardMenuOpensAtThePointerOverTheDesktopElseAtTheCorner) {
  Choose(5); // the statistics window covers the whole screen
  Run();
  struct NCase {
    bool OverWindow;
    NPoint Pointer, Corner;
  } cases[] = {{true, {100, 60}, {0, 0}}, {false, {100, 60}, {100, 60}}};
  for (const NCase &c : cases) {
    if (!c.OverWindow) Click(CloseBox(Desk->LastChild()));
    MoveTo(c.Pointer);
    Run();
    ASSERT_EQ(Desk->LastChild() != nullptr, c.OverWindow);
    Key(kbF10);
    Machine.CaptureAt(T + 100 * Ms);
    T += 200 * Ms;
    Key(kbEscape);
    Run();
    ASSERT_FALSE(Machine.Shots.empty());
    const std::vector<uint8_t> &shot = Machine.Shots.back();
    auto at = [&](int x, int y) { return shot[y * FrameWidth + x]; };
    EXPECT_EQ(at(c.Corner.X, c.Corner.Y), 0);
    EXPECT_EQ(at(c.Corner.X + 30, c.Corner.Y), 0);
    EXPECT_EQ(at(c.Corner.X, c.Corner.Y + 30), 0);
    // The first entry is framed (in light grey, its text colour).
    EXPECT_EQ(at(c.Corner.X + 5, c.Corner.Y + 5), 7);
  }
}

// Enter and Escape in the windows: Enter presses the default button (but in an
// input line it only confirms the line, as it always did), Escape the cancel
// button while that can be pressed, else it closes the window.
TEST_F(KeyboardTest, EnterStartsAndEscapeStopsOrCloses) {
  CharSet = "e";
  auto *m = OpenFromMenu<NMemoryTraining>(1);
  ASSERT_NE(m, nullptr);
  auto *g = OpenFromMenu<NGroupTraining>(2);
  ASSERT_NE(g, nullptr);
  Key(kbEnter); // in the count field: confirms it, starts nothing
  Run(1000 * Ms);
  EXPECT_FALSE(SoundsAfter(0));
  Key(kbTab); // to "Starten"
  Key(kbEnter);
  T += 3000 * Ms;
  Key(kbEscape); // "Abbruch" ends the run; the solution window comes up
  Run();
  EXPECT_TRUE(SoundsAfter(T - 3000 * Ms));
  EXPECT_FALSE(SoundsAfter(T - 200 * Ms));
  EXPECT_FALSE(g->StopButton->State & sfEnabled);
  ASSERT_EQ(Windows(), 3);
  // The solution window's stops: the text's bar (from its top row), the errors, the
  // buttons.
  std::vector<std::string> names;
  for (const NView *v : TabStops(Desk->LastChild())) names.push_back(Describe(v));
  EXPECT_EQ(names, (std::vector<std::string>{"bar", "number", "OK", "Abbruch"}));
  Key(kbEscape); // its "Abbruch"
  Run();
  ASSERT_EQ(Windows(), 2);
  Key(kbEscape); // no run to stop: Escape closes the window
  Run();
  ASSERT_EQ(Windows(), 1);
  ASSERT_EQ(Front<NMemoryTraining>(), m);
  // The memory training has no control with the focus: Enter is "Starten". The
  // run goes on until "Abbrechen" is clicked.
  const uint64_t start = T;
  Key(kbEnter);
  T += 2000 * Ms;
  Key('e');
  Press(Centre(m->StopButton));
  Run();
  EXPECT_FALSE(m->Running);
  EXPECT_TRUE(SoundsAfter(start));
  EXPECT_EQ(CharStatOf('e')->Answers, 1);
}

// With the notebook's own stop focused, Left and Right show the neighbouring tab
// (none beyond the ends); with a view of the page focused they are that view's.
TEST_F(KeyboardTest, LeftAndRightTurnTheNotebooksTabs) {
  auto *w = OpenFromMenu<NSettingsWindow>(4);
  ASSERT_NE(w, nullptr);
  NNotebook *book = w->Notebook;
  auto tabIndex = [&] {
    int i = 0;
    for (NTab *t = book->Tabs; t && t != book->CurrentTab; t = t->NextTab) ++i;
    return i;
  };
  struct NCase {
    uint16_t Key;
    int Tab;
  } steps[] = {{kbLeft, 0}, {kbRight, 1}, {kbRight, 2}, {kbRight, 2}, {kbLeft, 1}};
  Key(kbTab);
  Run();
  ASSERT_EQ(FocusedStop(w), book);
  for (const NCase &c : steps) {
    Key(c.Key);
    Run();
    EXPECT_EQ(tabIndex(), c.Tab);
    EXPECT_EQ(FocusedStop(w), book);
  }
  // On the tone page: Tab to its bar, whose arrows move it, not the tabs.
  const std::vector<NView *> stops = TabStops(w);
  ASSERT_EQ(stops.size(), 3u); // the tabs, the pitch bar, "Test"
  auto *bar = dynamic_cast<NScrollBar *>(stops[1]);
  ASSERT_NE(bar, nullptr);
  const int16_t before = bar->Position;
  Key(kbTab);
  Key(kbRight);
  Run();
  EXPECT_EQ(tabIndex(), 1);
  EXPECT_EQ(FocusedStop(w), bar);
  EXPECT_EQ(bar->Position, before + 1);
}

// While a memory-training run is on, every key is an answer: Tab, Space, Enter,
// Escape, F10 and the digits are wrong keys like any other (a click each, and with
// "Zeichen wiederholen" an error answer each), nothing opens or moves.
TEST_F(KeyboardTest, NoKeyIsTakenFromTheMemoryTrainingsAnswers) {
  CharSet = "e";
  NMemoryTraining *w = OpenFromMenu<NMemoryTraining>(1);
  ASSERT_NE(w, nullptr);
  Click(Centre(w->RepeatBox));
  Key(kbTab); // the focus on "Starten"
  Run();
  ASSERT_EQ(FocusedStop(w), w->StartButton);
  Key(kbEnter); // starts the run, which goes on until "Abbrechen" is clicked
  const uint64_t start = T;
  const std::vector<uint16_t> wrong = {kbTab, kbShiftTab, kbSpace, kbEnter, kbEscape,
                                       kbF10, kbMenu,     '1',     kbDown,  kbF4};
  for (uint16_t k : wrong) {
    T += 1500 * Ms;
    Key(k);
  }
  T += 1500 * Ms;
  Key('e');
  T += 1500 * Ms;
  Press(Centre(w->StopButton));
  Run();
  EXPECT_FALSE(w->Running);
  EXPECT_EQ(Windows(), 1);
  EXPECT_EQ(CharStatOf('e')->Answers, int(wrong.size()) + 1);
  EXPECT_EQ(CharStatOf('e')->Correct, 1);
  EXPECT_EQ(std::count_if(Machine.ToneLog.begin(), Machine.ToneLog.end(),
                          [&](const NToneEvent &e) { return e.Click && e.Micros >= start; }),
            int(wrong.size()));
}

} // namespace
