/*
 * Checks the geometry, painting and results of message boxes and input boxes. Layout cases
 * construct a box without opening it and read its bounds and child views, because the constructor
 * already places everything; painting cases add a RedrawView and count coloured pixels. Cases that
 * open a box queue their keys and clicks on the simulated machine first, since MessageBox and
 * InputBox return only once the box has been closed. They also compare the screen before and after
 * the call. The last tests use the program's own font and pictures, so they check containment and
 * spacing instead of exact positions.
 */
#include "gui/msgbox.h"

#include "control_fixture.h"
#include "gui/button.h"
#include "gui/inputline.h"
#include "gui/toolkit.h"

#include <memory>
#include <typeinfo>

namespace {

// A 32 x 40 image in one colour.
std::vector<uint8_t> TestIcon() {
  // Width and height come first, each as two bytes with the low byte first; 32 * 40 = 1280 pixel
  // bytes follow, 1284 bytes in all.
  std::vector<uint8_t> image{32, 0, 40, 0};
  image.resize(4 + 32 * 40, 9);
  return image;
}

// Position is relative to the box, not to the screen. The defaulted comparison lets a test compare
// a whole list of buttons in one expectation.
struct ButtonSpot {
  int16_t X, Y;
  std::string Caption;
  uint16_t Command;
  bool operator==(const ButtonSpot &) const = default;
};

// Follows the sibling chain, so expected lists must name the buttons in child order.
std::vector<ButtonSpot> ButtonsOf(const NView &box) {
  std::vector<ButtonSpot> r;
  for (NView *v = box.Children; v; v = v->Next)
    if (auto *b = dynamic_cast<NButton *>(v))
      r.push_back({b->Bounds.X1, b->Bounds.Y1, b->Caption, b->Command});
  return r;
}

// The exact type is compared, so classes derived from NIconButton are left out, as are icon
// buttons with a nonzero code.
std::vector<std::pair<int16_t, int16_t>> IconsOf(const NView &box) {
  std::vector<std::pair<int16_t, int16_t>> r;
  for (NView *v = box.Children; v; v = v->Next)
    if (typeid(*v) == typeid(NIconButton) && static_cast<NIconButton *>(v)->Code == 0)
      r.emplace_back(v->Bounds.X1, v->Bounds.Y1);
  return r;
}

using MessageBoxTest = ControlTest;

// Bounds include both edges: 10 to 310 is 301 pixels, and each box is centred on (160, 100).
// Button bits 1, 2, 4 and 8 give commands 4097 to 4100, so 12 means "Ja" and "Nein". The text
// block is 41 pixels narrower than the box, less 32 for each of the two icons: 301 - 41 - 64 =
// 196. Each further text line adds 10 to the height: "a\r\nb" makes two lines and 91 pixels,
// "a\r\rb" three lines and 101.
TEST_F(MessageBoxTest, LayoutOfTheButtonsTextAndIcons) {
  std::vector<uint8_t> icon = TestIcon();
  struct Case {
    const char *Name;
    int16_t Width;
    std::string Text;
    const uint8_t *Icon;
    uint16_t Buttons;
    NRect Bounds;
    int16_t BlockWidth;
    std::vector<ButtonSpot> Spots;
    std::vector<std::pair<int16_t, int16_t>> Icons;
  } cases[] = {
      // clang-format off
      {"one button", 0, "abc", nullptr, 1, MakeRect(10, 60, 310, 140), 260,
       {{110, 50, "OK", 4097}}, {}},
      {"yes and no", 0, "abc", nullptr, 12, MakeRect(10, 60, 310, 140), 260,
       {{65, 50, "Ja", 4099}, {155, 50, "Nein", 4100}}, {}},
      {"three buttons widen the box", 0, "abc", nullptr, 1 | 2 | 8, MakeRect(5, 60, 315, 140), 270,
       {{25, 50, "OK", 4097}, {115, 50, "Abbrechen", 4098}, {205, 50, "Nein", 4100}}, {}},
      {"narrow box: one button per row", 110, "abc", nullptr, 12, MakeRect(105, 45, 215, 155), 70,
       {{15, 50, "Ja", 4099}, {15, 80, "Nein", 4100}}, {}},
      {"icon taller than the text", 0, "abc", icon.data(), 1, MakeRect(10, 50, 310, 150), 196,
       {{110, 70, "OK", 4097}}, {{10, 20}, {259, 20}}},
      {"two carriage returns give an empty line", 0, "a\r\rb", nullptr, 1,
       MakeRect(10, 50, 310, 150), 260, {{110, 70, "OK", 4097}}, {}},
      {"carriage return and line feed", 0, "a\r\nb", nullptr, 1, MakeRect(10, 55, 310, 145), 260,
       {{110, 60, "OK", 4097}}, {}},
      // clang-format on
  };

  for (const Case &c : cases) {
    NMessageBox box(c.Width, "T", c.Text, c.Icon, c.Buttons);
    EXPECT_EQ(box.Bounds.X1, c.Bounds.X1) << c.Name;
    EXPECT_EQ(box.Bounds.Y1, c.Bounds.Y1) << c.Name;
    EXPECT_EQ(box.Bounds.X2, c.Bounds.X2) << c.Name;
    EXPECT_EQ(box.Bounds.Y2, c.Bounds.Y2) << c.Name;
    EXPECT_EQ(box.BlockWidth, c.BlockWidth) << c.Name;
    EXPECT_EQ(ButtonsOf(box), c.Spots) << c.Name;
    EXPECT_EQ(IconsOf(box), c.Icons) << c.Name;
    EXPECT_TRUE(box.Options & ofModal) << c.Name;
    EXPECT_EQ(box.Title, "T");
  }
}

// An empty button mask gives the same layout as mask 1. At width 80 both requested buttons are
// still created.
TEST_F(MessageBoxTest, ABoxThatCouldNotBeClosedGetsAnOKButton) {
  NMessageBox none(0, "T", "abc", nullptr, 0);
  EXPECT_EQ(ButtonsOf(none), (std::vector<ButtonSpot>{{110, 50, "OK", 4097}}));
  NMessageBox tooNarrow(80, "T", "abc", nullptr, 12); // no room for one button per row
  EXPECT_EQ(ButtonsOf(tooNarrow).size(), 2u);
}

// The result is the button's command less 4096, not its mask bit: "Ja" has bit 4 and command 4099
// and returns 3. Clicks are in screen coordinates: box left 10, plus button left 65, plus 20 to
// land inside it.
TEST_F(MessageBoxTest, ReturnsThePressedButtonAndPutsTheScreenBack) {
  struct Case {
    uint16_t Buttons;
    int16_t ClickX, ClickY;
    uint8_t Result;
  } cases[] = {
      {1, 150, 115, 1},            // OK at (120, 110) on the screen
      {12, 10 + 65 + 20, 115, 3},  // Ja
      {12, 10 + 155 + 20, 115, 4}, // Nein
  };
  for (auto c : cases) {
    PaintBackground();
    // Taken after the background is painted and before the box opens, so any pixel the box leaves
    // behind shows up as a difference.
    std::vector<uint8_t> before = Screen();
    uint64_t t = Machine.Now();
    Machine.ScriptKey(t + 10000, 13); // Enter and Escape do nothing
    Machine.ScriptKey(t + 20000, 27);
    Machine.ScriptClick(t + 30000, c.ClickX, c.ClickY);
    EXPECT_EQ(MessageBox(0, "abc", nullptr, c.Buttons), c.Result);
    EXPECT_EQ(Screen(), before);
  }
}

// The box starts at (10, 60), so (5, 5) misses it. The clock check shows that the box stayed open
// until the second click, which the result alone would not prove.
TEST_F(MessageBoxTest, ClicksOutsideTheBoxDoNothing) {
  uint64_t t = Machine.Now();
  Machine.ScriptClick(t + 10000, 5, 5);
  Machine.ScriptClick(t + 100000, 150, 115);
  EXPECT_EQ(MessageBox(0, "abc", nullptr, 1), 1);
  EXPECT_GE(Machine.Now(), t + 100000);
}

TEST_F(MessageBoxTest, TheTextIsCentredBetweenTheIconsBelowTheTitle) {
  std::vector<uint8_t> icon = TestIcon();
  NMessageBox box(0, "T", "x", icon.data(), 1);
  RedrawView(&box);
  // Block of 196 pixels centred in the 301-pixel box: from x = 52, at y = 20.
  int ax = box.Bounds.X1 + 52, ay = box.Bounds.Y1 + 20;
  // The test font's "x" is a solid block of 5 x 8 = 40 pixels. The empty column to its left pins
  // down the exact start of the text.
  EXPECT_EQ(CountColour(ax, ay, ax + 4, ay + 7, 0), 40);
  EXPECT_EQ(CountColour(ax - 1, ay, ax - 1, ay + 7, 0), 0);
  EXPECT_EQ(Pixel(box.Bounds.X1 + 10, box.Bounds.Y1 + 20), 9);       // left icon
  // The far corner of the icon: 259 + 31 across and 20 + 39 = 59 down, which also proves that it
  // is drawn at full size.
  EXPECT_EQ(Pixel(box.Bounds.X1 + 259 + 31, box.Bounds.Y1 + 59), 9); // right icon
}

// --- input box ---

// Box for a one-line prompt: (10, 55)-(310, 145); input line at (20, 95)-(301, 110),
// "OK" at (70, 115), "Abbruch" at (170, 115), close box at (10, 55).
class InputBoxTest : public ControlTest {
protected:
  // Queues each string 10 ms after the one before and the click 10 ms after the last, so all
  // typing is handled before the box closes. The click position is in screen coordinates.
  std::string Ask(std::initializer_list<const char *> typed, int16_t clickX, int16_t clickY) {
    uint64_t t = Machine.Now();
    for (const char *s : typed) Machine.ScriptText(t += 10000, s);
    Machine.ScriptClick(t + 10000, clickX, clickY);
    return InputBox(0, "Name?", 255);
  }
};

// Child bounds are relative to the box: the line at (10, 40) appears on the screen at (20, 95).
TEST_F(InputBoxTest, Layout) {
  NInputBox box(0, "T", "Name?", 20);
  EXPECT_EQ(box.Bounds.X1, 10);
  EXPECT_EQ(box.Bounds.Y1, 55);
  EXPECT_EQ(box.Bounds.X2, 310);
  EXPECT_EQ(box.Bounds.Y2, 145);
  EXPECT_TRUE(box.Options & ofModal);
  auto *line = dynamic_cast<NInputLine *>(box.Current);
  ASSERT_NE(line, nullptr); // the line has the keyboard
  EXPECT_EQ(line->Bounds.X1, 10);
  EXPECT_EQ(line->Bounds.Y1, 40);
  EXPECT_EQ(line->Bounds.X2, 291);
  EXPECT_EQ(line->Bounds.Y2, 55);
  // The line edits the box's own string through this pointer, so the typed text can be read from
  // the box.
  EXPECT_EQ(line->Text, &box.EditBuffer);
  EXPECT_EQ(line->MaxLen, 20);
  EXPECT_TRUE(line->Framed);
  EXPECT_EQ(ButtonsOf(box),
            (std::vector<ButtonSpot>{{60, 60, "OK", 4097}, {160, 60, "Abbruch", voClose}}));
}

// A cancelled box and "OK" on an empty line both return an empty string, so a caller cannot tell
// them apart.
TEST_F(InputBoxTest, OKReturnsTheTextAndEveryWayOfCancellingReturnsNothing) {
  struct Case {
    const char *Name;
    std::initializer_list<const char *> Typed;
    int16_t X, Y;
    std::string Result;
  } cases[] = {
      {"OK", {"hallo"}, 100, 120, "hallo"},
      {"OK with nothing typed", {}, 100, 120, ""},
      {"Enter and Escape do nothing", {"ab", "\r", "\x1b"}, 100, 120, "ab"},
      {"Abbruch", {"hallo"}, 200, 120, ""},
      {"close box", {"hallo"}, 15, 60, ""},
  };
  for (const Case &c : cases) {
    PaintBackground();
    std::vector<uint8_t> before = Screen();
    EXPECT_EQ(Ask(c.Typed, c.X, c.Y), c.Result) << c.Name;
    EXPECT_EQ(Screen(), before) << c.Name;
  }
}

TEST_F(InputBoxTest, ThePromptIsWrappedInsideTheWindowToTheLinesItsHeightWasMadeFor) {
  std::string prompt;
  for (int i = 0; i < 30; ++i) prompt += "xxxx ";
  int lines = CountTextLines(280, prompt.c_str(), UiFont());
  // Makes sure the prompt really wraps; a single line would not test the height calculation.
  ASSERT_GE(lines, 3);
  NInputBox box(0, "T", prompt, 20);
  // Ten pixels per line plus 81 for the rest; a one-line prompt gives the 91 pixels seen in the
  // layout test.
  ASSERT_EQ(box.Bounds.Height(), lines * 10 + 81);
  RedrawView(&box);
  int x1 = box.Bounds.X1, y1 = box.Bounds.Y1;
  // Between the title bar and the input line only the prompt is black, and only
  // inside a 280-pixel column 10 pixels from each side.
  EXPECT_EQ(CountColour(x1 + 1, y1 + 16, x1 + 9, y1 + 29 + lines * 10, 0), 0);
  EXPECT_EQ(CountColour(x1 + 290, y1 + 16, x1 + 299, y1 + 29 + lines * 10, 0), 0);
  // Each 8-pixel text row must hold some black. If the prompt were wrapped wider than it was
  // measured, the last rows would stay empty.
  for (int i = 0; i < lines; ++i)
    EXPECT_GT(CountColour(x1 + 10, y1 + 30 + 10 * i, x1 + 289, y1 + 37 + 10 * i, 0), 0)
        << "line " << i;
}

// --- with the program's own font and pictures ---

using DialogLookTest = RealLookTest;

NRect ScreenRect() {
  return MakeRect(0, 0, 319, 199);
}

// Touching edges count as inside, because both rectangles include their last row and column.
bool Inside(const NRect &r, const NRect &outer) {
  return outer.X1 <= r.X1 && r.X2 <= outer.X2 && outer.Y1 <= r.Y1 && r.Y2 <= outer.Y2;
}

// Some literals are split after an escape such as \x81 because a following "b" or "e" would be
// read as another hex digit.
TEST_F(DialogLookTest, TheProgramsMessagesFitTheScreenAndTheirButtonsDoNotTouch) {
  struct Case {
    const char *Name;
    std::string Text;
    const uint8_t *Icon;
    uint16_t Buttons;
  } cases[] = {
      {"info", "  Zirpel V1.0", GuiImages[9], 1},
      {"empty_charset",
       "Was wollen Sie \x81"
       "ben?\rGeben Sie zuerst im Einstellungsfenster die Zeichen ein, die "
       "Sie \x9A"
       "ben wollen.\rDann k\x94nnen Sie es nocheinmal versuchen.",
       GuiImages[9], 1},
      {"overwrite",
       "Soll ich die bestehende Zeichenkombination 'Alle Zeichen' \x81"
       "berschreiben?",
       nullptr, 12},
  };
  for (const Case &c : cases) {
    PaintDesktop();
    NMessageBox box(0, "Meldung", c.Text, c.Icon, c.Buttons);
    RedrawView(&box);
    KeepPicture(std::string("messagebox_") + c.Name);
    EXPECT_TRUE(Inside(box.Bounds, ScreenRect())) << c.Name;
    // In the box's own coordinates, like the children's bounds. It leaves out the one-pixel border
    // and the top 16 rows; a width of 301 gives columns 1 to 299.
    NRect inner =
        MakeRect(1, 16, int16_t(box.Bounds.Width() - 2), int16_t(box.Bounds.Height() - 2));
    const NView *previous = nullptr;
    for (NView *v = box.Children; v; v = v->Next) {
      if (!dynamic_cast<NButton *>(v) && !dynamic_cast<NIconButton *>(v)) continue;
      EXPECT_TRUE(Inside(v->Bounds, inner)) << c.Name;
      // Compares horizontal positions only, which suits buttons in a single row listed from left
      // to right. Icons are checked for containment but never become the previous button.
      if (previous && dynamic_cast<NButton *>(v)) {
        EXPECT_LT(previous->Bounds.X2, v->Bounds.X1) << c.Name;
      }
      if (dynamic_cast<NButton *>(v)) previous = v;
    }
  }
}

TEST_F(DialogLookTest, TheCombinationNameBoxShowsItsWholePromptAboveTheLine) {
  PaintDesktop();
  auto *box = new NInputBox(0, "Eingabe", "Bitte Geben Sie den Namen der Kombination ein:", 255);
  // Set before the redraw, since the input line shows the string it points to.
  box->EditBuffer = "Meine Buchstaben";
  RedrawView(box);
  KeepPicture("inputbox");
  int x1 = box->Bounds.X1, y1 = box->Bounds.Y1, w = box->Bounds.Width();
  auto *line = dynamic_cast<NInputLine *>(box->Current);
  ASSERT_NE(line, nullptr);
  // The prompt's pixels (colour 0) lie inside the margins, above the input line.
  EXPECT_GT(CountColour(x1 + 10, y1 + 30, x1 + w - 11, y1 + line->Bounds.Y1 - 1, 0), 0);
  EXPECT_EQ(CountColour(x1 + 1, y1 + 16, x1 + 9, y1 + line->Bounds.Y1 - 1, 0), 0);
  // The right margin ends at w - 2 so that the border column w - 1 is not counted.
  EXPECT_EQ(CountColour(x1 + w - 10, y1 + 16, x1 + w - 2, y1 + line->Bounds.Y1 - 1, 0), 0);
  delete box;
}

} // namespace
