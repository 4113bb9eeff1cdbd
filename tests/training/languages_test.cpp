// The same use of the trainer in German and in English, from the main menu on: a
// memory training with answers, a random-groups test checked and kept, a changed
// speed, a combination saved and a test entered by hand. The statistics file it
// writes does not depend on the language, byte for byte.
#include "app/charpage.h"
#include "app/settingswindow.h"
#include "app/speedpage.h"
#include "gui/inputline.h"
#include "gui/msgbox.h"
#include "gui/notebook.h"
#include "gui/numberfield.h"
#include "stats/statsfile.h"
#include "support/catalogue.h"
#include "support/temp_dir.h"
#include "training/grouptraining.h"
#include "training/memorytraining.h"
#include "training/solutionwindow.h"
#include "training/training.h"
#include "training_fixture.h"

#include <fstream>
#include <iterator>

namespace {

class LanguagesTest : public TrainingTest {
protected:
  void TearDown() override {
    TrainingTest::TearDown();
    SelectLanguage("de");
  }

  // The use, in the language chosen; returns the statistics file it saves.
  std::vector<uint8_t> Use(const std::string &language, std::string &groupsTitle) {
    Restart();
    if (language == "en") {
      EXPECT_EQ(SelectLanguageFromFile("en", ZIRPEL_TEST_LOCALE_DIR "/en/LC_MESSAGES/zirpel.mo"),
                "en");
    }
    // The same phase of the clock's ticks in each run, so that the same answer
    // times give the same reaction times: the tick count repeats its pattern every
    // 32,768 virtual seconds.
    constexpr uint64_t TickPeriod = 32768000 * Ms;
    T = (T / TickPeriod + 1) * TickPeriod;
    CharSet = "etam";

    // Memory training: started, answered (right or wrong, as it comes), stopped.
    auto *memory = OpenFromMenu<NMemoryTraining>(1);
    if (!memory) return {};
    // The run is a loop of its own until "Stop": the whole script first.
    Click(Centre(memory->StartButton));
    for (char c : std::string("etamtema")) {
      T += 700 * Ms;
      Key(uint8_t(c));
    }
    Click(Centre(memory->StopButton));
    Run();
    Click(CloseBox(memory));
    Run();

    // Random groups: two groups of three, copied with two errors and kept.
    auto *groups = OpenFromMenu<NGroupTraining>(2);
    if (!groups) return {};
    groupsTitle = groups->Title;
    Type("\b\b2");
    Retype(groups->GroupLenField, "3");
    Click(Centre(groups->StartButton));
    T += 60000 * Ms;
    Run();
    auto *check = Front<NSolutionWindow>();
    if (!check) {
      ADD_FAILURE() << "no solution window";
      return {};
    }
    Type("2");
    Click(ButtonIn(check, cmSolutionOK));
    Run();
    Click(CloseBox(groups));
    Run();

    // Settings: another speed; a combination of the user's stored beside it.
    auto *settings = OpenFromMenu<NSettingsWindow>(4);
    if (!settings) return {};
    auto *speed =
        dynamic_cast<NSpeedPage *>(settings->Notebook->PageViews(settings->Notebook->Tabs));
    if (!speed) {
      ADD_FAILURE() << "no speed page";
      return {};
    }
    Retype(speed->TempoField, "60");
    Key(13);
    Run();
    EXPECT_EQ(Tempo, 60);
    CharSetNames->AddString("Meine");
    CharSetTexts->AddString(CharSet);
    Click(CloseBox(settings));
    Run();

    EXPECT_EQ(CurrentLanguage(), language);
    EXPECT_GT(AnswerTotal, 0);
    EXPECT_EQ(TestCount, 1);
    EXPECT_EQ(TestList[0].Errors, 2);
    SaveStatistics();
    std::ifstream saved(StatsFileName, std::ios::binary);
    return {std::istreambuf_iterator<char>(saved), {}};
  }

  ScopedTempDir dir{true};
};

} // namespace

TEST_F(LanguagesTest, TheSameUseWritesTheSameStatisticsFileInEitherLanguage) {
  std::string germanTitle, englishTitle;
  const std::vector<uint8_t> german = Use("de", germanTitle);
  const std::vector<uint8_t> english = Use("en", englishTitle);
  // Each ran in its language: the windows' texts differ.
  EXPECT_EQ(germanTitle, "Zeichengruppen \x81"
                         "ben");
  EXPECT_EQ(englishTitle, "Code groups");
  ASSERT_FALSE(german.empty());
  EXPECT_EQ(german, english);
}
