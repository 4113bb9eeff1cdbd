/*
 * Keeps bitmap fonts in slots and uses their glyph records to draw, measure and wrap text. A font
 * reference is the slot number plus one, so 0 can mean none. FindGlyph turns a reference and a
 * character into a checked pointer, and drawing and measuring both rely on it, so they skip the
 * same characters. DrawTextBlock and CountTextLines alternate FindLineEnd and NextLine in the same
 * way and so break a text at the same places.
 */
#include "gfx/font.h"

#include "gfx/datafile.h"
#include "gfx/draw.h"
#include "support/catalogue.h"
#include "support/utils.h"

#include <algorithm>
#include <cstring>
#include <vector>

std::array<NFontSlot, FontSlotCount> Fonts;

namespace {

uint16_t Word(const uint8_t *p) {
  return uint16_t(p[0] | p[1] << 8);
}

int GlyphWidth(const uint8_t *glyph) {
  return Word(glyph);
}

bool IsLineEnd(char c) {
  return c == '\r' || c == '\0';
}

} // namespace

int16_t DrawChars(int16_t x, int16_t y, const char *begin, const char *end, uint16_t font,
                  uint8_t colour) {
  for (const char *c = begin; c < end; ++c)
    if (const uint8_t *g = FindGlyph(font, uint8_t(*c)))
      x = int16_t(DrawOps.DrawBitmap(x, y, g, colour) + 1);
  return x;
}

bool NextLine(const char *&p) {
  if (*p == '\0') return false;
  if (*p == '\r' && *++p == '\n') ++p;
  return true;
}

std::string FileNotFoundMessage(const std::string &fileName) {
  return Tr("Die Datei \"%s\" wurde nicht\r\n"
            "   gefunden oder konnte nicht geöffnet\r\n"
            "   werden.",
            {fileName});
}

void FreeFont(uint8_t slot) {
  if (slot < FontSlotCount) Fonts[slot] = {};
}

void AllocFont(uint8_t slot, uint16_t size) {
  if (slot >= FontSlotCount) return;
  NFontSlot &f = Fonts[slot];
  // Replacing Block frees the previous image, so pointers FindGlyph returned for this slot are
  // dead afterwards.
  f.Block = std::make_unique<uint8_t[]>(size);
  f.Size = size;
  f.FontSeg = uint16_t(slot + 1);
}

void LoadFont(uint8_t slot, const std::string &fileName) {
  if (slot >= FontSlotCount) return;
  std::vector<uint8_t> data;
  // A file without a whole glyph table, or beyond the 16-bit offsets, is no font.
  if (!ReadDataFile(fileName, data, FontMaxSize) || data.size() < FontHeaderSize ||
      data.size() > FontMaxSize) {
    // The slot is still untouched here: if the hook returns, a font loaded before stays in place.
    FatalErrorHook(FileNotFoundMessage(fileName), true);
    return;
  }
  AllocFont(slot, uint16_t(data.size()));
  std::copy(data.begin(), data.end(), Fonts[slot].Block.get());
}

const uint8_t *FindGlyph(uint16_t font, uint8_t c) {
  if (font == 0 || font > FontSlotCount) return nullptr;
  const NFontSlot &f = Fonts[font - 1];
  const uint32_t entry = FontTableOffset + 2u * c;
  if (!f.Block || entry + 2 > f.Size) return nullptr;
  const uint32_t offset = Word(f.Block.get() + entry);
  if (offset == 0 || offset + 4 > f.Size) return nullptr;
  const uint8_t *glyph = f.Block.get() + offset;
  // Rows are padded to whole bytes: 9 pixels wide and 10 high takes 10 * ((9 + 7) / 8) = 20 bytes
  // after the 4 size bytes.
  const uint32_t bytes = uint32_t(Word(glyph + 2)) * ((Word(glyph) + 7) / 8);
  return offset + 4 + bytes <= f.Size ? glyph : nullptr;
}

int16_t DrawText(int16_t x, int16_t y, const std::string &s, uint16_t font, uint8_t colour) {
  return DrawChars(x, y, s.data(), s.data() + s.size(), font, colour);
}

int16_t TextWidth(const std::string &s, uint16_t font) {
  int width = 0;
  for (char c : s)
    if (const uint8_t *g = FindGlyph(font, uint8_t(c))) width += GlyphWidth(g) + 1;
  return int16_t(std::min(width, int(INT16_MAX)));
}

int TextFit(const std::string &s, int16_t width, uint16_t font) {
  // The extra pixel pays for the blank column after the last glyph, which need not fit: width 11
  // gives 12, enough for two glyphs of 5 + 1.
  int budget = width + 1, count = 0;
  for (char c : s) {
    if (const uint8_t *g = FindGlyph(font, uint8_t(c))) {
      if (budget < GlyphWidth(g) + 1) break;
      budget -= GlyphWidth(g) + 1;
    }
    ++count;
  }
  return count;
}

int16_t CharHeight(char c, uint16_t font) {
  const uint8_t *g = FindGlyph(font, uint8_t(c));
  return g ? int16_t(Word(g + 2)) : 0;
}

const char *FindLineEnd(const char *p, int16_t width, uint16_t font) {
  if (width == 0) {
    while (!IsLineEnd(*p)) ++p;
    return p;
  }
  // Blanks may overdraw the budget without ending the line; the next character then wraps at
  // lastBreak unless it is a line end. With glyphs and blank 5 wide, "a b" at width 11 goes 12, 6,
  // 0, -6, and the line ends before b.
  int budget = width + 1;
  const char *lastBreak = nullptr;
  const char *i = p;
  for (;;) {
    const char c = *i;
    const uint8_t *g = FindGlyph(font, uint8_t(c));
    if (g) budget -= GlyphWidth(g) + 1;
    if (c == ' ') {
      // A run of blanks in one step (a text of millions of them is one line).
      const int blank = g ? GlyphWidth(g) + 1 : 0;
      while (*++i == ' ') budget -= blank;
      lastBreak = i;
      continue;
    }
    if (c == '-' && budget >= 0) {
      lastBreak = ++i;
      continue;
    }
    if (IsLineEnd(c)) return i;
    ++i;
    if (budget >= 0) continue;
    if (lastBreak) return lastBreak;
    // The character that did not fit starts the next line, unless it is the first
    // of this one: then it is too wide for any line and stands on a line of its
    // own, with the blanks after it as any line has.
    if (i - 1 > p) return i - 1;
    while (*i == ' ') ++i;
    return i;
  }
}

void DrawTextBlock(int16_t x, int16_t y, int16_t width, const char *text, uint16_t font,
                   uint8_t colour) {
  const char *p = text;
  do {
    const char *e = FindLineEnd(p, width, font);
    DrawChars(x, y, p, e, font, colour);
    y = int16_t(y + TextLineHeight);
    p = e;
  } while (NextLine(p));
}

int16_t CountTextLines(int16_t width, const char *text, uint16_t font) {
  int lines = 0;
  const char *p = text;
  // Runs at least once, so an empty text counts as one line and "a" plus CR as two. FindLineEnd
  // moves p forward unless p is at a line end, so the loop finishes.
  do {
    p = FindLineEnd(p, width, font);
    ++lines;
  } while (NextLine(p));
  return int16_t(std::min(lines, int(INT16_MAX)));
}

char *StrToPChar(uint8_t *s) {
  const uint8_t length = s[0];
  // The ranges overlap, hence memmove. Dropping the length byte makes room for the NUL: 3 a b c
  // becomes a b c 0 in the same 4 bytes.
  std::memmove(s, s + 1, length);
  s[length] = 0;
  return reinterpret_cast<char *>(s);
}
