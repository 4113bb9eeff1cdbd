// The root view: a full-screen background in a two-colour fill pattern.
#pragma once

#include "gui/view.h"

class NDesktop : public NView {
public:
  // Covers the whole screen; solid in colour until Pattern and Colour2 are changed.
  explicit NDesktop(uint8_t colour);
  // Pattern in Colour, the complementary pattern in Colour2.
  void Draw() override;

  uint16_t Pattern = 0xFFFF;
  uint8_t Colour2 = 0;
};
