// A text practice with the largest text file a run takes: how long the program is
// busy (the screen stands still) when "Start" loads it and when the run's solution
// window opens on it, and the peak memory of each case against the file's size.
// Each case runs in a process of its own, so that its peak is its own.
#include "bench/headless_screen.h"
#include "gfx/graphics.h"
#include "gui/toolkit.h"
#include "platform/headless_platform.h"
#include "support/mouse.h"
#include "training/solutionwindow.h"
#include "training/texttraining.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>

namespace {

double Millis(const std::function<void()> &step) {
  const auto start = std::chrono::steady_clock::now();
  step();
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
      .count();
}

struct NCase {
  const char *Name;
  std::string File;
  bool Sections, Blanks; // cut into sections at line ends, and at blanks too
  int Picks;             // 0: every section once
};

// What "Start" does before the keyer takes the first character, step by step as the
// window does it; then the rest of the text as "Abbruch" at once would need it.
void RunCase(const NCase &c) {
  std::string text, sent;
  NTextRead read = NTextRead::Missing;
  const double load = Millis([&] { read = ReadTextFile(c.File, text); });
  double cut = 0, order = 0, first = 0, rest = 0;
  size_t count = 0;
  if (c.Sections) {
    NSections sections;
    cut = Millis([&] { sections = CutSections(std::move(text), true, false, c.Blanks); });
    count = sections.Count();
    std::optional<NSectionRun> run;
    order = Millis([&] { run.emplace(std::move(sections), c.Picks); });
    first = Millis([&] { run->Reach(SectionRunAhead); });
    rest = Millis([&] { sent = run->Finish(); });
  } else {
    sent = std::move(text);
  }
  // The run's end: the solution window on the text, painted once.
  const double check = Millis([&] {
    NSolutionWindow window(sent.c_str(), 0);
    RedrawView(&window);
  });
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  const double size = double(std::filesystem::file_size(c.File));
  const double peak = double(usage.ru_maxrss) * 1024;
  std::printf("%-32s %s %8zu sections  start %6.1f ms (read %5.1f, cut %5.1f, order %5.1f,"
              " first %4.1f)  rest %5.1f ms  solution %5.1f ms  peak %4.0f MB = %.1f x\n",
              c.Name, read == NTextRead::Read ? "read   " : "refused", count,
              load + cut + order + first, load, cut, order, first, rest, check, peak / 1e6,
              peak / size);
}

} // namespace

int main(int argc, char **argv) {
  // A word given: only the cases whose name holds it.
  const std::string only = argc > 1 ? argv[1] : "";
  NBenchScreen screen;

  const std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                    ("zirpel-textfile-bench-" + std::to_string(getpid()));
  std::filesystem::create_directory(dir);
  // Each file made and let go here, so that no case's peak holds it.
  const auto file = [&](const char *name, const std::function<std::string()> &make) {
    const std::string path = (dir / name).string();
    std::ofstream(path, std::ios::binary) << make();
    return path;
  };
  // A piece repeated as often as it fits into the bound.
  const auto repeated = [](const std::string &piece) {
    return [piece] {
      std::string s;
      while (s.size() + piece.size() <= MaxTextFileBytes) s += piece;
      return s;
    };
  };
  // Words and lines of a German text, in UTF-8, up to the bound.
  const std::string words = file("words.txt", [] {
    const char *pool[] = {"der ",
                          "Zeichen ",
                          "\xC3\xBC"
                          "ben ",
                          "Morse ",
                          "h\xC3\xB6ren\n",
                          "Tempo ",
                          "und ",
                          "Gruppe\n"};
    std::string s;
    for (size_t i = 0; s.size() + 10 < MaxTextFileBytes; ++i) s += pool[i * 7 % 8];
    return s;
  });
  // Shapes at the bound: single letters between blanks (the most sections with
  // characters), empty lines (the most sections), lines of two letters, and one
  // section of the whole file.
  const std::string letters = file("letters.txt", repeated("a "));
  const std::string empty = file("empty.txt", repeated("\n"));
  const std::string lines = file("lines.txt", repeated("ab\n"));
  const std::string one = file("one.txt", repeated("e"));
  // Characters beyond ASCII only: umlauts (two bytes each in UTF-8) and the last
  // of the code page's line-drawing characters (three bytes).
  const std::string umlauts = file("umlauts.txt", repeated("\xC3\xA4"));
  const std::string boxes = file("boxes.txt", repeated("\xE2\x96\xA0"));
  // A file that is no text (bytes at random, without a NUL).
  const std::string bytes = file("bytes.txt", [] {
    std::string s(MaxTextFileBytes, ' ');
    uint32_t x = 1;
    for (char &c : s) {
      x = x * 1664525 + 1013904223;
      c = char(1 + (x >> 24) % 255);
    }
    return s;
  });
  const std::string huge = file("huge.txt", [] { return std::string(); });
  std::filesystem::resize_file(huge, uintmax_t(1) << 30);
  std::printf("largest text file taken: %u bytes\n", MaxTextFileBytes);
  const NCase cases[] = {
      {"whole text, words", words, false, false, 0},
      {"whole text, umlauts", umlauts, false, false, 0},
      {"whole text, line-drawing", boxes, false, false, 0},
      {"whole text, random bytes", bytes, false, false, 0},
      {"sections, random bytes", bytes, true, true, 0},
      {"sections, words", words, true, true, 0},
      {"sections, letters", letters, true, true, 0},
      {"sections, empty lines", empty, true, false, 0},
      {"sections, lines of two letters", lines, true, false, 0},
      {"one section of the whole file", one, true, false, 0},
      {"1000 picks, letters", letters, true, true, 1000},
      {"1000 picks, words", words, true, true, 1000},
      {"1000 picks, one section", one, true, false, 1000},
      {"1 GB file", huge, false, false, 0},
  };
  for (const NCase &c : cases) {
    if (std::string(c.Name).find(only) == std::string::npos) continue;
    std::fflush(stdout);
    if (const pid_t child = fork(); child == 0) {
      RunCase(c);
      std::fflush(stdout);
      _exit(0);
    } else {
      waitpid(child, nullptr, 0);
    }
  }
  std::filesystem::remove_all(dir);
  return 0;
}
