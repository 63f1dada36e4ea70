#pragma once
// Message boxes of the engine: an OK box and a Yes/No question, on SDL2
// message boxes.
//
// Texts are in the engine's code page (Windows-1250) and shown as such.
// A box never blocks a run without a user: when SCRAPVOLT_MSGBOX is set to
// "ok", "yes" or "no", or when there is no display (no X11 or Wayland
// display, a dummy or offscreen video driver, or a box SDL cannot open), the
// box answers at once and its caption and text go to standard error.
// "yes" and "no" answer a question; "ok", and no setting at all, choose the
// box's default button (the first unless kMbDefButton2). An OK box always
// answers kIdOk.

#include <cstdint>

namespace plat {

struct PlatWindow;

// Box types: buttons, icon, default button.
constexpr uint32_t kMbOk = 0x00;
constexpr uint32_t kMbYesNo = 0x04;
constexpr uint32_t kMbIconError = 0x10;
constexpr uint32_t kMbIconQuestion = 0x20;
constexpr uint32_t kMbIconWarning = 0x30;
constexpr uint32_t kMbIconInformation = 0x40;
constexpr uint32_t kMbDefButton2 = 0x100;

// Answers.
constexpr int kIdOk = 1;
constexpr int kIdYes = 6;
constexpr int kIdNo = 7;

/// Shows a box over `owner` (null: no owner) and waits for the answer.
int MessageBox(PlatWindow* owner, const char* text, const char* caption, uint32_t type);

/// SCRAPVOLT_PLANEBOX: the button (0..2) that answers every box drawn by
/// the menus after one frame; -1 when it is not set to one.
int PlaneBoxAnswer();

}  // namespace plat
