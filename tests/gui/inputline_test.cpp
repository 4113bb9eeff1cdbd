/*
 * Tests one-line text entry in two layers. The first runs a table of single keys through
 * EditString on a plain string and position, with no view involved. The second puts an NInputLine
 * into an owner on a root view, sends it keys, presses and timer events, and checks the caller's
 * string, the cursor, the scroll offset, the drawn pixels and what the owner was told. The line
 * edits the fixture's Text through a pointer, so a test can change the string behind its back.
 * ScrollX is worked out while drawing, so tests draw before they rely on it.
 */
#include "gui/inputline.h"

#include "control_fixture.h"
#include "gui/button.h"

#include <memory>

namespace {

// Extended keys hold their code in the high byte and zero in the low byte, so they cannot collide
// with character keys, which stay below 256 (0x84 is a letter, 83 * 256 is Del).
constexpr uint16_t Home = 71 * 256, Left = 75 * 256, Right = 77 * 256, End = 79 * 256,
                   Del = 83 * 256, Up = 72 * 256;

TEST(EditString, AppliesOneKey) {
  struct Case {
    const char *Name;
    std::string Text;
    int Pos, MaxLen;
    // Pos may lie behind the end of Text: position 9 in "abc" counts as 3, so 'x' gives "abcx" and
    // position 4. MaxLen limits inserting only; a string already longer can still be walked
    // through and shortened.
    uint16_t Key;
    std::string NewText;
    int NewPos;
  } cases[] = {
      {"insert in the middle", "abc", 1, 10, 'x', "axbc", 2},
      {"insert at the end", "abc", 3, 10, 'x', "abcx", 4},
      {"code page 437 letter", "ab", 1, 10, 0x84,
       "a\x84"
       "b",
       2},
      {"full string", "abc", 1, 3, 'x', "abc", 1},
      {"backspace", "abc", 2, 10, 8, "ac", 1},
      {"backspace at the start", "abc", 0, 10, 8, "abc", 0},
      {"del", "abc", 1, 10, Del, "ac", 1},
      {"del at the end", "abc", 3, 10, Del, "abc", 3},
      {"home", "abc", 2, 10, Home, "abc", 0},
      {"end", "abc", 1, 10, End, "abc", 3},
      {"left", "abc", 2, 10, Left, "abc", 1},
      {"left at the start", "abc", 0, 10, Left, "abc", 0},
      {"right", "abc", 2, 10, Right, "abc", 3},
      {"right at the end", "abc", 3, 10, Right, "abc", 3},
      {"other extended key", "abc", 1, 10, Up, "abc", 1},
      {"control character", "abc", 1, 10, 1, "abc", 1},
      {"enter", "abc", 1, 10, 13, "abc", 1},
      {"cursor beyond the end", "abc", 9, 10, 'x', "abcx", 4},
      {"longer than maxLen: deleting works", "abcd", 4, 2, 8, "abc", 3},
      {"longer than maxLen: inserting does not", "abcd", 4, 2, 'x', "abcd", 4},
      {"maxLen 255 allows 255", std::string(254, 'a'), 254, 255, 'b', std::string(254, 'a') + "b",
       255},
      {"maxLen 255 stops at 255", std::string(255, 'a'), 255, 255, 'b', std::string(255, 'a'), 255},
      // A path longer than 255 bytes, set from outside (a chosen file).
      {"long path: end", std::string(300, 'a') + "z", 0, 255, End, std::string(300, 'a') + "z",
       301},
      {"long path: backspace at the end", std::string(300, 'a') + "z", 301, 255, 8,
       std::string(300, 'a'), 300},
      {"long path: left from the end", std::string(301, 'a'), 301, 255, Left, std::string(301, 'a'),
       300},
      {"long path: del past 256", std::string(257, 'a') + "z", 257, 255, Del, std::string(257, 'a'),
       257},
  };
  for (const Case &c : cases) {
    std::string s = c.Text;
    size_t pos = size_t(c.Pos);
    // String and position are both changed in place, hence the copies taken from the constant
    // case.
    EditString(s, pos, size_t(c.MaxLen), c.Key);
    EXPECT_EQ(s, c.NewText) << c.Name;
    EXPECT_EQ(pos, c.NewPos) << c.Name;
  }
}

// The owner notes, with every notification, which child had its focus at that moment.
class NOwner : public NRecorder {
public:
  using NRecorder::NRecorder;
  void HandleEvent(uint16_t kind, uint16_t data) override {
    // Current is noted at the moment of the call, because by the time a test looks at it the focus
    // has already moved on.
    if (kind == evNotify) CurrentAtNotify.push_back(Current);
    NRecorder::HandleEvent(kind, data);
  }
  std::vector<NView *> CurrentAtNotify;
};

constexpr uint16_t cmLine = 0x3101, cmPush = 0x3102;

// A line at (10, 10)-(109, 25) in an owner at (20, 20) on a screen-sized root.
class InputLineTest : public RootTest {
protected:
  void SetUp() override {
    RootTest::SetUp();
    Owner = new NOwner(MakeRect(20, 20, 219, 119));
    Root->Insert(Owner);
    // The line is 100 pixels wide and 16 high, takes up to 40 characters and reports to its owner
    // with cmLine.
    Line = new NInputLine(MakeRect(10, 10, 109, 25), 40, &Text, true, cmLine);
    Owner->Insert(Line);
  }
  // The button counts as held only while the press is handled. No release event is sent.
  void PressAt(int16_t x, int16_t y) {
    PointerAt(x, y, PlatLeftButton);
    Root->HandleEvent(evMouse, mbLeftDown);
    PointerAt(x, y, 0);
  }
  // Absolute column of the line's pixel column x.
  static int LX(int x) { return 30 + x; }
  // 30 is the owner's 20 plus the line's 10, so LY(8) is screen row 38, in the middle of the line.
  static int LY(int y) { return 30 + y; }

  std::string Text;
  NOwner *Owner;
  NInputLine *Line;
};

TEST_F(InputLineTest, TakesTheFocusWhenInsertedAndIsRepaintedOnFocusChanges) {
  EXPECT_EQ(Owner->Current, Line);
  EXPECT_EQ(Line->Options, ofFirstClick | ofSelectable | ofFocusRedraw | ofUnfocusRedraw);
  EXPECT_EQ(Line->TextY, 3); // (16 - 10) / 2
}

TEST_F(InputLineTest, EnterNotifiesTheOwnerAndThenPassesTheKeyOn) {
  Text = "abc";
  Line->HandleEvent(evKey, 13);
  ASSERT_EQ(Owner->Events.size(), 2u);
  EXPECT_EQ(Owner->Events[0], std::make_pair(evNotify, cmLine));
  EXPECT_EQ(Owner->Events[1], std::make_pair(evKey, uint16_t(13)));
  EXPECT_EQ(Text, "abc");
}

TEST_F(InputLineTest, TypedKeysEditTheCallersStringAndStillReachTheOwner) {
  for (char c : std::string("abc")) Line->HandleEvent(evKey, uint8_t(c));
  // The cursor goes from 3 back to 2, and Backspace then takes the 'b' before it, leaving "ac"
  // with the cursor at 1.
  Line->HandleEvent(evKey, Left);
  Line->HandleEvent(evKey, 8);
  EXPECT_EQ(Text, "ac");
  EXPECT_EQ(Line->CursorPos, 1);
  EXPECT_EQ(Owner->Of(evKey), (std::vector<uint16_t>{'a', 'b', 'c', Left, 8}));

  Text = std::string(40, 'x'); // MaxLen reached: the key changes nothing
  Owner->Events.clear();
  Line->HandleEvent(evKey, 'y');
  EXPECT_EQ(Text, std::string(40, 'x'));
  EXPECT_EQ(Owner->Of(evKey), std::vector<uint16_t>{'y'});
}

TEST_F(InputLineTest, AClickPutsTheCursorAtTheCharactersThatFitLeftOfIt) {
  Text = "abcdef"; // 6 pixels per character
  struct Case {
    int D, Pos;
  } cases[] = {{0, 0}, {4, 0}, {5, 1}, {11, 2}, {35, 6}, {90, 6}};
  for (auto c : cases) {
    // No case expects 3, so a click that left the cursor alone would fail each of them.
    Line->CursorPos = 3;
    PressAt(int16_t(LX(c.D)), int16_t(LY(8)));
    EXPECT_EQ(Line->CursorPos, c.Pos) << "d = " << c.D;
    EXPECT_EQ(Owner->Current, Line);
  }
}

TEST_F(InputLineTest, AClickAllowsForTheScrolledOutPart) {
  Text = std::string(30, 'a'); // 180 pixels
  Line->CursorPos = 30;
  Line->Draw(); // scrolls so the cursor is visible
  ASSERT_GT(Line->ScrollX, 0);
  PressAt(int16_t(LX(5)), int16_t(LY(8)));
  // With the cursor at pixel 180 the scroll offset is 85, so the click lands on (5 + 85 + 1) / 6 =
  // 15.
  EXPECT_EQ(Line->CursorPos, (5 + Line->ScrollX + 1) / 6);
}

TEST_F(InputLineTest, ScrollingKeepsTheCursorInsideTheLineInStepsOfFive) {
  // The line is 100 pixels wide; the cursor must stay at 0 <= cw - ScrollX <= 95.
  for (int length : {0, 10, 15, 16, 17, 30, 40}) {
    Text = std::string(size_t(length), 'a');
    // Drawing starts from the previous offset, so each length needs a fresh start to show the
    // smallest scroll.
    Line->ScrollX = 0;
    Line->CursorPos = size_t(length);
    SetDrawContext(Line);
    Line->Draw();
    // 15 characters put the cursor at 90 and need no scrolling. 16 put it at 96, one too far, and
    // a single step of 5 brings it to 91; 17 put it at 102 and take two steps, to 92.
    int cw = 6 * length;
    EXPECT_EQ(Line->ScrollX % 5, 0) << length;
    EXPECT_LE(cw - Line->ScrollX, 95) << length;
    if (cw > 95)
      EXPECT_GT(cw - Line->ScrollX, 90) << length << ": scrolled no further than needed";
    else
      EXPECT_EQ(Line->ScrollX, 0) << length;
  }
  // Text of 40 characters: back to the start, then 20 characters right (120 pixels),
  // then 18 left (12 pixels): scrolled out as far as needed, then back in steps of 5.
  Line->HandleEvent(evKey, Home);
  Line->Draw();
  EXPECT_EQ(Line->ScrollX, 0);
  for (int i = 0; i < 20; ++i) Line->HandleEvent(evKey, Right);
  Line->Draw();
  EXPECT_EQ(Line->ScrollX, 25);
  for (int i = 0; i < 18; ++i) Line->HandleEvent(evKey, Left);
  Line->Draw();
  // The cursor is at pixel 12, and 10 is the largest multiple of 5 that does not hide it.
  EXPECT_EQ(Line->ScrollX, 10);
}

TEST_F(InputLineTest, TextAndCursorAreDrawnShiftedByTheScrolledOutPart) {
  Text = std::string(30, 'a');
  Line->CursorPos = 30;
  Machine.AdvanceTo(TickTime(4)); // bit 2 of the tick count: the cursor is on
  RedrawView(Root.get());
  // The offset must be read after the redraw that sets it. At 85 the bar stands in column 180 - 85
  // + 1 = 96.
  int scroll = Line->ScrollX, cx = 180 - scroll + 1;
  EXPECT_TRUE(Line->CursorShown);
  // The cursor bar covers the 10-pixel band from TextY.
  EXPECT_EQ(CountColour(LX(cx), LY(3), LX(cx), LY(12), 0), 10);
  EXPECT_EQ(Pixel(LX(cx), LY(13)), 7);
  // The last glyph ends just before the bar.
  EXPECT_EQ(Pixel(LX(cx - 2), LY(5)), 0);
}

// A 301-byte path put into the line from outside: End puts the cursor behind its last
// byte, drawn at the line's right end, and Backspace takes that byte.
TEST_F(InputLineTest, ALongPathIsEditedAtItsEnd) {
  // Assigning the string directly gets round the line's limit of 40, which only typing has to
  // obey.
  Text = std::string(300, 'a') + "z";
  Line->CursorPos = 0;
  Line->HandleEvent(evKey, End);
  EXPECT_EQ(Line->CursorPos, 301u);
  Machine.AdvanceTo(TickTime(4)); // the cursor is on
  RedrawView(Root.get());
  // The text is 1806 pixels wide up to the cursor; an offset of 1715 leaves 91, so the bar is in
  // column 92. A position cut to one byte would miss this range.
  const int cx = 6 * 301 - Line->ScrollX + 1;
  EXPECT_GE(cx, 90);
  EXPECT_LE(cx, 96);
  EXPECT_EQ(CountColour(LX(cx), LY(3), LX(cx), LY(12), 0), 10);
  Line->HandleEvent(evKey, 8);
  EXPECT_EQ(Text, std::string(300, 'a'));
  EXPECT_EQ(Line->CursorPos, 300u);
}

TEST_F(InputLineTest, TheCursorBlinksWithBitTwoOfTheTickAndTheTimerEventStops) {
  Text = "ab";
  Line->CursorPos = 2;
  RedrawView(Root.get()); // tick 0: off
  EXPECT_FALSE(Line->CursorShown);
  int cx = LX(12 + 1);
  EXPECT_EQ(CountColour(cx, LY(3), cx, LY(12), 0), 0);
  // The clock and the event's tick are moved together. Bit 2 is set for ticks 4 to 7 and clear
  // again at 8.
  Machine.AdvanceTo(TickTime(4));
  Line->HandleEvent(evTimer, 4);
  EXPECT_TRUE(Line->CursorShown);
  EXPECT_EQ(CountColour(cx, LY(3), cx, LY(12), 0), 10);
  Machine.AdvanceTo(TickTime(7));
  Line->HandleEvent(evTimer, 7); // still on: nothing changes
  EXPECT_EQ(CountColour(cx, LY(3), cx, LY(12), 0), 10);
  Machine.AdvanceTo(TickTime(8));
  Line->HandleEvent(evTimer, 8);
  EXPECT_FALSE(Line->CursorShown);
  EXPECT_EQ(CountColour(cx, LY(3), cx, LY(12), 0), 0);
  // Unlike keys, timer events are used up by the line and not passed to its owner.
  EXPECT_TRUE(Owner->Of(evTimer).empty());
}

TEST_F(InputLineTest, LosingTheFocusTellsTheOwnerFirst) {
  auto *other = new NRecorder(MakeRect(150, 50, 190, 70));
  // Must be set before Insert, since inserting is what moves the focus.
  other->Options |= ofSelectable;
  Owner->Insert(other); // takes the focus from the line
  EXPECT_EQ(Owner->Current, other);
  ASSERT_EQ(Owner->CurrentAtNotify.size(), 1u);
  // The line is still current when it reports, so an owner can act on the finished text before the
  // focus changes.
  EXPECT_EQ(Owner->CurrentAtNotify[0], Line);
  EXPECT_EQ(Owner->Of(evNotify), std::vector<uint16_t>{cmLine});
}

TEST_F(InputLineTest, LosingTheFocusToAButtonNotifiesBeforeTheButtonsCommand) {
  Owner->Insert(new NButton(10, 50, "OK", cmPush));
  // The button starts at (30, 70) on the screen, so the click falls inside it.
  Machine.ScriptClick(10000, 40, 75);
  Root->Execute();
  std::vector<std::pair<uint16_t, uint16_t>> reports;
  // Only the order of these two kinds matters: the text is reported before the command that may
  // use it.
  for (auto &e : Owner->Events)
    if (e.first == evNotify || e.first == evCommand) reports.push_back(e);
  EXPECT_EQ(reports,
            (std::vector<std::pair<uint16_t, uint16_t>>{{evNotify, cmLine}, {evCommand, cmPush}}));
}

TEST_F(InputLineTest, WithoutTheFocusTheLineShowsTheStartOfItsText) {
  Text = std::string(30, 'a');
  Line->CursorPos = 30;
  Line->Draw();
  ASSERT_GT(Line->ScrollX, 0);
  // Setting Current directly skips the notification; the next Draw alone finds the focus gone and
  // resets cursor and offset.
  Owner->Current = nullptr;
  Line->Draw();
  EXPECT_EQ(Line->CursorPos, 0);
  EXPECT_EQ(Line->ScrollX, 0);
}

TEST_F(InputLineTest, FocusKeepsTheCursorInsideAShortenedString) {
  Text = "abcdef";
  Line->CursorPos = 5;
  // Nothing may draw between here and Focus: drawing without the focus would reset the cursor to
  // 0, and the cut from 5 to 2 would not be tested.
  Owner->Current = nullptr;
  Text = "ab";
  Line->Focus();
  EXPECT_EQ(Owner->Current, Line);
  EXPECT_EQ(Line->CursorPos, 2);
}

TEST_F(InputLineTest, ALineWithoutAStringCannotTakeTheFocus) {
  auto *empty = new NInputLine(MakeRect(10, 40, 109, 55), 10, nullptr, false, 9);
  Owner->Insert(empty);
  EXPECT_EQ(Owner->Current, Line);
  // Screen point (50, 65) lies in the second line, which starts at (30, 60). Both ways to the
  // focus, inserting and clicking, must leave it with the first line.
  PressAt(int16_t(LX(20)), int16_t(LY(35)));
  EXPECT_EQ(Owner->Current, Line);
}

} // namespace
