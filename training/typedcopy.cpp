#include "training/typedcopy.h"

#include <algorithm>

#include "engine/morse.h"

uint8_t CopiedChar(uint8_t c) {
  switch (c) {
  case 0x8E: return 0x84; // Ä
  case 0x99: return 0x94; // Ö
  case 0x9A: return 0x81; // Ü
  case 0x90: return 0x82; // É
  default: break;
  }
  if (c <= ' ') return 0;
  const uint8_t n = NormalizeChar(c);
  return n == 255 ? c : n;
}

NCopyCheck CheckCopy(std::string_view sent, std::string_view copy) {
  NCopyCheck check;
  check.Marks.assign(sent.size(), NCopyMark::Plain);
  // The scored characters of both sides: positions in sent, characters of the copy.
  std::vector<size_t> heard;
  std::string sounded;
  for (size_t i = 0; i < sent.size(); ++i) {
    const uint8_t n = NormalizeChar(uint8_t(sent[i]));
    if (n == 255) {
      check.Marks[i] = NCopyMark::Unsounded;
    } else if (n != 0 && n != ' ' && heard.size() < MaxScoredChars) {
      heard.push_back(i);
      sounded += char(n);
    }
  }
  std::string typed, typedShown;
  for (char c : copy.substr(0, MaxScoredChars)) {
    if (const uint8_t n = CopiedChar(uint8_t(c))) {
      typed += char(n);
      typedShown += c;
    }
  }
  // Edit distance of the rests: cost(i, j) for the sounded characters from i on and
  // the typed ones from j on. Followed from the start, taking a character copied
  // (rightly or not) before a missing one before an extra one, it lines the copy up
  // with the text's beginning where several ways cost the same.
  const size_t rows = sounded.size() + 1, cols = typed.size() + 1;
  std::vector<uint16_t> cost(rows * cols);
  auto at = [&](size_t i, size_t j) -> uint16_t & { return cost[i * cols + j]; };
  for (size_t i = rows; i-- > 0;) {
    for (size_t j = cols; j-- > 0;) {
      if (i == rows - 1 || j == cols - 1) {
        at(i, j) = uint16_t(rows - 1 - i + cols - 1 - j);
      } else {
        at(i, j) = std::min({uint16_t(at(i + 1, j + 1) + (sounded[i] != typed[j])),
                             uint16_t(at(i + 1, j) + 1), uint16_t(at(i, j + 1) + 1)});
      }
    }
  }
  check.Errors = at(0, 0);
  // extras[k]: the typed characters that came right after the k-th sounded character
  // (0: before the first).
  std::vector<std::string> extras(rows);
  for (size_t i = 0, j = 0; i < rows - 1 || j < cols - 1;) {
    if (i < rows - 1 && j < cols - 1 && at(i, j) == at(i + 1, j + 1) + (sounded[i] != typed[j])) {
      const bool right = sounded[i] == typed[j];
      check.Marks[heard[i]] = right ? NCopyMark::Right : NCopyMark::Wrong;
      if (!right) check.Confusions.push_back({uint8_t(sounded[i]), uint8_t(typed[j])});
      ++i;
      ++j;
    } else if (i < rows - 1 && at(i, j) == at(i + 1, j) + 1) {
      check.Marks[heard[i]] = NCopyMark::Missing;
      ++i;
    } else {
      extras[i] += typedShown[j];
      ++j;
    }
  }
  // The shown text: extra characters right behind the sounded character they followed.
  std::vector<NCopyMark> marks;
  auto putExtras = [&](size_t k) {
    check.Shown += extras[k];
    marks.insert(marks.end(), extras[k].size(), NCopyMark::Extra);
  };
  putExtras(0);
  size_t k = 0;
  for (size_t i = 0; i < sent.size(); ++i) {
    check.Shown += sent[i];
    marks.push_back(check.Marks[i]);
    if (k < heard.size() && heard[k] == i) putExtras(++k);
  }
  check.Marks = std::move(marks);
  return check;
}
