// The page "Übersicht" of the statistics window: three figures of the memory
// training and the list of listening tests, with fields to add a test by hand,
// change the selected one or delete it, straight in the statistics record.
#pragma once

#include "gui/view.h"

#include <cstdint>
#include <memory>
#include <string>

class NCollection;
class NListBox;
class NNumberField;
class NRadioButton;
struct TestRecord;

// Command codes of the page's buttons.
constexpr uint16_t cmTestDelete = 0x2006;
constexpr uint16_t cmTestNew = 0x2007;
constexpr uint16_t cmTestChange = 0x2008;

// The line that shows a test in the list, e.g. "T60, Zufällige Gruppen, 150 Z, 3 Fehler".
std::string TestLine(const TestRecord &t);

class NStatsOverview : public NView {
public:
  NStatsOverview();
  ~NStatsOverview() override;
  // Takes up a test list changed elsewhere first.
  void Draw() override;
  // The three buttons and a press on a row of the list, each acting on the test
  // list as it is now.
  void HandleEvent(uint16_t kind, uint16_t data) override;

  // One line per test, in list order.
  std::unique_ptr<NCollection> TestLines;
  NListBox *TestListBox;
  NNumberField *TempoField;
  NNumberField *CharsField;
  NNumberField *ErrorsField;

private:
  void FillList();
  // Refills the list when the test list was changed by others since it was filled;
  // the selection is dropped then, as its row may now name another test.
  void FollowTestList();
  void ShowSelection();
  // The fields as a test record: tempo 5..300, errors at most the characters.
  TestRecord ReadFields();

  uint32_t SeenTestChanges = 0;
};
