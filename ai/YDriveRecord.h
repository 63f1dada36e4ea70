#pragma once
// YDriveRecord: the sampled trajectory of one car over a race, stored in a
// ".sc" file (a level variant's track record, a driver profile's best run
// of a mission). One reader and one writer share the layout below.
//
// File, little-endian: [i32 bestProgress, f32 bestTime] (files with the
// header), u32 0, the six header words (word 4 the sampling interval in
// simulation steps), i32 sampleCount, then sampleCount samples of 44 bytes:
// f32 x, y, z (level space) and 32 bytes carried unread. A file is taken
// whole or not at all: a first word other than 0, an interval below 1, or
// a count the file cannot hold refuses it.
//
// Also here: the track map made from a run (the head-up display's
// polyline through the checkpoints) and the ghost's pose and ribbon. Plain
// data; any thread.

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class YCar;

struct YDriveSample {
    static constexpr size_t kBytes = 44;
    float pos[3] = {0, 0, 0};
    uint8_t rest[32] = {};
};

struct YDriveRecord {
    static constexpr size_t kBlockBytes = 32;  ///< the zero word, header words, count
    static constexpr size_t kBestBytes = 8;

    uint32_t header[6] = {0, 0, 0, 0, 1, 0};
    int32_t profileId = 0;
    YCar* car = nullptr;  ///< the car being recorded, null when not recording
    std::vector<YDriveSample> samples;

    int32_t Interval() const { return static_cast<int32_t>(header[4]); }
};

/// The header of the last file read with one.
struct YDriveBest {
    int32_t progress = 0;
    float time = 0.0f;
};

namespace drivefile {

/// Reads a whole file's bytes; false (one log line naming the file) when refused.
bool Parse(const uint8_t* data, size_t size, bool withHeader, YDriveRecord& out, YDriveBest& best,
           const std::string& name);
std::vector<uint8_t> Build(const YDriveRecord& r, bool withHeader, const YDriveBest& best);
/// Reads path; false when it is missing or refused.
bool Read(const std::string& path, bool withHeader, YDriveRecord& out, YDriveBest& best);
/// Writes through a temporary file renamed into place; false (logged) on failure.
bool Write(const std::string& path, const YDriveRecord& r, bool withHeader, const YDriveBest& best);

/// Largest file read.
constexpr size_t kMaxFileSize = 256u << 20;

}  // namespace drivefile

/// The track map of one run: contains(k, p) tells whether checkpoint k
/// (radius 5) holds the level-space point p; laps is the race's lap count.
std::vector<std::array<float, 2>> BuildTrackMap(const YDriveRecord& run, int32_t checkpoints, int32_t laps,
                                                bool mission,
                                                const std::function<bool(int32_t, const float*)>& contains);

/// The ghost's place at a race step: between samples step / interval and
/// the next; false past the last pair.
bool GhostPosition(const YDriveRecord& r, int32_t step, float out[3]);

/// The ribbon of a ghost at a race step seen from camera: two vertices per
/// sample of the window of 30 samples either side, (x, y, z, u) each;
/// empty when the window holds 2 samples or fewer.
std::vector<std::array<float, 4>> GhostRibbon(const YDriveRecord& r, int32_t step, const float camera[3]);
