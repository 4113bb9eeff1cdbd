// The decoder of what the learner sends: key edges in, text out as it comes. It
// follows the sender's own speed: the marks fall into two groups (dots and dashes),
// the spaces into three (between elements, characters and words), each group's centre
// moving with the lengths put into it, and every length classified by the boundary
// halfway (geometrically) between two neighbouring centres. Until the first marks
// show two lengths it holds them back and then decodes them all.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

enum class NElementKind : uint8_t { Dot, Dash, ElementGap, CharGap, WordGap };
constexpr int ElementKinds = 5;

// A classified mark or space and its measured length.
struct NElement {
  NElementKind Kind;
  int64_t Micros;
  bool operator==(const NElement &) const = default;
};

// The code character of a decoded dot-dash pattern ('.' and '-'), 0 if it has none.
uint8_t CharOfPattern(const std::string &pattern);
// The pattern of a repertoire character, empty for any other.
std::string PatternOfChar(uint8_t c);

class NSendDecoder {
public:
  // Shown for a pattern that is no character.
  static constexpr uint8_t Unknown = '*';

  // hintUnitMicros: the unit expected when the first marks alone cannot tell (all of
  // one length before a long silence), e.g. that of the speed set for receiving.
  explicit NSendDecoder(int64_t hintUnitMicros);

  // The key went down or up at micros (not before the last edge); a repeated state is
  // ignored.
  void Key(int64_t micros, bool down);
  // The key has stayed up until micros: a character or word that is over by then is
  // decoded without waiting for the next mark.
  void Advance(int64_t micros);

  // The text decoded so far (CP437, blanks between words).
  const std::string &Text() const { return Decoded; }
  // Every mark and space classified so far, in order; pauses longer than a word gap
  // needs end a word but are not counted.
  const std::vector<NElement> &Elements() const { return Classified; }
  // The sender's unit as now estimated (0 before the first marks are classified).
  int64_t UnitMicros() const;

private:
  void Mark(int64_t length);
  void Space(int64_t length);
  bool TryStart(bool force);
  void ClassifyMark(int64_t length);
  void ClassifySpace(int64_t length);
  NElementKind SpaceKind(double length) const;
  bool IsPause(double length) const;
  void EndChar();
  void EndWord();
  void Keep(int moved);

  int64_t Hint;
  bool Started = false;
  bool Down = false;
  bool AnyEdge = false;
  int64_t LastEdge = 0;
  // Lengths seen before the centres could be set: mark or space, length.
  std::vector<std::pair<bool, int64_t>> Held;
  // The centres of the five groups, in NElementKind order.
  double Centre[ElementKinds] = {};
  std::string Pattern;
  // How far the silence now running has been decoded: 1 the character ended,
  // 2 the word too.
  int Closed = 2;
  std::string Decoded;
  std::vector<NElement> Classified;
};
