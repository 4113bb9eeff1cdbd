/*
 * Checks push buttons, labels, check boxes and radio buttons. The push button tests script mouse
 * input and let the root's loop play it; the mark tests skip the loop and hand single presses to
 * the root. Either way the event travels from Root through Owner to the control, and what the
 * control sends back is read from the events Owner recorded. The last test draws a window with the
 * real font and checks that the texts fit.
 */
#include "gui/button.h"

#include "gui/toolkit.h"
#include "gui/window.h"

#include "control_fixture.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <typeinfo>

namespace {

constexpr uint16_t cmPush = 0x3001;

// A screen-sized root with one plain owner view holding the controls, run by the
// root's modal loop on scripted mouse input.
class ButtonTest : public RootTest {
protected:
  void SetUp() override {
    RootTest::SetUp();
    // Covers 200 x 100 pixels from (20, 20); AX and AY add that corner, so they hold only for
    // controls placed directly in Owner.
    Owner = new NRecorder(MakeRect(20, 20, 219, 119));
    Root->Insert(Owner);
  }
  void Run() { Root->Execute(); }
  // Absolute position of a point inside the owner.
  static int16_t AX(int x) { return int16_t(20 + x); }
  static int16_t AY(int y) { return int16_t(20 + y); }

  NRecorder *Owner;
};

TEST_F(ButtonTest, WidthGrowsInStepsOfFortyFromTheCaptionWidth) {
  // Each size takes captions up to its width less 9: 72 still fits 81, 73 needs 121, 112 fits 121
  // and 113 needs 161.
  struct Case {
    int CaptionWidth, ButtonWidth;
  } cases[] = {{0, 81}, {72, 81}, {73, 121}, {112, 121}, {113, 161}, {153, 201}};
  for (auto c : cases) {
    std::string caption = TextOfWidth(c.CaptionWidth);
    // Makes sure the helper really built that width, as the cases sit right on the limits.
    ASSERT_EQ(TextWidth(caption, UiFont()), c.CaptionWidth);
    NButton b(7, 9, caption, cmPush);
    EXPECT_EQ(b.CaptionWidth, c.CaptionWidth);
    EXPECT_EQ(b.Bounds.Width(), c.ButtonWidth) << "caption width " << c.CaptionWidth;
    EXPECT_EQ(b.Bounds.X1, 7);
    EXPECT_EQ(b.Bounds.Y1, 9);
    EXPECT_EQ(b.Bounds.Height(), 20);
  }
}

TEST_F(ButtonTest, PressAndReleaseInsideSendsTheCommandOnce) {
  auto *b = new NButton(10, 10, "OK", cmPush);
  Owner->Insert(b);
  Machine.ScriptClick(10000, AX(20), AY(15));
  Run();
  // Comparing the whole list also rules out a second command.
  EXPECT_EQ(Owner->Of(evCommand), std::vector<uint16_t>{cmPush});
  EXPECT_FALSE(b->Pressed);
  EXPECT_EQ(Owner->Current, b); // pressing took the focus
}

// The command may open a box that saves the screen under it: by then the button
// must already show itself released, or the copy keeps it pressed.
TEST_F(ButtonTest, TheButtonShowsItselfReleasedBeforeItsCommandRuns) {
  struct NSnapshotOwner : NView {
    using NView::NView;
    void HandleEvent(uint16_t kind, uint16_t data) override {
      // Runs before the event is passed on, so the copy shows the screen at the moment the command
      // arrives.
      if (kind == evCommand && data == cmPush) OnCommand();
      NView::HandleEvent(kind, data);
    }
    std::function<void()> OnCommand;
  };
  // Placed below Owner, which ends at row 119. AX and AY do not apply here, so the click adds this
  // view's own corner.
  auto *owner = new NSnapshotOwner(MakeRect(20, 130, 219, 189));
  Root->Insert(owner);
  auto *b = new NButton(10, 10, "OK", cmPush);
  owner->Insert(b);
  std::vector<uint8_t> atCommand;
  owner->OnCommand = [&] { atCommand = Screen(); };
  Machine.ScriptClick(10000, int16_t(20 + 20), int16_t(130 + 15));
  Run();
  // Without the command the copy would be empty and the comparison below would read past its end.
  ASSERT_FALSE(atCommand.empty());
  const std::vector<uint8_t> released = Screen(); // after the idle pass
  for (int y = b->AbsoluteY(); y <= b->AbsoluteY() + b->Bounds.Height() - 1; ++y)
    for (int x = b->AbsoluteX(); x <= b->AbsoluteX() + b->Bounds.Width() - 1; ++x)
      ASSERT_EQ(atCommand[y * FrameWidth + x], released[y * FrameWidth + x]) << x << "," << y;
}

TEST_F(ButtonTest, MovingOutWhileHeldReleasesWithoutCommand) {
  auto *b = new NButton(10, 10, "OK", cmPush);
  Owner->Insert(b);
  Machine.ScriptMouse(10000, AX(20), AY(15), PlatLeftButton);
  // (150, 80) is off the button, which covers 10 to 90 by 10 to 29, but still inside Owner, so
  // Owner can receive the move.
  Machine.ScriptMouse(20000, AX(150), AY(80), PlatLeftButton);
  Machine.ScriptMouse(30000, AX(150), AY(80), 0);
  Run();
  EXPECT_TRUE(Owner->Of(evCommand).empty());
  EXPECT_FALSE(b->Pressed);
  // The move that left the button was handed to the owner.
  std::vector<uint16_t> moves = Owner->Of(evMouse);
  EXPECT_NE(std::find(moves.begin(), moves.end(), uint16_t(mbMoved)), moves.end());
}

TEST_F(ButtonTest, MovingBackInWhileHeldPressesAgainAndClicks) {
  auto *b = new NButton(10, 10, "OK", cmPush);
  Owner->Insert(b);
  Machine.ScriptMouse(10000, AX(20), AY(15), PlatLeftButton);
  Machine.ScriptMouse(20000, AX(150), AY(80), PlatLeftButton);
  Machine.ScriptMouse(30000, AX(30), AY(12), PlatLeftButton);
  Machine.ScriptMouse(40000, AX(30), AY(12), 0);
  Run();
  // One command for the whole drag: leaving and coming back neither loses the click nor doubles
  // it.
  EXPECT_EQ(Owner->Of(evCommand), std::vector<uint16_t>{cmPush});
}

TEST_F(ButtonTest, PressedCaptionMovesOnePixelRightAndDown) {
  auto *b = new NButton(0, 0, "xx", cmPush); // 12-pixel caption in an 81-pixel button
  Owner->Insert(b);
  // (81 - 12) / 2 is 34, so the caption's top left pixel lies at (54, 25). The test font's letters
  // are solid blocks, which makes that corner easy to probe.
  int x = AX((81 - 12) / 2), y = AY(5);
  RedrawView(Root.get());
  EXPECT_EQ(Pixel(x, y), 0);
  // Together with the check above this proves that x is the caption's first column.
  EXPECT_NE(Pixel(x - 1, y), 0);
  b->Pressed = true;
  RedrawView(b);
  EXPECT_NE(Pixel(x, y), 0);
  EXPECT_EQ(Pixel(x + 1, y + 1), 0);
  // Still clear in the old top row, so the caption moved down as well as right.
  EXPECT_NE(Pixel(x + 1, y), 0);
}

TEST_F(ButtonTest, LabelIsAsLargeAsItsText) {
  NLabel l(3, 4, "abc", UiFont());
  EXPECT_EQ(l.Bounds.X1, 3);
  EXPECT_EQ(l.Bounds.Y1, 4);
  // Three letters of 6 pixels each; the font is 8 rows high.
  EXPECT_EQ(l.Bounds.X2, 3 + 18);
  EXPECT_EQ(l.Bounds.Y2, 4 + 8);
}

// --- check boxes and radio buttons, worked by direct mouse events on the owner ---

class MarkTest : public ButtonTest {
protected:
  // A left press at an absolute point, routed from the root as the loop would.
  void PressAt(int16_t x, int16_t y) {
    // PointerAt also polls the mouse, so MouseX and MouseY are right before the event is handled.
    // The second call lets go of the button again, leaving nothing held for the next press.
    PointerAt(x, y, PlatLeftButton);
    Root->HandleEvent(evMouse, mbLeftDown);
    PointerAt(x, y, 0);
  }
  static bool Marked(const NView *v) { return static_cast<const NCheckBox *>(v)->Marked; }
};

TEST_F(MarkTest, CheckBoxTogglesOnEveryPressAndKeepsTheFocusWhereItWas) {
  auto *other = new NRecorder(MakeRect(150, 0, 190, 20));
  // Only a selectable view can hold the focus, and this one must still have it after both presses
  // on the box.
  other->Options |= ofSelectable;
  Owner->Insert(other);
  NCheckBox *box = NewCheckBox(10, 30, "abcd", 0, 0, 7);
  Owner->Insert(box);
  PressAt(AX(11), AY(31)); // on the glyph
  EXPECT_TRUE(box->Marked);
  PressAt(AX(30), AY(33)); // on the text
  EXPECT_FALSE(box->Marked);
  // 7 is the number given to NewCheckBox; it comes once for each change, on as well as off.
  EXPECT_EQ(Owner->Of(evNotify), (std::vector<uint16_t>{7, 7}));
  EXPECT_EQ(Owner->Current, other);
}

TEST_F(MarkTest, LabelledControlLayout) {
  // Text "abcd" is 24 pixels wide.
  struct Case {
    // 0 lets the text decide: 24 + 16 makes 40. A given width of 100 makes the control 101 wide
    // and sets the right end that the last two cases measure from.
    int16_t Width;
    uint8_t Flags;
    int16_t ControlWidth, GlyphX, LabelX;
  } cases[] = {
      {0, 0, 24 + 16, 0, 12},                                  // glyph left, text after it
      {0, lfGlyphRight, 24 + 16, 24 + 15 - 9, 0},              // glyph right, text first
      {100, lfTextRight, 101, 0, 100 - 24},                    // text against the right end
      {100, lfGlyphRight | lfTextRight, 101, 100 - 9, 88 - 24} // text right before the glyph
  };
  for (auto c : cases) {
    // These boxes are not inserted into a view, so the test deletes them itself.
    std::unique_ptr<NCheckBox> box(NewCheckBox(5, 6, "abcd", c.Width, c.Flags, 1));
    EXPECT_EQ(box->Bounds.X1, 5);
    EXPECT_EQ(box->Bounds.Y1, 6);
    EXPECT_EQ(box->Bounds.Width(), c.ControlWidth) << "flags " << int(c.Flags);
    EXPECT_EQ(box->Bounds.Height(), 10);
    EXPECT_EQ(box->GlyphX, c.GlyphX) << "flags " << int(c.Flags);
    EXPECT_EQ(box->GlyphY, 0);
    ASSERT_NE(box->Children, nullptr);
    EXPECT_EQ(typeid(*box->Children), typeid(NLabel));
    EXPECT_EQ(box->Children->Bounds.X1, c.LabelX) << "flags " << int(c.Flags);
  }
}

TEST_F(MarkTest, CheckBoxShowsItsGlyphForTheValue) {
  NCheckBox *box = NewCheckBox(10, 30, "a", 0, 0, 1);
  Owner->Insert(box);
  RedrawView(Root.get());
  int off = CountColour(AX(10), AY(30), AX(16), AY(37), 0);
  box->Marked = true;
  RedrawView(box);
  int on = CountColour(AX(10), AY(30), AX(16), AY(37), 0);
  // Top and bottom rows have 7 pixels each and the six rows between them 2 each, 26 in all.
  EXPECT_EQ(off, 2 * 7 + 2 * 6); // outline glyph
  EXPECT_EQ(on, 7 * 8);          // solid glyph
}

// Adds nothing but a new type, which is all it takes to form a separate group.
class NOtherRadio : public NRadioButton {
public:
  using NRadioButton::NRadioButton;
};

class RadioTest : public MarkTest {
protected:
  void SetUp() override {
    MarkTest::SetUp();
    for (int i = 0; i < 3; ++i) {
      // Glyphs start at rows 10, 22 and 34 and notify with 11, 12 and 13; Press(i) hits two pixels
      // inside glyph i.
      Radios[i] = NewRadioButton(10, int16_t(10 + 12 * i), "abc", 0, 0, uint16_t(11 + i));
      Owner->Insert(Radios[i]);
    }
    Other = new NOtherRadio(MakeRect(100, 10, 140, 19), 0, 0, 20);
    Owner->Insert(Other);
  }
  void Press(int i) { PressAt(AX(12), AY(12 + 12 * i)); }
  std::vector<bool> Marks() const {
    return {Radios[0]->Marked, Radios[1]->Marked, Radios[2]->Marked};
  }

  NRadioButton *Radios[3];
  NOtherRadio *Other;
};

TEST_F(RadioTest, PressingMarksOneAndClearsTheOthers) {
  Press(0);
  Press(2);
  EXPECT_EQ(Marks(), (std::vector<bool>{false, false, true}));
  // Radio 0 lost its mark on the second press but sends nothing for it; only the pressed ones
  // notify.
  EXPECT_EQ(Owner->Of(evNotify), (std::vector<uint16_t>{11, 13}));
  // The index counts from 1, leaving 0 for no mark at all.
  EXPECT_EQ(RadioIndex(Owner), 3);
  EXPECT_EQ(Owner->Current, Radios[2]);
}

TEST_F(RadioTest, PressingTheMarkedOneOnlyTakesTheFocus) {
  Press(1);
  Owner->Events.clear();
  // With the focus taken away, finding it on the button again proves that the second press set it.
  Owner->Current = nullptr;
  Press(1);
  EXPECT_TRUE(Owner->Of(evNotify).empty());
  EXPECT_TRUE(Radios[1]->Marked);
  EXPECT_EQ(Owner->Current, Radios[1]);
}

TEST_F(RadioTest, DerivedRadioButtonsFormTheirOwnGroup) {
  Press(0);
  PressAt(AX(101), AY(11));
  EXPECT_TRUE(Other->Marked);
  EXPECT_TRUE(Radios[0]->Marked); // not cleared by the other class
  Press(1);
  EXPECT_TRUE(Other->Marked); // nor the other way round
  // Counts the mark among the three plain radio buttons only, although Other is marked too.
  EXPECT_EQ(RadioIndex(Owner), 2);
  SetRadioIndex(Owner, 3);
  EXPECT_TRUE(Other->Marked);
}

TEST_F(RadioTest, SetRadioIndexMarksTheNthAndNotifiesForEveryMember) {
  SetRadioIndex(Owner, 2);
  EXPECT_EQ(Marks(), (std::vector<bool>{false, true, false}));
  EXPECT_EQ(RadioIndex(Owner), 2);
  Owner->Events.clear();
  SetRadioIndex(Owner, 0);
  EXPECT_EQ(Marks(), (std::vector<bool>{false, false, false}));
  EXPECT_EQ(RadioIndex(Owner), 0);
  // Only the second lost a mark, yet each member of the group notifies, in order of insertion.
  EXPECT_EQ(Owner->Of(evNotify), (std::vector<uint16_t>{11, 12, 13}));
  // The new marks are not drawn at once: the flag leaves that for later.
  for (NRadioButton *r : Radios) EXPECT_TRUE(r->State & sfRedraw);
}

using ControlLookTest = RealLookTest;

TEST_F(ControlLookTest, AWindowWithEveryKindOfControl) {
  PaintDesktop();
  auto window = std::make_unique<NWindow>(MakeRect(10, 10, 309, 149), "Steuerelemente");
  auto *pressed = new NButton(10, 25, "Starten", cmPush);
  // Set before the first drawing, so the picture shows a pressed button beside released ones.
  pressed->Pressed = true;
  window->Insert(pressed);
  window->Insert(new NButton(100, 25, "Abbrechen", cmPush));
  window->Insert(new NButton(190, 25, "Durchsuchen...", cmPush));
  window->Insert(new NLabel(10, 55, "Geschwindigkeit:", UiFont()));
  NCheckBox *on = NewCheckBox(10, 70, "Zeichen wiederholen", 170, 0, 1);
  on->Marked = true;
  window->Insert(on);
  window->Insert(NewCheckBox(10, 82, "Rechts", 100, lfGlyphRight, 2));
  NRadioButton *radios[] = {NewRadioButton(10, 100, "Ganzer Text", 0, 0, 3),
                            NewRadioButton(10, 112, "Anzahl Abschnitte:", 0, 0, 4)};
  for (NRadioButton *r : radios) window->Insert(r);
  SetRadioIndex(window.get(), 2);
  RedrawView(window.get());
  KeepPicture("controls");
  // Every caption and label fits the control that shows it.
  for (NView *v = window->Children; v; v = v->Next) {
    if (auto *b = dynamic_cast<NButton *>(v)) {
      // Button widths come from the caption width, so this checks the rule with real glyphs: at
      // least 8 pixels must stay free.
      EXPECT_LE(b->CaptionWidth, b->Bounds.Width() - 8) << b->Caption;
    }
    if (auto *c = dynamic_cast<NCheckBox *>(v)) {
      const NView *label = c->Children;
      ASSERT_NE(label, nullptr);
      // The label's bounds count from its control's left edge, so its right end compares directly
      // with the control's width.
      EXPECT_LE(label->Bounds.X2, c->Bounds.Width()) << static_cast<const NLabel *>(label)->Text;
    }
  }
}

} // namespace
