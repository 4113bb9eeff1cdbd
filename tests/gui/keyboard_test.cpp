// Keyboard operation of the toolkit: Tab order and the focus mark, the keys of the
// focused control, Enter and Escape at the window and in the two boxes, menus and
// pop-up lists worked by key, and the keys that end the program.
#include "gui/keyboard.h"

#include "control_fixture.h"
#include "gui/button.h"
#include "gui/inputline.h"
#include "gui/listbox.h"
#include "gui/menu.h"
#include "gui/msgbox.h"
#include "gui/numberfield.h"
#include "gui/scrollbar.h"
#include "gui/window.h"
#include "platform/platform.h"
#include "support/collection.h"
#include "support/mouse.h"

#include <memory>
#include <string>
#include <vector>

namespace {

// A dialog window that keeps the commands and notifications its controls send.
class NRecordingWindow : public NWindow {
public:
  using NWindow::NWindow;
  void HandleEvent(uint16_t kind, uint16_t data) override {
    if (kind == evCommand || kind == evNotify) Events.emplace_back(kind, data);
    NWindow::HandleEvent(kind, data);
  }
  std::vector<std::pair<uint16_t, uint16_t>> Events;
};

NCollection *Strings(std::initializer_list<const char *> items) {
  auto *c = new NCollection(int(items.size()), 0);
  for (const char *s : items) c->AddString(s);
  return c;
}

// A window of each kind of control, inserted out of reading order: the input line
// last (so it has the focus at first, as an inserted line takes it), a disabled
// button among them.
class KeyboardTest : public RootTest {
protected:
  void SetUp() override {
    RootTest::SetUp();
    Items.reset(Strings({"a", "b", "c", "d", "e", "f", "g"}));
    Win = new NRecordingWindow(MakeRect(0, 0, 299, 189), "w");
    Ok = new NButton(110, 20, "OK", 0x3001);
    Win->Insert(Ok);
    Cancel = new NButton(200, 20, "Abbruch", 0x3002);
    Win->Insert(Cancel);
    Box = NewCheckBox(5, 45, "box", 0, 0, 0x3003);
    Win->Insert(Box);
    Off = new NButton(110, 45, "off", 0x3004);
    Off->State &= ~sfEnabled;
    Win->Insert(Off);
    Radio1 = NewRadioButton(5, 70, "r1", 0, 0, 0x3005);
    Win->Insert(Radio1);
    Radio2 = NewRadioButton(60, 70, "r2", 0, 0, 0x3006);
    Win->Insert(Radio2);
    Radio3 = NewRadioButton(120, 70, "r3", 0, 0, 0x3007);
    Win->Insert(Radio3);
    Bar = new NScrollBar(5, 85, 100, 20, false, 0x3008);
    Win->Insert(Bar);
    List = new NListBox(MakeRect(5, 105, 100, 146), Items.get(), 0x3009);
    Win->Insert(List);
    Line = new NInputLine(MakeRect(5, 20, 100, 35), 20, &Text, true, 0x300A);
    Win->Insert(Line);
    Win->DefaultButton = Ok;
    Win->CancelButton = Cancel;
    Root->Insert(Win);
    Win->Events.clear();
  }
  void TearDown() override {
    HideFocusMark(Win);
    KeyExtras = false;
    RootTest::TearDown();
  }
  // A key as the loop hands it on: to the deepest enabled view with the focus.
  void Press(uint16_t key) { Root->ModalTarget()->HandleEvent(evKey, key); }
  // The keys that reached the root unused.
  std::vector<uint16_t> Unused() const { return Root->Of(evKey); }

  std::unique_ptr<NCollection> Items;
  std::string Text;
  NRecordingWindow *Win;
  NButton *Ok, *Cancel, *Off;
  NCheckBox *Box;
  NRadioButton *Radio1, *Radio2, *Radio3;
  NScrollBar *Bar;
  NListBox *List;
  NInputLine *Line;
};

TEST_F(KeyboardTest, TabGoesThroughTheEnabledControlsInReadingOrderAndWraps) {
  // The radio group is one stop: its marked button, or the first while none is.
  const std::vector<NView *> order = {Line, Ok, Cancel, Box, Radio1, Bar, List};
  EXPECT_EQ(TabStops(Win), order);
  ASSERT_EQ(FocusedStop(Win), Line);
  for (size_t i = 1; i <= order.size(); ++i) {
    Press(kbTab);
    EXPECT_EQ(FocusedStop(Win), order[i % order.size()]) << "Tab " << i;
  }
  for (size_t i = order.size(); i-- > 0;) {
    Press(kbShiftTab);
    EXPECT_EQ(FocusedStop(Win), order[i]) << "Shift+Tab to " << i;
  }
  // Marking another radio button makes it the group's stop.
  SetRadioIndex(Win, 3);
  EXPECT_EQ(TabStops(Win)[4], Radio3);
  // Leaving the input line told its owner, as a click elsewhere does.
  EXPECT_EQ(Win->Events.front(), std::make_pair(evNotify, uint16_t(0x300A)));
  EXPECT_TRUE(Unused().empty());
}

// A line inside a group (a combo box, a plain view holding a line) reports what was
// typed when the focus leaves the group, by Tab, Shift+Tab or a click elsewhere.
TEST_F(KeyboardTest, LeavingAGroupWithALineReportsWhatWasTyped) {
  std::string comboText, groupText;
  auto *combo = new NComboBox(MakeRect(5, 150, 100, 165), &comboText, Items.get(), 0x300B);
  Win->Insert(combo);
  auto *group = new NRecorder(MakeRect(150, 150, 250, 170));
  group->Insert(new NInputLine(MakeRect(0, 0, 80, 15), 20, &groupText, true, 0x300C));
  Win->Insert(group);
  // The combo box passes its line's report on to the window; the plain group keeps it.
  using NEvents = std::vector<std::pair<uint16_t, uint16_t>>;
  struct NCase {
    const char *Name;
    NView *Group;
    NEvents *Told;
    uint16_t Command;
    uint16_t Key; // 0: a click on OK
  } cases[] = {
      {"combo box, Tab", combo, &Win->Events, 0x300B, kbTab},
      {"combo box, Shift+Tab", combo, &Win->Events, 0x300B, kbShiftTab},
      {"combo box, click", combo, &Win->Events, 0x300B, 0},
      {"group, Tab", group, &group->Events, 0x300C, kbTab},
      {"group, Shift+Tab", group, &group->Events, 0x300C, kbShiftTab},
      {"group, click", group, &group->Events, 0x300C, 0},
  };
  for (const NCase &c : cases) {
    c.Group->Children->Focus();
    ASSERT_TRUE(Win->Current == c.Group && c.Group->Current == c.Group->Children) << c.Name;
    Press('x');
    c.Told->clear();
    if (c.Key == 0) {
      Machine.ScriptClick(Machine.Now() + 10000, int16_t(Ok->AbsoluteX() + 20),
                          int16_t(Ok->AbsoluteY() + 10));
      Machine.Advance(100000);
      Root->DeliverInput();
      Root->DeliverInput();
      EXPECT_EQ(Win->Current, Ok) << c.Name;
    } else {
      Press(c.Key);
      EXPECT_NE(Win->Current, c.Group) << c.Name;
    }
    EXPECT_EQ(c.Group->Current, nullptr) << c.Name;
    const NEvents notified = {{evNotify, c.Command}};
    NEvents got;
    for (const auto &e : *c.Told)
      if (e.first == evNotify) got.push_back(e);
    EXPECT_EQ(got, notified) << c.Name;
  }
  EXPECT_EQ(comboText, "xxx");
  EXPECT_EQ(groupText, "xxx");
}

TEST_F(KeyboardTest, TheFocusedControlTakesItsKeys) {
  struct NCase {
    const char *Name;
    NView *Focus;
    std::vector<uint16_t> Keys;
    std::vector<std::pair<uint16_t, uint16_t>> Events;
  };
  const std::vector<NCase> cases = {
      {"Space presses a button", Cancel, {kbSpace}, {{evCommand, 0x3002}}},
      {"Enter presses the focused button", Cancel, {kbEnter}, {{evCommand, 0x3002}}},
      {"Space toggles the box", Box, {kbSpace, kbSpace}, {{evNotify, 0x3003}, {evNotify, 0x3003}}},
      {"arrows mark the next and previous radio button, wrapping",
       Radio1,
       {kbRight, kbDown, kbDown, kbUp},
       {{evNotify, 0x3006}, {evNotify, 0x3007}, {evNotify, 0x3005}, {evNotify, 0x3007}}},
      // 1, 11, 20 (not 21), 20 and 20 again (told nothing), 0, 0 (nothing).
      {"arrows, pages and ends move the bar",
       Bar,
       {kbRight, kbPageDown, kbPageDown, kbEnd, kbRight, kbHome, kbLeft},
       std::vector<std::pair<uint16_t, uint16_t>>(4, {evNotify, 0x3008})},
      {"rows of the list",
       List,
       {kbDown, kbDown, kbEnd, kbUp, kbHome},
       std::vector<std::pair<uint16_t, uint16_t>>(5, {evNotify, 0x3009})},
  };
  for (const NCase &c : cases) {
    SCOPED_TRACE(c.Name);
    c.Focus->Focus();
    Win->Events.clear();
    for (uint16_t k : c.Keys) Press(k);
    EXPECT_EQ(Win->Events, c.Events);
  }
  EXPECT_TRUE(Box->Marked == false);
  EXPECT_TRUE(Radio3->Marked);
  EXPECT_FALSE(Radio1->Marked || Radio2->Marked);
  EXPECT_EQ(FocusedStop(Win), List);
  EXPECT_EQ(Bar->Position, 0);
  EXPECT_EQ(List->Selected, 0);
  EXPECT_TRUE(Unused().empty());
}

TEST_F(KeyboardTest, ListAndBarKeysKeepToTheirRange) {
  // The bar: page steps of 10 clamped at Max 20; the list: 4 whole rows of 7 shown.
  struct NCase {
    std::vector<uint16_t> Keys;
    int16_t Position, Selected, Top;
  } cases[] = {
      {{kbPageDown}, 10, 3, 0},    {{kbPageDown, kbPageDown, kbPageDown}, 20, 6, 3},
      {{kbEnd, kbDown}, 20, 6, 3}, {{kbEnd, kbPageUp}, 10, 3, 3},
      {{kbUp}, 0, 0, 0},           {{kbDown, kbDown, kbDown, kbDown, kbDown}, 5, 4, 1},
  };
  for (const NCase &c : cases) {
    Bar->Position = 0;
    List->Selected = -1;
    List->TopIndex = 0;
    for (uint16_t k : c.Keys) {
      Bar->Focus();
      Press(k);
      List->Focus();
      Press(k);
    }
    EXPECT_EQ(Bar->Position, c.Position) << testing::PrintToString(c.Keys);
    EXPECT_EQ(List->Selected, c.Selected) << testing::PrintToString(c.Keys);
    EXPECT_EQ(List->TopIndex, c.Top) << testing::PrintToString(c.Keys);
    EXPECT_EQ(List->ScrollBar->Position, c.Top);
  }
}

TEST_F(KeyboardTest, EnterPressesTheDefaultAndEscapeTheCancelButton) {
  struct NCase {
    const char *Name;
    NView *Focus;
    uint16_t Key;
    std::vector<std::pair<uint16_t, uint16_t>> Events;
    bool Used;
  };
  const std::vector<NCase> cases = {
      {"Enter on a check box", Box, kbEnter, {{evCommand, 0x3001}}, true},
      {"Escape on a list", List, kbEscape, {{evCommand, 0x3002}}, true},
      // The input line has its own use for Enter: it tells its owner, as always.
      {"Enter in the input line", Line, kbEnter, {{evNotify, 0x300A}}, false},
      {"Escape in the input line", Line, kbEscape, {{evCommand, 0x3002}}, true},
      {"Space on a list", List, kbSpace, {}, false},
  };
  for (const NCase &c : cases) {
    SCOPED_TRACE(c.Name);
    c.Focus->Focus();
    Win->Events.clear();
    Root->Events.clear();
    Press(c.Key);
    EXPECT_EQ(Win->Events, c.Events);
    EXPECT_EQ(Unused().empty(), c.Used);
  }
  // A line given to the window: Enter tells the owner and presses the default.
  Line->EnterPressesDefault = true;
  Line->Focus();
  Win->Events.clear();
  Press(kbEnter);
  EXPECT_EQ(Win->Events,
            (std::vector<std::pair<uint16_t, uint16_t>>{{evNotify, 0x300A}, {evCommand, 0x3001}}));
  // A disabled default is not pressed; without a cancel button Escape closes a
  // window that has a close box.
  Ok->State &= ~sfEnabled;
  Win->CancelButton = nullptr;
  Box->Focus();
  Win->Events.clear();
  Press(kbEnter);
  EXPECT_TRUE(Win->Events.empty());
  EXPECT_FALSE(Win->State & sfClosing);
  Press(kbEscape);
  EXPECT_TRUE(Win->State & sfClosing);
}

TEST_F(KeyboardTest, TheFocusMarkShowsAfterAKeyAndGoesWithTheNextPress) {
  // A click on the window's free area (its background) while the mark is shown.
  RedrawView(Root.get());
  const std::vector<uint8_t> plain = Screen();
  const int okX = Ok->AbsoluteX(), okY = Ok->AbsoluteY();
  auto markDots = [&] { return CountColour(okX + 3, okY + 3, okX + 60, okY + 3, 0); };
  EXPECT_EQ(markDots(), 0);
  Press(kbTab);
  Root->ServiceIdle();
  EXPECT_GT(markDots(), 20);
  EXPECT_NE(Screen(), plain);
  Machine.ScriptClick(Machine.Now() + 10000, 250, 150);
  Machine.Advance(20000);
  Root->DeliverInput();
  Root->ServiceIdle();
  EXPECT_EQ(markDots(), 0);
  EXPECT_EQ(Screen(), plain);
  // A button focused by its click shows no mark.
  Machine.ScriptClick(Machine.Now() + 10000, int16_t(okX + 20), int16_t(okY + 10));
  Machine.Advance(100000);
  Root->DeliverInput();
  Root->DeliverInput();
  Root->ServiceIdle();
  EXPECT_EQ(FocusedStop(Win), Ok);
  EXPECT_EQ(markDots(), 0);
}

// A message box that a focused button opens and a click closes: the mark it covered
// is not put back with the screen under the box once that click ended the mark.
TEST_F(KeyboardTest, TheFocusMarkUnderABoxGoesWithTheClickThatClosesIt) {
  struct NBoxWindow : NRecordingWindow {
    using NRecordingWindow::NRecordingWindow;
    void HandleEvent(uint16_t kind, uint16_t data) override {
      if (kind == evCommand && data == 0x3002)
        MessageBox(0, "abc", nullptr, ButtonsOK);
      else
        NRecordingWindow::HandleEvent(kind, data);
    }
  };
  auto *w = new NBoxWindow(MakeRect(0, 0, 299, 189), "w");
  auto *b = new NButton(110, 150, "box", 0x3002);
  w->Insert(b);
  Root->Insert(w);
  RedrawView(Root.get());
  const int bx = b->AbsoluteX(), by = b->AbsoluteY();
  auto markDots = [&] { return CountColour(bx + 3, by + 3, bx + 60, by + 3, 0); };
  Root->Deliver(evKey, kbTab);
  Root->ServiceIdle();
  ASSERT_EQ(FocusedStop(w), b);
  ASSERT_GT(markDots(), 20);
  NMessageBox layout(0, "Meldung", "abc", nullptr, ButtonsOK);
  const NView *ok = layout.DefaultButton;
  Machine.ScriptClick(Machine.Now() + 20000, int16_t(layout.Bounds.X1 + ok->Bounds.X1 + 20),
                      int16_t(layout.Bounds.Y1 + ok->Bounds.Y1 + 10));
  Root->Deliver(evKey, kbSpace); // opens the box, whose OK the click presses
  Root->ServiceIdle();
  EXPECT_EQ(markDots(), 0);
}

// --- menus, pop-up lists and boxes run their own loops on the scripted keys ---

class KeyLoopTest : public ControlTest {
protected:
  void TearDown() override {
    KeyExtras = false;
    ForgetEndKey();
    ControlTest::TearDown();
  }
  // The keys, 20 ms apart, from now on.
  void Script(const std::vector<uint16_t> &keys) {
    uint64_t t = Machine.Now();
    for (uint16_t k : keys) Machine.ScriptKey(t += 20000, k);
  }
  // Entries "a", "b", "c" with codes 1, 2, 3.
  static NMenuItem *ThreeEntries() {
    return NewMenuItem("a", 1, NewMenuItem("b", 2, NewMenuItem("c", 3, nullptr)));
  }
};

TEST_F(KeyLoopTest, AMenuOpenedByKeyIsWorkedByKeys) {
  struct NCase {
    std::vector<uint16_t> Keys;
    uint16_t Result;
  } cases[] = {
      {{kbEnter}, 1}, // the first entry is framed at the start
      {{kbDown, kbEnter}, 2},
      {{kbUp, kbEnter}, 3}, // wrapping to the last
      {{kbDown, kbDown, kbDown, kbEnter}, 1},
      {{kbEnd, kbHome, kbEnter}, 1},
      {{kbEscape}, 0},
      {{'3'}, 3},
      {{'4', 'x', kbTab, '2'}, 2}, // no fourth entry; other keys do nothing
  };
  for (const NCase &c : cases) {
    PointerAt(200, 150);
    Script(c.Keys);
    EXPECT_EQ(PopupMenuByKeys(ThreeEntries(), 10, 20), c.Result) << testing::PrintToString(c.Keys);
  }
  // Opened by key, the release of the left button chooses the entry under the
  // pointer; entry 2 lies at y 20 + 5 + 12 .. 20 + 5 + 23.
  Machine.ScriptMouse(Machine.Now() + 20000, 20, 40, 0);
  Machine.ScriptClick(Machine.Now() + 40000, 20, 40);
  EXPECT_EQ(PopupMenuByKeys(ThreeEntries(), 10, 20), 2);
  Machine.ScriptClick(Machine.Now() + 40000, 200, 150);
  EXPECT_EQ(PopupMenuByKeys(ThreeEntries(), 10, 20), 0);
}

TEST_F(KeyLoopTest, AMenuOpenedByKeyLiesAtItsPointAndInsideTheScreen) {
  // The box of three entries "a" to "c" (test font) is 19 x 47 pixels; near the
  // bottom right it flips to end one pixel beyond the point, as at the pointer.
  struct NCase {
    int16_t X, Y;
    NRect Box;
  } cases[] = {
      {0, 0, MakeRect(0, 0, 18, 46)},
      {100, 60, MakeRect(100, 60, 118, 106)},
      {310, 190, MakeRect(293, 145, 311, 191)},
  };
  for (const NCase &c : cases) {
    NMenuItem *first = ThreeEntries();
    NRect r = LayoutMenuAt(first, c.X, c.Y);
    EXPECT_EQ(std::vector<int16_t>({r.X1, r.Y1, r.X2, r.Y2}),
              std::vector<int16_t>({c.Box.X1, c.Box.Y1, c.Box.X2, c.Box.Y2}));
    Script({kbEscape});
    PopupMenuByKeys(first, c.X, c.Y);
  }
}

TEST_F(KeyLoopTest, AMenuOpenedWithTheMouseTakesTheKeysToo) {
  PointerAt(100, 50, PlatRightButton);
  Script({kbDown, kbDown, kbEnter});
  EXPECT_EQ(PopupMenu(ThreeEntries()), 2);
  PointerAt(100, 50, PlatRightButton);
  Script({'3'});
  EXPECT_EQ(PopupMenu(ThreeEntries()), 3);
}

TEST_F(KeyLoopTest, TheComboBoxListAndTheNumberFieldPresetsOpenByKey) {
  std::unique_ptr<NCollection> items(Strings({"a", "b", "c"}));
  NRecorder owner(MakeRect(0, 0, 319, 199));
  std::string text = "b";
  auto *combo = new NComboBox(MakeRect(10, 10, 100, 25), &text, items.get(), 7);
  owner.Insert(combo);
  struct NCase {
    std::vector<uint16_t> Keys;
    std::string Text;
  } cases[] = {
      {{kbEnter}, "b"}, // the list opens on the present text
      {{kbDown, kbEnter}, "c"}, {{kbHome, kbEnter}, "a"}, {{kbDown, kbDown, kbDown, kbEnter}, "c"},
      {{kbUp, kbEscape}, "c"}, // Escape chooses nothing
  };
  for (const NCase &c : cases) {
    owner.Events.clear();
    Script(c.Keys);
    EXPECT_TRUE(combo->KeyAction(kbDown));
    EXPECT_EQ(text, c.Text) << testing::PrintToString(c.Keys);
    EXPECT_EQ(owner.Of(evNotify), std::vector<uint16_t>{7});
  }
  EXPECT_FALSE(combo->KeyAction(kbUp));

  // More items than rows: the list scrolls to the row the keys reach.
  std::unique_ptr<NCollection> many(new NCollection(30, 0));
  for (int i = 0; i < 30; ++i) many->AddString(std::to_string(i));
  std::string tempo = "3";
  auto *tall = new NComboBox(MakeRect(150, 150, 200, 165), &tempo, many.get(), 9);
  owner.Insert(tall);
  Script({kbPageDown, kbDown, kbEnter});
  EXPECT_TRUE(tall->KeyAction(kbF4));
  const int rows = (tall->ListBounds().Height() - 2) / 10; // a page is one row less
  ASSERT_LT(rows, 25);
  EXPECT_EQ(tempo, std::to_string(3 + (rows - 1) + 1));
  Script({kbEnd, kbEnter});
  EXPECT_TRUE(tall->KeyAction(kbDown));
  EXPECT_EQ(tempo, "29");

  // Presets 10, 20, 30 below the field; the Menu key or F4 opens them.
  auto *field = new NNumberField(MakeRect(10, 40, 60, 55), 15, 1, 99, 10, 10, 2, 8);
  owner.Insert(field);
  Script({kbDown, kbEnter});
  EXPECT_TRUE(field->KeyAction(kbMenu));
  EXPECT_EQ(field->Value(), 20);
  Script({kbEscape});
  EXPECT_TRUE(field->KeyAction(kbF4));
  EXPECT_EQ(field->Value(), 20);
  EXPECT_FALSE(field->KeyAction(kbF10));
}

TEST_F(KeyLoopTest, EnterAndEscapeWorkTheBoxesOnlyWithTheExtensions) {
  struct NCase {
    bool Extras;
    uint16_t Buttons;
    uint16_t Key;
    uint8_t Result; // 0: the key does nothing
  } cases[] = {
      {false, ButtonsOK, kbEnter, 0},           {false, ButtonsOK, kbEscape, 0},
      {false, ButtonsYesNo, kbEnter, 0},        {true, ButtonsOK, kbEnter, ResultOK},
      {true, ButtonsOK, kbEscape, ResultOK},    {true, ButtonsYesNo, kbEnter, ResultYes},
      {true, ButtonsYesNo, kbEscape, ResultNo},
  };
  for (const NCase &c : cases) {
    SCOPED_TRACE(testing::Message() << c.Extras << " " << c.Buttons << " " << c.Key);
    KeyExtras = c.Extras;
    const uint64_t start = Machine.Now();
    Script({c.Key});
    if (c.Result == 0) {
      // The box stays open for the key; a click on its first button ends it.
      NMessageBox layout(0, "Meldung", "abc", nullptr, c.Buttons);
      const NView *b = layout.DefaultButton;
      Machine.ScriptClick(start + 200000, int16_t(layout.Bounds.X1 + b->Bounds.X1 + 20),
                          int16_t(layout.Bounds.Y1 + b->Bounds.Y1 + 10));
      EXPECT_EQ(MessageBox(0, "abc", nullptr, c.Buttons),
                c.Buttons == ButtonsOK ? ResultOK : ResultYes);
      EXPECT_GE(Machine.Now(), start + 200000);
    } else {
      EXPECT_EQ(MessageBox(0, "abc", nullptr, c.Buttons), c.Result);
      EXPECT_LT(Machine.Now(), start + 100000);
    }
  }
}

TEST_F(KeyLoopTest, EnterConfirmsTheInputBoxAndEscapeCancelsItWithTheExtensions) {
  struct NCase {
    bool Extras;
    uint16_t Key;
    std::string Result;
  } cases[] = {
      {true, kbEnter, "ab"},
      {true, kbEscape, ""},
      {false, kbEnter, "ab!"}, // the key does nothing; more typing, then "OK"
      {false, kbEscape, "ab!"},
  };
  for (const NCase &c : cases) {
    SCOPED_TRACE(testing::Message() << c.Extras << " " << c.Key);
    KeyExtras = c.Extras;
    const uint64_t start = Machine.Now();
    Script({'a', 'b', c.Key, '!'});
    if (!c.Extras) {
      NInputBox layout(0, "Eingabe", "?", 255);
      const NView *ok = layout.DefaultButton;
      Machine.ScriptClick(start + 200000, int16_t(layout.Bounds.X1 + ok->Bounds.X1 + 20),
                          int16_t(layout.Bounds.Y1 + ok->Bounds.Y1 + 10));
    }
    EXPECT_EQ(InputBox(0, "?", 255), c.Result);
    // The '!' typed after the box closed is left over.
    Machine.Advance(100000);
    PollKey();
  }
}

// Tab and Space are no keys the boxes left alone: they work them with the
// extensions off, too.
TEST_F(KeyLoopTest, TabAndSpaceWorkTheBoxesWithTheExtensionsOff) {
  struct NCase {
    std::vector<uint16_t> Keys;
    uint8_t Result;
  } cases[] = {
      {{kbTab, kbSpace}, ResultYes},
      {{kbTab, kbTab, kbSpace}, ResultNo},
      {{kbShiftTab, kbSpace}, ResultNo},
      {{kbTab, kbTab, kbTab, kbEnter, kbSpace}, ResultYes}, // Enter does nothing
  };
  for (const NCase &c : cases) {
    Script(c.Keys);
    EXPECT_EQ(MessageBox(0, "abc", nullptr, ButtonsYesNo), c.Result)
        << testing::PrintToString(c.Keys);
  }
  // The input box: from the line to "OK", then "Abbruch".
  Script({'a', kbTab, kbSpace});
  EXPECT_EQ(InputBox(0, "?", 255), "a");
  Script({'a', kbTab, kbTab, kbSpace});
  EXPECT_EQ(InputBox(0, "?", 255), "");
}

TEST_F(KeyLoopTest, CtrlQAndAltF4EndEveryLoopAndReachNoView) {
  for (uint16_t key : {kbCtrlQ, kbAltF4}) {
    NRecorder outer(MakeRect(0, 0, 319, 199));
    bool innerEnded = false;
    // A nested loop, as a training run inside the desktop's loop.
    struct NNested : NRecorder {
      using NRecorder::NRecorder;
      void HandleEvent(uint16_t kind, uint16_t data) override {
        NRecorder::HandleEvent(kind, data);
        if (kind == evKey && data == 'n') {
          NRecorder inner(MakeRect(0, 0, 9, 9));
          inner.Execute();
          *Ended = inner.Of(evKey).empty();
        }
      }
      bool *Ended = nullptr;
    } nested(MakeRect(0, 0, 319, 199));
    nested.Ended = &innerEnded;
    Script({'n', key, 'z'});
    nested.Execute();
    EXPECT_TRUE(innerEnded);
    EXPECT_TRUE(EndRequested());
    EXPECT_EQ(nested.Of(evKey), std::vector<uint16_t>{'n'});
    ForgetEndKey();
    EXPECT_FALSE(EndRequested());
    Machine.Advance(100000);
    PollKey(); // the 'z' left over
  }
}

} // namespace
