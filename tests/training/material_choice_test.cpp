// The practice material chosen in the random-groups and text-practice windows with
// the extensions on: what is sent, how the test is recorded and the note of its
// material in the side file.
#include "app/extras.h"
#include "gui/numberfield.h"
#include "material/qso.h"
#include "stats/sidefile.h"
#include "training/grouptraining.h"
#include "training/materialchoice.h"
#include "training/solutionwindow.h"
#include "training/texttraining.h"
#include "training/training.h"
#include "training_fixture.h"

#include <regex>
#include <sstream>

namespace {

// Splits at any whitespace, so runs of blanks or line ends give no empty words, and an empty text
// gives an empty list.
std::vector<std::string> Words(const std::string &text) {
  std::vector<std::string> words;
  std::istringstream in(text);
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

// The extensions switch and the side records outlive a single test, so the fixture sets both
// before each test and puts them back afterwards. Tests therefore start with the extensions on and
// no notes.
class MaterialChoiceTest : public TrainingTest {
protected:
  void SetUp() override {
    TrainingTest::SetUp();
    SideRecords.clear();
    SwitchExtras(true);
  }
  // Undoes SetUp in reverse: the extensions go off and the records are cleared before the base
  // fixture takes its own state down.
  void TearDown() override {
    SwitchExtras(false);
    SideRecords.clear();
    TrainingTest::TearDown();
  }
  // Presses the box's arrow, drags into its list and releases on the row.
  void ChooseRow(NMaterialBox *box, int row) {
    const NRect list = box->ListBounds();
    const NPoint arrow = Centre(box->Button);
    // Rows count from 0 and begin one pixel below the list's top; the point lies 5 pixels into the
    // row. Row 2 gives Y1 + 1 + 2 * ListRowHeight + 5.
    const NPoint at = {int16_t(list.X1 + 10), int16_t(list.Y1 + 1 + ListRowHeight * row + 5)};
    MoveTo(arrow);
    // The button stays down from the first event to the second, which makes it a drag; the third
    // event releases it on the row. T then moves past the release so that later input cannot
    // overlap the gesture.
    Machine.ScriptMouse(T, arrow.X, arrow.Y, PlatLeftButton);
    Machine.ScriptMouse(T + 100 * Ms, at.X, at.Y, PlatLeftButton);
    Machine.ScriptMouse(T + 200 * Ms, at.X, at.Y, 0);
    T += 300 * Ms;
    Run();
  }
};

TEST_F(MaterialChoiceTest, TheWindowsOfferItOnlyWithTheExtensionsOn) {
  // SetUp has switched the extensions on, so the plain windows need them off before they are
  // opened.
  SwitchExtras(false);
  auto *groups = OpenFromMenu<NGroupTraining>(2);
  ASSERT_NE(groups, nullptr);
  EXPECT_EQ(groups->MaterialBox, nullptr);
  EXPECT_EQ(groups->Bounds.Height(), 110);
  auto *text = OpenFromMenu<NTextTraining>(3);
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->MaterialBox, nullptr);
  EXPECT_EQ(text->OversField, nullptr);
  Restart();
  SwitchExtras(true);
  groups = OpenFromMenu<NGroupTraining>(2);
  ASSERT_NE(groups, nullptr);
  ASSERT_NE(groups->MaterialBox, nullptr);
  EXPECT_EQ(groups->MaterialBox->Chosen(), NMaterial::Characters);
  text = OpenFromMenu<NTextTraining>(3);
  ASSERT_NE(text, nullptr);
  ASSERT_NE(text->MaterialBox, nullptr);
  EXPECT_EQ(text->MaterialBox->Chosen(), NMaterial::Characters);
  // The text file is the material: its controls work, the overs do not.
  EXPECT_TRUE(text->FileLine->State & sfEnabled);
  EXPECT_FALSE(text->OversField->State & sfEnabled);
}

TEST_F(MaterialChoiceTest, GroupsOfCallsOrWordsAreRecordedAsTheClosestKindWithTheirMaterial) {
  struct NCase {
    int Row;
    NMaterial Material;
    uint8_t Kind;
  };
  // A prefix, an optional second part after a slash, then a digit and one to three letters, with
  // an optional suffix. "dl1abc/p" matches as "dl", "1", "abc", "/p", and "oe/dl1abc" matches
  // through the slash in the middle.
  const std::regex call("([a-z]{1,2}|[0-9][a-z]|[a-z][0-9])[0-9]?/?[a-z0-9]*[0-9][a-z]{1,3}"
                        "(/p|/m|/qrp)?");
  // Calls are recorded as groups and words as plain text; the exact material is told apart only by
  // its note, which TestMaterial reads back below.
  for (const NCase &c : {NCase{1, NMaterial::Callsigns, GroupsKind},
                         NCase{2, NMaterial::GermanWords, PlainTextKind + 1},
                         NCase{3, NMaterial::EnglishWords, PlainTextKind + 1},
                         NCase{4, NMaterial::HamWords, PlainTextKind + 1}}) {
    SCOPED_TRACE(int(c.Material));
    Restart();
    SwitchExtras(true);
    CharSet = ""; // the set is not needed for calls and words
    NGroupTraining *w = OpenFromMenu<NGroupTraining>(2);
    ASSERT_NE(w, nullptr);
    Retype(w->GroupCountField, "4");
    ChooseRow(w->MaterialBox, c.Row);
    ASSERT_EQ(w->MaterialBox->Chosen(), c.Material);
    // The group length has no use here, since calls and words bring their own lengths.
    EXPECT_FALSE(w->GroupLenField->State & sfEnabled);
    const uint64_t start = Press(Centre(w->StartButton));
    // Nothing presses the stop button: the four items must end by themselves within these two
    // minutes of scripted time.
    T += 120000 * Ms;
    Run();
    const std::vector<std::string> items = Words(w->GroupText);
    ASSERT_EQ(items.size(), 4u) << w->GroupText;
    if (c.Material == NMaterial::Callsigns) {
      for (const std::string &item : items) EXPECT_TRUE(std::regex_match(item, call)) << item;
    }
    EXPECT_EQ(Heard(start), w->GroupText);
    ASSERT_EQ(TestCount, 1);
    EXPECT_EQ(TestList[0].Kind, c.Kind);
    // Four items have three blanks between them: "der und ist wir" is 15 characters long and
    // counts as 12.
    EXPECT_EQ(TestList[0].Chars, int(w->GroupText.size() - 3)); // all but the blanks
    EXPECT_EQ(TestMaterial(0), c.Material);
    ASSERT_NE(Front<NSolutionWindow>(), nullptr);
    EXPECT_EQ(Front<NSolutionWindow>()->SolutionText, w->GroupText);
  }
}

TEST_F(MaterialChoiceTest, CharactersStayTodaysGroupsWithNoNote) {
  CharSet = "et";
  NGroupTraining *w = OpenFromMenu<NGroupTraining>(2);
  ASSERT_NE(w, nullptr);
  Retype(w->GroupCountField, "2");
  Press(Centre(w->StartButton));
  T += 60000 * Ms;
  Run();
  // Two groups of five and the blank between them: 5 + 1 + 5 = 11.
  EXPECT_EQ(w->GroupText.size(), 11u);
  EXPECT_EQ(w->GroupText.find_first_not_of("et "), std::string::npos);
  ASSERT_EQ(TestCount, 1);
  EXPECT_EQ(TestList[0].Kind, GroupsKind + 5);
  EXPECT_EQ(FindSideRecord(MaterialTag), nullptr);
}

TEST_F(MaterialChoiceTest, AQsoIsSentWithoutAFileAndRecordedAsPlainText) {
  NTextTraining *w = OpenFromMenu<NTextTraining>(3);
  ASSERT_NE(w, nullptr);
  // The rows differ between the windows: row 1 is the QSO here but the callsigns in the groups
  // window.
  ChooseRow(w->MaterialBox, 1);
  ASSERT_EQ(w->MaterialBox->Chosen(), NMaterial::Qso);
  EXPECT_FALSE(w->FileLine->State & sfEnabled);
  EXPECT_FALSE(w->BrowseButton->State & sfEnabled);
  ASSERT_TRUE(w->OversField->State & sfEnabled);
  Retype(w->OversField, "6");
  // No file is named: no message, the QSO sounds; "Abbruch" keeps what was sent.
  const uint64_t start = Press(Centre(w->StartButton));
  T += 20000 * Ms;
  Press(Centre(w->StopButton));
  Run();
  EXPECT_EQ(Front<NMessageBox>(), nullptr);
  const std::vector<std::string> words = Words(w->TextBuf);
  // Each over closes with one of these three words, so their total is the number of overs. TextBuf
  // holds the whole QSO although the run was stopped early.
  EXPECT_EQ(std::count(words.begin(), words.end(), "kn") +
                std::count(words.begin(), words.end(), "k") +
                std::count(words.begin(), words.end(), "sk"),
            6);
  EXPECT_EQ(std::vector<std::string>(words.begin(), words.begin() + 3),
            (std::vector<std::string>{"cq", "cq", "cq"}));
  const std::string heard = Heard(start);
  EXPECT_FALSE(heard.empty());
  // rfind from position 0 can match only at the start, so this asks whether what was heard is a
  // prefix of the text. An empty string would pass too, hence the check before it.
  EXPECT_EQ(w->TextBuf.rfind(heard, 0), 0u) << heard;
  ASSERT_EQ(TestCount, 1);
  EXPECT_EQ(TestList[0].Kind, PlainTextKind + 1);
  EXPECT_GT(TestList[0].Chars, 0);
  // Only the part that was sent counts, so an interrupted run stays below the full length.
  EXPECT_LT(TestList[0].Chars, int(w->TextBuf.size()));
  EXPECT_EQ(TestMaterial(0), NMaterial::Qso);
  // The check confirmed, the next run is another QSO.
  auto *check = Front<NSolutionWindow>();
  ASSERT_NE(check, nullptr);
  Click(ButtonIn(check, cmSolutionOK));
  Run();
  // A copy, because the next start replaces TextBuf.
  const std::string first = w->TextBuf;
  Press(Centre(w->StartButton));
  T += 2000 * Ms;
  Press(Centre(w->StopButton));
  Run();
  EXPECT_NE(w->TextBuf, first);
  EXPECT_EQ(TestCount, 2);
  EXPECT_EQ(TestMaterial(1), NMaterial::Qso);
}

TEST_F(MaterialChoiceTest, TheNoteOfATestIsFoundByItsFiguresNewestFirst) {
  AddTest(60, 20, GroupsKind);
  // LastTestId names the test added last, so each note has to be written before the next AddTest.
  NoteTestMaterial(LastTestId, NMaterial::Callsigns);
  AddTest(60, 20, PlainTextKind + 1);
  NoteTestMaterial(LastTestId, NMaterial::GermanWords);
  AddTest(60, 20, PlainTextKind + 1); // the same figures, another material
  NoteTestMaterial(LastTestId, NMaterial::Qso);
  AddTest(80, 5, GroupsKind + 5); // never noted
  // Three notes of 6 bytes each; the fourth test adds nothing.
  EXPECT_EQ(FindSideRecord(MaterialTag)->size(), 18u);
  EXPECT_EQ(TestMaterial(0), NMaterial::Callsigns);
  EXPECT_EQ(TestMaterial(2), NMaterial::Qso);
  // Tests 1 and 2 share speed, length and kind, so the search from the newest note meets the QSO
  // first and never reaches the German words.
  EXPECT_EQ(TestMaterial(1), NMaterial::Qso); // the newest note of equal figures
  EXPECT_EQ(TestMaterial(3), NMaterial::Characters);
  // An index before or past the list gives the default, as an unnoted test does.
  EXPECT_EQ(TestMaterial(-1), NMaterial::Characters);
  EXPECT_EQ(TestMaterial(4), NMaterial::Characters);
  // A record cut inside a note (a newer version's longer one, or damage) and a
  // material this version does not know.
  struct NCase {
    std::string Record;
    NMaterial Expected;
  };
  // The layout of one note: speed and character count in two bytes each, low byte first, then the
  // kind and the material. These are the figures of test 0.
  const std::string note = {60, 0, 20, 0, char(GroupsKind), 1};
  // The first record has two stray bytes after a whole note, which are ignored. The second matches
  // test 0 but carries the unknown material 0x63, so it falls back to Characters.
  for (const NCase &c : {NCase{note + "\x01\x02", NMaterial::Callsigns},
                         NCase{std::string(note, 0, 5) + "\x63", NMaterial::Characters},
                         NCase{"", NMaterial::Characters}}) {
    PutSideRecord(MaterialTag, c.Record);
    EXPECT_EQ(TestMaterial(0), c.Expected) << c.Record.size();
  }
  // Further notes after a cut one start on a whole note.
  PutSideRecord(MaterialTag, note + "\x01\x02");
  AddTest(90, 7, GroupsKind);
  NoteTestMaterial(LastTestId, NMaterial::Callsigns);
  // The two stray bytes are dropped before the new note is appended: 6 + 6 = 12, not 14.
  EXPECT_EQ(FindSideRecord(MaterialTag)->size(), 12u);
  EXPECT_EQ(TestMaterial(TestCount - 1), NMaterial::Callsigns);
  // A full list keeps the newest MaxTests notes.
  for (int i = 0; i < MaxTests + 10; ++i) {
    // The running character count gives each test figures of its own, so the last lookup can match
    // only the note just written.
    AddTest(100, int16_t(i), GroupsKind);
    NoteTestMaterial(LastTestId, NMaterial::Callsigns);
  }
  // More than MaxTests notes were written by now, so the oldest must have been dropped, in whole
  // notes of 6 bytes.
  EXPECT_EQ(FindSideRecord(MaterialTag)->size(), size_t(MaxTests) * 6);
  EXPECT_EQ(TestMaterial(TestCount - 1), NMaterial::Callsigns);
}

} // namespace
