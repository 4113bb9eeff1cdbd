#include "gui/notebook.h"

#include "control_fixture.h"
#include "gui/inputline.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// A page view that counts its destruction.
class NCountedPage : public NRecorder {
public:
  NCountedPage(const NRect &r, int *gone) : NRecorder(r), Gone(gone) {}
  ~NCountedPage() override { ++*Gone; }
  int *Gone;
};

class NotebookTest : public ControlTest {
protected:
  void SetUp() override {
    ControlTest::SetUp();
    Root = std::make_unique<NView>(MakeRect(0, 0, 319, 199));
  }
  void TearDown() override {
    Root.reset();
    ControlTest::TearDown();
  }
  // A page view filling the page area of a notebook of the given size.
  NCountedPage *Page(int16_t w = 200, int16_t h = 100) {
    return new NCountedPage(MakeRect(2, 17, int16_t(w - 3), int16_t(h - 3)), &Gone);
  }
  // Three tabs whose titles are the given widths (in the test font), one page each.
  NNotebook *Book(std::vector<int> titleWidths, uint16_t layout = 0, int16_t minWidth = 0,
                  NRect bounds = MakeRect(10, 10, 209, 109)) {
    NTab *tabs = nullptr;
    Made.assign(titleWidths.size(), nullptr);
    for (size_t i = titleWidths.size(); i-- > 0;)
      tabs = NewTab(TextOfWidth(titleWidths[i]), Made[i] = Page(bounds.Width(), bounds.Height()), 7,
                    tabs);
    auto *nb = new NNotebook(bounds, layout, minWidth, 0, tabs);
    Root->Insert(nb);
    return nb;
  }
  static std::vector<NTab *> TabsOf(const NNotebook *nb) {
    std::vector<NTab *> v;
    for (NTab *t = nb->Tabs; t; t = t->NextTab) v.push_back(t);
    return v;
  }
  void PressAt(NNotebook *nb, int16_t x, int16_t y) {
    PointerAt(x, y, PlatLeftButton);
    nb->HandleEvent(evMouse, mbLeftDown);
    PointerAt(x, y, 0);
  }

  std::unique_ptr<NView> Root;
  std::vector<NCountedPage *> Made; // the pages of the last Book, in tab order
  int Gone = 0;
};

TEST_F(NotebookTest, HeadersAreLaidOutByTheirLayoutRules) {
  struct Case {
    std::vector<int> titles;
    uint16_t layout;
    int16_t minWidth;
    int16_t width; // of the notebook
    std::vector<int16_t> x, w;
    int16_t step;
  };
  const Case cases[] = {
      // Natural widths side by side from column 1.
      {{40, 20, 30}, 0, 0, 200, {1, 47, 73}, {46, 26, 36}, 0},
      {{40, 20, 30}, 0, 30, 200, {1, 47, 77}, {46, 30, 36}, 0},
      // All as wide as the widest, or as MinTabWidth when that is set.
      {{40, 20, 30}, tlSameWidth, 0, 200, {1, 47, 93}, {46, 46, 46}, 0},
      {{40, 20, 30}, tlSameWidth, 20, 200, {1, 21, 41}, {20, 20, 20}, 0},
      // Overlapping so that three headers of 150 pixels fit 120: (150 + 2 - 120) div 2 + 1.
      {{44, 44, 44}, tlFitWidth, 0, 120, {1, 34, 67}, {50, 50, 50}, 17},
      // Starting every TabStep pixels so that the last ends at the right edge.
      {{14, 14, 14}, tlFixedStep | tlFitWidth, 0, 120, {1, 50, 99}, {20, 20, 20}, 49},
      // Stretched to the next header, the last to the right edge.
      {{40, 20, 30}, tlStretch, 0, 200, {1, 47, 73}, {46, 26, 126}, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << "layout " << c.layout << " min " << c.minWidth);
    NNotebook *nb = Book(c.titles, c.layout, c.minWidth, MakeRect(0, 0, int16_t(c.width - 1), 99));
    std::vector<NTab *> tabs = TabsOf(nb);
    ASSERT_EQ(tabs.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
      EXPECT_EQ(tabs[i]->TabX, c.x[i]) << i;
      EXPECT_EQ(tabs[i]->TabY, 0);
      EXPECT_EQ(tabs[i]->TabWidth, c.w[i]) << i;
    }
    EXPECT_EQ(nb->TabStep, c.step);
    EXPECT_EQ(nb->CurrentTab, tabs[0]);
    EXPECT_EQ(nb->Children, Made[0]);
    delete nb;
  }
}

TEST_F(NotebookTest, APressOnAnotherHeaderShowsItsPageAndLeavesTheOldOneUnfocused) {
  NNotebook *nb = Book({40, 20, 30}); // headers at 11, 57, 83 on the screen
  std::vector<NTab *> tabs = TabsOf(nb);
  NRecorder *oldPage = Made[0];
  std::string text = "60";
  auto *line = new NInputLine(MakeRect(5, 5, 80, 20), 5, &text, true, 42);
  oldPage->Insert(line); // focuses it within the page
  line->Focus();         // and the page within the notebook
  ASSERT_EQ(nb->Current, oldPage);
  nb->State &= ~sfRedraw;

  PressAt(nb, 60, 15);
  EXPECT_EQ(nb->CurrentTab, tabs[1]);
  EXPECT_EQ(nb->Children, Made[1]);
  EXPECT_EQ(nb->Current, nullptr);
  EXPECT_EQ(oldPage->Current, nullptr);
  EXPECT_TRUE(nb->State & sfRedraw);
  // The line being edited on the page that was left reported its value.
  EXPECT_EQ(oldPage->Of(evNotify), std::vector<uint16_t>{42});
  // The page's views are not moved into the new page and still belong to the notebook.
  EXPECT_EQ(oldPage->Owner, nb);

  PressAt(nb, 12, 15); // back: the page keeps what it held
  EXPECT_EQ(nb->Children, oldPage);
  EXPECT_EQ(oldPage->Children, line);
  EXPECT_EQ(text, "60");
}

TEST_F(NotebookTest, PressesInTheHeaderRowThatHitNoOtherHeaderChangeNothing) {
  // A page view reaching into the header row does not get presses there either.
  auto *page = new NRecorder(MakeRect(0, 0, 199, 99));
  NTab *tabs = NewTab(TextOfWidth(40), page, 7, NewTab(TextOfWidth(20), Page(), 7, nullptr));
  auto *nb = new NNotebook(MakeRect(10, 10, 209, 109), 0, 0, 0, tabs);
  Root->Insert(nb);
  for (int16_t x : {11, 30, 56, 84, 150}) { // the current header and the empty row
    SCOPED_TRACE(x);
    PressAt(nb, x, 12);
    EXPECT_EQ(nb->CurrentTab, tabs);
    EXPECT_TRUE(page->Of(evMouse).empty());
  }
  PressAt(nb, 150, 60); // in the page area the press reaches the page
  EXPECT_EQ(page->Of(evMouse), std::vector<uint16_t>{mbLeftDown});
}

TEST_F(NotebookTest, ANotebookReachingLeftOfTheScreenStillHitsItsHeaders) {
  NNotebook *nb = Book({40, 20, 30}, 0, 0, MakeRect(-20, 10, 179, 109));
  std::vector<NTab *> tabs = TabsOf(nb);
  PressAt(nb, 30, 15); // column 50 of the notebook: the second header (47..72)
  EXPECT_EQ(nb->CurrentTab, tabs[1]);
}

TEST_F(NotebookTest, SetBoundsMakesTheFirstTabCurrentAgain) {
  NNotebook *nb = Book({40, 20, 30});
  std::vector<NTab *> tabs = TabsOf(nb);
  PressAt(nb, 90, 15);
  ASSERT_EQ(nb->CurrentTab, tabs[2]);
  nb->SetBounds(5, 5, 20, 0);
  EXPECT_EQ(nb->Bounds.X1, 15);
  EXPECT_EQ(nb->Bounds.Width(), 220);
  EXPECT_EQ(nb->CurrentTab, tabs[0]);
  EXPECT_EQ(nb->Children, Made[0]);
  EXPECT_EQ(tabs[1]->TabX, 47); // the headers are not laid out again
}

TEST_F(NotebookTest, DestroyingTheNotebookDestroysEveryPageOfEveryTab) {
  NNotebook *nb = Book({40, 20, 30});
  PressAt(nb, 60, 15); // the middle page is current
  delete nb;
  EXPECT_EQ(Gone, 3);
  EXPECT_EQ(Root->Children, nullptr);
}

// The shown page's views change like any children: the first one destroyed, one
// inserted into an empty page. Switching away and back shows what is there now, and
// the notebook destroys exactly the views that are left.
TEST_F(NotebookTest, ThePageShownFollowsViewsDestroyedAndInsertedThere) {
  NCountedPage *first = Page(), *second = Page();
  first->Next = second;
  second->Prev = first;
  NTab *tabs = NewTab(TextOfWidth(40), first, 7, NewTab(TextOfWidth(20), nullptr, 7, nullptr));
  auto *nb = new NNotebook(MakeRect(10, 10, 209, 109), 0, 0, 0, tabs);
  Root->Insert(nb);

  delete first;
  EXPECT_EQ(nb->Children, second);
  PressAt(nb, 60, 15); // the empty page
  NCountedPage *added = Page();
  nb->Insert(added);
  PressAt(nb, 12, 15);
  EXPECT_EQ(nb->Children, second);
  EXPECT_EQ(second->Next, nullptr);
  EXPECT_EQ(second->Owner, nb);
  PressAt(nb, 60, 15);
  EXPECT_EQ(nb->Children, added);
  EXPECT_EQ(added->Next, nullptr);
  EXPECT_EQ(nb->PageViews(tabs), second);
  EXPECT_EQ(Gone, 1);
  delete nb;
  EXPECT_EQ(Gone, 3);
}

TEST_F(NotebookTest, ATitleLongerThanItsHeaderIsCutBeforeTheHeadersEdge) {
  // Headers 20 wide; titles 40 wide. The notebook is repainted in pieces around a
  // view over its left part: the cut must still follow each header.
  NNotebook *nb = Book({40, 40}, tlSameWidth, 20);
  auto *cover = new NView(MakeRect(10, 10, 25, 60));
  Root->Insert(cover);
  RedrawView(nb);
  // The second header spans screen columns 31..50; its title starts at 34 and is
  // cut after column 48, before the header's last two columns.
  EXPECT_EQ(Pixel(48, 15), 0);
  EXPECT_EQ(CountColour(49, 11, 120, 24, 0), 0);
  // The current header (the first) covers the frame line under it; the other one
  // does not.
  EXPECT_EQ(Pixel(28, 24), 7);
  EXPECT_EQ(Pixel(40, 24), 8);
}

} // namespace
