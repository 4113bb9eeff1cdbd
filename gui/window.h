// Windows: the frame, the title bar and the gadgets (close, zoom, to back, resize
// corner), and screen buffers that keep a rectangle of screen pixels in expanded
// memory for the rubber band of a drag and for free-standing modal windows.
#pragma once

#include "gui/view.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

// Gadget flags of a window.
constexpr uint8_t wfClose = 1;
constexpr uint8_t wfToBack = 2;
constexpr uint8_t wfTitle = 4;
constexpr uint8_t wfResize = 8;
constexpr uint8_t wfZoom = 16;

// Indexes of the gadget images in GuiImages.
constexpr int CloseImage = 4;
constexpr int ResizeImage = 5;
constexpr int ToBackImage = 6;
constexpr int ZoomImage = 8;

// A saved screen rectangle (an image with header at page 0, offset 0 of its pages).
class NScreenBuffer {
public:
  // Allocates pages of expanded memory (EmsHandle 0 when that was refused).
  explicit NScreenBuffer(uint16_t pages);
  // Saves the screen contents of an absolute rectangle. Leaves the clip rectangle
  // set to r and the drawing origin at (0, 0).
  static std::unique_ptr<NScreenBuffer> Save(const NRect &r);
  NScreenBuffer(const NScreenBuffer &) = delete;
  NScreenBuffer &operator=(const NScreenBuffer &) = delete;
  virtual ~NScreenBuffer();

  // Puts the image back where it was taken, moved by (dx, dy), under the current
  // clip rectangle. Does nothing when the storage could not be allocated.
  void RestoreAt(int16_t dx, int16_t dy) const;

  uint16_t EmsHandle = 0;
  uint8_t PageCount = 0;
  int16_t X = 0, Y = 0;
};

// Restores the one-pixel outline of an absolute rectangle from the buffer.
void EraseFrame(const NScreenBuffer &buffer, int16_t x1, int16_t y1, int16_t x2, int16_t y2);

// Runs the modal loop of a free-standing view (a menu, a pop-up list, a message or
// input box) whose absolute rectangle is r: the screen there is saved first and put
// back exactly afterwards, so nothing below needs repainting.
void ExecuteOnSavedScreen(const NRect &r, const std::function<void()> &loop);
// The same for the view's own Execute over its bounds; returns how the loop ended.
uint16_t ExecuteOnSavedScreen(NView &view);

class NButton;

class NWindow : public NView {
public:
  NWindow(const NRect &bounds, uint8_t flags, const std::string &title);
  // Dialog window: close box and title bar, modal for the mouse.
  NWindow(const NRect &bounds, const std::string &title);
  void Draw() override;
  // Keys that came up to the window unused work its controls (gui/keyboard.h);
  // every other event as for any view.
  void HandleEvent(uint16_t kind, uint16_t data) override;
  // A right-button press inside a window does not reach the views below it.
  void RightClick() override;

  uint8_t EdgeColour1 = 8;  // top and left frame lines
  uint8_t EdgeColour2 = 15; // bottom and right frame lines
  std::string Title;
  // Pressed by Enter and by Escape (nullptr: none); they belong to the window.
  NButton *DefaultButton = nullptr;
  NButton *CancelButton = nullptr;
  // Enter and Escape are left alone unless the extensions are on.
  bool EnterEscapeNeedExtras = false;
  bool Closable; // has a close box: Escape closes it when there is no cancel button
};

class NTitleBar : public NView {
public:
  NTitleBar(int16_t x, int16_t y, int16_t width);
  void Draw() override;
  // A left press starts moving the window.
  void HandleEvent(uint16_t kind, uint16_t data) override;

  uint8_t TextColour = 15;
  uint8_t TopLineColour = 8;
  uint8_t ActiveLineColour = 12;
  uint8_t ActiveFillColour = 4;
};

class NIconButton : public NView {
public:
  // Bounds from the image's size (empty for an image the sprite file lacks).
  NIconButton(const uint8_t *image, uint16_t code, int16_t x, int16_t y);
  void Draw() override;
  // A left press sends Code to the owner; with AutoRepeat it repeats in a nested
  // loop while the button is held over it.
  void HandleEvent(uint16_t kind, uint16_t data) override;

  uint16_t Code;
  bool AutoRepeat = false;
  bool FirstDelay = false;
  const uint8_t *Image;
};
