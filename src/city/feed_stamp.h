// What tells one state of the feed file from another without reading it, and the read it saves.
#pragma once

#include <sys/types.h>

#include <ctime>
#include <string>

// The file as stat sees it. Written anew (a rename), grown, cut or touched, one of these changes.
struct FeedStamp {
    int error = -1;  // stat's errno, 0 when the file is there; -1 before the first look
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    time_t modified = 0;
    long modifiedNanoseconds = 0;
};

bool operator==(const FeedStamp& a, const FeedStamp& b);
bool operator!=(const FeedStamp& a, const FeedStamp& b);

FeedStamp stampOf(const std::string& path);

