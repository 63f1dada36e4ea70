// The driving recording reader: any bytes read as a ".sc" file with and
// without its 8-byte header; a recording that loads writes back to the
// same bytes it holds, and makes a track map, ghost poses and ribbons.
#include <cstdint>

#include "ai/YDriveRecord.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    for (bool withHeader : {true, false}) {
        YDriveRecord r;
        YDriveBest best;
        if (!drivefile::Parse(data, size, withHeader, r, best, "fuzz"))
            continue;
        if (r.Interval() < 1)
            __builtin_trap();
        const std::vector<uint8_t> again = drivefile::Build(r, withHeader, best);
        YDriveRecord back;
        YDriveBest best2;
        if (!drivefile::Parse(again.data(), again.size(), withHeader, back, best2, "again") ||
            back.samples.size() != r.samples.size())
            __builtin_trap();
        auto contains = [](int32_t k, const float* p) { return p[0] > k * 10.0f && p[0] < k * 10.0f + 5.0f; };
        for (int32_t laps : {1, 3})
            BuildTrackMap(r, 4, laps, laps == 1, contains);
        const float camera[3] = {0, 0, 10};
        float pos[3];
        for (int32_t step : {0, 7, 1000, 1 << 20}) {
            GhostPosition(r, step, pos);
            GhostRibbon(r, step, camera);
        }
    }
    return 0;
}
