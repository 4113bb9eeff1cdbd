#include "engine/wpm.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "engine/keyer.h"
#include "engine/morse.h"
#include "engine/settings.h"

namespace {
constexpr double WpmDotMicros = 60e6 / ParisUnits; // the dot at 1 wpm
}

double CharWpm(uint32_t unitMicros) {
  return WpmDotMicros / std::max<uint32_t>(unitMicros, 1);
}

int ParisWordUnits(int pause, int extraChar, int extraWord) {
  // A character occupies its code, one silent unit and the pause; the blank one unit
  // and the pause.
  int units = 1 + pause + extraWord;
  for (char c : std::string("paris"))
    units += std::bit_width(MorseTable[uint8_t(c)]) + 1 + pause + extraChar;
  return units;
}

double EffectiveWpm(uint32_t unitMicros, int pause, int extraChar, int extraWord) {
  return 60e6 /
         (double(std::max<uint32_t>(unitMicros, 1)) * ParisWordUnits(pause, extraChar, extraWord));
}

NWpmTiming WpmTiming(const std::string &scale, double charWpm, double effectiveWpm) {
  charWpm = std::max(charWpm, 1.0);
  effectiveWpm = std::max(effectiveWpm, 1.0);
  NWpmTiming timing{MinTempo, MinCharPause, 0, 0};
  // The word's length in units at the character speed's unit.
  const double wanted = ParisUnits * charWpm / effectiveWpm;
  const int perPause = ParisWordUnits(1, 0, 0) - ParisWordUnits(0, 0, 0);
  const double pause = (wanted - ParisWordUnits(0, 0, 0)) / perPause;
  timing.Pause = std::clamp<int>(int(std::lround(pause)), MinCharPause, MaxCharPause);
  const double extra = wanted - ParisWordUnits(timing.Pause, 0, 0);
  if (timing.Pause == MaxCharPause && extra > 0) {
    timing.ExtraChar = int(std::lround(extra * 3 / 19));
    timing.ExtraWord = std::max(0, int(std::lround(extra - 5 * timing.ExtraChar)));
  }
  // The unit falls as the speed rises; of the two speeds around the wanted unit the
  // one nearer in wpm.
  const double unit = WpmDotMicros / charWpm;
  const double exact = double(UnitMicrosFor(scale, MinTempo, timing.Pause)) * MinTempo / unit;
  double best = -1;
  for (int tempo : {int(std::floor(exact)), int(std::ceil(exact))}) {
    tempo = std::clamp<int>(tempo, MinTempo, MaxTempo);
    const double error = std::abs(CharWpm(UnitMicrosFor(scale, tempo, timing.Pause)) - charWpm);
    if (best < 0 || error < best) {
      best = error;
      timing.Tempo = tempo;
    }
  }
  return timing;
}
