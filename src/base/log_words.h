// What the clock says on standard error, as facts: the event and its details as plain values. The
// French line is made in one place, logWords, so that every sentence of standard error is written
// once (and, for another language, replaced in one file).
#pragma once

#include <string>
#include <utility>

enum class LogEvent {
    // Before the first frame: the clock stops after saying it.
    RuntimeFilesMissing,      // reason: the folders looked in, in order
    RuntimeFolderUnenterable, // path, reason
    VideoModeFailed,          // reason
    TextEngineFailed,         // reason (SDL_ttf's)
    ImageUnloadable,          // path, reason
    FontUnloadable,           // path, reason
    SoundUnreadable,          // path
    SecondClock,              // path: the player's folder another clock holds
    LockIsFolder,             // path: the lock file's
    LockIsLink,               // path
    LockIsFifo,               // path
    LockNotAFile,             // path
    // The player's folder: the clock goes on without keeping the player's files.
    NoPlayerFolder,
    PlayerFolderPartIsFile,     // path: the folder; part: the file in its way
    PlayerFolderPartLocked,     // path, part, reason: the folder above cannot be written
    PlayerFolderPartNotMade,    // path, part, reason
    // While the clock runs.
    AudioUnavailable,         // reason
    FrameNotDrawn,            // reason
    WindowKept,               // part: the width refused; path: the width kept; reason
    WindowLost,               // reason: not even the old width could be made
    SettingsIgnored,          // path, reason: why the whole file is passed over
    SettingsPassedOver,       // path, reason: the first line or value passed over
    SettingsNotSaved,         // path
    FeedUnreadable,           // path, reason
    RequestLogNotWritten,     // path
    FeedHelperMissing,        // path: the helper's name
    WaitDivisorIgnored,       // part: the knob's name; reason: its value
    NoticesUnavailable,       // reason
    NoticesRefused,           // reason
};

struct LogDetails {
    LogDetails(std::string path_ = {}, std::string part_ = {}, std::string reason_ = {})
        : path(std::move(path_)), part(std::move(part_)), reason(std::move(reason_)) {}
    std::string path;    // the file or folder concerned, as the player knows it
    std::string part;    // a piece of it the line names apart
    std::string reason;  // the system's, a library's or a lower layer's words
};

std::string logWords(LogEvent event, const LogDetails& details = {});
