/*
 * Turns a commented text source into header blocks with picture rows, and supplies the number
 * parsing, error messages and byte output that the tools build on. Reading stops at the first bad
 * line, with path and line number in the error text.
 */
#include "textpicture.h"

#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>

bool ReadTextBlocks(const std::string &path, std::vector<NTextBlock> &blocks, std::string &error) {
  std::ifstream in(path);
  if (!in) {
    error = path + ": cannot be read";
    return false;
  }
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    const auto where = [&] { return path + ":" + std::to_string(number) + ": "; };
    line = line.substr(0, line.find(';'));
    std::istringstream words(line);
    std::vector<std::string> tokens;
    for (std::string w; words >> w;) tokens.push_back(w);
    if (tokens.empty()) continue;
    // The word count alone tells a header from a row, so a stored header has at least two words
    // and callers may read Words[1] unchecked.
    if (tokens.size() > 1) {
      blocks.push_back({number, tokens, {}});
      continue;
    }
    if (blocks.empty()) {
      error = where() + "picture row before the first header";
      return false;
    }
    NTextBlock &block = blocks.back();
    // Equal lengths let callers index each row by the width of the first.
    if (!block.Rows.empty() && block.Rows.front().size() != tokens[0].size()) {
      error = where() + "row length differs from the first row";
      return false;
    }
    block.Rows.push_back(tokens[0]);
  }
  return true;
}

bool ParseNumber(const std::string &word, long lo, long hi, long &value) {
  try {
    size_t used = 0;
    // Base 0 accepts prefixes: "0x10" is 16 and "010" is 8. Comparing used with the word's size
    // rejects "12a".
    value = std::stol(word, &used, 0);
    return used == word.size() && value >= lo && value <= hi;
  } catch (const std::exception &) {
    return false;
  }
}

std::string BlockPlace(const std::string &path, const NTextBlock &block) {
  return path + ":" + std::to_string(block.Line) + ": ";
}

int ToolFailure(const char *tool, const std::string &message) {
  std::fprintf(stderr, "%s: %s\n", tool, message.c_str());
  return 1;
}

bool WriteBytes(const std::string &path, const std::vector<unsigned char> &bytes) {
  const std::unique_ptr<std::FILE, int (*)(std::FILE *)> f(std::fopen(path.c_str(), "wb"),
                                                           std::fclose);
  if (!f) return false;
  if (std::fwrite(bytes.data(), 1, bytes.size(), f.get()) != bytes.size()) return false;
  // Flushed explicitly because the deleter discards the result of fclose.
  return std::fflush(f.get()) == 0;
}

void PutWord(std::vector<unsigned char> &out, unsigned value) {
  out.push_back(static_cast<unsigned char>(value & 0xFF));
  out.push_back(static_cast<unsigned char>(value >> 8 & 0xFF));
}
