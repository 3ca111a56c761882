// What the clock asks of the X server through SDL's own connection and window.
#pragma once

#include <SDL_syswm.h>

// SDL's X display and window, when the video driver is X11's.
struct XWindowRef {
    Display* display = nullptr;
    Window window = 0;
};
XWindowRef sdlXWindow();

// The window, `width` pixels wide, kept within the screen's width: moved left by what it needs when
// it would cross the right edge, and right again by what it had been moved once it is narrower.
// `pushedLeft` is what the clock moved it by so far; returns what it is now. Through a window
// manager, the same request is made and the manager places the frame.
int keepWindowOnScreen(int width, int pushedLeft);
