// Screen objects: the rectangle type, the view tree with focus and event routing,
// the polling modal loop and the idle pass that destroys closed views and repaints
// invalidated ones.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

// --- event kinds (first argument of HandleEvent) ---
constexpr uint16_t evCommand = 1; // data: a command code
constexpr uint16_t evMouse = 2;   // data: the mouse event bits of the last poll
constexpr uint16_t evKey = 3;     // data: character code, or 256 * scan code
constexpr uint16_t evTimer = 4;   // data: low word of the BIOS tick count
constexpr uint16_t evNotify = 5;  // data: the sending control's code

// --- view operations: command codes every view performs itself ---
constexpr uint16_t voFocusFirst = 1;
constexpr uint16_t voFocusNext = 2;
constexpr uint16_t voFocusPrev = 3;
constexpr uint16_t voClose = 4;
constexpr uint16_t voToBack = 5;
constexpr uint16_t voZoom = 6;
constexpr uint16_t voResize = 7;
constexpr uint16_t voMove = 8;

// --- Options bits ---
constexpr uint16_t ofSelectable = 1;     // can take the focus; focused when inserted
constexpr uint16_t ofTopSelect = 2;      // taking the focus brings it to the front
constexpr uint16_t ofFirstClick = 4;     // the focusing left press is passed on, too
constexpr uint16_t ofModal = 8;          // mouse events that miss it stay here (see HandleEvent)
constexpr uint16_t ofFocusRedraw = 16;   // repaint on gaining the focus
constexpr uint16_t ofUnfocusRedraw = 32; // repaint on losing the focus

// --- State bits ---
constexpr uint16_t sfEnabled = 1;  // takes input; painted dimmed when clear
constexpr uint16_t sfEndModal = 2; // ends the modal loop running on the view
constexpr uint16_t sfClosing = 4;  // destroyed at the next idle pass
constexpr uint16_t sfRedraw = 8;   // repainted (with its subtree) at the next idle pass
constexpr uint16_t sfZoomed = 32;  // zoomed to its owner's size

// --- GrowMode bits: how a child follows a size change of its owner ---
// A follow bit moves the child with that edge of its owner; together with its
// stretch bit the child keeps its other edge and grows instead. A stretch bit
// alone does nothing.
constexpr uint8_t gmStretchX = 1;
constexpr uint8_t gmStretchY = 2;
constexpr uint8_t gmFollowRight = 4;
constexpr uint8_t gmFollowBottom = 8;

// --- DragMode: what a drag with the left button does to the view ---
constexpr uint8_t dmNone = 0, dmResize = 1, dmMove = 2;

// Four inclusive screen or view coordinates.
struct NRect {
  int16_t X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;

  void Assign(int16_t x1, int16_t y1, int16_t x2, int16_t y2);
  void Grow(int16_t a, int16_t b, int16_t c, int16_t d);
  int16_t Width() const { return static_cast<int16_t>(X2 - X1 + 1); }
  int16_t Height() const { return static_cast<int16_t>(Y2 - Y1 + 1); }
  bool Contains(int16_t x, int16_t y) const { return X1 <= x && x <= X2 && Y1 <= y && y <= Y2; }
  // Sets the graphics clip rectangle to this rectangle (absolute coordinates).
  void ClipToRect() const;
  // A w x h rectangle at a random place wholly on the screen (full width or height
  // when it does not fit).
  void PlaceRandomly(int16_t w, int16_t h);
};

NRect MakeRect(int16_t x1, int16_t y1, int16_t x2, int16_t y2);

class NScreenBuffer; // gui/window.h

class NView {
public:
  explicit NView(const NRect &bounds);
  NView(const NView &) = delete;
  NView &operator=(const NView &) = delete;

  // The eight operations every view class has. The destructor is "Done": it hands
  // the focus on, destroys the children and unlinks the view from its owner.
  virtual ~NView();
  // Paints the view's own content (not its children) in view coordinates under the
  // clip rectangle the caller set.
  virtual void Draw();
  // Mouse events go down to the topmost enabled child under the pointer; those that
  // miss the view climb to the owner, except at an ofModal view while the loop
  // delivering them runs on that view or inside it. Keys and ticks climb to the root.
  virtual void HandleEvent(uint16_t kind, uint16_t data);
  // A right-button press over a part of the view no enabled child covers.
  virtual void RightClick();
  // Runs a modal loop on the view until sfEndModal is set (or the user ends the
  // program) and returns how it ended: the command given to EndModal, 0 when the
  // loop ended without one (a button released, the program ending) or did not run.
  virtual uint16_t Execute();
  virtual void Focus();
  // Losing the focus; a group (not a window) loses it down to its focused control.
  virtual void Unfocus();
  // Moves by (dx, dy) and resizes by (dw, dh); children follow their GrowMode.
  virtual void SetBounds(int16_t dx, int16_t dy, int16_t dw, int16_t dh);

  // --- tree ---
  // Appends child as the topmost child (the view owns it from now on); focuses it
  // when it is selectable.
  void Insert(NView *child);
  void BringToFront();
  NView *LastChild() const;
  NView *RootOf();
  int16_t AbsoluteX() const;
  int16_t AbsoluteY() const;
  // The topmost child whose bounds contain the absolute point, whatever its state.
  NView *ChildAt(int16_t x, int16_t y) const;
  // The pointer lies inside this view and inside every owner.
  bool MouseInView() const;
  // Every ancestor has the child on the way to this view as its Current.
  bool IsFocusedPath() const;

  // --- modal loop, in pieces so that loops with extra steps reuse them ---
  // An Execute starts with an NModalScope and returns at once when the scope was
  // not entered (the view's loop runs already).
  // Clears sfEndModal and EndCommand and notes the tick count in LastTick. Stops the speaker: the
  // loops outside are held up while this one runs.
  void BeginModal();
  // True while the loop on this view goes on. When the user has asked to end the
  // program, sets sfEndModal and returns false, so every loop ends at any depth.
  bool ModalRunning();
  // Ends the loop running on the view with command: its Execute returns it.
  void EndModal(uint16_t command);
  // The deepest enabled view on the focused path that is not closing (a dragging
  // view keeps the events).
  NView *ModalTarget();
  // Polls mouse, keyboard and tick count and hands each event to the target that
  // holds when it is delivered (a click may have moved the focus before the key of
  // the same poll); true when any event was delivered.
  bool DeliverInput();
  // Hands one event of this loop to the loop's target as it is now.
  void Deliver(uint16_t kind, uint16_t data);
  // One pass of the plain loop: the input, then FinishPass.
  void ModalPass();
  // Idle pass, presentation of the frame and, when the pass found nothing to do
  // (busy false and nothing painted), waiting for the platform's next event.
  void FinishPass(bool busy);
  // Destroys closed views below this one and repaints invalidated views of the tree;
  // true when anything was destroyed or painted. A view is destroyed only when no
  // handler of it can be on the stack: while a loop of the same tree is in the
  // middle of handling an event (this loop runs inside that handler), closed views
  // wait for the idle pass of that outer loop.
  bool ServiceIdle();

  // --- keyboard operation (gui/keyboard.cpp) ---
  // Whether the Tab key stops at the view (tsStop) and looks for stops among its
  // children (tsInside). Plain views are looked into; controls are stops.
  virtual uint8_t TabStop() const;
  // A key for the view while it is the control with the keyboard focus (Space,
  // arrows, the Menu key ...); true when the control used it. Its window asks only
  // after the key went through every view on the way up to the window.
  virtual bool KeyAction(uint16_t key);
  // Draws the mark of the keyboard focus over the painted view (view coordinates,
  // under the clip that is set). The base draws none.
  virtual void DrawFocusMark();

  // --- window operations (gui/window.cpp) ---
  void ToBack();
  void Zoom();
  void StartDrag(uint8_t mode);
  void DragStep();

  NRect Bounds;
  uint8_t GrowMode = gmStretchX | gmStretchY; // follows no edge: stays where it is
  int16_t MinWidth = 0, MinHeight = 0;
  int16_t MaxWidth, MaxHeight;
  NView *Next = nullptr;     // sibling above
  NView *Prev = nullptr;     // sibling below
  NView *Children = nullptr; // bottom-most child
  NView *Owner = nullptr;
  NView *Current = nullptr; // focused child
  uint8_t Colour = 7;
  uint16_t Options = ofFirstClick;
  uint16_t State = sfEnabled | sfRedraw;
  NRect ZoomSave;
  uint8_t DragMode = dmNone;
  std::unique_ptr<NScreenBuffer> DragBuffer;
  int16_t DragDX = 0, DragDY = 0;
  uint16_t LastTick = 0;
  bool Looping = false;    // a modal loop runs on the view (NModalScope)
  uint16_t EndCommand = 0; // what EndModal gave the loop, for Execute to return
};

// Marks a modal loop as running on a view while it lives. A view's loop is never
// started again inside itself: when one runs on the view already, Entered is false
// and the caller returns at once, leaving the running loop to go on.
class NModalScope {
public:
  explicit NModalScope(NView *v) : Entered(!v->Looping), View(v) { View->Looping = true; }
  ~NModalScope() {
    if (Entered) View->Looping = false;
  }
  NModalScope(const NModalScope &) = delete;
  NModalScope &operator=(const NModalScope &) = delete;

  const bool Entered;

private:
  NView *View;
};

// Ends the editing in progress below v: the deepest view on v's focused path (not v
// itself) loses the focus, so an input line there reports its value to its owner.
void EndEditing(NView *v);

// Drawing origin := the view's top-left corner, clip := the view's rectangle.
void SetDrawContext(const NView *v);

// Repaints v and its subtree wherever visible, every pixel once, with the mouse
// pointer off the screen meanwhile; clears sfRedraw in the subtree. A view that a
// Draw marks meanwhile is painted again in the same pass.
void RedrawView(NView *v);
// Paints v and its subtree inside the clip rectangle that is set (v's drawing
// context must be set).
void PaintTree(NView *v);

// --- keyboard ---
// Result of PollKey: the waiting key word, or 0.
extern uint16_t LastKey;
// Takes the next waiting key word. Ctrl+Q and Alt+F4 are not handed on: they ask
// the program to end (LastKey stays 0).
void PollKey();
// The user asked to end the program: the platform's quit (the window closed, a
// termination signal) or one of the keys that end it. Every modal loop then ends.
bool EndRequested();
// Forgets a key that asked to end the program (the toolkit's start-up does).
void ForgetEndKey();
// The loop whose handling of an event is on the stack innermost, or nullptr.
NView *DeliveringLoop();
// Every loop whose handling of an event is on the stack, outermost first.
const std::vector<NView *> &DeliveringLoops();
