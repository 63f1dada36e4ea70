#pragma once
// Command-line splitting and option taking.
//
// Tokens point into the split text, which is changed in place (token ends
// become zero bytes); the token array ends with a null entry. Options are
// compared without regard to letter case; the text of values keeps its case.

#include <cstddef>

/// Splits text at white space, double quotes grouping; at most capacity - 1
/// tokens. count receives the token number, which is also answered.
int SplitCommandLine(char* text, char** tokens, int* count, int capacity);

/// Finds the first token equal to option; when a token follows it, copies
/// that token into out (outSize bytes), removes both and lowers count by 2.
/// 1 when found with a value, else 0.
int TakeOptionValue(char** tokens, int* count, const char* option, char* out, size_t outSize);

/// Finds the first token equal to option and removes it (count - 1).
int TakeOption(char** tokens, int* count, const char* option);

/// Replaces the buffer's text (a file name; any directory part ignored) by
/// the full path of that file on the system search path. Answers the length
/// of the result, 0 when not found (the buffer is then unchanged).
int FindFileOnPath(char* buffer, size_t bufferSize);
