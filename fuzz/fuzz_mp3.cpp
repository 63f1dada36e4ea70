// libFuzzer target of the MPEG audio decoder: the input is a coded stream
// (its first byte also picks the source kind and the output options);
// it is decoded to the end in reads of varying sizes, with a few seeks.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "audio/YMp3Decoder.h"
#include "tests/support/MemAudioSource.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const uint8_t options = data[0];
    std::vector<uint8_t> bytes(data + 1, data + size);
    const bool seekable = (options & 1) == 0;
    const int32_t maxRead = (options & 2) ? 1 + options % 37 : 0;
    MemAudioSource src(bytes, seekable, maxRead);
    YMp3Decoder dec;
    int32_t rate = 0;
    int32_t stereo = 0;
    static const int32_t kChannels[4] = {0, 1, 2, -2};
    if (!dec.Init(&src, &rate, &stereo, (options >> 2) % 3, kChannels[(options >> 4) & 3]))
        return 0;
    std::vector<uint8_t> pcm(9000);
    int32_t chunk = 1000 + options * 31;
    int32_t total = 0;
    for (int32_t n; (n = dec.Read(pcm.data(), chunk)) > 0 && total < (1 << 22);) {
        total += n;
        chunk = 1 + (chunk * 7 + 13) % 9000;
    }
    if (seekable && dec.GetSize() > 0) {
        for (int32_t i = 1; i <= 3; ++i) {
            dec.Seek(static_cast<int32_t>(static_cast<int64_t>(dec.GetSize()) * i / 4 - i));
            dec.Read(pcm.data(), static_cast<int32_t>(pcm.size()));
        }
        dec.Seek(0);
        dec.Read(pcm.data(), static_cast<int32_t>(pcm.size()));
    }
    return 0;
}
