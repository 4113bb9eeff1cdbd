// The scroll bar: a vertical or horizontal bar, 16 pixels thick, that chooses a
// position 0..Max with two auto-repeating arrows (step 1), paging presses on the
// track (step 10, repeating while held) and a draggable thumb. Every change is
// reported to the owner with evNotify and Command; the owner reads Position.
#pragma once

#include "gui/view.h"

#include <cstdint>

// Commands the two arrows send to their bar.
constexpr uint16_t cmArrowFirst = 4097;  // up or left: towards 0
constexpr uint16_t cmArrowSecond = 4098; // down or right: towards Max

// Images of the bar in GuiImages.
constexpr int ArrowUpImage = 0, ArrowDownImage = 1, ArrowLeftImage = 2, ArrowRightImage = 3;
constexpr int ThumbImage = 7;

// What a press on the track is doing (PressMode).
constexpr uint8_t pmIdle = 0, pmPageBack = 1, pmPageForward = 2, pmDragThumb = 3;

class NScrollBar : public NView {
public:
  // length is the bar's extent along its axis; the track is length - 32 pixels.
  NScrollBar(int16_t x, int16_t y, int16_t length, int16_t max, bool vertical, uint16_t command);
  void Draw() override;
  void HandleEvent(uint16_t kind, uint16_t data) override;
  // With the keyboard's focus, the arrows step, Page Up and Page Down page, Home
  // and End go to 0 and Max; each change is told to the owner.
  uint8_t TabStop() const override;
  bool KeyAction(uint16_t key) override;
  void DrawFocusMark() override;
  // Max := n; a position beyond it is clamped and reported to the owner.
  void SetMax(int16_t n);
  // The position whose thumb is centred on the pointer along the bar's axis.
  int16_t PositionUnderPointer() const;

  uint16_t Command;
  bool Vertical;
  int16_t Position = 0;
  int16_t Max;
  uint16_t Step = 1;
  uint16_t Page = 10;
  uint8_t PressMode = pmIdle;
  bool LiveNotify = false; // also report while the thumb is dragged
  bool FirstDelay = false; // the first timer event of a track press only sets the delay

private:
  // Leaves the clip rectangle on the visible part of the track. Hit: the pointer
  // is there with the left button held; MouseOff: the pointer's offset from the
  // track's start; Span: the thumb's range of travel.
  struct NTrackTest {
    bool Hit;
    int16_t MouseOff;
    int16_t Span;
  };
  NTrackTest TrackTest() const;
  void Notify();
  // One paging step in the direction of PressMode.
  void PageAgain();
  // Position under the pointer's centre while it is on the thumb.
  int16_t PositionAt(int16_t mouseOff, int16_t span) const;
  int16_t TrackLength() const;
};
