// The course window ("Kurs", with the extensions on): the lesson and its characters,
// each one's recent share right and median reaction time, the most confused pairs
// of typed copy, and the buttons to go back, on, jump, change the order and
// practise the lesson (its new characters introduced first).
#pragma once

#include "gui/window.h"

#include <cstdint>
#include <string>

class NLabel;

class NCourseWindow : public NWindow {
public:
  NCourseWindow();
  void HandleEvent(uint16_t kind, uint16_t data) override;
  void Draw() override;
  // Coming to the front, it takes the figures of answers given meanwhile.
  void Focus() override;

  NLabel *LessonLabel;
  NLabel *AdviceLabel;
  NLabel *ConfusedLabel;

private:
  void Refresh();
  int32_t ShownAnswers = -1; // AnswerTotal when the figures were last taken
  void Jump();
  void EditOrder();
  void Practise(bool groups);
};

// The lesson's characters as the window lists them: "k 95 0,44" (share right in %, median in s) for
// each.
std::string CourseCellText(uint8_t c);
