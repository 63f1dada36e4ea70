#pragma once
// Writer of level hierarchy files (scene/YLevelFormat.h). Used by
// scrapvolt-mkdata, the tests and the fuzz seeds.
//
//     LevelFileWriter w;
//     w.terrain = "loop_ground";
//     LevelObject o;
//     o.name = "barrier 1";
//     o.placement[9] = 10;           // translation x
//     w.objects.push_back(o);
//     std::vector<uint8_t> bytes = w.Build();
//
// Names go into the string pool once each, the terrain's at offset 0; the
// pool follows the last record. Pure functions and plain objects.

#include <cstdint>
#include <string>
#include <vector>

struct LevelObject {
    std::string name;
    float placement[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
    int32_t meshSetup = 0;
    uint32_t triggerCount = 0;
    std::vector<uint8_t> triggers;  ///< the definition block (version 400)
};

struct LevelHelper {
    std::string name;
    float placement[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
    int32_t parent = -1;
    std::vector<uint8_t> visual;  ///< one visual record: object-file chunks
    uint32_t triggerCount = 0;
    std::vector<uint8_t> triggers;
};

class LevelFileWriter {
public:
    uint32_t version = 400;
    std::string terrain;
    float ambient[3] = {0.3f, 0.3f, 0.3f};
    float lightDirection[3] = {0.0f, 0.0f, -1.0f};
    float lightAmount = 1.0f;
    std::vector<LevelObject> objects;
    std::vector<LevelHelper> helpers;

    std::vector<uint8_t> Build() const;
    bool Write(const std::string& path) const;
};

/// A placement: yaw about z (radians) and a translation.
void LevelPlacement(float out[12], float yaw, float x, float y, float z);
/// One visual record of a class chunk with the given data and no prefix.
std::vector<uint8_t> ClassChunk(uint32_t classId, const std::vector<uint8_t>& data);

/// Three crates stacked beside the loop's start line, "crate 1" at the
/// bottom (DemoCrates.cpp).
void AddStartCrates(LevelFileWriter& w);
