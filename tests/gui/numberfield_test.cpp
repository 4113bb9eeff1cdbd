#include "gui/numberfield.h"

#include "gui/control_fixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

class NumberFieldTest : public RootTest {
protected:
  NNumberField *Field(int16_t value, int16_t min, int16_t max, int16_t start, int16_t step,
                      int16_t count, uint16_t code) {
    auto *f =
        new NNumberField(MakeRect(200, 10, 274, 25), value, min, max, start, step, count, code);
    Root->Insert(f);
    return f;
  }
  // Opens the field's preset list with the right button at (20, 20) and releases
  // it over entry `entry` (counted from 0; -1: outside the menu).
  void ChooseFromList(NNumberField *f, int entry) {
    PointerAt(20, 20, PlatRightButton);
    int16_t y = entry < 0 ? 5 : int16_t(20 + 5 + 12 * entry + 6);
    int16_t x = entry < 0 ? 300 : 30;
    Machine.ScriptMouse(Machine.Now() + 10000, x, y, PlatRightButton);
    Machine.ScriptMouse(Machine.Now() + 20000, x, y, 0);
    f->RightClick();
  }
};

TEST_F(NumberFieldTest, ValueBoundsNumbersAndFallsBackForTextThatIsNoNumber) {
  struct Case {
    const char *text;
    int16_t min, max, initial, value;
  };
  const Case cases[] = {
      {"999", 5, 300, 30, 300},     {"4", 5, 300, 30, 5},
      {"120", 5, 300, 30, 120},     {"abc", 5, 300, 30, 30},
      {"", 5, 300, 30, 30},         {"   ", 5, 300, 30, 30},
      {"99999", 1, 3000, 30, 3000}, {"  42", 1, 3000, 30, 42},
      {"+7", 1, 10, 5, 7},          {"-5", 1, 10, 5, 1},
      {"12a", 1, 100, 5, 5},        {"1 2", 1, 100, 5, 5},
      {"-", 1, 100, 5, 5},          {"$1F", 1, 100, 5, 31},
      {"$", 1, 100, 5, 5},          {"0", 0, 9, 5, 0},
      {"-0", 0, 9, 5, 0},           {"-99999", -10, 10, 0, -10},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.text);
    NNumberField *f = Field(c.initial, c.min, c.max, 1, 1, 9, 2);
    f->DigitText = c.text;
    EXPECT_EQ(f->Value(), c.value);
    EXPECT_EQ(f->DigitText, std::to_string(c.value)); // the text is rewritten
    delete f;
  }
}

TEST_F(NumberFieldTest, TheFieldStartsWithItsValueAndTakesAtMostFiveCharacters) {
  NNumberField *f = Field(-12, -100, 100, 1, 1, 9, 2);
  EXPECT_EQ(f->DigitText, "-12");
  EXPECT_EQ(f->Text, &f->DigitText);
  f->DigitText.clear();
  f->Focus();
  for (char c : std::string("1234567")) f->HandleEvent(evKey, uint8_t(c));
  EXPECT_EQ(f->DigitText, "12345");
}

TEST_F(NumberFieldTest, ThePresetListSetsTheChosenValueAndNotifiesTheOwner) {
  struct Case {
    int16_t start, step, count; // the list
    int entry;                  // chosen entry, -1 dismissed
    const char *text;           // the field's text afterwards
  };
  // 140 is the fourteenth entry of the speed list; entry 0 of a 0..9 list and a
  // dismissed list leave the text as it was.
  for (Case c : {Case{10, 10, 13, 13, "140"}, Case{10, 10, 13, 0, "10"}, Case{0, 1, 9, 0, "30"},
                 Case{0, 1, 9, 4, "4"}, Case{10, 10, 13, -1, "30"}}) {
    SCOPED_TRACE(c.entry);
    NNumberField *f = Field(30, 5, 300, c.start, c.step, c.count, 2);
    Root->Events.clear();
    ChooseFromList(f, c.entry);
    EXPECT_EQ(f->DigitText, c.text);
    EXPECT_EQ(Root->Of(evNotify), std::vector<uint16_t>{2});
    delete f;
  }
}

} // namespace
