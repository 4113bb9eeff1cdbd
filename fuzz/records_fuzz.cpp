// Every record of the side file decoded from any bytes: a side file with a sound
// checksum can still hold anything in a record (damaged or edited by hand). The first
// input byte chooses the record, the rest is its data. Each decoder must stay inside
// the data, bring what it takes within the ranges the program relies on, and give
// back what it encodes.
#include <algorithm>
#include <cstdlib>
#include <string>
#include <string_view>

#include "app/extras.h"
#include "app/speedpage.h"
#include "course/confusions.h"
#include "course/course.h"
#include "course/recent.h"
#include "engine/bandsettings.h"
#include "engine/keyer.h"
#include "engine/morse.h"
#include "fuzz_file.h"
#include "record_tags.h"
#include "sending/results.h"
#include "sending/resultspage.h"
#include "sending/sendsettings.h"
#include "stats/sidefile.h"
#include "stats/statistics.h"
#include "training/materialchoice.h"

namespace {

void Check(bool holds) {
  if (!holds) std::abort();
}

// Only this record in the side file.
void Only(std::string_view tag, std::string_view data) {
  SideRecords = {{std::string(tag), std::string(data)}};
}

void Extras(std::string_view data) {
  Only(ExtrasTag, data);
  StartExtras(false);
  Check(ExtrasOn() == (data == "1"));
  SwitchExtras(false);
}

void Recent(std::string_view data) {
  std::map<uint8_t, std::vector<NRecentAnswer>> recent;
  if (!DecodeRecent(data, recent)) {
    Check(recent.empty());
    return;
  }
  for (const auto &[ch, answers] : recent) {
    Check(!answers.empty() && answers.size() <= RecentLength);
    RecentAnswers = recent;
    const NRecentFigures f = RecentFigures(ch);
    Check(f.Answers == static_cast<int>(answers.size()) && f.Right >= 0 && f.Right <= f.Answers);
    Check(f.MedianMicros >= -1 && f.MedianMicros <= int64_t{UINT32_MAX});
  }
  std::map<uint8_t, std::vector<NRecentAnswer>> again;
  Check(DecodeRecent(EncodeRecent(recent), again) && again == recent);
}

// The course and drill records as the course loads them; kept and loaded again,
// they give the same course.
void CourseRecords(std::string_view tag, std::string_view data) {
  Only(tag, data);
  LoadCourseRecords();
  const std::string order = Course.Order;
  Check(order.size() >= 2 && CleanLessonOrder(order) == order);
  Check(Course.Lesson >= 1 && Course.Lesson <= LastLesson(Course));
  Check(Course.Introduced >= 0 && Course.Introduced <= LastLesson(Course));
  Check(LessonChars(Course, Course.Lesson).size() == size_t(Course.Lesson) + 1);
  const NDrillOptions drill = DrillOptions;
  const int lesson = Course.Lesson, introduced = Course.Introduced;
  SideRecords.clear();
  KeepCourse();
  KeepDrillOptions();
  LoadCourseRecords();
  Check(Course.Order == order && Course.Lesson == lesson && Course.Introduced == introduced);
  Check(DrillOptions.ShowAfterWrong == drill.ShowAfterWrong &&
        DrillOptions.WeakMoreOften == drill.WeakMoreOften);
}

void Confusions(std::string_view data) {
  const std::vector<NConfusionCount> counts = DecodeConfusions(data);
  Check(counts.size() == data.size() / 6);
  const std::string whole(data.substr(0, counts.size() * 6));
  Check(AddConfusions(data, {}) == whole);
  if (counts.empty()) return;
  // The first pair copied once more: its count rises, stopping at its largest value.
  const std::vector<NConfusionCount> added =
      DecodeConfusions(AddConfusions(data, {counts[0].Pair}));
  Check(added.size() == counts.size());
  const uint32_t count = counts[0].Count;
  Check(added[0].Count == (count == UINT32_MAX ? count : count + 1));
}

void Spacing(std::string_view data) {
  Only(SpacingTag, data);
  FollowExtraSpacing(true);
  Check(ExtraCharUnits <= MaxExtraUnits && ExtraWordUnits <= MaxExtraUnits);
  FollowExtraSpacing(false);
  Check(ExtraCharUnits == 0 && ExtraWordUnits == 0);
}

// The material notes against two tests, the first with the figures of the record's
// first note so that it is found.
void Materials(std::string_view data) {
  Only(MaterialTag, data);
  ResetStatistics();
  const auto byte = [&](size_t i) { return i < data.size() ? uint8_t(data[i]) : uint8_t(0); };
  AddTest(int16_t(byte(0) | byte(1) << 8), int16_t(byte(2) | byte(3) << 8), byte(4));
  AddTest(100, 250, GroupsKind + 5);
  for (int i = -1; i <= TestCount; ++i) Check(int(TestMaterial(i)) < MaterialCount);
  const auto material = static_cast<NMaterial>(byte(5) % MaterialCount);
  NoteTestMaterial(LastTestId, material);
  const std::string *kept = FindSideRecord(MaterialTag);
  Check(kept && kept->size() % 6 == 0 && kept->size() <= size_t{MaxTests} * 6);
  Check(TestMaterial(TestCount - 1) == material);
}

void Band(std::string_view data) {
  const NBandSettings s = DecodeBandSettings(data);
  Check(s.EdgeMs >= MinEdgeMicros / 1000 && s.EdgeMs <= MaxEdgeMicros / 1000);
  Check(s.SnrDb >= MinSnrDb && s.SnrDb <= MaxSnrDb);
  Check(s.QsbSeconds >= MinQsbSeconds && s.QsbSeconds <= MaxQsbSeconds);
  Check(s.QsbDepthDb >= MinQsbDepthDb && s.QsbDepthDb <= MaxQsbDepthDb);
  Check(s.QrmHz >= MinQrmHz && s.QrmHz <= MaxQrmHz);
  Check(s.QrmWpm >= MinQrmWpm && s.QrmWpm <= MaxQrmWpm);
  Check(s.QrmLevelDb >= MinQrmLevelDb && s.QrmLevelDb <= MaxQrmLevelDb);
  Check(s.QrnPerMinute >= MinQrnPerMinute && s.QrnPerMinute <= MaxQrnPerMinute);
  Check(DecodeBandSettings(EncodeBandSettings(s)) == s);
  const NBandConditions c = BandConditionsFor(s, 800, data.size());
  Check(c.QrmKeying.Units <= NQrmKeying::MaxUnits);
}

void Results(std::string_view data) {
  const std::vector<NSendResult> runs = DecodeSendResults(data);
  Check(runs.size() == data.size() / SendResultBytes);
  for (const NSendResult &r : runs) {
    RunHeadline(r, 1);
    RunFiguresLine(r);
    Check(ErrorPercent(r) >= 0 && ResultWpm(r) >= 0);
  }
  // Written back with a run added: the newest MaxSendResults, byte for byte.
  const NSendResult added = runs.empty() ? NSendResult{} : runs.front();
  const std::string record = AddSendResult(data, added);
  const size_t kept = std::min(runs.size() + 1, MaxSendResults);
  Check(record.size() == kept * SendResultBytes);
  const std::string whole(data.substr(0, runs.size() * SendResultBytes));
  const std::string before = record.substr(0, record.size() - SendResultBytes);
  Check(whole.size() >= before.size() &&
        whole.compare(whole.size() - before.size(), before.size(), before) == 0);
  Check(DecodeSendResults(record).back() == added);
}

void SendSettings(std::string_view data) {
  const NSendSettings s = DecodeSendSettings(data);
  Check(s.Exercise <= NSendExercise::TextFile && s.Keying <= NSendKeying::Bug &&
        s.Input <= NSendInputKind::Serial);
  Check(s.Keys[0] != 0 && s.Keys[1] != 0);
  Check(s.Wpm >= MinSendWpm && s.Wpm <= MaxSendWpm);
  Check(s.Count >= MinSendCount && s.Count <= MaxSendCount);
  Check(s.SerialDevice.size() <= 0xFFFF && s.TextFile.size() <= 0xFFFF);
  for (uint16_t key : s.Keys) Check(!KeyName(key).empty());
  Check(DecodeSendSettings(EncodeSendSettings(s)) == s);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size == 0) return 0;
  FatalErrorHook = IgnoreFatalError;
  const std::string_view tag = RecordTags[data[0] % RecordTags.size()];
  const std::string_view record(reinterpret_cast<const char *>(data) + 1, size - 1);
  if (tag == ExtrasTag) Extras(record);
  if (tag == RecentTag) Recent(record);
  if (tag == CourseTag || tag == DrillTag) CourseRecords(tag, record);
  if (tag == ConfusionTag) Confusions(record);
  if (tag == SpacingTag) Spacing(record);
  if (tag == MaterialTag) Materials(record);
  if (tag == BandTag) Band(record);
  if (tag == SendResultsTag) Results(record);
  if (tag == SendSettingsTag) SendSettings(record);
  return 0;
}
