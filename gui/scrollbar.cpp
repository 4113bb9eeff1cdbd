/*
 * Turns arrow commands, keys, track presses and thumb drags into changes of one Position, then
 * marks the bar for repainting and tells the owner. A press on the track starts a modal loop from
 * inside the mouse handler, and PressMode tells that loop's timer and mouse events whether to page
 * on or drag. Painting and hit testing share one geometry: 16 pixels at each end for an arrow, and
 * a thumb travel of the track less 16.
 */
#include "gui/scrollbar.h"

#include "gfx/draw.h"
#include "gfx/sprite.h"
#include "gui/keyboard.h"
#include "gui/window.h"
#include "platform/platform.h"
#include "support/mouse.h"

#include <algorithm>

namespace {

constexpr int16_t Thickness = 16;
constexpr uint8_t DarkEdge = 8, LightEdge = 15;

// Rectangle ends are inclusive, hence the - 1: a vertical bar at x = 10 covers columns 10 to 25.
NRect BarBounds(int16_t x, int16_t y, int16_t length, bool vertical) {
  return vertical ? MakeRect(x, y, int16_t(x + Thickness - 1), int16_t(y + length - 1))
                  : MakeRect(x, y, int16_t(x + length - 1), int16_t(y + Thickness - 1));
}

NIconButton *NewArrow(int image, uint16_t code, int16_t x, int16_t y, uint8_t growMode) {
  auto *arrow = new NIconButton(GuiImages[image], code, x, y);
  arrow->GrowMode = growMode;
  arrow->AutoRepeat = true;
  return arrow;
}

} // namespace

NScrollBar::NScrollBar(int16_t x, int16_t y, int16_t length, int16_t max, bool vertical,
                       uint16_t command)
    : NView(BarBounds(x, y, length, vertical)), Command(command), Vertical(vertical), Max(max) {
  int16_t far = int16_t(length - Thickness);
  if (vertical) {
    // Without gmStretchX the bar moves with its owner's right edge; with gmStretchY it keeps its
    // top and lengthens with the bottom edge.
    GrowMode = gmStretchY | gmFollowRight | gmFollowBottom;
    Insert(NewArrow(ArrowUpImage, cmArrowFirst, 0, 0, gmStretchX | gmStretchY));
    Insert(NewArrow(ArrowDownImage, cmArrowSecond, 0, far, gmStretchX | gmFollowBottom));
  } else {
    GrowMode = gmStretchX | gmFollowRight | gmFollowBottom;
    Insert(NewArrow(ArrowLeftImage, cmArrowFirst, 0, 0, gmStretchX | gmStretchY));
    Insert(NewArrow(ArrowRightImage, cmArrowSecond, far, 0, gmStretchY | gmFollowRight));
  }
}

int16_t NScrollBar::TrackLength() const {
  return int16_t((Vertical ? Bounds.Height() : Bounds.Width()) - 2 * Thickness);
}

void NScrollBar::Draw() {
  int16_t l = TrackLength();
  int16_t thumb = 0;
  // The track starts at 16 and its edge line takes one pixel, hence 17. With length 200, l is 168:
  // Position 50 of 100 gives 152 * 50 / 100 + 17 = 93.
  if (Max > 0) thumb = int16_t(int32_t(l - 16) * Position / Max + 17);
  const uint8_t *image = GuiImages[ThumbImage];
  if (Vertical) {
    DrawVLine(0, 16, int16_t(l + 14), SolidLine, DarkEdge);
    DrawHLine(0, 16, 14, SolidLine, DarkEdge);
    DrawVLine(15, 16, int16_t(l + 14), SolidLine, LightEdge);
    DrawHLine(0, int16_t(l + 15), 15, SolidLine, LightEdge);
    FillRect(1, 17, 14, int16_t(l + 14), SolidFill, Colour);
    if (Max > 0 && image) PutImage(1, thumb, 0, image);
  } else {
    DrawVLine(16, 0, 15, SolidLine, DarkEdge);
    DrawHLine(16, 0, int16_t(l + 14), SolidLine, DarkEdge);
    DrawVLine(int16_t(l + 15), 0, 15, SolidLine, LightEdge);
    DrawHLine(16, 15, int16_t(l + 14), SolidLine, LightEdge);
    FillRect(17, 1, int16_t(l + 14), 14, SolidFill, 7);
    if (Max > 0 && image) PutImage(thumb, 1, 0, image);
  }
}

uint8_t NScrollBar::TabStop() const {
  return tsStop;
}

bool NScrollBar::KeyAction(uint16_t key) {
  int32_t p;
  switch (key) {
  case kbUp:
  case kbLeft: p = Position - Step; break;
  case kbDown:
  case kbRight: p = Position + Step; break;
  case kbPageUp: p = Position - Page; break;
  case kbPageDown: p = Position + Page; break;
  case kbHome: p = 0; break;
  case kbEnd: p = Max; break;
  default: return false;
  }
  // An inert track (Max 0 or less) moves nothing, as its arrows do.
  p = std::clamp<int32_t>(p, 0, std::max<int16_t>(Max, 0));
  // A key that changes nothing, such as Home at 0, is still used up but causes no repaint and no
  // report.
  if (p != Position) {
    Position = int16_t(p);
    State |= sfRedraw;
    Notify();
  }
  return true;
}

// Dots along the inside of the track.
void NScrollBar::DrawFocusMark() {
  int16_t l = TrackLength();
  if (Vertical)
    DrawRect(1, 17, 14, int16_t(l + 14), 5, 0);
  else
    DrawRect(17, 1, int16_t(l + 14), 14, 5, 0);
}

// Const for the bar only: the global drawing origin and clip are changed and not put back. A
// visible part too short for both arrows leaves a reversed rectangle, which no pointer position
// can hit.
NScrollBar::NTrackTest NScrollBar::TrackTest() const {
  // The visible part of the track: the bar's clip rectangle without the arrows.
  SetDrawContext(this);
  NClipState &c = ClipState;
  if (Vertical) {
    c.ClipY1 = int16_t(c.ClipY1 + Thickness);
    c.ClipY2 = int16_t(c.ClipY2 - Thickness);
  } else {
    c.ClipX1 = int16_t(c.ClipX1 + Thickness);
    c.ClipX2 = int16_t(c.ClipX2 - Thickness);
  }
  NTrackTest t;
  // Measured from the track's own start (not the screen-clipped one), so the thumb
  // stays under the pointer also when the bar reaches over a screen edge.
  int16_t start = int16_t((Vertical ? AbsoluteY() : AbsoluteX()) + Thickness);
  t.MouseOff = int16_t((Vertical ? MouseY : MouseX) - start);
  t.Span = int16_t(TrackLength() - 16);
  t.Hit = c.ClipX1 <= MouseX && MouseX <= c.ClipX2 && c.ClipY1 <= MouseY && MouseY <= c.ClipY2 &&
          (MouseButtons & PlatLeftButton);
  return t;
}

void NScrollBar::Notify() {
  // The owner gets only Command and reads Position itself, so Position must be set before this
  // call.
  if (Owner) Owner->HandleEvent(evNotify, Command);
}

int16_t NScrollBar::PositionAt(int16_t mouseOff, int16_t span) const {
  // A track shorter than the thumb has no range of travel: the thumb stays at 0.
  if (span <= 0) return 0;
  // Subtracting 8 centres the thumb on the pointer: offset 84 with span 152 and Max 100 gives 76 *
  // 100 / 152 = 50.
  int32_t p = int32_t(mouseOff - 8) * Max / span;
  return int16_t(std::clamp<int32_t>(p, 0, Max));
}

int16_t NScrollBar::PositionUnderPointer() const {
  const NTrackTest t = TrackTest();
  return PositionAt(t.MouseOff, t.Span);
}

void NScrollBar::PageAgain() {
  // The direction stays as the press set it. The last step is cut short, so 95 goes to 100 when
  // Max is 100; after that nothing is repainted or reported.
  if (PressMode == pmPageBack && Position > 0) {
    Position = int16_t(std::max(0, Position - Page));
  } else if (PressMode == pmPageForward && Position < Max) {
    Position = int16_t(std::min<int32_t>(Max, Position + Page));
  } else {
    return;
  }
  State |= sfRedraw;
  Notify();
}

void NScrollBar::SetMax(int16_t n) {
  Max = n;
  if (Position > n) {
    Position = n;
    Notify();
  }
  // Needed even when Position stays, because the thumb's place depends on Max too.
  State |= sfRedraw;
}

void NScrollBar::HandleEvent(uint16_t kind, uint16_t data) {
  if (kind == evCommand && data == cmArrowFirst) {
    if (Position > 0) {
      Position = int16_t(Position - Step);
      State |= sfRedraw;
      Notify();
    }
  } else if (kind == evCommand && data == cmArrowSecond) {
    if (Position < Max) {
      Position = int16_t(Position + Step);
      State |= sfRedraw;
      Notify();
    }
  } else if (kind == evMouse && data == mbLeftDown && Max > 0) {
    NTrackTest t = TrackTest();
    if (!t.Hit) {
      NView::HandleEvent(kind, data);
      return;
    }
    // Same scale as MouseOff, from the track's start. With span 152 and Position 50 of 100 the
    // thumb is at 76: offsets 76 to 91 grab it, smaller ones page back, larger ones page forward.
    int16_t thumb = int16_t(int32_t(Position) * t.Span / Max);
    if (t.MouseOff < thumb) {
      if (Position > 0) {
        Position = int16_t(std::max(0, Position - Page));
        State |= sfRedraw;
        Notify();
        PressMode = pmPageBack;
      }
    } else if (t.MouseOff >= thumb + 16) {
      if (Position < Max) {
        Position = int16_t(std::min<int32_t>(Max, Position + Page));
        State |= sfRedraw;
        Notify();
        PressMode = pmPageForward;
      }
    } else {
      // The owner is not told of this jump here; the release reports the final position in any
      // case.
      Position = PositionAt(t.MouseOff, t.Span);
      State |= sfRedraw;
      PressMode = pmDragThumb;
    }
    FirstDelay = true;
    // Returns only when the paging or dragging is over, as the loop runs inside this handler.
    Execute();
  } else if (kind == evMouse && PressMode == pmDragThumb) {
    NTrackTest t = TrackTest();
    // These are the limits TrackTest has just set, so nothing may change the clip before they are
    // used below.
    const NClipState &c = ClipState;
    if (data & mbMoved) {
      int16_t old = Position;
      Position = PositionAt(t.MouseOff, t.Span);
      // Keep the pointer on the bar's centre line and inside the track, so only
      // movement along the axis counts.
      if (Vertical)
        SetMousePos(int16_t(c.ClipX1 + 8),
                    std::max<int16_t>(int16_t(c.ClipY1 + 8),
                                      std::min<int16_t>(int16_t(c.ClipY2 - 7), MouseY)));
      else
        SetMousePos(std::max<int16_t>(int16_t(c.ClipX1 + 8),
                                      std::min<int16_t>(int16_t(c.ClipX2 - 7), MouseX)),
                    int16_t(c.ClipY1 + 8));
      State |= sfRedraw;
      if (LiveNotify && Position != old) Notify();
    }
    if (data & mbLeftUp) {
      PressMode = pmIdle;
      State |= sfEndModal | sfRedraw;
      Notify();
    }
  } else if (kind == evTimer && PressMode < pmDragThumb) {
    if (TrackTest().Hit) {
      if (FirstDelay) {
        // Set here and not at the press, because Execute resets LastTick when it starts. At tick
        // 1000 this stores 1004, so the next timer event comes at 1005 and paging then repeats
        // with each one.
        LastTick = uint16_t(Platform->TickCount() + 4);
        FirstDelay = false;
      } else {
        PageAgain();
      }
    } else {
      // Releasing the button or leaving the track ends paging at the next timer event.
      PressMode = pmIdle;
      State |= sfEndModal;
    }
  } else {
    NView::HandleEvent(kind, data);
  }
}
