// The training windows end to end: the real desktop's loop with the real font and
// images, the main menu chosen with the mouse, keys and clicks scripted on the
// headless machine's virtual clock, and the statistics record as the result.
#pragma once

#include "app/desktop.h"
#include "app/extras.h"
#include "app/scripted_screen.h"
#include "app/startup.h"
#include "course/course.h"
#include "engine/keyer.h"
#include "engine/morse.h"
#include "engine/settings.h"
#include "gfx/sprite.h"
#include "gui/button.h"
#include "gui/inputline.h"
#include "gui/msgbox.h"
#include "platform/headless_platform.h"
#include "stats/sidefile.h"
#include "stats/statistics.h"
#include "support/mouse.h"
#include "support/utils.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

// The message that asks for characters to train.
inline const std::string NoCharSetMessage =
    "Was wollen Sie \x81"
    "ben?\rGeben Sie zuerst im Einstellungsfenster die Zeichen ein, die Sie \x9A"
    "ben wollen.\rDann k\x94nnen Sie es nocheinmal versuchen.";

class TrainingTest : public ScriptedDesktopTest {
protected:
  void SetUp() override {
    ScriptedDesktopTest::SetUp();
    ResetStatistics();
    SeedRandom(4711);
  }
  // A fresh desktop and record for the next case of a table (the machine's clock
  // and logs go on).
  void Restart() {
    TearDown();
    SetUp();
  }

  // The button's command is sent when it is released: at the time returned.
  uint64_t Press(NPoint p) {
    Click(p);
    return T - 50 * Ms;
  }
  // A point of the desktop that no window covers, with room for the menu beside it.
  NPoint FreePoint() const {
    for (int16_t y = 3; y < 100; y += 4)
      for (int16_t x = 3; x < 150; x += 4)
        if (!Desk->ChildAt(x, y)) return {x, y};
    ADD_FAILURE() << "no free place on the desktop";
    return {3, 3};
  }
  // A main-menu entry (1..7) chosen with the right button over the free desktop.
  void Choose(int entry) { Choose(entry, FreePoint()); }
  void Choose(int entry, NPoint at) {
    RightChoose(at, {int16_t(at.X + 17), int16_t(at.Y + 5 + 12 * (entry - 1) + 6)});
  }
  void Run(uint64_t settle = 200 * Ms) { RunScript(settle); }
  // The window a main-menu entry opens (nullptr, and a failure, when it opens none).
  template <class W> W *OpenFromMenu(int entry) {
    Choose(entry);
    Run();
    W *w = Front<W>();
    EXPECT_NE(w, nullptr);
    return w;
  }
  // The topmost window of the desktop if it is of that class.
  template <class W> W *Front() const { return dynamic_cast<W *>(Desk->LastChild()); }
  int Windows() const {
    int n = 0;
    for (NView *c = Desk->Children; c; c = c->Next) ++n;
    return n;
  }
  // The absolute centre of a child (of any depth) of a window.
  static NPoint Centre(const NView *v) {
    return {int16_t(v->AbsoluteX() + v->Bounds.Width() / 2),
            int16_t(v->AbsoluteY() + v->Bounds.Height() / 2)};
  }
  // Clicks into a line and replaces what it holds by s.
  void Retype(NInputLine *line, const std::string &s) {
    Click(Centre(line));
    Key(79 * 256); // End
    for (size_t i = 0; i < line->Text->size(); ++i) Key(8);
    Type(s);
  }
  // The run started at `start` was refused with the message: it was shown and
  // confirmed, nothing sounded and no test was recorded.
  void ExpectRefused(uint64_t start, const std::string &message) {
    ConfirmMessage(message);
    Run();
    EXPECT_TRUE(ShowedMessage(message));
    EXPECT_FALSE(SoundsAfter(start));
    EXPECT_EQ(TestCount, 0);
  }
  // The centre of a window's button with that command.
  static NPoint ButtonIn(const NView *w, uint16_t command) {
    for (NView *c = w->Children; c; c = c->Next)
      if (auto *b = dynamic_cast<NButton *>(c); b && b->Command == command) return Centre(b);
    ADD_FAILURE() << "no button " << command;
    return {0, 0};
  }
  // Whether the screen shows the box as it paints itself (shot: a captured screen).
  bool ShowsBox(NView &box, const std::vector<uint8_t> &shot) {
    RedrawView(&box);
    HideOverlays();
    const NRect &r = box.Bounds;
    bool same = true;
    for (int y = r.Y1; y <= r.Y2; ++y)
      for (int x = r.X1; x <= r.X2; ++x)
        same = same && Machine.Framebuffer[y * FrameWidth + x] == shot[y * FrameWidth + x];
    ShowOverlays();
    return same;
  }
  // The script for a message box with OK that the last step opens: the screen is
  // captured while it is open, then its OK is clicked.
  void ConfirmMessage(const std::string &text) {
    NMessageBox box(0, "Meldung", text, GuiImages[InfoImage], ButtonsOK);
    Machine.CaptureAt(T + 100 * Ms);
    T += 200 * Ms;
    Click(ButtonOf(box, FirstButtonCommand));
  }
  // The last captured screen showed that message.
  bool ShowedMessage(const std::string &text) {
    NMessageBox box(0, "Meldung", text, GuiImages[InfoImage], ButtonsOK);
    return !Machine.Shots.empty() && ShowsBox(box, Machine.Shots.back());
  }

  // The characters the marks from `from` on sound, with a blank for every word gap
  // (marks and gaps in whole units of UnitMicros; '#' for a pattern of no character).
  std::string Heard(uint64_t from) const {
    const std::vector<NMark> marks = Marks(from);
    const uint64_t unit = UnitMicros;
    const uint64_t charGap = uint64_t(CharPause) + 1, wordGap = 2 * charGap;
    std::string text;
    MorseCode code = 0;
    int bit = 0;
    auto finish = [&] {
      const char *c = std::find_if(Repertoire, Repertoire + RepertoireSize,
                                   [&](char r) { return MorseTable[uint8_t(r)] == code; });
      text += c < Repertoire + RepertoireSize ? *c : '#';
      code = 0;
      bit = 0;
    };
    for (size_t i = 0; i < marks.size(); ++i) {
      const uint64_t length = (marks[i].Off - marks[i].On) / unit;
      for (uint64_t k = 0; k < length; ++k) code |= MorseCode(1) << bit++;
      if (i + 1 == marks.size()) break;
      const uint64_t gap = (marks[i + 1].On - marks[i].Off) / unit;
      if (gap < charGap) {
        bit += int(gap);
      } else {
        finish();
        for (uint64_t g = gap; g >= wordGap; g -= charGap) text += ' ';
      }
    }
    if (!marks.empty()) finish();
    return text;
  }
  bool SoundsAfter(uint64_t t) const {
    return std::any_of(Machine.ToneLog.begin(), Machine.ToneLog.end(),
                       [&](const NToneEvent &e) { return e.Micros > t && e.Hz != 0 && !e.Click; });
  }
};

// The same with the extensions switched on, the course's records fresh and the
// sound heard 40 ms after it is played.
class ExtrasTrainingTest : public TrainingTest {
protected:
  void SetUp() override {
    TrainingTest::SetUp();
    SideRecords.clear();
    LoadCourseRecords();
    SwitchExtras(true);
    Machine.OutputLatency = 40 * Ms;
  }
  void TearDown() override {
    SwitchExtras(false);
    SideRecords.clear();
    LoadCourseRecords();
    TrainingTest::TearDown();
  }
};
