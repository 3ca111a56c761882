// What the window shows, decided by the loop: the boxes whose content changed since the last frame
// are painted again and presented; a frame equal to the last one is neither painted nor presented.
#pragma once

#include "ui/frame_boxes.h"

#include <array>
#include <string>

struct AppState;

// What each box showed at the last frame, told by the values it is drawn from.
using FrameLooks = std::array<std::string, kFrameBoxCount>;

struct FrameState {
    FrameLooks looks;
    bool whole = true;      // the next frame is painted whole: a new window, or one exposed again
    unsigned presents = 0;  // frames handed to the display so far
    unsigned boxesPainted = 0;  // boxes painted again alone, not counting whole frames
};

// What each box is to show now, from the state the Tick has brought up to date.
FrameLooks frameLooks(const AppState& state);

// Paints the boxes that changed, or the whole window when it must be, and presents them; nothing
// when the frame would be the last one again.
void paintFrame(AppState& state);

// The whole window painted from the ground up, without presenting it.
void paintWhole(AppState& state);
