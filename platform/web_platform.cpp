#include "platform/web_platform.h"

#ifdef __EMSCRIPTEN__

#include "platform/audio.h"
#include "platform/polled_platform.h"
#include "platform/web_input.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

namespace {

// The page's sound node asks for this many samples at a time; the sidetone's
// node for the fewest the browser offers.
constexpr int AudioBufferSamples = 1024;
constexpr int SidetoneBufferSamples = 256;
// How late the program's turn may be with a sidetone change.
constexpr uint32_t SidetoneLateMicros = 2000;

// clang-format off
// (the formatter would break the JavaScript's arrows)

// Waits until `ms` have passed or the page reports input (Module.zirpelWake),
// letting the browser run its events, timers and sound meanwhile.
EM_ASYNC_JS(void, WaitForPage, (double ms), {
  await new Promise(resolve => {
    const timer = setTimeout(() => { Module.zirpelWake = null; resolve(); }, ms);
    Module.zirpelWake = () => { clearTimeout(timer); Module.zirpelWake = null; resolve(); };
  });
});

EM_JS(void, WakePage, (), {
  if (Module.zirpelWake) Module.zirpelWake();
});

// The 320 x 200 RGBA picture onto the canvas (scaled by the page's style sheet).
EM_JS(void, PaintCanvas, (const uint8_t *rgba, int width, int height), {
  Module.zirpelPaint(HEAPU8.subarray(rgba, rgba + width * height * 4), width, height);
});

EM_JS(void, ShowGraphics, (int open), {
  Module.zirpelGraphics(!!open);
});

EM_JS(void, ReportIdle, (), {
  if (Module.zirpelIdle) Module.zirpelIdle();
});

// The sound node stops being asked for samples while nothing sounds, so that an
// idle page costs nothing; the next tone starts it again.
EM_JS(void, PauseSound, (int pause), {
  if (Module.zirpelPauseSound) Module.zirpelPauseSound(!!pause);
});

EM_JS(void, ShowExtrasBox, (int on), {
  if (Module.zirpelExtras) Module.zirpelExtras(!!on);
});

EM_JS(void, ReportSaved, (), {
  if (Module.zirpelSaved) Module.zirpelSaved();
});

// Screen pixel under a point of the page (client coordinates), from the canvas's
// place and size on the page.
EM_JS(void, ClientToScreen, (double cx, double cy, int *sx, int *sy), {
  const r = Module.canvas.getBoundingClientRect();
  const w = Math.max(r.width, 1), h = Math.max(r.height, 1);
  HEAP32[sx >> 2] = Math.floor((cx - r.left) * 320 / w);
  HEAP32[sy >> 2] = Math.floor((cy - r.top) * 200 / h);
});

// clang-format on

class NWebPlatform final : public NPolledPlatform {
public:
  NWebPlatform();
  ~NWebPlatform() override;

  bool OpenGraphics() override;
  void CloseGraphics() override;
  void Present() override;
  uint32_t TimeSeed() override;
  uint32_t ToneLatencyMicros() override;
  bool MousePresent() override { return true; }
  bool QuitRequested() override { return false; }

  // Sound, started by the page after a user gesture.
  int16_t *StartAudio(int sampleRate, double outputSeconds);
  void FillAudio(int count);
  int16_t *SidetoneBuffer() { return SideBuffer.data(); }
  void FillSidetone(int count);
  uint32_t SidetoneLatencyMicros() override;
  // The page's context-menu request.
  void RightClick();
  // A time of the program's clock on the page's.
  double PageMs(uint64_t micros) const { return Start + micros / 1000.0; }

private:
  static EM_BOOL OnKey(int type, const EmscriptenKeyboardEvent *e, void *self);
  uint64_t EventMicros(double timestamp);
  static EM_BOOL OnMouse(int type, const EmscriptenMouseEvent *e, void *self);
  void Button(bool down, int button, bool ctrl);
  uint64_t Micros() const override;
  void Pump() override { Timeline.Poll(Micros()); }
  void SoundTone(uint64_t stamp, uint16_t hz, uint32_t unitMicros) override;
  void SetSoundConditions(const NBandConditions &c) override;
  void SoundWrongKey(uint64_t stamp) override;
  void SoundSidetone(uint64_t stamp, uint16_t hz, uint32_t unitMicros) override;
  void BeginIdle() override;
  void SkipIdle() override { WaitForPage(0); } // the browser still gets its turn
  void WaitUntil(uint64_t now, uint64_t next) override;
  // (No MovePointer: a page cannot move the system pointer, only the program's own.)
  void Arrived();
  void WakeSound();

  double Start = emscripten_get_now();
  bool Graphics = false;
  bool Idled = false;
  uint64_t LastKeep = 0; // when the page's save handler ran last
  std::vector<uint8_t> Rgb = std::vector<uint8_t>(FrameWidth * FrameHeight * 3);
  std::vector<uint8_t> Rgba = std::vector<uint8_t>(FrameWidth * FrameHeight * 4, 255);
  uint8_t Held = 0;          // buttons held as the events told
  uint8_t HeldModifiers = 0; // modifier keys seen down and not up, bit i for HID usage 224 + i
  // A quick right click without a move (a touchpad's two-finger click) that
  // opened a menu holds its release back until the next press, which chooses the
  // entry under the pointer; that press and its release go nowhere else.
  bool RightHeldBack = false;
  uint8_t Swallowed = 0; // buttons whose release is not passed on
  double RightDownAt = 0;
  int PointerX = 0, PointerY = 0;     // screen pixel under the pointer
  int RightDownX = 0, RightDownY = 0; // where the right button went down
  int FramesAtRightDown = 0;
  int FramesShown = 0;    // presents that changed the picture
  bool CtrlClick = false; // left button with Ctrl: the right one (one-button pointers)
  std::unique_ptr<NToneOutput> Output;
  NBandConditions Conditions;    // for this stream and the next
  uint32_t HeardAfterMicros = 0; // from a rendered sample to the ear
  uint64_t LastChange = 0;       // of the tone or the sidetone
  bool SoundPaused = false;
  std::vector<int16_t> AudioBuffer;
  // The sidetone: a node and a stream of its own in the same context, which
  // keep no spacing (each change sounds as soon as it can).
  std::unique_ptr<NToneOutput> Side;
  uint32_t SideHeardAfterMicros = 0;
  std::vector<int16_t> SideBuffer;
};

NWebPlatform *Current = nullptr;
void (*SaveHandler)(bool always) = nullptr;
bool SaveRequested = false, SaveAlways = false;
void (*ExtrasHandler)(bool on) = nullptr;
int ExtrasAsked = -1;     // the check box's state not yet handed on, -1: none
double ContactPageMs = 0; // of the contact change the page took last

NWebPlatform::NWebPlatform() {
  Current = this;
  const char *doc = EMSCRIPTEN_EVENT_TARGET_DOCUMENT;
  emscripten_set_keydown_callback(doc, this, false, OnKey);
  emscripten_set_keyup_callback(doc, this, false, OnKey);
  // Presses on the canvas; moves and releases anywhere, so that a drag that
  // leaves the canvas still ends.
  emscripten_set_mousedown_callback("#canvas", this, false, OnMouse);
  emscripten_set_mousemove_callback(doc, this, false, OnMouse);
  emscripten_set_mouseup_callback(doc, this, false, OnMouse);
}

NWebPlatform::~NWebPlatform() {
  const char *doc = EMSCRIPTEN_EVENT_TARGET_DOCUMENT;
  emscripten_set_keydown_callback(doc, nullptr, false, nullptr);
  emscripten_set_keyup_callback(doc, nullptr, false, nullptr);
  emscripten_set_mousedown_callback("#canvas", nullptr, false, nullptr);
  emscripten_set_mousemove_callback(doc, nullptr, false, nullptr);
  emscripten_set_mouseup_callback(doc, nullptr, false, nullptr);
  if (Current == this) Current = nullptr;
  if (Platform == this) Platform = nullptr;
}

// --- video ------------------------------------------------------------------

bool NWebPlatform::OpenGraphics() {
  std::memset(Framebuffer, 0, sizeof Framebuffer);
  Graphics = true;
  ShowGraphics(1);
  Shown.Forget();
  Present();
  return true;
}

void NWebPlatform::CloseGraphics() {
  if (!Graphics) return;
  Graphics = false;
  ShowGraphics(0);
}

void NWebPlatform::Present() {
  if (!Graphics || !Shown.Changed(*this)) return;
  FrameToRgb(*this, Rgb.data());
  for (int i = 0; i < FrameWidth * FrameHeight; ++i) std::memcpy(&Rgba[4 * i], &Rgb[3 * i], 3);
  PaintCanvas(Rgba.data(), FrameWidth, FrameHeight);
  ++FramesShown;
}

// --- input ------------------------------------------------------------------

void NWebPlatform::Arrived() {
  InputArrived = true;
  WakePage();
}

// An input event's own time (event.timeStamp, on the clock of performance.now,
// which the program's clock counts from Start) on the program's clock: before the
// program's turn came, when the page was busy; never later than now.
uint64_t NWebPlatform::EventMicros(double timestamp) {
  const double micros = (timestamp - Start) * 1000;
  return std::min(Micros(), static_cast<uint64_t>(std::max(0.0, micros)));
}

EM_BOOL NWebPlatform::OnKey(int type, const EmscriptenKeyboardEvent *e, void *self) {
  auto *p = static_cast<NWebPlatform *>(self);
  // A watched key is the learner's: the browser does nothing with it (Space
  // would scroll the page), the program sees it as no key.
  const bool down = type == EMSCRIPTEN_EVENT_KEYDOWN;
  const uint16_t usage = BrowserCodeUsage(e->code);
  if (usage >= HidLeftCtrl && usage < HidLeftCtrl + 8) {
    const uint8_t bit = 1 << (usage - HidLeftCtrl);
    p->HeldModifiers = down ? p->HeldModifiers | bit : p->HeldModifiers & ~bit;
  }
  if (p->Graphics && p->ContactKey(usage, down, p->EventMicros(e->timestamp))) {
    p->Arrived();
    return true;
  }
  if (!down) return false;
  // A modifier held only by the learner's key makes no shortcut of a key pressed
  // meanwhile (Ctrl on a paddle and R would reload the page).
  const auto counts = [&](bool held, int kind) {
    return ModifierCounts(held, kind, p->HeldModifiers, p->WatchedModifiers());
  };
  uint16_t key = BrowserKeyWord(e->key, counts(e->ctrlKey, 0), counts(e->altKey, 2),
                                counts(e->metaKey, 3), counts(e->shiftKey, 1));
  if (!key || !p->Graphics) return false; // the browser keeps the key
  p->Keys.push_back(key);
  p->Arrived();
  return true; // no scrolling, no focus change, no going back on Backspace
}

EM_BOOL NWebPlatform::OnMouse(int type, const EmscriptenMouseEvent *e, void *self) {
  auto *p = static_cast<NWebPlatform *>(self);
  if (!p->Graphics) return false;
  int sx, sy;
  ClientToScreen(e->clientX, e->clientY, &sx, &sy);
  p->Mouse.Move(sx, sy);
  p->PointerX = sx;
  p->PointerY = sy;
  if (type != EMSCRIPTEN_EVENT_MOUSEMOVE) {
    // A watched button is the learner's key: the button itself (no Ctrl+click as
    // the right one), the program's mouse knows nothing of it.
    const bool down = type == EMSCRIPTEN_EVENT_MOUSEDOWN;
    const uint8_t bit = e->button == 0   ? PlatLeftButton
                        : e->button == 2 ? PlatRightButton
                        : e->button == 1 ? PlatMiddleButton
                                         : 0;
    if (!p->ContactButton(bit, down, sx, sy, p->EventMicros(e->timestamp)))
      p->Button(down, e->button, e->ctrlKey);
  }
  p->Arrived();
  return type == EMSCRIPTEN_EVENT_MOUSEDOWN; // no text selection by dragging
}

void NWebPlatform::Button(bool down, int button, bool ctrl) {
  if (button == 0 && down) CtrlClick = ctrl;
  uint8_t bit = button == 0   ? (CtrlClick ? PlatRightButton : PlatLeftButton)
                : button == 2 ? PlatRightButton
                : button == 1 ? PlatMiddleButton
                              : 0;
  if (!bit) return;
  if (down) {
    if (RightHeldBack) { // this press chooses: the held-back release happens here
      RightHeldBack = false;
      Swallowed |= bit;
      Held &= ~PlatRightButton;
      Mouse.SetButtons(Held);
      return;
    }
    if (bit == PlatRightButton) {
      RightDownAt = emscripten_get_now();
      FramesAtRightDown = FramesShown;
      RightDownX = PointerX;
      RightDownY = PointerY;
    }
    Held |= bit;
  } else {
    if (Swallowed & bit) {
      Swallowed &= ~bit;
      return;
    }
    if (!(Held & bit)) return;
    constexpr double QuickClickMs = 300;
    bool still = std::abs(PointerX - RightDownX) <= 1 && std::abs(PointerY - RightDownY) <= 1;
    if (bit == PlatRightButton && still && emscripten_get_now() - RightDownAt < QuickClickMs &&
        FramesShown != FramesAtRightDown) {
      RightHeldBack = true;
      return;
    }
    Held &= ~bit;
  }
  Mouse.SetButtons(Held);
}

// The browser's context-menu request: after a right press it is that press's
// (nothing more to do); without one (the context-menu key, a long touch) it is
// a right press whose release waits for the next press, as for a quick click.
// While the right button is the learner's key, its menu requests are nothing.
void NWebPlatform::RightClick() {
  constexpr double SamePressMs = 1000;
  if (!Graphics || ButtonWatched(PlatRightButton) || (Held & PlatRightButton) || RightHeldBack ||
      emscripten_get_now() - RightDownAt < SamePressMs)
    return;
  Button(true, 2, false);
  RightHeldBack = true;
  Arrived();
}

// Start-up is over at the first idle wait (the statistics are loaded); the
// page's save handler runs here, on the program's own stack.
void NWebPlatform::BeginIdle() {
  if (ExtrasHandler && ExtrasAsked >= 0) ExtrasHandler(std::exchange(ExtrasAsked, -1) == 1);
  const bool asked = std::exchange(SaveRequested, false), always = std::exchange(SaveAlways, false);
  if (SaveHandler && (asked || !Idled || Micros() - LastKeep >= PageKeepMicros)) {
    LastKeep = Micros();
    SaveHandler(always);
    if (asked) ReportSaved();
  }
  if (!Idled) {
    Idled = true;
    ReportIdle();
  }
}

// Gives the browser the time until input arrives or next: the page's events,
// drawing and sound run meanwhile.
void NWebPlatform::WaitUntil(uint64_t now, uint64_t next) {
  // The browser's timers count whole milliseconds and may fire a little early:
  // rounded up, the wait does not end before the deadline.
  WaitForPage(next > now ? std::ceil((next - now) / 1000.0) : 0);
  InputArrived = false;
  Pump();
}

// --- clock, interval, speaker -----------------------------------------------

uint64_t NWebPlatform::Micros() const {
  return static_cast<uint64_t>(std::max(0.0, (emscripten_get_now() - Start) * 1000));
}

uint32_t NWebPlatform::TimeSeed() {
  auto ms = static_cast<uint64_t>(emscripten_date_now() * 1000);
  return static_cast<uint32_t>(ms ^ (ms >> 32));
}

void NWebPlatform::SoundTone(uint64_t stamp, uint16_t hz, uint32_t unitMicros) {
  if (!Output) return;
  WakeSound();
  Output->Change(stamp, hz, unitMicros);
}

void NWebPlatform::SoundWrongKey(uint64_t stamp) {
  if (!Output) return;
  WakeSound();
  Output->Click(stamp);
}

void NWebPlatform::SoundSidetone(uint64_t stamp, uint16_t hz, uint32_t unitMicros) {
  if (!Side) return;
  WakeSound(); // an off change too: it readies the sidetone
  Side->Change(stamp, hz, unitMicros);
}

void NWebPlatform::SetSoundConditions(const NBandConditions &c) {
  Conditions = c;
  if (Output) Output->SetConditions(c);
}

// A paused node starts again with a fresh stream, as a device opened anew, so
// that the first change after the pause keeps its spacing to the next ones.
void NWebPlatform::WakeSound() {
  LastChange = Micros();
  if (!std::exchange(SoundPaused, false)) return;
  Output = std::make_unique<NToneOutput>(Output->SampleRate(), Output->Lead());
  Output->SetConditions(Conditions);
  PauseSound(0);
}

// The stream's lead, the node's buffer and what the browser holds after it.
uint32_t NWebPlatform::ToneLatencyMicros() {
  return Output ? Output->Lead() + HeardAfterMicros : 0;
}

uint32_t NWebPlatform::SidetoneLatencyMicros() {
  return Side ? Side->Lead() + SideHeardAfterMicros : 0;
}

int16_t *NWebPlatform::StartAudio(int sampleRate, double outputSeconds) {
  // The node asks for a buffer one buffer ahead of playing it, on the page's
  // thread between the program's turns.
  Output =
      std::make_unique<NToneOutput>(sampleRate, ToneLeadMicros(sampleRate, AudioBufferSamples));
  Output->SetConditions(Conditions);
  HeardAfterMicros = static_cast<uint32_t>(uint64_t(AudioBufferSamples) * 1000000 / sampleRate +
                                           std::clamp(outputSeconds, 0.0, 1.0) * 1e6);
  AudioBuffer.assign(AudioBufferSamples, 0);
  Side = std::make_unique<NToneOutput>(
      sampleRate, ToneLeadMicros(sampleRate, SidetoneBufferSamples, SidetoneLateMicros), 0, 0.0,
      false);
  SideHeardAfterMicros =
      static_cast<uint32_t>(uint64_t(SidetoneBufferSamples) * 1000000 / sampleRate +
                            std::clamp(outputSeconds, 0.0, 1.0) * 1e6);
  SideBuffer.assign(SidetoneBufferSamples, 0);
  return AudioBuffer.data();
}

void NWebPlatform::FillSidetone(int count) {
  if (!Side || count < 0) return;
  count = std::min<int>(count, static_cast<int>(SideBuffer.size()));
  Side->Fill(SideBuffer.data(), static_cast<size_t>(count), Micros());
}

void NWebPlatform::FillAudio(int count) {
  if (!Output || count < 0) return;
  count = std::min<int>(count, static_cast<int>(AudioBuffer.size()));
  uint64_t now = Micros();
  Output->Fill(AudioBuffer.data(), static_cast<size_t>(count), now);
  if (!SoundPaused && !Timeline.Running() && now - LastChange >= IdleCloseMicros &&
      Output->Quiet() && (!Side || Side->Quiet())) {
    SoundPaused = true;
    PauseSound(1);
  }
}

} // namespace

std::unique_ptr<NPlatform> CreateWebPlatform() {
  return std::make_unique<NWebPlatform>();
}

void SetPageSaveHandler(void (*handler)(bool always)) {
  SaveHandler = handler;
}

void SetPageExtrasHandler(void (*handler)(bool on)) {
  ExtrasHandler = handler;
}

void ShowPageExtras(bool on) {
  ShowExtrasBox(on);
}

std::unique_ptr<NPlatform> CreateProgramPlatform() {
  return CreateWebPlatform();
}

// Called by the page's script.
extern "C" {
// The sound node's sample rate and the browser's output latency (seconds), once
// the page may play sound: the buffer of AudioBufferSamples that FillAudio fills.
EMSCRIPTEN_KEEPALIVE int16_t *zirpel_audio_start(int sampleRate, double outputSeconds) {
  return Current ? Current->StartAudio(sampleRate, outputSeconds) : nullptr;
}
EMSCRIPTEN_KEEPALIVE int zirpel_audio_buffer_samples() {
  return AudioBufferSamples;
}
EMSCRIPTEN_KEEPALIVE void zirpel_audio_fill(int count) {
  if (Current) Current->FillAudio(count);
}
// The sidetone's node: its buffer of SidetoneBufferSamples (once the sound
// started), which zirpel_sidetone_fill fills.
EMSCRIPTEN_KEEPALIVE int16_t *zirpel_sidetone_buffer() {
  return Current ? Current->SidetoneBuffer() : nullptr;
}
EMSCRIPTEN_KEEPALIVE int zirpel_sidetone_buffer_samples() {
  return SidetoneBufferSamples;
}
EMSCRIPTEN_KEEPALIVE void zirpel_sidetone_fill(int count) {
  if (Current) Current->FillSidetone(count);
}
// A save at the program's next turn; always: also when nothing changed.
EMSCRIPTEN_KEEPALIVE void zirpel_request_save(int always) {
  SaveRequested = true;
  SaveAlways = SaveAlways || always;
  WakePage();
}
// The extensions' check box was changed.
EMSCRIPTEN_KEEPALIVE void zirpel_set_extras(int on) {
  ExtrasAsked = on ? 1 : 0;
  WakePage();
}
EMSCRIPTEN_KEEPALIVE void zirpel_right_click() {
  if (Current) Current->RightClick();
}
// The browser test's view of the learner's key, without the sending window: the
// contacts to watch (keys by HID usage, mouse button bits; 0 none), and the
// changes taken one at a time: -1 when none waits, else contact * 2 + closed,
// with its time on the page's clock (performance.now) in zirpel_contact_time.
EMSCRIPTEN_KEEPALIVE void zirpel_watch_contacts(int key0, int key1, int button0, int button1) {
  NKeyContacts c;
  c.Keys = {static_cast<uint16_t>(key0), static_cast<uint16_t>(key1)};
  c.Buttons = {static_cast<uint8_t>(button0), static_cast<uint8_t>(button1)};
  if (Current) Current->WatchContacts(c);
}
EMSCRIPTEN_KEEPALIVE int zirpel_take_contact() {
  NContactChange c;
  if (!Current || !Current->TakeContact(c)) return -1;
  ContactPageMs = Current->PageMs(c.Micros);
  return c.Contact * 2 + (c.Closed ? 1 : 0);
}
EMSCRIPTEN_KEEPALIVE double zirpel_contact_time() {
  return ContactPageMs;
}
}

#endif
