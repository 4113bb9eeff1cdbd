/*
 * Tests NCollection, a list of string items with a bounded capacity, and NNumberCollection, which
 * compares its items by numeric value. The fixture points the global FatalErrorHook at
 * RecordFatal, so a refused call returns to the test and leaves an entry in Reports. A test then
 * compares that list with the expected messages and reads the contents back through Strings to see
 * that a refused call changed nothing. The death test needs the real console reporter, so it stays
 * outside the fixture and sets the hook itself.
 */
#include "support/collection.h"

#include <gtest/gtest.h>

#include <memory>

#include "support/utils.h"

namespace {

// Records fatal errors instead of ending the program.
struct Reported {
  std::string Message;
  bool Halt;
};
// Global because the hook is a free function with no fixture to write to; SetUp has to empty it
// for each test.
std::vector<Reported> Reports;
// Returns even when halt is true, so the collection's method runs on after reporting.
void RecordFatal(const std::string &message, bool halt) {
  Reports.push_back({message, halt});
}

class CollectionTest : public testing::Test {
protected:
  void SetUp() override {
    Reports.clear();
    FatalErrorHook = RecordFatal;
  }
  // The hook outlives the fixture, so the console reporter goes back in for whatever test runs
  // next.
  void TearDown() override { FatalErrorHook = ConsoleFatalError; }

  // Reads through StringAt, so a null item comes out as "" and looks like an empty string. Where
  // the difference matters, ask ItemAt.
  static std::vector<std::string> Strings(const NCollection &c) {
    std::vector<std::string> result;
    for (int i = 0; i < c.Count(); ++i) result.push_back(c.StringAt(i));
    return result;
  }
  static void Fill(NCollection &c, std::initializer_list<const char *> items) {
    for (const char *s : items) c.AddString(s);
  }
};

// The literal is split because a hex escape takes every hex digit that follows: with the "b"
// attached, \x81 would read as \x81b.
const std::string IndexMessage = "Bereichs\x81"
                                 "berschreitung im Objekt \"NCollection\"\r\nIndex: ";
const std::string OverflowMessage = "\x9A"
                                    "berlauf im Objekt \"NCollection\"\r\nGeforderte Gr\x94sse: ";

} // namespace

TEST_F(CollectionTest, OverflowIsReportedWithTheCapacity) {
  NCollection c(2);
  Fill(c, {"a", "b"});
  EXPECT_TRUE(Reports.empty());
  // The collection has no growth step, so a third item in two places is refused: one report naming
  // the capacity 2, and "c" is dropped.
  c.AddString("c");
  ASSERT_EQ(Reports.size(), 1u);
  EXPECT_EQ(Reports[0].Message, OverflowMessage + "2");
  EXPECT_TRUE(Reports[0].Halt);
  EXPECT_EQ(Strings(c), (std::vector<std::string>{"a", "b"}));
}

TEST_F(CollectionTest, IndexErrorsNameTheIndex) {
  NCollection c(4);
  Fill(c, {"x", "y"});
  EXPECT_EQ(c.ItemAt(-1), nullptr);
  EXPECT_EQ(c.ItemAt(2), nullptr);
  // With two items, index 2 would still be valid here as an append; 3 is the first index refused.
  c.InsertItemAt(3, nullptr);
  c.FreeItemAt(5);
  // Index 0 is valid, so the report has to name the other one, 2.
  c.Exchange(0, 2);
  ASSERT_EQ(Reports.size(), 5u);
  EXPECT_EQ(Reports[0].Message, IndexMessage + "-1");
  EXPECT_EQ(Reports[1].Message, IndexMessage + "2");
  EXPECT_EQ(Reports[2].Message, IndexMessage + "3");
  EXPECT_EQ(Reports[3].Message, IndexMessage + "5");
  EXPECT_EQ(Reports[4].Message, IndexMessage + "2");
  EXPECT_EQ(Strings(c), (std::vector<std::string>{"x", "y"}));
}

TEST_F(CollectionTest, OtherErrorsUseTheGenericMessage) {
  // The using-declaration makes ReportError callable from the test, which can then pass a code
  // that is neither an overflow nor an index error.
  struct Exposed : NCollection {
    using NCollection::NCollection;
    using NCollection::ReportError;
  } c(1);
  c.ReportError(-7, -3);
  ASSERT_EQ(Reports.size(), 1u);
  EXPECT_EQ(Reports[0].Message, "Fehler im Objekt \"NCollection\"\r\nFehlernummer: -7  Info: -3");
}

TEST(CollectionDeathTest, OverflowEndsTheProgramWithTheConsoleReporter) {
  FatalErrorHook = ConsoleFatalError;
  NCollection c(2);
  c.AddString("a");
  c.AddString("b");
  // The statement runs in a child process, so the exit does not end the test run.
  EXPECT_EXIT(c.AddString("c"), testing::ExitedWithCode(1), "");
}

TEST_F(CollectionTest, InsertingAtCountAppendsAndInsertingShiftsUp) {
  NCollection c(5);
  Fill(c, {"a", "c"});
  // From a c, the steps give a c d, then a b c d, then _ a b c d, which exactly fills the capacity
  // of 5.
  c.InsertString(c.Count(), "d");
  c.InsertString(1, "b");
  c.InsertString(0, "_");
  EXPECT_EQ(Strings(c), (std::vector<std::string>{"_", "a", "b", "c", "d"}));
  EXPECT_TRUE(Reports.empty());
}

TEST_F(CollectionTest, RemovingPuttingAndFinding) {
  NCollection c(4);
  Fill(c, {"a", "b", "c"});
  NItem b = c.ItemAt(1);
  EXPECT_EQ(c.IndexOfItem(b), 1);
  std::unique_ptr<std::string> taken(c.RemoveItemAt(1)); // not freed: the test owns it now
  EXPECT_EQ(taken.get(), b);
  EXPECT_EQ(*taken, "b");
  EXPECT_EQ(c.IndexOfItem(b), -1);
  EXPECT_EQ(Strings(c), (std::vector<std::string>{"a", "c"}));

  std::unique_ptr<std::string> old(c.ItemAt(0)); // PutItemAt does not free the old item
  // Releasing the pointer hands the string back to the collection, so it has one owner again.
  c.PutItemAt(0, taken.release());
  EXPECT_EQ(*old, "a");
  // Null is a valid item: it counts as an entry and reads as "".
  c.AppendItem(nullptr);
  EXPECT_EQ(Strings(c), (std::vector<std::string>{"b", "c", ""}));
  EXPECT_EQ(c.IndexOfString("c"), 1);
  EXPECT_EQ(c.IndexOfString("a"), -1);
  c.FreeItemAt(0);
  EXPECT_EQ(Strings(c), (std::vector<std::string>{"c", ""}));
  EXPECT_TRUE(Reports.empty());
}

TEST_F(CollectionTest, FreeAllItemsKeepsTheCapacity) {
  NCollection c(3);
  Fill(c, {"a", "b", "c"});
  c.FreeAllItems();
  EXPECT_EQ(c.Count(), 0);
  EXPECT_EQ(c.Capacity(), 3);
  // Without a growth step, these three would cause an overflow report if the capacity had shrunk
  // with the count.
  Fill(c, {"d", "e", "f"});
  EXPECT_EQ(c.Count(), 3);
  EXPECT_TRUE(Reports.empty());
}

TEST_F(CollectionTest, CapacityIsBoundedAndGrowsOnlyWithGrowBy) {
  NCollection c(2);
  Fill(c, {"a", "b"});
  c.SetCapacity(1); // never below the count
  EXPECT_EQ(c.Capacity(), 2);
  c.SetCapacity(100000);
  EXPECT_EQ(c.Capacity(), NCollection::MaxCapacity);

  // Starts with one place and grows by two: "b" raises the capacity to 3 and "d" raises it to 5.
  NCollection growing(1, 2);
  Fill(growing, {"a", "b", "c", "d"});
  EXPECT_EQ(growing.Count(), 4);
  EXPECT_EQ(growing.Capacity(), 5);
  EXPECT_TRUE(Reports.empty());
}

TEST_F(CollectionTest, StringsAreCutTo255Characters) {
  NCollection c(1);
  c.AddString(std::string(300, 'q'));
  EXPECT_EQ(c.StringAt(0), std::string(255, 'q'));
}

TEST_F(CollectionTest, CompareItemsOrdersByCodeAndPutsNilLast) {
  NCollection c(1);
  // The two empty strings are separate objects, so their result of 0 must come from the contents
  // and not from equal pointers. Code 0x84 is 132 and sorts after "b" (98); as a signed char it
  // would be negative and sort before it.
  const std::string abc = "abc", abcd = "abcd", empty1, empty2, b = "b", umlaut = "\x84";
  struct Case {
    const std::string *a;
    const std::string *b;
    int result;
  } cases[] = {
      {&abc, &abcd, -1},     {&abcd, &abc, 1},   {&empty1, &empty2, 0},
      {&abc, &abc, 0},       {&b, &abcd, 1},     {&umlaut, &b, 1}, // CP437 codes compare unsigned
      {nullptr, nullptr, 0}, {nullptr, &abc, 1}, {&abc, nullptr, -1},
  };
  for (const Case &k : cases)
    EXPECT_EQ(c.CompareItems(k.a, k.b), k.result)
        << (k.a ? *k.a : "nil") << " vs " << (k.b ? *k.b : "nil");
}

TEST_F(CollectionTest, SortIsAscendingAndStable) {
  NCollection c(8);
  Fill(c, {"b", "a", "b", "c"});
  // Both "b" strings read the same, so only the pointer can show which came first after sorting.
  NItem firstB = c.ItemAt(0);
  c.Sort();
  EXPECT_EQ(Strings(c), (std::vector<std::string>{"a", "b", "b", "c"}));
  EXPECT_EQ(c.ItemAt(1), firstB); // equal items keep their order

  NCollection withNil(4);
  withNil.AppendItem(nullptr);
  Fill(withNil, {"z", "y"});
  withNil.Sort();
  EXPECT_EQ(withNil.StringAt(0), "y");
  EXPECT_EQ(withNil.ItemAt(2), nullptr);

  NCollection none(2), one(2);
  none.Sort();
  Fill(one, {"x"});
  one.Sort();
  EXPECT_EQ(none.Count(), 0);
  EXPECT_EQ(Strings(one), (std::vector<std::string>{"x"}));
  EXPECT_TRUE(Reports.empty());
}

TEST_F(CollectionTest, NumberCollectionsOrderByValue) {
  NCollection text(3);
  NNumberCollection numbers(3);
  Fill(text, {"100", "25", "5"});
  Fill(numbers, {"100", "25", "5"});
  text.Sort();
  numbers.Sort();
  // As text the order is decided by the first character, 1 before 2 before 5, so this input is
  // already sorted.
  EXPECT_EQ(Strings(text), (std::vector<std::string>{"100", "25", "5"}));
  EXPECT_EQ(Strings(numbers), (std::vector<std::string>{"5", "25", "100"}));

  NNumberCollection n(6);
  Fill(n, {"7", "-32768", "  12", "x1", "+3", "40000"});
  // The search uses the collection's own comparison, so "07" finds "7" by value.
  EXPECT_EQ(n.IndexOfString("07"), 0);
  EXPECT_EQ(n.IndexOfString("12"), 2); // leading blanks skipped
  // "40000" at index 5 also counts as 0; the search returns the first match, "x1".
  EXPECT_EQ(n.IndexOfString("0"), 3);  // not a number: 0
  EXPECT_EQ(n.IndexOfString("3"), 4);
  const std::string zero = "0", minus = "-1";
  EXPECT_EQ(n.CompareItems(n.ItemAt(5), &zero), 0); // beyond 16 bits: not a valid number
  EXPECT_EQ(n.CompareItems(n.ItemAt(1), &minus), -1);
  EXPECT_EQ(n.CompareItems(nullptr, &zero), 1);
}
