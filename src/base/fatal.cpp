#include "base/fatal.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

void fatalError(int status, const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::vfprintf(stderr, format, args);
    va_end(args);
    std::fflush(nullptr);
    // At once: exit handlers would run while SDL's audio thread is still playing, and crash.
    std::_Exit(status);
}
