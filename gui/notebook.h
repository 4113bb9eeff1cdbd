// The tabbed page container: one of several pages at a time under a row of tab
// headers. Only the current page's views are children of the notebook; the other
// pages' views wait in their tabs (already owned by the notebook), so switching
// tabs builds nothing and keeps every page's state. Each page's views are recorded
// in one place only: the shown page's in the notebook's Children, every other
// page's in its tab's Pages.
#pragma once

#include "gui/view.h"

#include <cstdint>
#include <string>

// Layout rules for the tab headers (TabLayout). The program uses 0: headers of
// natural width side by side.
constexpr uint16_t tlSameWidth = 1; // every header as wide as the widest (or MinTabWidth)
constexpr uint16_t tlFixedStep = 2; // headers start every TabStep pixels
constexpr uint16_t tlFitWidth = 4;  // TabStep chosen so the row fits the notebook
constexpr uint16_t tlStretch = 8;   // each header reaches the start of the next

// One tab: a plain record, owned by its notebook.
struct NTab {
  std::string Title;
  uint8_t TabColour = 7; // header and page area when current
  uint8_t TextColour = 0;
  uint8_t DarkEdge = 8;   // top and left edges
  uint8_t LightEdge = 15; // right edge
  // First view of the page while the tab is not shown (the others follow along
  // Next); nil while it is shown, its views being the notebook's Children then.
  // NNotebook::PageViews finds them in either place.
  NView *Pages = nullptr;
  NTab *NextTab = nullptr;
  NTab *PrevTab = nullptr;
  int16_t TabX = 0, TabY = 0; // header's top-left, notebook coordinates
  int16_t TabWidth = 0;
};

// Makes a tab in front of next (which may be nullptr): lists are built from the
// last tab to the first.
NTab *NewTab(const std::string &title, NView *pages, uint8_t colour, NTab *next);

class NNotebook : public NView {
public:
  // A notebook always gets at least one tab.
  NNotebook(const NRect &bounds, uint16_t tabLayout, int16_t minTabWidth, int16_t tabStep,
            NTab *tabs);
  // Destroys every tab with every view of its page.
  ~NNotebook() override;
  void Draw() override;
  // A left press on another tab's header makes it current.
  void HandleEvent(uint16_t kind, uint16_t data) override;
  // Moves and resizes the notebook only; the first tab becomes current again.
  void SetBounds(int16_t dx, int16_t dy, int16_t dw, int16_t dh) override;
  // A stop of its own (before the views of the page shown): with the keyboard's
  // focus, Left and Right show the previous and next tab, as a click on its header.
  uint8_t TabStop() const override;
  bool KeyAction(uint16_t key) override;
  void DrawFocusMark() override;

  // Installs and lays out a list of tabs (nullptr: only makes the first tab current again).
  void SetTabs(NTab *tabs);
  // The first view of t's page, shown or not.
  NView *PageViews(const NTab *t) const;

  uint16_t TabLayout;
  int16_t MinTabWidth;
  int16_t TabStep;
  uint8_t BackColour = 7;
  NTab *Tabs = nullptr;
  NTab *CurrentTab = nullptr;

private:
  void DisposeTabs();
  void DrawHeader(const NTab &t) const;
  // Puts the shown page's views back into their tab and shows t's instead.
  void Show(NTab *t);
  void SwitchTo(NTab *t);
};
