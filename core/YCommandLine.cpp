/*
 * Cuts a command line into tokens and lets callers take out the options they know, so that what
 * remains in the array is what nobody has claimed. SplitCommandLine comes first; the taking
 * functions rely on its null end entry and keep the count in step. The path search stands apart
 * and works on a file name only.
 */
#include "core/YCommandLine.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "core/YStr.h"
#include "platform/PlatFile.h"

namespace {

bool IsWhite(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// Removes n tokens at index i, keeping the null end entry.
void RemoveTokens(char** tokens, int* count, int i, int n)
{
    // With 4 tokens, i = 1 and n = 2, entry 3 moves to 1 and the null entry 4 to 2, leaving a
    // count of 2.
    for (int j = i; j + n <= *count; ++j)
        tokens[j] = tokens[j + n];
    *count -= n;
}

}  // namespace

int SplitCommandLine(char* text, char** tokens, int* count, int capacity)
{
    int n = 0;
    bool inQuotes = false;
    bool inToken = false;
    if (capacity < 1) {
        *count = 0;
        return 0;
    }
    // White space inside quotes matches no branch and stays in the token: -car "a b" gives -car
    // and a b. An empty pair of quotes gives an empty token.
    for (char* p = text; *p; ++p) {
        bool ended = false;
        if (*p == '"') {
            inQuotes = !inQuotes;
            if (inQuotes) {
                // A token never starts past the capacity, also not right
                // behind one still in progress.
                if (n >= capacity - 1)
                    break;
                tokens[n++] = p + 1;
                inToken = true;
            } else {
                *p = '\0';
                inToken = false;
                ended = true;
            }
        } else if (!inQuotes) {
            if (IsWhite(*p)) {
                if (inToken) {
                    *p = '\0';
                    inToken = false;
                    ended = true;
                }
            } else if (!inToken) {
                if (n >= capacity - 1)
                    break;
                tokens[n++] = p;
                inToken = true;
            }
        }
        if (ended && n >= capacity - 1)
            break;
    }
    tokens[n] = nullptr;
    *count = n;
    return n;
}

int TakeOptionValue(char** tokens, int* count, const char* option, char* out, size_t outSize)
{
    for (int i = 0; i < *count; ++i) {
        if (CompareNoCase(tokens[i], option) != 0)
            continue;
        // An option in last place has no value; it stays in the list and out is not written.
        if (i + 1 >= *count)
            return 0;
        StrCopyBounded(out, outSize, tokens[i + 1]);
        RemoveTokens(tokens, count, i, 2);
        return 1;
    }
    return 0;
}

int TakeOption(char** tokens, int* count, const char* option)
{
    for (int i = 0; i < *count; ++i) {
        if (CompareNoCase(tokens[i], option) == 0) {
            RemoveTokens(tokens, count, i, 1);
            return 1;
        }
    }
    return 0;
}

int FindFileOnPath(char* buffer, size_t bufferSize)
{
    std::string name(buffer);
    size_t cut = name.find_last_of("\\/");
    if (cut != std::string::npos)
        name = name.substr(cut + 1);
    const char* path = std::getenv("PATH");
    if (!path || name.empty())
        return 0;
    std::string all(path);
    size_t pos = 0;
    // The <= lets an empty last entry be seen: "/bin:" is searched as /bin and then as the current
    // directory.
    while (pos <= all.size()) {
        size_t end = all.find(':', pos);
        if (end == std::string::npos)
            end = all.size();
        std::string dir = all.substr(pos, end - pos);
        if (dir.empty())
            dir = ".";
        std::string full = dir + "/" + name;
        // A match too long for the buffer with its zero byte is passed over and the search goes
        // on.
        if (plat::FileExists(full) && full.size() < bufferSize) {
            StrCopyBounded(buffer, bufferSize, full.c_str());
            return static_cast<int>(full.size());
        }
        pos = end + 1;
    }
    return 0;
}
