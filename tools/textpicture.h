// Reading the readable picture sources in data/: blocks made of a header line
// (a keyword and its arguments) followed by picture rows, one character per
// pixel. A ';' starts a comment that runs to the end of the line.
#pragma once

#include <string>
#include <vector>

struct NTextBlock {
  int Line = 0;                   // line number of the header, for messages
  std::vector<std::string> Words; // the header: keyword and arguments
  std::vector<std::string> Rows;  // picture rows, all of the same length
};

// Reads every block of a source file. On failure returns false with a message
// naming the file and line.
bool ReadTextBlocks(const std::string &path, std::vector<NTextBlock> &blocks, std::string &error);

// The number in a header word; false when it is not a whole number in [lo, hi].
bool ParseNumber(const std::string &word, long lo, long hi, long &value);

// "<path>:<line>: ", the start of a message about a block.
std::string BlockPlace(const std::string &path, const NTextBlock &block);

// Prints "<tool>: <message>" on standard error and gives the exit code 1.
int ToolFailure(const char *tool, const std::string &message);

// Writes the bytes to path; false on any failure.
bool WriteBytes(const std::string &path, const std::vector<unsigned char> &bytes);

// Appends a little-endian 16-bit number.
void PutWord(std::vector<unsigned char> &out, unsigned value);
