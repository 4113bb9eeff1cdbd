// A page of the statistics window while the extensions are on: what the side file
// holds, record by record.
#pragma once

#include "gui/view.h"

class NSideFilePage : public NView {
public:
  // Fills bounds with a line on the side file's state and one per record (tag and
  // size), as far as they fit.
  explicit NSideFilePage(const NRect &bounds);
};
