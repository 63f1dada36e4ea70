#pragma once
// YLightManager: the level's light list and its light cache. Held by the
// application for the whole run.
//
// Every light object (class 37) on a node of the level registers here when
// its node enters the world and gets an index, an intensity factor and a
// list of the mesh nodes it reaches. The lights' effect on the meshes is
// not computed here: it is baked into the level's light cache
// (scene/YLightCacheFormat.h) as per-vertex contribution levels, which this
// manager attaches to the nodes (attachment kind 6) and adds into their
// vertex colours, scaled by each light's colour and intensity. A light
// whose intensity changes by 0.01 or more goes on the changed list; the
// frame render applies the list once per frame (ApplyLightChanges).
//
// The light named "sun" also places the level's light node and gives the
// level environment the sun colour and intensity.
//
// Main thread only.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "scene/YLightCacheFormat.h"

class YFileStream;
class YLevel;
class YLightLinkAttachment;
class YMeshInstanceAttachment;
class YSceneHost;
class YSceneNode;
class YStaticLightAttachment;
struct YMatrix34;

/// The 17-word parameter block of a light, in file order.
struct YLightParams {
    static constexpr uint32_t kTypeMask = 0x7;    ///< 0 point, 1 no extent, 2 spot, 3 elongated
    static constexpr uint32_t kFlagNames = 0x20;  ///< a name list follows in the file
    static constexpr int kWords = 17;

    uint32_t flags = 0;
    float start = 0.0f;       ///< attenuation starts
    float range = 0.0f;       ///< attenuation ends
    float rangeScale = 0.0f;  ///< 1 / (range - start), 0 when equal
    float angleA[2] = {};     ///< 1 - cos of the first angle pair after loading
    float angleAScale = 0.0f;
    float angleB[2] = {};
    float angleBScale = 0.0f;
    float color[3] = {};
    float intensity = 0.0f;  ///< negative: a subtractive light
    float extra[3] = {};     ///< read, copied and compared only

    void ToWords(uint32_t out[kWords]) const;
    void FromWords(const uint32_t in[kWords]);
    uint32_t Type() const { return flags & kTypeMask; }
};

/// What the manager reads of a light object.
class YLightSource {
public:
    virtual const YLightParams& LightParams() const = 0;
    /// The animation's waveform kind; 0 is constant.
    virtual int32_t WaveKind() const = 0;

protected:
    ~YLightSource() = default;
};

/// A mesh node that a light reaches, with the levels it gets.
struct YLightReach {
    YLightReach* next = nullptr;
    YSceneNode* node = nullptr;
    YStaticLightAttachment* record = nullptr;           ///< the node's static light
    std::shared_ptr<const std::vector<uint8_t>> block;  ///< contribution block
};

struct YLightListEntry {
    YLightSource* light = nullptr;
    YLightLinkAttachment* link = nullptr;
    YLightReach* reached = nullptr;
    float intensity = 1.0f;  ///< factor on the light's own intensity
    float previous = 1.0f;   ///< the factor last applied to the colours
    bool changed = false;    ///< on the changed list
};

class YLightManager {
public:
    YLightManager(YSceneHost* host, YLevel* level);
    /// Drops the cache and every node's static light, and unlinks the lights.
    ~YLightManager();
    YLightManager(const YLightManager&) = delete;
    YLightManager& operator=(const YLightManager&) = delete;

    // The light list.
    void AddLight(YLightSource* light, YLightLinkAttachment* link);
    void RemoveLight(YLightLinkAttachment* link);
    /// Ignored outside the list and for changes below 0.01.
    void SetLightIntensity(int32_t index, float value);
    int32_t LightCount() const { return static_cast<int32_t>(m_entries.size()); }
    YLightListEntry& Entry(int32_t index) { return *m_entries[static_cast<size_t>(index)]; }
    /// Indices of the entries changed since the colours were last brought up to date.
    const std::vector<int32_t>& ChangedLights() const { return m_changed; }

    // The light cache.
    /// Opens path + name + "." + index + ".lt" and reads it; a null path or
    /// name keeps the stored one, and with neither and the stored index
    /// nothing is read again. 1 on success.
    int LoadLightCache(const char* path, const char* name, int32_t index);
    /// Reads a whole cache from the stream: 0 when it cannot be read or is
    /// refused, and then nothing is attached.
    int ReadLightCache(YFileStream& file);
    /// The same over bytes in memory.
    int ReadLightCacheBytes(const uint8_t* data, size_t size);
    /// Every node's colours from its static colours, then the lights added.
    /// Nothing while the level has no view.
    void Relight();
    void ResetLighting();
    /// Pass 0 adds the constant lights, pass 1 subtracts the constant
    /// non-positive ones, pass 2 adds the animated ones.
    void ApplyLightPass(int pass);
    /// Brings the colours of the nodes that changed lights reach up to date.
    void ApplyLightChanges();
    /// Base colours of (name, world matrix, vertex count): 3 bytes per
    /// vertex, blue, green, red; or null.
    const uint8_t* FindVertexColours(const char* name, const YMatrix34& world, uint32_t vertexCount) const;
    /// The next contribution record after from (-1: the first) of the same
    /// key, or -1.
    int32_t FindContribution(const char* name, const YMatrix34& world, uint32_t vertexCount, int32_t from) const;
    /// Links contribution record index to the node through its static
    /// light when the record's light is in the list.
    void LinkContribution(int32_t index, YSceneNode& node, YStaticLightAttachment& record);
    YLightReach* AllocLinkRecord();
    /// Removes every node's static light and every contribution.
    void ClearCache();
    /// A static light attachment goes: its records leave their lights.
    void ForgetStaticLight(YStaticLightAttachment* record);
    /// A new static light attachment for the node, known to the manager.
    YStaticLightAttachment* MakeStaticLight(YSceneNode& node);

    /// The directory part of a file's path, with its trailing separator
    /// ("" when there is none): where a level's caches lie.
    static std::string CacheDirectory(const std::string& levelFile);

    const std::string& FileName() const { return m_fileName; }
    int32_t StoredIndex() const { return m_index; }
    /// Why the last read was refused.
    const std::string& LastError() const { return m_error; }
    /// Light-list index of light record i of the cache read last, or -1.
    int32_t MappedLight(size_t record) const { return record < m_lightMap.size() ? m_lightMap[record] : -1; }

private:
    /// The colours of a node's mesh instance, locked or the instance's own.
    struct Colours;
    bool OpenColours(YSceneNode* node, Colours& c);
    void CloseColours(Colours& c);
    void FreeLinkRecord(YLightReach* r);
    void UnlinkRecord(YLightListEntry* entry, YLightReach* r);
    void ForEachLevelNode(void (*f)(YSceneNode&, YLightManager&));
    void FreeCacheRecords();
    bool FloatColours() const;
    bool RedFirst() const;

    YSceneHost* m_host;
    YLevel* m_level;
    std::vector<std::unique_ptr<YLightListEntry>> m_entries;
    std::vector<int32_t> m_changed;

    // Cache records of the last read; freed after a load.
    lightcache::Cache m_cache;
    std::vector<std::shared_ptr<const std::vector<uint8_t>>> m_blocks;
    std::vector<int32_t> m_lightMap;

    std::vector<std::unique_ptr<YLightReach[]>> m_reachPages;
    YLightReach* m_freeReach = nullptr;
    std::vector<YStaticLightAttachment*> m_statics;

    std::string m_path;
    std::string m_name;
    std::string m_fileName;
    std::string m_error;
    int32_t m_index = -1;
};
