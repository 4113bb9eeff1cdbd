/*
 * Shows the current lesson with recent figures for its characters and starts practice for it. The
 * lesson is held in Course, not in the window: the buttons' commands change it or the order of the
 * characters, and Refresh then rewrites the labels and asks for a redraw. Draw looks up the
 * figures afresh at each call. Trainings open as windows beside this one, and Focus picks up the
 * answers given there.
 */
#include "app/coursewindow.h"

#include <algorithm>

#include "course/course.h"
#include "course/recent.h"
#include "gfx/draw.h"
#include "gfx/font.h"
#include "gui/button.h"
#include "gui/msgbox.h"
#include "gui/toolkit.h"
#include "stats/sidefile.h"
#include "stats/statistics.h"
#include "support/catalogue.h"
#include "training/grouptraining.h"
#include "training/intro.h"
#include "training/memorytraining.h"
#include "training/training.h"
#include "training/typedcopy.h"

namespace {
constexpr int16_t WindowWidth = 320, WindowHeight = 198;
// The grid holds 5 x 11 = 55 cells. It ends at 6 + 5 * 61 = 311 across, inside the window's 320,
// and at 39 + 11 * 10 = 149 down, where the line of confused pairs follows above the buttons at
// 158.
constexpr int16_t Left = 6, CellsTop = 39, CellWidth = 61, CellHeight = 10, Columns = 5, Rows = 11;
constexpr int16_t ButtonsTop = 158, ButtonsGap = 20;
constexpr uint16_t cmBack = 0x2101, cmNext = 0x2102, cmJump = 0x2103, cmOrder = 0x2104,
                   cmMemory = 0x2105, cmGroups = 0x2106;

// The three pairs copied wrong most often, "b>d 4  s>h 2" (sent > copied).
std::string ConfusedText() {
  const std::string *record = FindSideRecord(ConfusionTag);
  if (!record) return {};
  std::vector<NConfusionCount> counts = DecodeConfusions(*record);
  // Pairs with equal counts keep the order they have in the record.
  std::stable_sort(counts.begin(), counts.end(),
                   [](const auto &a, const auto &b) { return a.Count > b.Count; });
  std::string text;
  for (size_t k = 0; k < counts.size() && k < 3; ++k)
    text += (k ? "  " : "") + std::string(1, char(counts[k].Pair.Sent)) + ">" +
            std::string(1, char(counts[k].Pair.Copied)) + " " + std::to_string(counts[k].Count);
  return text;
}
// A label's text changed: its bounds follow it.
void SetText(NLabel *label, const std::string &text) {
  label->Text = text;
  label->Bounds.X2 = int16_t(label->Bounds.X1 + TextWidth(text, label->Font));
}
} // namespace

std::string CourseCellText(uint8_t c) {
  const NRecentFigures f = RecentFigures(c);
  // Without answers there is no share to show, and the division below would be by zero.
  if (!f.Answers) return std::string(1, char(c)) + " -";
  std::string seconds = SecondsText(f.MedianMicros);
  if (seconds.size() > 2 && seconds.substr(seconds.size() - 2) == " s")
    seconds.resize(seconds.size() - 2);
  // The share is cut to a whole percent: 19 right of 20 gives 95, 2 of 3 gives 66.
  return std::string(1, char(c)) + " " + std::to_string(f.Right * 100 / f.Answers) + " " + seconds;
}

NCourseWindow::NCourseWindow() : NWindow(RandomPlace(WindowWidth, WindowHeight), Tr("Kurs")) {
  const uint16_t font = UiFont();
  LessonLabel = new NLabel(Left, 17, "", font);
  Insert(LessonLabel);
  AdviceLabel = new NLabel(Left, 28, "", font);
  Insert(AdviceLabel);
  Insert(new NLabel(150, 17, Tr("Je Zeichen: % richtig, Median in s"), font));
  ConfusedLabel = new NLabel(Left, CellsTop + Rows * CellHeight, "", font);
  Insert(ConfusedLabel);
  // Two rows of three: moving through the lessons, then practising.
  int n = 0;
  int16_t x = Left;
  // Every third button starts a new row at the left edge. The next one follows after 100 pixels,
  // or after the button's width plus 4 if that is more, so a long translated text pushes its
  // neighbours right instead of running under them.
  const auto button = [&](const std::string &text, uint16_t command) {
    if (n % 3 == 0) x = Left;
    auto *b = new NButton(x, int16_t(ButtonsTop + (n / 3) * ButtonsGap), text, command);
    ++n;
    x = int16_t(x + std::max<int16_t>(100, int16_t(b->Bounds.Width() + 4)));
    Insert(b);
    return b;
  };
  button(Tr("Zurück"), cmBack);
  button(Tr("Weiter"), cmNext);
  button(Tr("Lektion..."), cmJump);
  button(Tr("Folge..."), cmOrder);
  DefaultButton = button(TrIn("course", "Üben"), cmMemory);
  button(Tr("Gruppen"), cmGroups);
  GoToLesson(Course.Lesson);
  Refresh();
}

void NCourseWindow::Refresh() {
  // Noted at each refresh, so that Focus can tell by comparison whether answers have been added
  // since.
  ShownAnswers = AnswerTotal;
  const std::string chars = LessonChars(Course, Course.Lesson);
  SetText(LessonLabel, Tr("Lektion %s von %s, neu: %s",
                          {std::to_string(Course.Lesson), std::to_string(LastLesson(Course)),
                           NewCharsOf(Course, Course.Lesson)}));
  SetText(AdviceLabel, LessonMastered(chars)
                           ? Tr("Alle Zeichen sicher: weiter mit der nächsten Lektion!")
                           : Tr("Weiter, wenn jedes Zeichen 20 Antworten hat, 90 % richtig."));
  const std::string confused = ConfusedText();
  SetText(ConfusedLabel, confused.empty() ? "" : Tr("Oft verwechselt: %s", {confused}));
  State |= sfRedraw;
}

void NCourseWindow::Focus() {
  NWindow::Focus();
  // Answers given in a training beside it since it last showed them.
  if (ShownAnswers != AnswerTotal) Refresh();
}

void NCourseWindow::Draw() {
  NWindow::Draw();
  const std::string chars = LessonChars(Course, Course.Lesson);
  for (size_t k = 0; k < chars.size() && k < size_t(Rows * Columns); ++k) {
    // The cells fill column by column: k = 12 is column 1, row 1, so it is drawn at x = 6 + 61 =
    // 67 and y = 39 + 10 = 49.
    const int16_t x = int16_t(Left + (k / Rows) * CellWidth),
                  y = int16_t(CellsTop + (k % Rows) * CellHeight);
    DrawText(x, y, CourseCellText(uint8_t(chars[k])), UiFont(), 0);
  }
}

void NCourseWindow::Jump() {
  const std::string typed =
      InputBox(0, Tr("Welche Lektion (1 bis %s)?", {std::to_string(LastLesson(Course))}), 3);
  // all_of is true for an empty text, so emptiness needs its own test; std::stoi below would throw
  // on a text without digits.
  if (typed.empty() || !std::all_of(typed.begin(), typed.end(), ::isdigit)) return;
  GoToLesson(std::stoi(typed));
  Refresh();
}

void NCourseWindow::EditOrder() {
  const std::string typed = InputBox(0, Tr("Die Zeichen in der Reihenfolge der Lektionen:"), 255);
  if (typed.empty()) return;
  SetLessonOrder(typed);
  Refresh();
}

void NCourseWindow::Practise(bool groups) {
  GoToLesson(Course.Lesson);
  NView *desk = Owner;
  // Introduced is compared as a highest lesson: with Introduced at 4, practising lesson 3 goes
  // straight to the training, while lesson 5 first presents its new characters.
  if (Course.Introduced < Course.Lesson) {
    auto *intro = new NIntroWindow(NewCharsOf(Course, Course.Lesson));
    desk->Insert(intro);
    intro->SoundThrice();
    // An abandoned introduction opens no training and is not noted, so the next attempt at this
    // lesson introduces the characters again.
    if (RunAbandoned(intro)) return;
    NoteIntroduced(Course.Lesson);
  }
  NView *window = groups ? static_cast<NView *>(new NGroupTraining()) : NewMemoryTraining();
  if (window) desk->Insert(window);
  desk->State |= sfRedraw;
}

void NCourseWindow::HandleEvent(uint16_t kind, uint16_t data) {
  if (kind != evCommand) {
    NWindow::HandleEvent(kind, data);
    return;
  }
  switch (data) {
  case cmBack:
    GoToLesson(Course.Lesson - 1);
    Refresh();
    break;
  case cmNext:
    GoToLesson(Course.Lesson + 1);
    Refresh();
    break;
  case cmJump: Jump(); break;
  case cmOrder: EditOrder(); break;
  case cmMemory: Practise(false); break;
  case cmGroups: Practise(true); break;
  default: NWindow::HandleEvent(kind, data);
  }
}
