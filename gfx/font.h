// Proportional bitmap fonts in 16 slots and text output: single lines, measuring,
// fitting and word-wrapped blocks. Slot 0 holds the UI font "system.chr".
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

// A font file: 16-byte header, 256 glyph offsets (16-bit, from the start of the
// file; 0 = no glyph), then 1-bit glyph bitmaps. At most 65 535 bytes.
constexpr uint32_t FontTableOffset = 16;
constexpr uint32_t FontHeaderSize = FontTableOffset + 512;
constexpr uint32_t FontMaxSize = 65535;
// Text lines of blocks are this many pixels apart.
constexpr int16_t TextLineHeight = 10;

struct NFontSlot {
  std::unique_ptr<uint8_t[]> Block; // the file image as stored on disk
  uint32_t Size = 0;
  uint16_t FontSeg = 0; // the reference text operations take; 0 when empty
};
constexpr int FontSlotCount = 16;
extern std::array<NFontSlot, FontSlotCount> Fonts;

// Loads a whole font file into a slot. A file that cannot be opened, is shorter
// than its glyph table or longer than 65 535 bytes ends the program through
// FatalErrorHook with the three-line "Die Datei ..." message. Slot numbers
// beyond the 16 slots are ignored by the slot operations.
void LoadFont(uint8_t slot, const std::string &fileName);
// Empties the slot, then gives it a zeroed block of size bytes (no glyphs).
void AllocFont(uint8_t slot, uint16_t size);
void FreeFont(uint8_t slot);
// The three-line message for a data file that cannot be used.
std::string FileNotFoundMessage(const std::string &fileName);

// The glyph bitmap of c (width, height, rows), nullptr when c has none or its
// record does not lie wholly inside the font's block.
const uint8_t *FindGlyph(uint16_t font, uint8_t c);

// Text is CP437 bytes. Characters without a glyph draw nothing and take no room;
// glyphs are one blank column apart.
int16_t DrawText(int16_t x, int16_t y, const std::string &s, uint16_t font, uint8_t colour);
int16_t TextWidth(const std::string &s, uint16_t font);
// How many leading characters of s fit into width pixels.
int TextFit(const std::string &s, int16_t width, uint16_t font);
int16_t CharHeight(char c, uint16_t font);

// Blocks: NUL-terminated text, CR ends a line, a LF right after a CR belongs to it.
// Width 0: no wrapping. Lines break after blanks and after a hyphen that fits.
// Returns where the line starting at p ends; a character wider than the whole
// width gets a line of its own.
const char *FindLineEnd(const char *p, int16_t width, uint16_t font);
// Steps p from the end of a line (FindLineEnd) to the start of the next one (past a
// CR and the LF after it); false at the end of the text.
bool NextLine(const char *&p);
// Draws the characters from begin to end on one line; returns the x after them.
int16_t DrawChars(int16_t x, int16_t y, const char *begin, const char *end, uint16_t font,
                  uint8_t colour);
void DrawTextBlock(int16_t x, int16_t y, int16_t width, const char *text, uint16_t font,
                   uint8_t colour);
int16_t CountTextLines(int16_t width, const char *text, uint16_t font);
// Turns a length-prefixed string (length byte, characters) in place into a
// NUL-terminated text and returns it.
char *StrToPChar(uint8_t *s);
