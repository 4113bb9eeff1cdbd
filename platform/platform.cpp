#include "platform/platform.h"

#include <algorithm>
#include <array>
#include <cstring>

NPlatform *Platform = nullptr;

// --- BIOS clock -------------------------------------------------------------

namespace {
constexpr uint64_t TimerHz = 1193182;
constexpr uint64_t MicrosPerTick65536 = 65536ull * 1000000ull; // micros * TimerHz per tick
} // namespace

// The products leave 64 bits after some years of run time, hence the wide arithmetic.
uint64_t TicksAfter(uint64_t micros) {
  // Rounds down, so a tick counts only once it is complete: 54925 micros give 0 ticks, 54926 give
  // 1.
  return static_cast<uint64_t>(static_cast<unsigned __int128>(micros) * TimerHz /
                               MicrosPerTick65536);
}

uint64_t TickTime(uint64_t ticks) {
  auto scaled = static_cast<unsigned __int128>(ticks) * MicrosPerTick65536;
  // Rounds up, the counterpart of TicksAfter: TickTime(1) is 54926, the first microsecond at which
  // TicksAfter returns 1. Rounding down would give a time at which the tick has not happened yet.
  return static_cast<uint64_t>((scaled + TimerHz - 1) / TimerHz);
}

// --- unit timeline ----------------------------------------------------------

void NUnitTimeline::Start(uint64_t now, uint32_t micros, volatile uint8_t *flag) {
  Poll(now); // a wait whose deadline has passed counts as elapsed
  // Continue the timeline only from a wait that elapsed less than a unit ago
  // (or less than a late loop pass ago, which the sound absorbs: a busy machine
  // holds the loop up that long now and then); otherwise the loop was held up
  // and catching up would fire a burst of units.
  bool onTime = Elapsed && now >= DeadlineAt && now - DeadlineAt < std::max(micros, LateLoopMicros);
  uint64_t start = onTime ? DeadlineAt : now;
  Handling = Elapsed; // restarting after an elapsed wait: this unit is handled now
  UnitStart = start;
  Elapsed = false;
  Unseen = false;
  Length = micros;
  DeadlineAt = start + micros;
  Flag = flag;
  if (Flag) *Flag = 0;
  Poll(now);
}

void NUnitTimeline::Cancel() {
  Flag = nullptr;
  Elapsed = false;
  Unseen = false;
  Handling = false;
}

void NUnitTimeline::Poll(uint64_t now) {
  if (Flag && now >= DeadlineAt) {
    *Flag = 1;
    Flag = nullptr;
    Elapsed = true;
    Unseen = true;
  }
}

uint64_t NUnitTimeline::Stamp(uint64_t now) {
  // A change made at 103000 for a unit that began at 100000 is stamped 100000, unless an earlier
  // stamp was already later, say 101000, which is then repeated.
  uint64_t t = Handling ? UnitStart : now;
  LastStamp = std::max(LastStamp, t);
  return LastStamp;
}

// --- mouse ------------------------------------------------------------------

NMouseSample NMouseQueue::Clamped(int x, int y, uint8_t buttons) const {
  NMouseSample s;
  // std::clamp requires low <= high; the inner max guarantees it. A reversed range such as 50..10
  // pins the position to 50.
  s.X = static_cast<int16_t>(std::clamp(x, MinX, std::max(MinX, MaxX)));
  s.Y = static_cast<int16_t>(std::clamp(y, MinY, std::max(MinY, MaxY)));
  s.Buttons = buttons;
  return s;
}

void NMouseQueue::Move(int x, int y) {
  Current = Clamped(x, y, Current.Buttons);
}

void NMouseQueue::SetButtons(uint8_t buttons) {
  if (buttons == Current.Buttons) return;
  Current.Buttons = buttons;
  // The queued copy freezes the position of the transition; later moves change only Current.
  Queue.push_back(Current);
}

void NMouseQueue::SetPosition(int x, int y) {
  Move(x, y);
}

void NMouseQueue::SetRange(int minX, int maxX, int minY, int maxY) {
  MinX = minX;
  MaxX = maxX;
  MinY = minY;
  MaxY = maxY;
  Current = Clamped(Current.X, Current.Y, Current.Buttons);
}

NMouseSample NMouseQueue::Next() {
  // Without queued transitions a poll sees the live position. A press and release between two
  // polls come out as two samples first, so the pointer may lag by those polls.
  if (Queue.empty()) return Current;
  NMouseSample s = Queue.front();
  Queue.pop_front();
  return s;
}

// --- framebuffer ------------------------------------------------------------

std::vector<NFrameRect> NShownFrame::Changes(const NPlatform &platform) {
  constexpr size_t frame = sizeof platform.Framebuffer;
  // Bytes holds the framebuffer followed by the palette; any other size means that no frame is
  // kept.
  constexpr size_t size = frame + sizeof(NPalette);
  std::vector<NFrameRect> rects;
  if (Bytes.size() == size && std::memcmp(platform.Framebuffer, Bytes.data(), frame) == 0 &&
      std::memcmp(platform.Palette.data(), Bytes.data() + frame, sizeof(NPalette)) == 0)
    return rects; // the usual case of an idle loop pass: quick
  if (Bytes.size() != size ||
      std::memcmp(platform.Palette.data(), Bytes.data() + frame, sizeof(NPalette)) != 0) {
    // A new palette can recolour pixels whose indexes did not change, so comparing rows would miss
    // them.
    rects.push_back({0, 0, FrameWidth, FrameHeight});
  } else {
    for (int y = 0; y < FrameHeight; ++y) {
      const uint8_t *now = platform.Framebuffer + y * FrameWidth;
      const uint8_t *was = Bytes.data() + y * FrameWidth;
      const auto first = std::mismatch(now, now + FrameWidth, was).first;
      if (first == now + FrameWidth) continue;
      // The backward scan needs no bound: it stops at the latest at the first differing pixel,
      // which is known to exist.
      int x0 = static_cast<int>(first - now), x1 = FrameWidth;
      while (now[x1 - 1] == was[x1 - 1]) --x1;
      NFrameRect *run = rects.empty() ? nullptr : &rects.back();
      if (run && run->Y + run->H == y) {
        // Only the last rectangle can touch this row, and it grows to the union of both widths.
        // Columns 5..8 in row 10 and 3..6 in row 11 become {3, 10, 6, 2}.
        x0 = std::min(x0, run->X);
        x1 = std::max(x1, run->X + run->W);
        *run = {x0, run->Y, x1 - x0, run->H + 1};
      } else {
        rects.push_back({x0, y, x1 - x0, 1});
      }
    }
  }
  Bytes.resize(size);
  std::memcpy(Bytes.data(), platform.Framebuffer, frame);
  std::memcpy(Bytes.data() + frame, platform.Palette.data(), sizeof(NPalette));
  return rects;
}

void FrameToRgb(const NPlatform &platform, uint8_t *rgb) {
  for (int i = 0; i < FrameWidth * FrameHeight; ++i) {
    const auto &c = platform.Palette[platform.Framebuffer[i] & 15];
    rgb[0] = c[0];
    rgb[1] = c[1];
    rgb[2] = c[2];
    rgb += 3;
  }
}

// --- code page 437 ----------------------------------------------------------

namespace {
// Unicode of CP437 bytes 128..255.
constexpr char16_t Cp437High[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF,
    0x00EE, 0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA,
    0x00F1, 0x00D1, 0x00AA, 0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557,
    0x255D, 0x255C, 0x255B, 0x2510, 0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559,
    0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398, 0x03A9, 0x03B4,
    0x221E, 0x03C6, 0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0};
} // namespace

int UnicodeToCp437(char32_t c) {
  if (c < 0x80) return static_cast<int>(c);
  // Each character's code looked up at once (a text of megabytes converts them all):
  // 0 for none, below the highest character the code page has, U+25A0.
  static const std::array<uint8_t, 0x25A1> codes = [] {
    std::array<uint8_t, 0x25A1> table{};
    for (int i = 0; i < 128; ++i) table[Cp437High[i]] = uint8_t(0x80 + i);
    return table;
  }();
  return c < codes.size() && codes[c] != 0 ? codes[c] : -1;
}

char32_t Cp437ToUnicode(uint8_t c) {
  return c < 0x80 ? c : Cp437High[c - 0x80];
}

namespace {
// Decodes the sequence starting at utf8[i]: its length in bytes, or 0 when it is
// malformed (stray continuation byte, bad lead byte, truncated, overlong, surrogate).
size_t DecodeUtf8(std::string_view utf8, size_t i, char32_t &c) {
  auto b = static_cast<uint8_t>(utf8[i]);
  int extra = b < 0x80             ? 0
              : (b & 0xE0) == 0xC0 ? 1
              : (b & 0xF0) == 0xE0 ? 2
              : (b & 0xF8) == 0xF0 ? 3
                                   : -1;
  // i + extra is the last byte of the sequence, so this check keeps the loop below inside the
  // text.
  if (extra < 0 || i + extra >= utf8.size()) return 0;
  // The mask keeps the payload of the lead byte: 5, 4 or 3 bits. C3 A4 gives 3, then 3 << 6 | 0x24
  // = 0xE4.
  c = extra == 0 ? b : b & (0x3F >> extra);
  for (int k = 1; k <= extra; ++k) {
    auto cb = static_cast<uint8_t>(utf8[i + k]);
    if ((cb & 0xC0) != 0x80) return 0;
    c = (c << 6) | (cb & 0x3F);
  }
  constexpr char32_t MinOfLength[4] = {0, 0x80, 0x800, 0x10000};
  // The minimum rejects overlong forms: C0 80 decodes to 0, below the 0x80 that two bytes require.
  if (c < MinOfLength[extra] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return 0;
  return size_t(extra) + 1;
}
} // namespace

NPlatformTexts PlatformTexts;

namespace {
// Utf8ToCp437 into out, which may be utf8's own first byte: the CP437 form is never
// longer, so nothing is written ahead of what is still to be read. Returns its length.
size_t Utf8ToCp437Into(std::string_view utf8, char *out, int replacement) {
  size_t i = 0, length = 0;
  while (i < utf8.size()) {
    // A run of ASCII, the bulk of a text, as it is.
    const size_t ascii = i;
    while (i < utf8.size() && static_cast<uint8_t>(utf8[i]) < 0x80) ++i;
    if (out + length != utf8.data() + ascii)
      std::memmove(out + length, utf8.data() + ascii, i - ascii);
    length += i - ascii;
    if (i == utf8.size()) break;
    char32_t c = 0;
    size_t bytes = DecodeUtf8(utf8, i, c);
    if (bytes == 0) {
      ++i; // a malformed lead byte is skipped alone
      continue;
    }
    i += bytes;
    int cp = UnicodeToCp437(c);
    if (cp < 0) cp = replacement;
    if (cp >= 0) out[length++] = static_cast<char>(cp);
  }
  return length;
}
} // namespace

std::string Utf8ToCp437(std::string_view utf8, int replacement) {
  std::string out(utf8);
  out.resize(Utf8ToCp437Into(out, out.data(), replacement));
  return out;
}

bool IsValidUtf8(std::string_view bytes) {
  for (size_t i = 0; i < bytes.size();) {
    if (static_cast<uint8_t>(bytes[i]) < 0x80) {
      ++i;
      continue;
    }
    char32_t c = 0;
    size_t length = DecodeUtf8(bytes, i, c);
    if (length == 0) return false;
    i += length;
  }
  return true;
}

void ExternalToCp437InPlace(std::string &bytes, int replacement) {
  if (IsValidUtf8(bytes)) bytes.resize(Utf8ToCp437Into(bytes, bytes.data(), replacement));
}

std::string ExternalToCp437(std::string_view bytes, int replacement) {
  std::string text(bytes);
  ExternalToCp437InPlace(text, replacement);
  return text;
}

std::string Cp437ToUtf8(std::string_view cp437) {
  std::string out;
  for (char byte : cp437) {
    const char32_t c = Cp437ToUnicode(static_cast<uint8_t>(byte));
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | c >> 6);
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      // Three bytes suffice, as the highest code in the table is 0x25A0.
      out += static_cast<char>(0xE0 | c >> 12);
      out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}
