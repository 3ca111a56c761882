#include "ui/clipboard.h"

#include "ui/desktop_x11.h"

#include <X11/Xatom.h>

namespace {

constexpr const char* kPasteProperty = "GLOAMWATCH_PASTE";

Atom atom(Display* display, const char* name) {
    return XInternAtom(display, name, False);
}

Atom selectionOf(Display* display, PasteStage stage) {
    return stage == PasteStage::Clipboard ? atom(display, "CLIPBOARD") : XA_PRIMARY;
}

// Asks the selection of this stage, or goes to the next stage at once when nobody owns it. Returns
// false once there is no stage left to ask.
bool askStage(Clipboard& clipboard, const XWindowRef& ref, int64_t nowMs) {
    while (clipboard.stage != PasteStage::Idle) {
        const Atom selection = selectionOf(ref.display, clipboard.stage);
        if (XGetSelectionOwner(ref.display, selection) != None) {
            const Atom property = atom(ref.display, kPasteProperty);
            XDeleteProperty(ref.display, ref.window, property);
            XConvertSelection(ref.display, selection, atom(ref.display, "UTF8_STRING"), property, ref.window,
                              CurrentTime);
            XFlush(ref.display);
            clipboard.askedAtMs = nowMs;
            return true;
        }
        clipboard.stage = clipboard.stage == PasteStage::Clipboard ? PasteStage::Primary : PasteStage::Idle;
    }
    return false;
}

// The owner's answer, when it came: the text it wrote on our window's property (removed as it is
// read), or a refusal it sent.
enum class Answer { Pending, Text, Refused };

Answer answerOf(const XWindowRef& ref, std::string& text) {
    const Atom property = atom(ref.display, kPasteProperty);
    XEvent notice;
    bool refused = false;
    // A SelectionNotify still in Xlib's queue says at once whether the owner refused.
    while (XCheckTypedWindowEvent(ref.display, ref.window, SelectionNotify, &notice)) {
        refused = refused || notice.xselection.property == None;
    }
    Atom type = None;
    int format = 0;
    unsigned long items = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    // Four times what a field keeps is enough to say that it is too long.
    const long longWords = 1024 / 4;
    if (XGetWindowProperty(ref.display, ref.window, property, 0, longWords, True, AnyPropertyType, &type, &format,
                           &items, &after, &data) != Success) {
        return refused ? Answer::Refused : Answer::Pending;
    }
    Answer answer = Answer::Pending;
    const Atom incremental = atom(ref.display, "INCR");
    if (type != None && type != incremental && format == 8 && data != nullptr) {
        text.assign(reinterpret_cast<const char*>(data), items);
        answer = Answer::Text;
    } else if (type != None) {
        // Not text, or a transfer in pieces, which only very large selections need.
        answer = Answer::Refused;
    }
    if (data != nullptr) {
        XFree(data);
    }
    if (answer == Answer::Pending && refused) {
        answer = Answer::Refused;
    }
    return answer;
}

}  // namespace

void askForPaste(Clipboard& clipboard, int64_t nowMs) {
    const XWindowRef ref = sdlXWindow();
    clipboard.stage = PasteStage::Clipboard;
    if (ref.display == nullptr || !askStage(clipboard, ref, nowMs)) {
        clipboard.stage = PasteStage::Idle;
    }
}

PasteResult tendPaste(Clipboard& clipboard, int64_t nowMs) {
    PasteResult result;
    if (clipboard.stage == PasteStage::Idle) {
        result.outcome = PasteOutcome::Nothing;
        return result;
    }
    const XWindowRef ref = sdlXWindow();
    if (ref.display == nullptr) {
        clipboard.stage = PasteStage::Idle;
        result.outcome = PasteOutcome::Nothing;
        return result;
    }
    const Answer answer = answerOf(ref, result.text);
    if (answer == Answer::Text && !result.text.empty()) {
        clipboard.stage = PasteStage::Idle;
        result.outcome = PasteOutcome::Text;
        return result;
    }
    // An owner that refused, gave nothing or never answers: the next selection is asked.
    if (answer != Answer::Pending || nowMs - clipboard.askedAtMs >= kPasteWaitMs) {
        clipboard.stage = clipboard.stage == PasteStage::Clipboard ? PasteStage::Primary : PasteStage::Idle;
        if (!askStage(clipboard, ref, nowMs)) {
            clipboard.stage = PasteStage::Idle;
            result.outcome = PasteOutcome::Nothing;
        }
    }
    return result;
}
