/*
 * Converts driving recordings between file bytes and memory, and derives from them a flat track
 * map, a ghost's position and the ribbon along its path. Read passes a size-limited file to Parse,
 * and Write stores what Build produces, so Parse and Build must agree on the layout: an optional
 * progress and time, a fixed block ending in the sample count, then the samples. The caller has to
 * pass the same withHeader value for reading as for writing. Playback turns a race step into a
 * sample index by dividing by the recording's interval.
 */
#include "ai/YDriveRecord.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "ai/YAiMath.h"
#include "ai/YRouteFormat.h"
#include "core/YLog.h"
#include "core/YVec3.h"
#include "platform/PlatFile.h"

namespace drivefile {

using routefile::GetF32;
using routefile::GetI32;
using routefile::GetU32;
using routefile::PutF32;
using routefile::PutU32;

namespace {

bool Refuse(const std::string& name, const char* what)
{
    YLog("recording", "%s: %s; not used", name.c_str(), what);
    return false;
}

}  // namespace

// The run is built in a local record and moved to out at the end, so a refused file leaves out as
// it was.
bool Parse(const uint8_t* data, size_t size, bool withHeader, YDriveRecord& out, YDriveBest& best,
           const std::string& name)
{
    size_t at = 0;
    if (withHeader) {
        if (size < YDriveRecord::kBestBytes)
            return Refuse(name, "shorter than its header");
        best.progress = GetI32(data);
        best.time = GetF32(data + 4);
        at = YDriveRecord::kBestBytes;
    }
    // The header check above guarantees that at is not past size, so this unsigned subtraction
    // cannot wrap.
    if (size - at < YDriveRecord::kBlockBytes)
        return Refuse(name, "shorter than its block");
    const uint8_t* p = data + at;
    if (GetU32(p) != 0)
        return Refuse(name, "its first word is not 0");
    YDriveRecord r;
    for (int i = 0; i < 6; ++i)
        r.header[i] = GetU32(p + 4 + 4 * i);
    const int32_t count = GetI32(p + 28);
    at += YDriveRecord::kBlockBytes;
    if (r.Interval() < 1)
        return Refuse(name, "its sampling interval is below 1");
    // Negative counts are rejected before the conversion to unsigned, and the 64-bit product
    // cannot overflow. Checking before the resize keeps a damaged count from causing a huge
    // allocation.
    if (count < 0 || uint64_t(count) * YDriveSample::kBytes > size - at)
        return Refuse(name, "its sample count is more than the file holds");
    r.samples.resize(static_cast<size_t>(count));
    for (YDriveSample& s : r.samples) {
        const uint8_t* q = data + at;
        for (int k = 0; k < 3; ++k)
            s.pos[k] = GetF32(q + 4 * k);
        std::memcpy(s.rest, q + 12, sizeof s.rest);
        at += YDriveSample::kBytes;
        if (!std::isfinite(s.pos[0]) || !std::isfinite(s.pos[1]) || !std::isfinite(s.pos[2]))
            return Refuse(name, "a sample is not a finite point");
    }
    // The profile id is not stored in the file, so the caller's value is carried over the
    // replacement.
    r.profileId = out.profileId;
    out = std::move(r);
    return true;
}

std::vector<uint8_t> Build(const YDriveRecord& r, bool withHeader, const YDriveBest& best)
{
    // The buffer gets its exact final size here; the writes below advance p without further bounds
    // checks, so a new field must be counted in this sum too.
    std::vector<uint8_t> b((withHeader ? YDriveRecord::kBestBytes : 0) + YDriveRecord::kBlockBytes +
                           r.samples.size() * YDriveSample::kBytes);
    uint8_t* p = b.data();
    if (withHeader) {
        PutU32(p, static_cast<uint32_t>(best.progress));
        PutF32(p + 4, best.time);
        p += YDriveRecord::kBestBytes;
    }
    PutU32(p, 0);
    for (int i = 0; i < 6; ++i)
        PutU32(p + 4 + 4 * i, r.header[i]);
    PutU32(p + 28, static_cast<uint32_t>(r.samples.size()));
    p += YDriveRecord::kBlockBytes;
    for (const YDriveSample& s : r.samples) {
        for (int k = 0; k < 3; ++k)
            PutF32(p + 4 * k, s.pos[k]);
        std::memcpy(p + 12, s.rest, sizeof s.rest);
        p += YDriveSample::kBytes;
    }
    return b;
}

bool Read(const std::string& path, bool withHeader, YDriveRecord& out, YDriveBest& best)
{
    std::vector<uint8_t> bytes;
    const plat::FileRead read = plat::ReadFileBounded(path, kMaxFileSize, bytes);
    // A file that cannot be opened is passed over without a log line, as LoadRecordings probes
    // several candidates. Oversized or malformed files are logged.
    if (read == plat::FileRead::CannotOpen)
        return false;
    if (read == plat::FileRead::TooLarge)
        return Refuse(path, "larger than any recording");
    return Parse(bytes.data(), bytes.size(), withHeader, out, best, path);
}

bool Write(const std::string& path, const YDriveRecord& r, bool withHeader, const YDriveBest& best)
{
    const std::vector<uint8_t> bytes = Build(r, withHeader, best);
    plat::ReplaceFile file;
    FILE* f = file.Open(path, "wb");
    if (!f) {
        YLog("recording", "%s: cannot be created", path.c_str());
        return false;
    }
    const bool wrote = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // A short write skips Commit, and either failure ends in Abort.
    if (!wrote || !file.Commit()) {
        file.Abort();
        YLog("recording", "%s: cannot be written", path.c_str());
        return false;
    }
    return true;
}

}  // namespace drivefile

namespace {

float Gap(const float a[3], const float b[3])
{
    const float dx = a[0] - b[0], dy = a[1] - b[1], dz = a[2] - b[2];
    return AiSqrt(dx * dx + dy * dy + dz * dz);
}

}  // namespace

std::vector<std::array<float, 2>> BuildTrackMap(const YDriveRecord& run, int32_t checkpoints, int32_t laps,
                                                bool mission,
                                                const std::function<bool(int32_t, const float*)>& contains)
{
    std::vector<std::array<float, 2>> map;
    const auto& s = run.samples;
    if (s.empty() || checkpoints <= 0)
        return map;
    // Pass one: the lap and its length.
    const int32_t last = checkpoints - 1;
    float total = 0.0f;
    // With one lap the run ends at the last checkpoint, otherwise back at checkpoint 0. A run that
    // meets the last checkpoint first is taken as reversed, and the target is swapped below.
    int32_t target = laps != 1 ? 0 : last;
    bool started = false, reversed = false, passedSecond = false;
    const float* prev = s[0].pos;
    for (size_t i = 1; i < s.size(); ++i) {
        const float* p = s[i].pos;
        if (mission || started)
            total += Gap(p, prev);
        if (!started) {
            if (contains(0, p)) {
                started = true;
            } else if (contains(last, p)) {
                started = true;
                reversed = true;
                target = laps != 1 ? last : 0;
            }
        }
        if (started) {
            // In a lap that ends where it began, the samples after the start can still lie inside
            // the target. Requiring checkpoint 1 first keeps the lap from ending at once.
            if (!passedSecond) {
                if (contains(checkpoints > 1 ? 1 : 0, p))
                    passedSecond = true;
            } else if (contains(target, p)) {
                prev = p;
                break;
            }
        }
        prev = p;
    }
    // Pass two: a point every 40 units and one at every checkpoint in turn.
    // A point per 40 units, at most one per sample: a run with samples far
    // out (or not finite) bounds the count instead of overflowing it.
    const float spaced = total * 0.025f;
    const float samples = static_cast<float>(s.size());
    // A lap of 1000 units with 5 checkpoints allows 25 + 5 = 30 points. The second pass stops at
    // this count, which also keeps it from mapping later laps in full.
    const size_t capacity = static_cast<size_t>(checkpoints) +
                            (spaced > 0.0f ? static_cast<size_t>(spaced < samples ? spaced : samples) : 0);
    if (mission && capacity > 0)
        map.push_back({s[0].pos[0], s[0].pos[1]});
    float d = 0.0f;
    int32_t seen = 0;
    size_t first = 0;
    started = false;
    prev = s[0].pos;
    for (size_t i = 0; i < s.size() && map.size() < capacity; ++i) {
        const float* p = s[i].pos;
        if (mission || started)
            d += Gap(p, prev);
        // Only the checkpoint due next is tested. With 4 checkpoints the order is 0, 1, 2, 3, 0,
        // or 3, 2, 1, 0, 3 when reversed.
        int32_t k = seen % checkpoints;
        if (reversed)
            k = checkpoints - 1 - k;
        if (contains(k, p)) {
            if (seen == 0) {
                // In a mission, points may precede the start checkpoint, so its index is
                // remembered for closing the loop.
                first = map.size();
                started = true;
            }
            map.push_back({p[0], p[1]});
            ++seen;
        } else if (d >= 40.0f) {
            // The excess is carried over: at 47 units a point is placed and 7 remain, so the
            // average spacing holds.
            d -= 40.0f;
            map.push_back({p[0], p[1]});
        }
        prev = p;
    }
    // A loop closes at its start checkpoint.
    if (laps != 1 && !map.empty() && first < map.size())
        map.back() = map[first];
    return map;
}

bool GhostPosition(const YDriveRecord& r, int32_t step, float out[3])
{
    const int32_t interval = r.Interval();
    if (interval < 1 || step < 0)
        return false;
    const int32_t i = step / interval;
    // With interval 5, step 12 gives i = 2 and f = 0.4, a point 40% of the way from sample 2 to
    // sample 3. Once sample i + 1 does not exist, the result is false and out is untouched.
    const float f = float(step) / float(interval) - float(i);
    if (size_t(i) + 1 >= r.samples.size())
        return false;
    const float* a = r.samples[i].pos;
    const float* b = r.samples[i + 1].pos;
    for (int k = 0; k < 3; ++k)
        out[k] = a[k] + (b[k] - a[k]) * f;
    return true;
}

std::vector<std::array<float, 4>> GhostRibbon(const YDriveRecord& r, int32_t step, const float camera[3])
{
    std::vector<std::array<float, 4>> v;
    const int32_t interval = r.Interval();
    if (interval < 1 || step < 0)
        return v;
    const int32_t i = step / interval;
    // The window runs from 30 samples behind the ghost to 29 ahead, cut at the ends of the run. A
    // step far past the end makes it empty or negative, which the length test catches.
    const int32_t first = i - 30 >= 1 ? i - 30 : 0;
    const int32_t n = static_cast<int32_t>(r.samples.size());
    const int32_t end = i + 30 < n ? i + 30 : n;
    if (end - first <= 2)
        return v;
    for (int32_t j = first; j < end; ++j) {
        const float* p = r.samples[j].pos;
        // Each sample takes its direction from the one before it; sample 0 has none and borrows
        // the direction towards sample 1.
        const float* a = j == 0 ? r.samples[0].pos : r.samples[j - 1].pos;
        const float* b = j == 0 ? r.samples[1].pos : p;
        const float dir[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
        const float c[3] = {p[0] - camera[0], p[1] - camera[1], p[2] - camera[2]};
        float side[3];
        // The cross product is perpendicular to both the line of sight and the path, which turns
        // the strip's flat side to the camera. Each edge lies 0.25 from the path. When the product
        // is zero, both edges fall on the sample instead of dividing by zero.
        yvec3::Cross(c, dir, side);
        const float l = AiSqrt(yvec3::Dot(side, side));
        for (float& x : side)
            x = l > 0.0f ? x / l * 0.25f : 0.0f;
        // u is 0.5 at the ghost's current sample: with i = 100 and a full window, sample 70 gets 0
        // and sample 129 about 0.98. Near the start the window is shorter, so i = 10 begins at
        // 0.25.
        const float u = float(j - i) / float(end - first) + 0.5f;
        v.push_back({p[0] - side[0], p[1] - side[1], p[2] - side[2], u});
        v.push_back({p[0] + side[0], p[1] + side[1], p[2] + side[2], u});
    }
    return v;
}
