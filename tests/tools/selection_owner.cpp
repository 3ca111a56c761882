// Holds an X selection as a desktop program does, until killed.
// Usage: gw_selection_owner CLIPBOARD|PRIMARY TEXT   answers every request with TEXT (UTF8_STRING)
//        gw_selection_owner CLIPBOARD|PRIMARY --mute  owns the selection and never answers
// Prints "ready" once it owns the selection.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

// Takes ownership of the named selection with a 1×1 window that is never mapped, confirms it by
// reading the owner back, and prints "ready" so a test can start asking. With --mute it then
// sleeps forever without reading events, so requests are never answered. Otherwise each
// SelectionRequest gets a SelectionNotify back: UTF8_STRING or STRING receives the text as 8-bit
// data, TARGETS receives those two atoms, and any other target is refused with a None property.
// Other events are skipped. Exits 2 on a wrong argument count, 1 without a display or the
// ownership.
int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s CLIPBOARD|PRIMARY TEXT|--mute\n", argv[0]);
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "no X display\n");
        return 1;
    }
    // PRIMARY uses the predefined atom; any other name, such as CLIPBOARD, is interned, so an
    // unknown name makes a new atom rather than failing.
    const Atom selection = std::strcmp(argv[1], "PRIMARY") == 0 ? XA_PRIMARY : XInternAtom(display, argv[1], False);
    const bool mute = std::strcmp(argv[2], "--mute") == 0;
    // In mute mode this holds "--mute" and is never sent.
    const std::string text = argv[2];
    const Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
    XSetSelectionOwner(display, selection, window, CurrentTime);
    // The round trip makes the server handle the ownership request before the owner is read back.
    XSync(display, False);
    if (XGetSelectionOwner(display, selection) != window) {
        std::fprintf(stderr, "could not own the selection\n");
        return 1;
    }
    std::printf("ready\n");
    std::fflush(stdout);
    if (mute) {
        // Owns it and reads nothing: the requests pile up unanswered.
        for (;;) {
            pause();
        }
    }
    const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    const Atom targets = XInternAtom(display, "TARGETS", False);
    for (;;) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type != SelectionRequest) {
            continue;
        }
        const XSelectionRequestEvent& request = event.xselectionrequest;
        XEvent reply{};
        reply.xselection.type = SelectionNotify;
        reply.xselection.requestor = request.requestor;
        reply.xselection.selection = request.selection;
        reply.xselection.target = request.target;
        reply.xselection.time = request.time;
        reply.xselection.property = request.property;
        if (request.target == utf8 || request.target == XA_STRING) {
            XChangeProperty(display, request.requestor, request.property, request.target, 8, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
        } else if (request.target == targets) {
            const Atom offered[] = {utf8, XA_STRING};
            XChangeProperty(display, request.requestor, request.property, XA_ATOM, 32, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(offered), 2);
        } else {
            reply.xselection.property = None;
        }
        XSendEvent(display, request.requestor, False, NoEventMask, &reply);
        XFlush(display);
    }
}
