#include "ui/desktop_x11.h"

#include <algorithm>

namespace {

// The window as the screen sees it: the outermost window under the root that holds ours (a window
// manager's frame, or ours without one), and where it stands.
struct Placement {
    Window top = 0;
    int x = 0;
    int y = 0;
    int screenWidth = 0;
};

bool placementOf(const XWindowRef& ref, Placement& placement) {
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    Window current = ref.window;
    for (;;) {
        if (XQueryTree(ref.display, current, &root, &parent, &children, &count) == 0) {
            return false;
        }
        if (children != nullptr) {
            XFree(children);
        }
        if (parent == root || parent == 0) {
            break;
        }
        current = parent;
    }
    XWindowAttributes top{};
    XWindowAttributes screen{};
    if (XGetWindowAttributes(ref.display, current, &top) == 0 || XGetWindowAttributes(ref.display, root, &screen) == 0) {
        return false;
    }
    placement = Placement{current, top.x, top.y, screen.width};
    return true;
}

}  // namespace

XWindowRef sdlXWindow() {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWMInfo(&info) <= 0 || info.subsystem != SDL_SYSWM_X11 || info.info.x11.display == nullptr) {
        return {};
    }
    return XWindowRef{info.info.x11.display, info.info.x11.window};
}

int keepWindowOnScreen(int width, int pushedLeft) {
    const XWindowRef ref = sdlXWindow();
    Placement placement;
    if (ref.display == nullptr || !placementOf(ref, placement) || placement.screenWidth <= 0) {
        return pushedLeft;
    }
    const int right = placement.x + width;
    int move = 0;
    if (right > placement.screenWidth) {
        // Never past the left edge: a window wider than the screen keeps its left side in view.
        move = -std::min(right - placement.screenWidth, std::max(placement.x, 0));
    } else if (pushedLeft > 0) {
        move = std::min(pushedLeft, placement.screenWidth - right);
    }
    if (move == 0) {
        return pushedLeft;
    }
    // Asked of the client window: a window manager takes it as the frame's new place (the window's
    // gravity being the default north-west one), and without one it moves the window itself.
    XMoveWindow(ref.display, ref.window, placement.x + move, placement.y);
    XFlush(ref.display);
    return std::max(0, pushedLeft - move);
}
