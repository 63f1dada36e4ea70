// The mission level list: any text matched against level and variant
// numbers from the input's first bytes. Never reads past the text's end
// (the copy has no room beyond its terminator), answers 0 or 1, and an
// empty list allows everything.
#include <cstdint>
#include <cstring>
#include <vector>

#include "race/YMissionDesc.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    const int32_t n = static_cast<int8_t>(data[0]), m = static_cast<int8_t>(data[1]);
    std::vector<char> text(data + 2, data + size);
    text.push_back('\0');
    const int r = MatchLevelList(text.data(), n, m);
    if (r != 0 && r != 1)
        __builtin_trap();
    if (text[0] == '\0' && r != 1)
        __builtin_trap();
    if (MatchLevelList(text.data(), n, m) != r)
        __builtin_trap();
    return 0;
}
