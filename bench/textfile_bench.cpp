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
  bool Sections;
  int Picks; // 0: every section once
};

void RunCase(const NCase &c) {
  std::string text, sent;
  NSections sections;
  NTextRead read = NTextRead::Missing;
  const double load = Millis([&] { read = ReadTextFile(c.File, text); });
  double cut = 0, build = 0;
  if (c.Sections) {
    cut = Millis([&] {
      sections = CutSections(text, true, false, true);
      text = {};
    });
    build = Millis([&] { sent = SectionRunText(std::move(sections), c.Picks); });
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
  std::printf("%-34s %s  start %6.1f ms (read %5.1f, cut %5.1f, text %5.1f)  solution %5.1f ms"
              "  peak %5.0f MB = %.1f x the file\n",
              c.Name, read == NTextRead::Read ? "read   " : "refused", load + cut + build, load,
              cut, build, check, peak / 1e6, peak / size);
}

} // namespace

int main() {
  NBenchScreen screen;

  const std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                    ("zirpel-textfile-bench-" + std::to_string(getpid()));
  std::filesystem::create_directory(dir);
  const std::string words = (dir / "words.txt").string();
  const std::string letters = (dir / "letters.txt").string();
  const std::string huge = (dir / "huge.txt").string();
  {
    // Words and lines of a German text, in UTF-8, up to the bound.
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
    std::ofstream(words, std::ios::binary) << s;
    // The most sections the bound allows: single letters between blanks.
    std::string a;
    for (size_t i = 0; i + 2 <= MaxTextFileBytes; i += 2) a += "a ";
    std::ofstream(letters, std::ios::binary) << a;
    std::ofstream(huge, std::ios::binary).close();
    std::filesystem::resize_file(huge, uintmax_t(1) << 30);
  }
  std::printf("largest text file taken: %u bytes\n", MaxTextFileBytes);
  const NCase cases[] = {
      {"whole text, words", words, false, 0},
      {"sections at blanks, words", words, true, 0},
      {"sections at blanks, letters", letters, true, 0},
      {"1000 picks of sections, letters", letters, true, 1000},
      {"1 GB file", huge, false, 0},
  };
  for (const NCase &c : cases) {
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
