// The statistics window's page of the sending practice (with the extensions on): the
// runs kept in the side file's SEND record over time, newest at the right. The upper
// chart holds each run's errors in per cent of its characters and its speed, the lower
// one its timing against the ideal: the dash/dot ratio's deviation from 3, the mean
// deviation of the gaps within characters, between characters and between words, and
// the spread of the dots and dashes. A
// click on the charts picks a run (at first the newest), and so do Left, Right, Home and
// End while the page has the keyboard's focus, going on to runs older than the charts
// hold; the two lines above them tell its
// time, exercise and keying and its figures.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "gui/view.h"
#include "sending/results.h"

// The names of exercises and keyings, German as the catalogue holds them (looked up
// with Tr where shown), in the order of NSendExercise and NSendKeying.
extern const char *const SendExerciseNames[6];
extern const char *const SendKeyingNames[5];

// The lower chart's curves for a run, in per cent: the dash/dot ratio against 3, the
// deviations of the element, character and word gaps from their ideal, and the mean
// spread of dots and dashes (of those sent) in per cent of their ideal.
constexpr size_t TimingCurveCount = 5;
std::array<double, TimingCurveCount> TimingCurves(const NSendResult &r);
// A run's errors in per cent of its characters (0 without characters) and speed in
// wpm (0 without a unit).
double ErrorPercent(const NSendResult &r);
double ResultWpm(const NSendResult &r);
// The two lines the page shows for run number (1 = the oldest kept): when it ended
// (local time), its exercise and keying; its characters, errors, speed and ratio.
std::string RunHeadline(const NSendResult &r, int number);
std::string RunFiguresLine(const NSendResult &r);

class NSendResultsPage : public NView {
public:
  // Reads the SEND record as it is now.
  explicit NSendResultsPage(const NRect &bounds);
  void Draw() override;
  void HandleEvent(uint16_t kind, uint16_t data) override;
  // A stop of the Tab key while it charts any run.
  uint8_t TabStop() const override;
  bool KeyAction(uint16_t key) override;
  void DrawFocusMark() override;

  // Every run kept, oldest first; how many the charts hold, the first one charted,
  // and the one picked (indexes into Runs). At first the newest that fit are charted
  // and the newest is picked; picking one before or after them moves the charts on.
  std::vector<NSendResult> Runs;
  int Fit = 1;
  int First = 0;
  int Selected = 0;
  int Charted() const;
  // The column of charted run i (Runs[First + i]) in the view, and the charted run
  // nearest to column x.
  int16_t ColumnOf(int i) const;
  int RunAt(int16_t x) const;
};
