/*
 * Writes one diagnostic to stderr in three steps: tag prefix, formatted text, line feed.
 */
#include "core/YLog.h"

#include <cstdarg>
#include <cstdio>

void YLog(const char* tag, const char* format, ...)
{
    std::fprintf(stderr, "%s: ", tag);
    va_list args;
    va_start(args, format);
    std::vfprintf(stderr, format, args);
    va_end(args);
    std::fputc('\n', stderr);
}
