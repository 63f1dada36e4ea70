// The binary configuration file: read any bytes as "config.yb", then write the tree back.
#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>

#include "core/YConfig.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FILE* f = fmemopen(const_cast<uint8_t*>(data), size, "rb");
    if (!f)
        return 0;
    YConfig c;
    c.ReadBinaryHeader(f);
    std::fclose(f);
    c.BindSectionToFile("level");
    FILE* out = std::tmpfile();
    if (out) {
        c.WriteBinaryHeader(out);
        std::rewind(out);
        YConfig back;
        back.ReadBinaryHeader(out);
        std::fclose(out);
    }
    return 0;
}
