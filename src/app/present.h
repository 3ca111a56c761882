// Handing painted pixels to the display. On an X server that shares memory with the clock, the
// boxes that changed are sent to the window straight from the screen surface: SDL 1.2 as Debian
// ships it (over SDL2) sends the whole window for any update, however small. Whole frames, and
// every frame where memory cannot be shared (another video driver, a remote display, a refusal of
// the server), go through SDL as before; the pixels shown are the same either way.
#pragma once

#include <SDL.h>

#include <memory>
#include <vector>

// The shared image, the window and the X connection it is sent through (present.cpp).
struct SharedImage;
struct SharedImageDeleter {
    void operator()(SharedImage* shared) const;
};
using SharedImagePtr = std::unique_ptr<SharedImage, SharedImageDeleter>;

enum class PresentPath { None, SdlFlip, SdlUpdateRects, SharedMemory };

struct Presenter {
    SharedImagePtr shared;  // none: the boxes go through SDL_UpdateRects
    PresentPath lastPath = PresentPath::None;
    std::vector<SDL_Rect> lastSent;  // the rectangles of the last present; the whole window for a flip
    unsigned sharedPresents = 0;     // presents that went through shared memory
};

// Made again for every window SDL opens (SDL_SetVideoMode): the image has the window's size.
void preparePresenting(Presenter& presenter, SDL_Surface* screen);

// The whole screen, through SDL_Flip.
void presentWhole(Presenter& presenter, SDL_Surface* screen);

// These rectangles of the screen, which must lie inside it, and nothing else where memory is
// shared; a refusal of the server on the way falls back to SDL for this present and the next ones.
void presentBoxes(Presenter& presenter, SDL_Surface* screen, const std::vector<SDL_Rect>& boxes);
