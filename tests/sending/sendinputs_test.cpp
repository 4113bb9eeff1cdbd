// The sending practice's inputs from outside the program, end to end on the headless
// machine: text files of any bytes and serial device names of any kind. Each either
// starts a run with a text that fits the window or is refused with a message, and
// the window stays usable.
#include "app/extras.h"
#include "gfx/font.h"
#include "gfx/graphics.h"
#include "gui/filedialog.h"
#include "gui/keyboard.h"
#include "gui/toolkit.h"
#include "sending/sendreport.h"
#include "sending/sendsettings.h"
#include "sending/sendwindow.h"
#include "support/catalogue.h"
#include "support/picture.h"
#include "support/temp_dir.h"
#include "training/training_fixture.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <fstream>

namespace {

class SendInputsTest : public ExtrasTrainingTest {
protected:
  NSendWindow *Open(const NSendSettings &settings) {
    KeepSendSettings(settings);
    return OpenFromMenu<NSendWindow>(9);
  }
  // The message with a file's or port's name as the window shows it (the end of a
  // long one, about three lines of the box).
  static std::string Message(const char *text, const std::string &name,
                             const std::string &reason = "") {
    const std::string shown = FitTail(Utf8ToCp437(name, '?'), 540);
    return reason.empty() ? Tr(text, {shown}) : Tr(text, {shown, Utf8ToCp437(reason, '?')});
  }
  // The refusal with message: on the screen whole (its OK within reach), shown and
  // confirmed, nothing run.
  void ExpectRefusedOnScreen(uint64_t start, const std::string &message, const NSendWindow *w) {
    const NMessageBox box(0, "Meldung", message, GuiImages[InfoImage], ButtonsOK);
    ASSERT_TRUE(box.Bounds.Y1 >= 0 && box.Bounds.Y2 < ScreenHeight) << message;
    ExpectRefused(start, message);
    EXPECT_EQ(w->Run, nullptr);
  }
  std::string Write(const std::string &name, const std::string &bytes) {
    const std::string path = (Dir.Path / name).string();
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
  ScopedTempDir Dir;
};

TEST_F(SendInputsTest, ATextFileOfAnyBytesGivesWordsThatFitOrIsRefused) {
  std::string everyByte;
  for (int k = 0; k < 256 * 64; ++k) everyByte += char(k * 37 % 256);
  const std::string fifo = (Dir.Path / "fifo").string();
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const std::string missing = (Dir.Path / std::string(5000, 'x')).string();
  const struct {
    const char *Name;
    std::string Path;
    const char *Refusal; // nullptr: a run starts
  } cases[] = {
      {"short", Write("s.txt", "eins zwei drei"), nullptr},
      {"no blank in 1 MB", Write("a.txt", std::string(size_t{1} << 20, 'a')), nullptr},
      {"binary", Write("b.bin", everyByte), nullptr},
      {"one character a line", Write("c.txt", std::string(300000, 'e') + "\n"), nullptr},
      {"over 1 MB", Write("d.txt", std::string((size_t{1} << 20) + 1, 'a')),
       "Die Datei %s ist zu groß!"},
      {"a directory", Dir.Path.string(), "Die Datei %s kann nicht gelesen werden!"},
      {"a FIFO", fifo, "Die Datei %s kann nicht gelesen werden!"},
      {"/dev/null", "/dev/null", "Die Datei %s kann nicht gelesen werden!"},
      {"a name too long", missing, "Die Datei %s ist nicht vorhanden!"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Name);
    NSendSettings s;
    s.Exercise = NSendExercise::TextFile;
    s.TextFile = c.Path;
    s.Count = MaxSendCount;
    NSendWindow *w = Open(s);
    ASSERT_NE(w, nullptr);
    const uint64_t start = Press(Centre(w->StartButton));
    if (c.Refusal) {
      ExpectRefusedOnScreen(start, Message(c.Refusal, c.Path), w);
    } else {
      // Escape ends the run that started (nothing keyed: no report).
      Machine.ScriptKey(T + 1000 * Ms, kbEscape);
      T += 1500 * Ms;
      Run();
      ASSERT_NE(w->Run, nullptr);
      // Words of the file, no more than the area's three lines hold.
      const std::string &shown = w->TextArea->Shown;
      EXPECT_FALSE(shown.empty());
      EXPECT_LE(TextLines(shown, w->TextArea->Bounds.Width(), UiFont()).size(), 3u);
      EXPECT_EQ(w->Run->Shown(), shown);
      EXPECT_EQ(Front<NSendWindow>(), w);
    }
    EXPECT_TRUE(w->StartButton->State & sfEnabled);
    Restart();
  }
}

TEST_F(SendInputsTest, ASerialDeviceThatIsNoPortIsRefusedWithTheReason) {
  const std::string fifo = (Dir.Path / "fifo").string();
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const struct {
    const char *Name;
    std::string Path;
  } cases[] = {
      {"missing", (Dir.Path / "ttyNONE").string()},
      {"a directory", Dir.Path.string()},
      {"a FIFO", fifo},
      {"/dev/null", "/dev/null"},
      {"a plain file", Write("port.txt", "not a port")},
      {"a name too long", (Dir.Path / std::string(5000, 'x')).string()},
      {"empty", ""},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Name);
    NSendSettings s;
    s.Exercise = NSendExercise::Free;
    s.Input = NSendInputKind::Serial;
    s.SerialDevice = c.Path;
    NSendWindow *w = Open(s);
    ASSERT_NE(w, nullptr);
    // The system's reason, as opening it tells (no name is no file either).
    std::string error = std::strerror(ENOENT);
    if (!c.Path.empty()) {
      EXPECT_FALSE(Machine.WatchSerialKey(c.Path, error));
    }
    const uint64_t start = Press(Centre(w->StartButton));
    ExpectRefusedOnScreen(
        start, Message("Die Schnittstelle %s kann nicht benutzt werden: %s", c.Path, error), w);
    EXPECT_TRUE(w->StartButton->State & sfEnabled);
    Restart();
  }
}

} // namespace
