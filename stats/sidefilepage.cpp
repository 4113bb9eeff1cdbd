/*
 * Lists the state and the records of the side file as labels, all created in the constructor. The
 * page is thus a snapshot: records put later appear only on a newly built page.
 */
#include "stats/sidefilepage.h"

#include <algorithm>
#include <string>

#include "gui/button.h"
#include "gui/toolkit.h"
#include "stats/sidefile.h"
#include "support/catalogue.h"

namespace {
constexpr int16_t Left = 10, Top = 8, LineHeight = 11;

std::string StateText() {
  switch (SideState) {
  case NSideState::Missing: return Tr("%s: noch nicht angelegt", {SideFileName});
  case NSideState::Loaded: return Tr("%s: gelesen", {SideFileName});
  case NSideState::Damaged:
    return Tr("%s: beschädigt, bleibt als %s erhalten", {SideFileName, SideBackupName});
  case NSideState::Unreadable: return Tr("%s: nicht lesbar", {SideFileName});
  }
  return {};
}
} // namespace

NSideFilePage::NSideFilePage(const NRect &bounds) : NView(bounds) {
  Colour = 7;
  const uint16_t font = UiFont();
  int16_t y = Top;
  // Moves y down after each label, so the order of the calls is the order on the page.
  const auto line = [&](int16_t x, const std::string &text) {
    Insert(new NLabel(x, y, text, font));
    y = static_cast<int16_t>(y + LineHeight);
  };
  line(Left, StateText());
  y = static_cast<int16_t>(y + LineHeight / 2);
  // One line is held back for the count of records left out. At a height of 200, y is 24 here and
  // room is 165 / 11 = 15, so of 20 records 15 are listed and the last line reports 5.
  const int16_t room = static_cast<int16_t>((Bounds.Height() - y - LineHeight) / LineHeight);
  const int shown = std::min<int>(static_cast<int>(SideRecords.size()), room);
  for (int k = 0; k < shown; ++k) {
    const NSideRecord &r = SideRecords[k];
    line(Left + 10, Tr("%s   %s Byte", {r.Tag, std::to_string(r.Data.size())}));
  }
  if (shown < static_cast<int>(SideRecords.size()))
    line(Left + 10, Tr("und %s weitere", {std::to_string(SideRecords.size() - shown)}));
  if (SideRecords.empty()) line(Left + 10, Tr("keine Einträge"));
}
