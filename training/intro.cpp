/*
 * Shows a lesson's new characters as large signs and sounds them. The constructor lays out the
 * signs and builds Text; SoundThrice sets it for sending and waits in Execute, while HandleEvent
 * answers each tick by sending the next unit.
 */
#include "training/intro.h"

#include "course/bigsign.h"
#include "engine/keyer.h"
#include "engine/settings.h"
#include "gui/button.h"
#include "gui/toolkit.h"
#include "support/catalogue.h"
#include "training/training.h"

namespace {
constexpr int16_t SignWidth = 60, SignHeight = 52, Scale = 4, Top = 18;
}

// Room for at least two signs, so a single character still gets 60 * 2 + 10 = 130 pixels.
NIntroWindow::NIntroWindow(const std::string &chars)
    : NMorseWindow(RandomPlace(int16_t(SignWidth * std::max<size_t>(chars.size(), 2) + 10),
                               int16_t(Top + SignHeight + 18)),
                   Tr("Neues Zeichen")),
      Chars(chars) {
  for (size_t k = 0; k < Chars.size(); ++k) {
    const int16_t x = int16_t(5 + k * SignWidth);
    auto *sign =
        new NBigSign(NRect{x, Top, int16_t(x + SignWidth - 1), int16_t(Top + SignHeight)}, Scale);
    sign->Show(uint8_t(Chars[k]));
    Insert(sign);
  }
  Insert(new NLabel(5, int16_t(Top + SignHeight + 4), Tr("Hören Sie gut zu."), UiFont()));
  for (char c : Chars) {
    // "KM" becomes "K K K M M M ", with a blank after every repeat.
    for (int k = 0; k < 3; ++k) Text += std::string(1, c) + " ";
  }
}

void NIntroWindow::HandleEvent(uint16_t kind, uint16_t data) {
  if (kind == evMorseTick)
    SendTextUnit(this);
  else
    NMorseWindow::HandleEvent(kind, data);
}

void NIntroWindow::SoundThrice() {
  PrepareTiming();
  SetSendText(Text.c_str());
  Execute();
}
