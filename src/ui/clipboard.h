// The desktop's clipboard, read through the window's own X connection without ever waiting on the
// program that holds it: the text is asked for, and looked for at the loop's later passes.
#pragma once

#include <cstdint>
#include <string>

// How far a paste has gone. CLIPBOARD is asked first (what Ctrl+C copied), then PRIMARY (what was
// last selected) when CLIPBOARD has no owner, refuses, or has not answered within kPasteWaitMs.
enum class PasteStage { Idle, Clipboard, Primary };

struct Clipboard {
    PasteStage stage = PasteStage::Idle;
    int64_t askedAtMs = 0;
};

constexpr int64_t kPasteWaitMs = 2000;

enum class PasteOutcome { Waiting, Text, Nothing };

struct PasteResult {
    PasteOutcome outcome = PasteOutcome::Waiting;
    std::string text;
};

// Asks CLIPBOARD's owner for its text; the answer is taken by tendPaste. Without an X window (the
// tests' dummy driver) there is nothing to paste.
void askForPaste(Clipboard& clipboard, int64_t nowMs);

// At each pass while a paste is under way: the text once an owner gave it, Nothing once neither
// selection gave any, else Waiting. Never blocks: the owner's answer is looked for, not awaited.
PasteResult tendPaste(Clipboard& clipboard, int64_t nowMs);
