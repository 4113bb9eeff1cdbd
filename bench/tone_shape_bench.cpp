// Splatter of the two tone shapes: "paris " keyed over and over at 25 words per
// minute (48 ms units) on a 600 Hz tone, rendered at 48 kHz, and the spectrum of
// 22 s of it (Hann window). Printed for each shape: the strongest component
// more than 500 Hz from the carrier below its third harmonic (the key clicks),
// the power there, and the power beyond +-500 Hz including the harmonics, all
// in dB against the carrier.
#include "platform/audio.h"
#include "platform/bands.h"
#include "tests/platform/power_density.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {
constexpr int Rate = 48000;
constexpr uint16_t Pitch = 600;
constexpr uint32_t UnitMicros = 48000;

std::vector<double> Keyed(const NBandConditions &c, size_t total) {
  NToneRenderer r(Rate);
  r.SetConditions(c);
  const double unit = UnitMicros * 1e-6 * Rate, ramp = r.RampSamples(UnitMicros);
  const char *codes[] = {".--.", ".-", ".-.", "..", "..."};
  std::vector<int16_t> out(total);
  size_t done = 0;
  double at = ramp;
  while (at < double(total)) {
    for (const char *code : codes) {
      for (const char *e = code; *e; ++e) {
        double len = (*e == '.' ? 1 : 3) * unit;
        r.ScheduleTone(at, Pitch, ramp);
        r.ScheduleTone(at + len, 0, ramp);
        at += len + unit;
      }
      at += 2 * unit;
    }
    at += 4 * unit;
    // Rendered as far as scheduled, so that the schedule never overflows.
    size_t upTo = std::min(total, size_t(at - 4 * unit));
    r.Render(out.data() + done, upTo - done);
    done = upTo;
  }
  r.Render(out.data() + done, total - done);
  return {out.begin(), out.end()};
}

void Report(const char *name, const NBandConditions &c) {
  std::vector<double> p = PowerSpectrum(Keyed(c, size_t(22.5 * Rate)), true);
  const double binHz = Rate / 2.0 / double(p.size() - 1);
  double carrier = BandPower(p, Rate, Pitch - 30, Pitch + 30);
  double strongest = 0, clicks = 0, beyond = 0;
  for (size_t k = 0; k < p.size(); ++k) {
    double f = double(k) * binHz, off = std::abs(f - Pitch);
    if (off <= 500) continue;
    beyond += p[k];
    if (f < 2.5 * Pitch) {
      clicks += p[k];
      strongest = std::max(strongest, p[k]);
    }
  }
  double peak = *std::max_element(p.begin(), p.end());
  std::printf("%-34s strongest click %6.1f dB  clicks %6.1f dB  all beyond +-500 Hz %6.1f dB\n",
              name, 10 * std::log10(strongest / peak), 10 * std::log10(clicks / carrier),
              10 * std::log10(beyond / carrier));
}
} // namespace

int main() {
  std::printf("Splatter of \"paris\" at 48 ms units, 600 Hz, 48 kHz, against the carrier:\n");
  Report("square wave, 1 ms edges", NBandConditions{});
  for (uint32_t edge : {1000u, 3000u, 5000u, 9600u}) {
    NBandConditions c;
    c.Shape = NToneShape::Sine;
    c.EdgeMicros = edge;
    char name[64];
    std::snprintf(name, sizeof name, "sine, %u ms raised-cosine edges", edge / 1000);
    if (edge == 9600) std::snprintf(name, sizeof name, "sine, 9.6 ms raised-cosine edges");
    Report(name, c);
  }
}
