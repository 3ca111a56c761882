// What the window shows, decided by the loop: each frame's drawing is recorded (ui/draw_list.h) and
// compared with the last frame's; only the areas where they differ are painted again and presented,
// and a frame equal to the last one is neither painted nor presented.
#pragma once

#include "ui/draw_list.h"

#include <SDL.h>

#include <vector>

struct AppState;

struct FrameState {
    DrawList drawn;    // what the last frame drew
    DrawList drawing;  // this frame's, kept between frames for its storage
    bool whole = true;  // the next frame is painted whole: a new window, or one exposed again
    unsigned presents = 0;      // frames handed to the display so far
    unsigned areasPainted = 0;  // areas painted again alone, not counting whole frames
    std::vector<SDL_Rect> lastAreas;  // the areas the last partial frame painted
};

// Records what the window is to show now, from the state the Tick has brought up to date.
void recordFrame(AppState& state, DrawList& list);

// Paints the areas that changed, or the whole window when it must be, and presents them; nothing
// when the frame would be the last one again.
void paintFrame(AppState& state);

// The whole window painted from the ground up, without presenting it.
void paintWhole(AppState& state);
