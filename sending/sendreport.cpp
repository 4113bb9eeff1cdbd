/*
 * Shows a finished run as a line of figures, the aligned texts and the timing. The constructor
 * copies the score and inserts the timing report as a child view; Draw paints the rest from the
 * copies. Scored governs both, so a freely sent run has no alignment and its timing moves up into
 * that room.
 */
#include "sending/sendreport.h"

#include "gfx/font.h"
#include "gui/toolkit.h"
#include "sending/timingreport.h"
#include "support/catalogue.h"

#include <algorithm>

namespace {
constexpr int16_t WindowWidth = 320, WindowHeight = 178;
constexpr int16_t Left = 6, AlignTop = 28, AlignRows = 2;
constexpr uint8_t RightColour = 0, ErrorColour = 4;
} // namespace

std::string ScoreText(const NSendScore *score, int chars) {
  if (!score) return Tr("Frei gegeben: %s Zeichen", {std::to_string(chars)});
  return Tr("%s Zeichen: %s falsch, %s fehlend, %s zu viel",
            {std::to_string(score->Chars), std::to_string(score->Wrong),
             std::to_string(score->Missing), std::to_string(score->Extra)});
}

NSendReportWindow::NSendReportWindow(const NSendScore *score, int chars,
                                     const std::vector<NElement> &elements)
    : NWindow(
          [] {
            NRect r;
            r.PlaceRandomly(WindowWidth, WindowHeight);
            return r;
          }(),
          Tr("Auswertung")),
      Scored(score != nullptr), Score(score ? *score : NSendScore{}), Chars(chars) {
  // An alignment row is two text lines high. Draw has to keep to the same AlignTop and AlignRows,
  // or its columns would run into the timing report.
  const int16_t top = Scored ? int16_t(AlignTop + AlignRows * 2 * TextLineHeight + 4) : AlignTop;
  Timing =
      new NTimingReport(MakeRect(Left, top, WindowWidth - Left - 1, WindowHeight - 5), elements);
  Insert(Timing);
}

void NSendReportWindow::Draw() {
  NWindow::Draw();
  const uint16_t font = UiFont();
  DrawText(Left, 16, ScoreText(Scored ? &Score : nullptr, Chars), font, 0);
  if (!Scored) return;
  // Each step in a column as wide as its wider character: the shown character above
  // the sent one, both red where they differ ('_' for the one that is not there).
  int16_t x = Left, row = 0;
  for (const NAlignStep &s : Score.Steps) {
    const std::string shown(1, char(s.Kind == NAlignKind::Extra ? '_' : s.Shown));
    const std::string sent(1, char(s.Kind == NAlignKind::Missing ? '_' : s.Sent));
    const int16_t width =
        int16_t(std::max(TextWidth(shown, font), TextWidth(sent, font)) + (s.Shown == ' ' ? 3 : 1));
    // A column that would pass x = 314 opens the next row. The increment stands in the condition,
    // so it happens only then; once row reaches AlignRows the remaining steps are not drawn,
    // though the first line still counts them.
    if (x + width > WindowWidth - Left && ++row == AlignRows) break;
    if (x + width > WindowWidth - Left) x = Left;
    const int16_t y = int16_t(AlignTop + row * 2 * TextLineHeight);
    const uint8_t colour = s.Kind == NAlignKind::Right ? RightColour : ErrorColour;
    DrawText(x, y, shown, font, colour);
    DrawText(x, int16_t(y + TextLineHeight), sent, font, colour);
    x = int16_t(x + width);
  }
}
