// Keyboard mapping of the browser backend, kept free of browser APIs so that it
// is tested with the desktop build.
#pragma once

#include <cstdint>
#include <string_view>

// Key word of a browser key press as the desktop backend gives it: its `key`
// value (the DOM KeyboardEvent.key) and the modifiers held. A printable
// character comes as its CP437 code (0 when it has none); Enter 13, Backspace
// 8, Escape 27, Tab 9 (Shift+Tab as platform.h gives it); extended keys as 256 *
// PC scan code (the keypad's keys with Num Lock off arrive under the same names),
// the context-menu key as the Menu key.
// Keys pressed with Ctrl, Alt or Meta held are the browser's shortcuts, not the
// program's: 0 (Ctrl with Alt is AltGr and types), so Ctrl+Q, Ctrl+F5, Alt+Left
// or Ctrl+Tab stay the browser's. 0 for every other key, which the browser then
// keeps.
uint16_t BrowserKeyWord(std::string_view key, bool ctrl, bool alt, bool meta, bool shift = false);

// USB HID usage of a browser key by its place on the keyboard (the DOM
// KeyboardEvent.code, the same whatever the layout prints on it), as the
// desktop names the learner's key; 0 for a code without one.
uint16_t BrowserCodeUsage(std::string_view code);

// Whether the modifier of kind (0 Ctrl, 1 Shift, 2 Alt, 3 Meta), which a key
// event says is held (held), modifies that key: not when only keys watched as
// the learner's key hold it (a paddle on Left Ctrl). heldKeys and watchedKeys
// name the modifier keys by bit i for HID usage 224 + i, the ones the page saw
// go down and not up, and the watched ones; when the page saw none of that kind
// go down, the event is taken at its word.
bool ModifierCounts(bool held, int kind, uint8_t heldKeys, uint8_t watchedKeys);
