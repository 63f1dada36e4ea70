#pragma once
// YDataFiles: the list of data banks the program needs, kept by the
// application object: graphics banks (".bmb") with the MetaSet to use at
// each colour depth, sound-effect banks (".wmw") and music banks (".dmd").
// Start-up registers them and checks that every file can be opened before
// anything else happens. Main thread only.

#include <cstddef>
#include <cstdint>

class YPathVars;

/// One bank descriptor: its full path and, for graphics banks, the MetaSet
/// number for each colour depth (0 = none).
struct YDataFile {
    static constexpr size_t kPathSize = 260;

    /// path = the expansion of "$(dir)\" followed by name (cut at 259
    /// characters).
    YDataFile(YPathVars& vars, const char* name, uint32_t id15, uint32_t id16, uint32_t id24);

    /// 1 when any of the three ids is non-zero.
    int32_t HasIds() const { return (id15 | id16 | id24) != 0; }
    /// The MetaSet for a colour depth: 15 -> id15; 16 -> id16; 24 or 32 ->
    /// id24; any other depth -> id16.
    uint32_t GetId(int32_t depth) const;

    char path[kPathSize] = {};
    uint32_t id15 = 0;
    uint32_t id16 = 0;
    uint32_t id24 = 0;
};

/// An owning list of descriptors: 10 slots at first, growing by 5 as soon
/// as the count reaches the capacity.
class YDataFileList {
public:
    static constexpr int32_t kInitialCapacity = 10;
    static constexpr int32_t kGrowth = 5;

    YDataFileList();
    virtual ~YDataFileList();
    YDataFileList(const YDataFileList&) = delete;
    YDataFileList& operator=(const YDataFileList&) = delete;

    /// Takes ownership of file; answers its index.
    int32_t Add(YDataFile* file);
    /// Deletes every descriptor (count 0); unless newCapacity is -1 the
    /// block is replaced by one of that many slots.
    void DeleteItems(int32_t newCapacity);

    int32_t Count() const { return m_count; }
    int32_t Capacity() const { return m_capacity; }
    YDataFile* operator[](int32_t i) const { return m_items[i]; }

private:
    YDataFile** m_items = nullptr;
    int32_t m_count = 0;
    int32_t m_capacity = 0;
};

class YDataFiles {
public:
    YDataFiles() = default;

    int32_t AddBmb(YDataFile* file) { return m_graphics.Add(file); }
    int32_t AddWmw(YDataFile* file) { return m_waves.Add(file); }
    int32_t AddDmd(YDataFile* file) { return m_music.Add(file); }

    /// Tries to open every registered file: graphics banks, then
    /// sound-effect banks, then music banks. Answers 1 when all open; else
    /// 0, with out (outSize bytes) naming the last file that failed.
    int32_t CheckFiles(char* out, size_t outSize) const;

    const YDataFileList& Graphics() const { return m_graphics; }
    const YDataFileList& Waves() const { return m_waves; }
    const YDataFileList& Music() const { return m_music; }

private:
    YDataFileList m_graphics;
    YDataFileList m_waves;
    YDataFileList m_music;
};
