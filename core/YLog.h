#pragma once
// One-line diagnostics on standard error: a component tag, then the text.
// Nothing is logged to a file.

/// Prints "tag: text" and a line feed on standard error (printf format).
void YLog(const char* tag, const char* format, ...) __attribute__((format(printf, 2, 3)));
