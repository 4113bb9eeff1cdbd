/*
 * Collects reaction times and right or wrong answers per character, stores them, and turns them
 * into medians and counts. NoteRecentAnswer updates the shared map and writes the whole record
 * each time; RecentFigures reads the same map. SummarizeRun works only on the run it is given and
 * leaves the map alone. Both paths build their answers with MakeAnswer, so the cap and the
 * long-wait rule are the same for stored answers and for a run.
 */
#include "course/recent.h"

#include <algorithm>

#include "stats/sidefile.h"
#include "support/catalogue.h"
#include "support/utils.h"

bool CourseExtras = false;
std::map<uint8_t, std::vector<NRecentAnswer>> RecentAnswers;

namespace {
constexpr uint8_t RightFlag = 1, LongWaitFlag = 2;

NRecentAnswer MakeAnswer(bool right, uint64_t micros) {
  // Capped rather than cut to 32 bits, since a wrapped value could pass for a quick reaction.
  const auto held = static_cast<uint32_t>(std::min<uint64_t>(micros, UINT32_MAX));
  return {right, held > LongWaitMicros, held};
}

int64_t MedianOf(std::vector<uint32_t> times) {
  if (times.empty()) return -1;
  std::sort(times.begin(), times.end());
  const size_t n = times.size();
  // Times 300 and 500 give 400. The sum is made in 64 bits because two large 32-bit times would
  // overflow.
  return n % 2 ? int64_t{times[n / 2]} : (int64_t{times[n / 2 - 1]} + times[n / 2]) / 2;
}
} // namespace

void NoteRecentAnswer(uint8_t ch, bool right, uint64_t micros) {
  std::vector<NRecentAnswer> &answers = RecentAnswers[ch];
  answers.push_back(MakeAnswer(right, micros));
  // One removal is enough, as the list grows by one at a time and a decoded one holds at most
  // RecentLength.
  if (answers.size() > RecentLength) answers.erase(answers.begin());
  PutSideRecord(RecentTag, EncodeRecent(RecentAnswers));
}

int64_t MedianMicros(const std::vector<NRecentAnswer> &answers) {
  std::vector<uint32_t> times;
  for (const NRecentAnswer &a : answers)
    if (!a.LongWait) times.push_back(a.Micros);
  return MedianOf(std::move(times));
}

NRecentFigures RecentFigures(uint8_t ch) {
  NRecentFigures f;
  // Uses find, as indexing would add an empty entry for a character that was merely asked about.
  const auto found = RecentAnswers.find(ch);
  if (found == RecentAnswers.end()) return f;
  f.Answers = static_cast<int>(found->second.size());
  f.Right = static_cast<int>(std::count_if(found->second.begin(), found->second.end(),
                                           [](const NRecentAnswer &a) { return a.Right; }));
  f.MedianMicros = MedianMicros(found->second);
  return f;
}

std::string EncodeRecent(const std::map<uint8_t, std::vector<NRecentAnswer>> &recent) {
  std::string bytes;
  NByteWriter out(bytes);
  for (const auto &[ch, answers] : recent) {
    // DecodeRecent refuses a count of 0, so one empty entry written here would cost the whole
    // record.
    if (answers.empty()) continue;
    const size_t n = std::min<size_t>(answers.size(), RecentLength);
    out.WriteByte(ch);
    out.WriteByte(static_cast<uint8_t>(n));
    // Keeps the newest n, oldest first: of 53 answers it starts at index 3.
    for (size_t k = answers.size() - n; k < answers.size(); ++k) {
      out.WriteLong(static_cast<int32_t>(answers[k].Micros));
      out.WriteByte(static_cast<uint8_t>((answers[k].Right ? RightFlag : 0) |
                                         (answers[k].LongWait ? LongWaitFlag : 0)));
    }
  }
  return bytes;
}

bool DecodeRecent(std::string_view bytes, std::map<uint8_t, std::vector<NRecentAnswer>> &recent) {
  recent.clear();
  // Filled apart from recent and moved over only at the end, so an error halfway leaves no partial
  // data.
  std::map<uint8_t, std::vector<NRecentAnswer>> read;
  NByteReader in(bytes);
  size_t at = 0;
  while (at < bytes.size()) {
    if (bytes.size() - at < 2) return false;
    const uint8_t ch = in.ReadByte();
    const uint8_t n = in.ReadByte();
    at += 2;
    // Checked before the answers are read, at 5 bytes each: a count of 50 needs 250 more bytes. A
    // character that comes twice makes the record unsound.
    if (n == 0 || n > RecentLength || bytes.size() - at < size_t{n} * 5 || read.count(ch))
      return false;
    std::vector<NRecentAnswer> &answers = read[ch];
    for (int k = 0; k < n; ++k) {
      const auto micros = static_cast<uint32_t>(in.ReadLong());
      const uint8_t flags = in.ReadByte();
      answers.push_back({(flags & RightFlag) != 0, (flags & LongWaitFlag) != 0, micros});
    }
    at += size_t{n} * 5;
  }
  recent = std::move(read);
  return true;
}

std::string SecondsText(int64_t micros) {
  if (micros < 0) return "-";
  // Rounds half up to hundredths: 445000 gives 45, 444999 gives 44.
  const int64_t hundredths = (micros + 5000) / 10000;
  std::string cents = std::to_string(hundredths % 100);
  // 1050000 microseconds are 105 hundredths, so the 5 must become "05" to read as 1,05.
  if (cents.size() < 2) cents = "0" + cents;
  return Tr("%s,%s s", {std::to_string(hundredths / 100), cents});
}

NRunSummary SummarizeRun(const std::vector<NRunAnswer> &run) {
  NRunSummary s;
  std::vector<uint32_t> times;
  // Per character in the order it first came: its times and its errors.
  std::vector<uint8_t> order;
  std::map<uint8_t, std::vector<NRecentAnswer>> byChar;
  std::map<uint8_t, int> missed;
  for (const NRunAnswer &a : run) {
    ++s.Answers;
    if (a.Right) ++s.Right;
    const NRecentAnswer held = MakeAnswer(a.Right, a.Micros);
    if (!held.LongWait) times.push_back(held.Micros);
    // Must come before the next line, whose indexing creates the entry this test looks for.
    if (!byChar.count(a.Char)) order.push_back(a.Char);
    byChar[a.Char].push_back(held);
    if (!a.Right) ++missed[a.Char];
  }
  s.MedianMicros = MedianOf(std::move(times));
  std::vector<std::pair<int64_t, uint8_t>> medians;
  for (uint8_t c : order)
    if (const int64_t m = MedianMicros(byChar[c]); m >= 0) medians.push_back({m, c});
  // The stable sort leaves characters with equal medians in the order they first came.
  std::stable_sort(medians.begin(), medians.end(),
                   [](const auto &a, const auto &b) { return a.first > b.first; });
  for (size_t k = 0; k < medians.size() && k < 3; ++k) s.Slowest += char(medians[k].second);
  std::vector<uint8_t> misses;
  for (uint8_t c : order)
    if (missed.count(c)) misses.push_back(c);
  std::stable_sort(misses.begin(), misses.end(),
                   [&](uint8_t a, uint8_t b) { return missed[a] > missed[b]; });
  for (size_t k = 0; k < misses.size() && k < 3; ++k) s.MostMissed += char(misses[k]);
  return s;
}
