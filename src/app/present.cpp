#include "app/present.h"

#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <cstdint>
#include <cstring>

struct SharedImage {
    Display* display = nullptr;  // SDL's connection, which SDL closes
    Window window = 0;
    GC gc = nullptr;
    XImage* image = nullptr;
    XShmSegmentInfo segment{};
    bool attached = false;
    void (*lock)() = nullptr;  // SDL's lock of its connection, where it has one
    void (*unlock)() = nullptr;
};

namespace {

// Xlib reports a refused request to one process-wide handler, with no room for a pointer of ours:
// what it needs is kept here. Only the loop's thread talks to the X server.
struct ErrorTrap {
    unsigned long firstSerial = 0;  // the first request of ours; an earlier one's error is SDL's
    int code = 0;                   // the last refusal of a request of ours
    XErrorHandler previous = nullptr;
};
ErrorTrap errorTrap;

int trapError(Display* display, XErrorEvent* error) {
    if (error->serial >= errorTrap.firstSerial) {
        errorTrap.code = error->error_code;
        return 0;
    }
    return errorTrap.previous != nullptr ? errorTrap.previous(display, error) : 0;
}

// Runs the requests, then waits for the server's answer to all of them (one round trip, as SDL's
// own present has); false when it refused one of them. SDL's handler would end the clock for what
// only costs it the shared image.
template <typename Requests>
bool answeredWithoutError(Display* display, Requests requests) {
    errorTrap.code = 0;
    errorTrap.firstSerial = NextRequest(display);
    errorTrap.previous = XSetErrorHandler(trapError);
    requests();
    XSync(display, False);
    XSetErrorHandler(errorTrap.previous);
    errorTrap.previous = nullptr;
    return errorTrap.code == 0;
}

class ConnectionLock {
public:
    explicit ConnectionLock(const SharedImage& shared) : shared_(shared) {
        if (shared_.lock != nullptr) {
            shared_.lock();
        }
    }
    ~ConnectionLock() {
        if (shared_.unlock != nullptr) {
            shared_.unlock();
        }
    }
    ConnectionLock(const ConnectionLock&) = delete;
    ConnectionLock& operator=(const ConnectionLock&) = delete;

private:
    const SharedImage& shared_;
};

bool hostIsLittleEndian() {
    const std::uint32_t one = 1;
    unsigned char first = 0;
    std::memcpy(&first, &one, 1);
    return first == 1;
}

// The screen's pixels can be copied into the image as they are: 32 bits, the same place for each
// colour, in the order of the host (the server reads the segment in its own order).
bool sameLayout(const SDL_Surface* screen, const XImage* image, const Visual* visual) {
    const SDL_PixelFormat* format = screen->format;
    return format->BytesPerPixel == 4 && image->bits_per_pixel == 32 &&
           image->byte_order == (hostIsLittleEndian() ? LSBFirst : MSBFirst) &&
           visual->red_mask == format->Rmask && visual->green_mask == format->Gmask &&
           visual->blue_mask == format->Bmask;
}

SharedImagePtr sharedImageFor(SDL_Surface* screen) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (screen == nullptr || SDL_GetWMInfo(&info) <= 0 || info.subsystem != SDL_SYSWM_X11 ||
        info.info.x11.display == nullptr || info.info.x11.window == 0) {
        return nullptr;
    }
    SharedImagePtr shared(new SharedImage);
    shared->display = info.info.x11.display;
    shared->window = info.info.x11.window;
    shared->lock = info.info.x11.lock_func;
    shared->unlock = info.info.x11.unlock_func;
    const ConnectionLock lock(*shared);
    Display* display = shared->display;
    if (XShmQueryExtension(display) != True) {
        return nullptr;
    }
    XWindowAttributes attributes;
    if (XGetWindowAttributes(display, shared->window, &attributes) == 0 || attributes.width != screen->w ||
        attributes.height != screen->h) {
        return nullptr;
    }
    shared->image = XShmCreateImage(display, attributes.visual, static_cast<unsigned>(attributes.depth), ZPixmap,
                                    nullptr, &shared->segment, static_cast<unsigned>(screen->w),
                                    static_cast<unsigned>(screen->h));
    if (shared->image == nullptr || !sameLayout(screen, shared->image, attributes.visual)) {
        return nullptr;
    }
    const std::size_t bytes = static_cast<std::size_t>(shared->image->bytes_per_line) * shared->image->height;
    shared->segment.shmid = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
    if (shared->segment.shmid < 0) {
        return nullptr;
    }
    void* address = shmat(shared->segment.shmid, nullptr, 0);
    // Gone from the system as soon as both sides have let go of it, even if the clock is killed.
    if (address == reinterpret_cast<void*>(-1)) {
        shmctl(shared->segment.shmid, IPC_RMID, nullptr);
        return nullptr;
    }
    shared->segment.shmaddr = static_cast<char*>(address);
    shared->image->data = shared->segment.shmaddr;
    shared->segment.readOnly = False;
    // A server on another machine, or one kept from the clock's memory, refuses the segment here.
    const bool attached = answeredWithoutError(display, [&] { XShmAttach(display, &shared->segment); });
    shmctl(shared->segment.shmid, IPC_RMID, nullptr);
    if (!attached) {
        return nullptr;
    }
    shared->attached = true;
    shared->gc = XCreateGC(display, shared->window, 0, nullptr);
    if (shared->gc == nullptr) {
        return nullptr;
    }
    return shared;
}

bool sendShared(SharedImage& shared, SDL_Surface* screen, const std::vector<SDL_Rect>& boxes) {
    const bool mustLock = SDL_MUSTLOCK(screen);
    if (mustLock && SDL_LockSurface(screen) != 0) {
        return false;
    }
    XImage* image = shared.image;
    const auto* pixels = static_cast<const unsigned char*>(screen->pixels);
    for (const SDL_Rect& box : boxes) {
        const std::size_t rowBytes = static_cast<std::size_t>(box.w) * 4;
        for (int y = box.y; y < box.y + box.h; ++y) {
            std::memcpy(image->data + static_cast<std::ptrdiff_t>(y) * image->bytes_per_line + box.x * 4,
                        pixels + static_cast<std::ptrdiff_t>(y) * screen->pitch + box.x * 4, rowBytes);
        }
    }
    if (mustLock) {
        SDL_UnlockSurface(screen);
    }
    const ConnectionLock lock(shared);
    // The wait for the server's answer also keeps the segment from being written again before the
    // server has read it.
    return answeredWithoutError(shared.display, [&] {
        for (const SDL_Rect& box : boxes) {
            XShmPutImage(shared.display, shared.window, shared.gc, image, box.x, box.y, box.x, box.y, box.w, box.h,
                         False);
        }
    });
}

}  // namespace

void SharedImageDeleter::operator()(SharedImage* shared) const {
    if (shared->display != nullptr && (shared->attached || shared->gc != nullptr)) {
        const ConnectionLock lock(*shared);
        if (shared->gc != nullptr) {
            XFreeGC(shared->display, shared->gc);
        }
        if (shared->attached) {
            XShmDetach(shared->display, &shared->segment);
        }
        XSync(shared->display, False);
    }
    if (shared->segment.shmaddr != nullptr) {
        shmdt(shared->segment.shmaddr);
    }
    if (shared->image != nullptr) {
        shared->image->data = nullptr;  // the segment's, let go of above
        XDestroyImage(shared->image);
    }
    delete shared;
}

void preparePresenting(Presenter& presenter, SDL_Surface* screen) {
    presenter.shared.reset();
    presenter.shared = sharedImageFor(screen);
}

void presentWhole(Presenter& presenter, SDL_Surface* screen) {
    SDL_Flip(screen);
    presenter.lastPath = PresentPath::SdlFlip;
    presenter.lastSent.assign(1, SDL_Rect{0, 0, static_cast<Uint16>(screen->w), static_cast<Uint16>(screen->h)});
}

void presentBoxes(Presenter& presenter, SDL_Surface* screen, const std::vector<SDL_Rect>& boxes) {
    presenter.lastSent = boxes;
    if (presenter.shared) {
        if (sendShared(*presenter.shared, screen, boxes)) {
            presenter.lastPath = PresentPath::SharedMemory;
            ++presenter.sharedPresents;
            return;
        }
        presenter.shared.reset();
    }
    std::vector<SDL_Rect> sent = boxes;
    SDL_UpdateRects(screen, static_cast<int>(sent.size()), sent.data());
    presenter.lastPath = PresentPath::SdlUpdateRects;
}
