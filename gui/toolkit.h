// Start-up of the GUI toolkit and its fatal-error reporter.
#pragma once

#include <cstdint>
#include <string>

// Installs GuiFatalError as the fatal-error hook and loads the UI font
// ("system.chr", font slot 0) and the toolkit's images ("std256.spr"). A missing
// file ends the program through the hook. Run once after the graphics library,
// the keyboard and sound services and the mouse unit have started.
void InitGui();

// With halt: back to text mode, "###" + message on standard output, exit code 1
// (the statistics are not saved). Without halt: the message in a black bar at the
// bottom of the screen. An empty message stands for a general run-time error.
void GuiFatalError(const std::string &message, bool halt);

// The UI font (font slot 0, loaded from "system.chr"), which every control writes with.
uint16_t UiFont();
