/*
 * Saves screen rectangles in expanded memory, uses them for modal views and window drags, and
 * draws windows, title bars and icon buttons. The title bar and the icon buttons turn a left press
 * into an evCommand for their owner instead of acting themselves. A drag begins in StartDrag,
 * which saves the owner's area and sets the mouse reference; each DragStep then moves the rubber
 * band until the left button is up, when the summed movement goes to SetBounds. Saving and erasing
 * change the shared ClipState, so code that draws afterwards must set its own clip first.
 */
#include "gui/window.h"

#include "gfx/draw.h"
#include "gfx/font.h"
#include "gfx/sprite.h"
#include "gui/keyboard.h"
#include "gui/toolkit.h"
#include "platform/platform.h"
#include "support/ems.h"
#include "support/mouse.h"

#include <algorithm>

// --- screen buffers ---

// The image lies at the start of the buffer's first page.
static const NImagePtr BufferImage = EmsImagePos(0, 0);

NScreenBuffer::NScreenBuffer(uint16_t pages)
    : EmsHandle(EmsAlloc(pages)), PageCount(static_cast<uint8_t>(pages)) {}

std::unique_ptr<NScreenBuffer> NScreenBuffer::Save(const NRect &r) {
  // Pages for a band of the full screen width and the rectangle's height plus the
  // 4-byte image header.
  uint32_t rows = static_cast<uint32_t>(std::max<int16_t>(r.Height(), 0));
  // Adding 16387 (the 4 header bytes plus 16383) rounds up to whole 16 KB pages at one byte a
  // pixel. With 640 columns and 100 rows, 80387 / 16384 gives 4 pages, enough for the 64004 bytes.
  // Zero rows still give one page.
  auto pages = static_cast<uint16_t>((uint32_t(ScreenWidth) * rows + 16387) / 16384);
  auto buffer = std::make_unique<NScreenBuffer>(pages);
  r.ClipToRect();
  ClipState.DrawOriginX = 0;
  ClipState.DrawOriginY = 0;
  // The position the image is really taken from: a rectangle reaching over the
  // screen edge is saved (and later restored) from its on-screen part only.
  buffer->X = ClipState.ClipX1;
  buffer->Y = ClipState.ClipY1;
  if (buffer->EmsHandle != 0)
    GetImage(ClipState.ClipX1, ClipState.ClipY1, ClipState.ClipX2, ClipState.ClipY2,
             buffer->EmsHandle, BufferImage);
  return buffer;
}

NScreenBuffer::~NScreenBuffer() {
  if (EmsHandle != 0) EmsFree(EmsHandle);
}

void NScreenBuffer::RestoreAt(int16_t dx, int16_t dy) const {
  if (EmsHandle == 0) return;
  // X and Y are screen positions, while PutImage works from the drawing origin; subtracting the
  // origin cancels it. With X 100 and an origin of 30, 70 is passed and the image lands at 100
  // again.
  PutImage(static_cast<int16_t>(dx + X - ClipState.DrawOriginX),
           static_cast<int16_t>(dy + Y - ClipState.DrawOriginY), EmsHandle, BufferImage);
}

// Each strip clips a restore of the whole image, so only the outline's pixels change. The vertical
// strips take the corners, which is why the horizontal ones run from x1 + 1 to x2 - 1. The clip is
// left on the bottom strip.
void EraseFrame(const NScreenBuffer &buffer, int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  const int16_t strips[4][4] = {{x1, y1, x1, y2},
                                {x2, y1, x2, y2},
                                {int16_t(x1 + 1), y1, int16_t(x2 - 1), y1},
                                {int16_t(x1 + 1), y2, int16_t(x2 - 1), y2}};
  for (const auto &s : strips) {
    SetClipRect(s[0], s[1], s[2], s[3]);
    buffer.RestoreAt(0, 0);
  }
}

void ExecuteOnSavedScreen(const NRect &r, const std::function<void()> &loop) {
  // The overlays must be off the screen while it is read, or they would be saved and later put
  // back as part of the picture.
  HideOverlays();
  std::unique_ptr<NScreenBuffer> saved = NScreenBuffer::Save(r);
  ShowOverlays();
  loop();
  HideOverlays();
  // The loop may leave a smaller clip rectangle behind, which would cut off part of the restored
  // image.
  ResetClip();
  saved->RestoreAt(0, 0);
  ShowOverlays();
}

uint16_t ExecuteOnSavedScreen(NView &view) {
  uint16_t ended = 0;
  // Bounds are taken as screen coordinates here, so the view must not be placed relative to an
  // owner.
  ExecuteOnSavedScreen(view.Bounds, [&] { ended = view.Execute(); });
  return ended;
}

// --- window ---

// Gadgets are 16 x 16 and so is the title bar's height.
constexpr int16_t GadgetSize = 16;

static NIconButton *NewGadget(int image, uint16_t code, int16_t x, int16_t y, uint8_t growMode) {
  auto *b = new NIconButton(GuiImages[image], code, x, y);
  b->GrowMode = growMode;
  return b;
}

// Each gadget on the top row takes 16 pixels from the title bar. At width 200 with close, to back
// and zoom, 152 remain: the bar covers 16 to 167, to back starts at 168 and zoom at 184.
NWindow::NWindow(const NRect &bounds, uint8_t flags, const std::string &title)
    : NView(bounds), Closable(flags & wfClose) {
  MinWidth = 64;
  MinHeight = 48;
  int16_t w = Bounds.Width(), h = Bounds.Height();
  int16_t titleWidth = w;
  if (flags & wfClose) {
    Insert(NewGadget(CloseImage, voClose, 0, 0, gmStretchX | gmStretchY));
    titleWidth -= GadgetSize;
  }
  if (flags & wfZoom) {
    Insert(NewGadget(ZoomImage, voZoom, int16_t(w - GadgetSize), 0, gmStretchY | gmFollowRight));
    titleWidth -= GadgetSize;
  }
  if (flags & wfToBack) {
    int16_t x = int16_t(w - GadgetSize - ((flags & wfZoom) ? GadgetSize : 0));
    Insert(NewGadget(ToBackImage, voToBack, x, 0, gmStretchY | gmFollowRight));
    titleWidth -= GadgetSize;
  }
  if (flags & wfTitle) Insert(new NTitleBar((flags & wfClose) ? GadgetSize : 0, 0, titleWidth));
  if (flags & wfResize)
    Insert(NewGadget(ResizeImage, voResize, int16_t(w - GadgetSize), int16_t(h - GadgetSize),
                     gmFollowRight | gmFollowBottom));
  Title = title;
  // A click on an inactive window only activates and raises it.
  Options = static_cast<uint16_t>((Options | ofSelectable | ofTopSelect) & ~ofFirstClick);
}

NWindow::NWindow(const NRect &bounds, const std::string &title)
    : NWindow(bounds, wfClose | wfTitle, title) {
  Options |= ofModal;
}

void NWindow::Draw() {
  int16_t w = Bounds.Width(), h = Bounds.Height();
  // The fill also runs over the right and bottom edges, so it has to come before the lines; the
  // far ends of 16383 rely on clipping. The order of the lines settles the corners: top right gets
  // EdgeColour1, bottom left EdgeColour2.
  FillRect(1, 1, 16383, 16383, SolidFill, Colour);
  DrawVLine(int16_t(w - 1), 0, 16383, SolidLine, EdgeColour2);
  DrawHLine(0, 0, 16383, SolidLine, EdgeColour1);
  DrawVLine(0, 0, 16383, SolidLine, EdgeColour1);
  DrawHLine(0, int16_t(h - 1), 16383, SolidLine, EdgeColour2);
}

void NWindow::HandleEvent(uint16_t kind, uint16_t data) {
  if (kind == evKey && WindowKey(this, data)) return;
  NView::HandleEvent(kind, data);
}

void NWindow::RightClick() {}

// --- title bar ---

NTitleBar::NTitleBar(int16_t x, int16_t y, int16_t width)
    : NView(MakeRect(x, y, int16_t(x + width - 1), int16_t(y + GadgetSize - 1))) {
  GrowMode = gmStretchX | gmStretchY | gmFollowRight;
}

void NTitleBar::Draw() {
  DrawHLine(0, 0, 16383, SolidLine, TopLineColour);
  NView *window = Owner;
  // A bar without a window, or a window without an owner, has no siblings to compete with and
  // counts as active.
  bool active = !window || !window->Owner || window->Owner->Current == window;
  if (active) {
    DrawHLine(0, 15, 16383, SolidLine, ActiveLineColour);
    FillRect(0, 1, 16383, 14, SolidFill, ActiveFillColour);
  } else {
    DrawHLine(0, 15, 16383, SolidLine, 15);
    FillRect(0, 1, 16383, 14, SolidFill, Colour);
  }
  if (auto *win = dynamic_cast<NWindow *>(window)) {
    uint16_t font = UiFont();
    // Centres the title: a bar of 152 and a text of 100 give 26. A title wider than the bar gives
    // a negative start.
    int16_t x = int16_t((Bounds.Width() - TextWidth(win->Title, font)) / 2);
    DrawText(x, 4, win->Title, font, TextColour);
  }
}

void NTitleBar::HandleEvent(uint16_t kind, uint16_t data) {
  if (kind == evMouse && (data & mbLeftDown) && MouseInView() && Owner)
    Owner->HandleEvent(evCommand, voMove);
  else
    NView::HandleEvent(kind, data);
}

// --- icon button ---

static NRect ImageRect(const uint8_t *image, int16_t x, int16_t y) {
  return MakeRect(x, y, int16_t(x + ImageWidth(0, image) - 1),
                  int16_t(y + ImageHeight(0, image) - 1));
}

NIconButton::NIconButton(const uint8_t *image, uint16_t code, int16_t x, int16_t y)
    : NView(ImageRect(image, x, y)), Code(code), Image(image) {}

void NIconButton::Draw() {
  if (Image) PutImage(0, 0, 0, Image);
}

// With AutoRepeat, the press sends Code once and then stays in Execute. The timer events of that
// loop come back to this method: the first only sets LastTick, later ones send Code, and one that
// finds the button up or the pointer outside sets sfEndModal to end the loop.
void NIconButton::HandleEvent(uint16_t kind, uint16_t data) {
  if (kind == evMouse && (data & mbLeftDown) && MouseInView()) {
    // The command may change what the button does next; it is read first.
    bool repeat = AutoRepeat;
    if (Owner) Owner->HandleEvent(evCommand, Code);
    if (repeat) {
      FirstDelay = true;
      Execute();
    }
  } else if (kind == evTimer && AutoRepeat) {
    if ((MouseButtons & 1) && MouseInView()) {
      if (FirstDelay) {
        // The first repetition comes five ticks after the first timer event.
        LastTick = static_cast<uint16_t>(Platform->TickCount() + 4);
        FirstDelay = false;
      } else if (Owner) {
        Owner->HandleEvent(evCommand, Code);
      }
    } else {
      State |= sfEndModal;
    }
  } else {
    NView::HandleEvent(kind, data);
  }
}

// --- window operations ---

void NView::ToBack() {
  // Without a Prev the view is first in the list already. Otherwise it is unlinked and put at the
  // head: A, B, C becomes C, A, B when C is sent back, and B gets the focus.
  if (!Owner || !Prev) return;
  Prev->Next = Next;
  if (Next) Next->Prev = Prev;
  Prev = nullptr;
  Next = Owner->Children;
  Owner->Children->Prev = this;
  Owner->Children = this;
  Owner->LastChild()->Focus();
  Owner->State |= sfRedraw;
}

void NView::Zoom() {
  if (!Owner) return;
  int16_t zw = std::min(MaxWidth, Owner->Bounds.Width());
  int16_t zh = std::min(MaxHeight, Owner->Bounds.Height());
  // The flag alone is not enough: a zoomed window may have been moved or resized since. Only one
  // still at (0, 0) in full zoom size returns to ZoomSave; any other has its present bounds saved
  // and is zoomed afresh. SetBounds takes differences, not positions.
  if ((State & sfZoomed) && Bounds.X1 == 0 && Bounds.Y1 == 0 && Bounds.Width() == zw &&
      Bounds.Height() == zh) {
    SetBounds(int16_t(ZoomSave.X1 - Bounds.X1), int16_t(ZoomSave.Y1 - Bounds.Y1),
              int16_t(ZoomSave.Width() - Bounds.Width()),
              int16_t(ZoomSave.Height() - Bounds.Height()));
    State &= ~sfZoomed;
  } else {
    ZoomSave = Bounds;
    SetBounds(int16_t(-Bounds.X1), int16_t(-Bounds.Y1), int16_t(zw - Bounds.Width()),
              int16_t(zh - Bounds.Height()));
    State |= sfZoomed;
  }
  Owner->State |= sfRedraw;
}

void NView::StartDrag(uint8_t mode) {
  if (!Owner) return;
  Focus();
  HideOverlays();
  // The whole owner is saved, so the band can be erased wherever it goes.
  int16_t ox = Owner->AbsoluteX(), oy = Owner->AbsoluteY();
  DragBuffer = NScreenBuffer::Save(MakeRect(ox, oy, int16_t(ox + Owner->Bounds.Width() - 1),
                                            int16_t(oy + Owner->Bounds.Height() - 1)));
  DragMode = mode;
  MarkMouseRef();
  DragDX = 0;
  DragDY = 0;
  ShowOverlays();
}

// The rubber band: two-pixel dashes alternating black and white (line patterns of
// the first two and the last two of every four pixels).
static void DrawBand(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  constexpr uint8_t FirstTwo = 3, LastTwo = 12;
  DrawRect(x1, y1, x2, y2, FirstTwo, 0);
  DrawRect(x1, y1, x2, y2, LastTwo, 15);
}

void NView::DragStep() {
  int16_t ax = AbsoluteX(), ay = AbsoluteY();
  int16_t w = Bounds.Width(), h = Bounds.Height();
  if (!(MouseButtons & 1)) {
    uint8_t mode = DragMode;
    DragBuffer.reset();
    DragMode = dmNone;
    if (mode == dmResize)
      SetBounds(0, 0, DragDX, DragDY);
    else
      SetBounds(DragDX, DragDY, 0, 0);
    // The last outline is not erased on release; the owner's redraw covers it.
    if (Owner) Owner->State |= sfRedraw;
    return;
  }
  // Without saved storage the band could not be erased again: the drag runs unseen.
  bool band = DragBuffer && DragBuffer->EmsHandle != 0;
  HideOverlays();
  if (DragMode == dmResize) {
    // The old outline must go before DragDX and DragDY change, as its place is worked out from
    // them.
    if (band)
      EraseFrame(*DragBuffer, ax, ay, int16_t(ax + w - 1 + DragDX), int16_t(ay + h - 1 + DragDY));
    DragDX = int16_t(DragDX + MouseDX());
    DragDY = int16_t(DragDY + MouseDY());
    // A new reference makes the next MouseDX and MouseDY count from here, while DragDX and DragDY
    // carry the sum: steps of 5 and 3 give 8.
    MarkMouseRef();
    // The limited value is stored back, so movement past a limit is forgotten and the band follows
    // as soon as the mouse turns round.
    DragDX = std::max<int16_t>(int16_t(MinWidth - w - 1), std::min<int16_t>(MaxWidth - w, DragDX));
    DragDY =
        std::max<int16_t>(int16_t(MinHeight - h - 1), std::min<int16_t>(MaxHeight - h, DragDY));
    // EraseFrame has narrowed the clip to a strip, so the owner's context is set again. The band
    // is drawn in the owner's coordinates, whereas erasing uses absolute ones.
    SetDrawContext(Owner);
    if (band)
      DrawBand(Bounds.X1, Bounds.Y1, int16_t(Bounds.X2 + DragDX), int16_t(Bounds.Y2 + DragDY));
  } else {
    if (band)
      EraseFrame(*DragBuffer, int16_t(ax + DragDX), int16_t(ay + DragDY),
                 int16_t(ax + DragDX + w - 1), int16_t(ay + DragDY + h - 1));
    SetDrawContext(Owner);
    DragDX = int16_t(DragDX + MouseDX());
    DragDY = int16_t(DragDY + MouseDY());
    MarkMouseRef();
    if (band)
      DrawBand(int16_t(Bounds.X1 + DragDX), int16_t(Bounds.Y1 + DragDY),
               int16_t(Bounds.X2 + DragDX), int16_t(Bounds.Y2 + DragDY));
  }
  ShowOverlays();
}
