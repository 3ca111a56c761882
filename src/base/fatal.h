// The program's one way to give up: a French line on standard error, then exit at once.
#pragma once

[[noreturn]] void fatalError(int status, const char* format, ...)
    __attribute__((format(printf, 2, 3)));
