// Writes the seeds of the records fuzz target into the directory given: one input
// for each record, holding what the program itself writes there.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "record_tags.h"
#include "stats/sidefile.h"
#include "stats/statistics.h"
#include "support/utils.h"

namespace {

// The record the program last put with tag, as an input file.
void Write(const std::filesystem::path &dir, std::string_view tag) {
  // Aborts on a missing record, so a tag that nothing in main filled cannot pass unnoticed as an
  // absent seed.
  const std::string *data = FindSideRecord(tag);
  if (!data) std::abort();
  // The fuzz target takes the first byte modulo the number of tags, so the tag's own index leads
  // back to its decoder; the record follows unchanged.
  const std::string input = char(RecordIndex(tag)) + *data;
  const std::string path = (dir / ("record-" + std::string(tag))).string();
  std::FILE *f = std::fopen(path.c_str(), "wb");
  if (!f || std::fwrite(input.data(), 1, input.size(), f) != input.size() || std::fclose(f) != 0)
    std::abort();
}

} // namespace

int main(int argc, char **argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s DIRECTORY\n", argv[0]);
    return 2;
  }
  SwitchExtras(true);
  // Goes round the six characters five times. Every fourth answer, from k = 0 on, is wrong, which
  // makes 8 of 30, and the times climb from 300000 to 561000.
  for (int k = 0; k < 30; ++k)
    NoteRecentAnswer(uint8_t("kmures"[k % 6]), k % 4 != 0, 300000 + k * 9000);
  NoteRecentAnswer('k', true, 12'000'000);
  SetLessonOrder(DefaultLessonOrder());
  NoteIntroduced(6);
  GoToLesson(5);
  DrillOptions = {true, true};
  KeepDrillOptions();
  // The pair b, d is given twice, so the record holds a repeated confusion beside a single one.
  PutSideRecord(ConfusionTag, AddConfusions("", {{'b', 'd'}, {'s', 'h'}, {'b', 'd'}}));
  // 3 units more between characters and 7 between words.
  std::string spacing;
  NByteWriter out(spacing);
  out.WriteWord(3);
  out.WriteWord(7);
  PutSideRecord(SpacingTag, spacing);
  // Each test is added before its material is noted, since LastTestId has to name the test just
  // added.
  AddTest(120, 250, GroupsKind + 5);
  NoteTestMaterial(LastTestId, NMaterial::Callsigns);
  AddTest(100, 300, PlainTextKind + 1);
  NoteTestMaterial(LastTestId, NMaterial::Qso);
  NBandSettings band;
  band.Sine = band.Noise = band.Qsb = band.Qrm = band.Qrn = true;
  band.SnrDb = -3;
  PutSideRecord(BandTag, EncodeBandSettings(band));
  NSendResult run;
  run.Seconds = 1798895140;
  run.Exercise = NSendExercise::Words;
  run.Keying = NSendKeying::IambicB;
  run.Chars = 48;
  run.Errors = 3;
  run.UnitMicros = 60000;
  run.DashDotMillis = 3120;
  run.Deviation = {12, -40, 55, -130, 300};
  run.Spread = {80, 90, 100, 110, 120};
  std::string runs = AddSendResult("", run);
  // Only the keying changes; the second run keeps all other figures of the first and is appended
  // to the record that already holds it.
  run.Keying = NSendKeying::Straight;
  runs = AddSendResult(runs, run);
  PutSideRecord(SendResultsTag, runs);
  NSendSettings keys;
  keys.Exercise = NSendExercise::TextFile;
  keys.Keying = NSendKeying::Ultimatic;
  keys.Input = NSendInputKind::Serial;
  keys.TextFile = "/home/learner/texte/qso.txt";
  KeepSendSettings(keys);
  // Must stay last: by now each tag in RecordTags needs its record.
  for (std::string_view tag : RecordTags) Write(argv[1], tag);
  return 0;
}
