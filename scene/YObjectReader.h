#pragma once
// The object-file readers: the container reader (header, entry table,
// object header), the visual reader (prefix chunks and the class dispatch)
// and the hierarchy reader (node records), and the whole-file reader the
// level's registry uses. The format is scene/YObjectFormat.h.
//
// Everything from the file is checked before use: offsets and counts
// against the bytes there, chunk sizes, visual, parent and entry indices,
// names, switch items, floats. A bad file answers 0 (or null) with one
// logged line (component, file, what) and leaves no template, visual or
// node behind. Class chunks the reader does not build itself come from the
// class registry; classes of later work without a registered class become
// plain objects with one logged line.

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "core/YMath.h"

class YMemoryStream;
class YNodeAttachment;
class YNodePool;
class YObject;
class YObjectClassRegistry;
class YSceneHost;
class YSceneNode;
namespace objfile {
struct ObjectHeader;
}

/// An object file of the level's registry.
struct YObjectFileEntry {
    std::string name;
    std::string path;
    int64_t dataOffset = -1;     ///< the object's base offset once the header was read
    YSceneNode* root = nullptr;  ///< the template, owned by the entry's holder
};

class YObjectReader {
public:
    YObjectReader(YSceneHost* host, YNodePool& pool, const YObjectClassRegistry* classes);

    /// Reads the file at entry.path whole and builds the template into
    /// entry.root; null on failure.
    YSceneNode* ReadFile(YObjectFileEntry& entry);
    /// The same over bytes in memory.
    YSceneNode* ReadBytes(const uint8_t* data, size_t size, YObjectFileEntry& entry);

    int ReadObjectContainer(YMemoryStream& s, YObjectFileEntry& entry);
    /// One visual record at the running position; advances it.
    int ReadObjectVisuals(YMemoryStream& s, uint64_t& running, YObject*& visual, YNodeAttachment*& list);
    int ReadObjectHierarchy(YMemoryStream& s, YObjectFileEntry& entry, const objfile::ObjectHeader& header,
                            uint64_t base, std::vector<YObject*>& visuals, std::vector<YNodeAttachment*>& lists);

    /// Names the file that messages give for visuals read with
    /// ReadObjectVisuals (the level file its helpers come from).
    void SetFileName(const std::string& name)
    {
        m_file = name;
        m_loggedFallbacks.clear();
    }
    const std::string& Error() const { return m_error; }
    /// Class chunks of the last file that became plain objects for want of
    /// a registered class.
    int32_t FallbackCount() const { return m_fallbacks; }

private:
    int Fail(const std::string& what);

    YSceneHost* m_host;
    YNodePool& m_pool;
    const YObjectClassRegistry* m_classes;
    std::string m_file;
    std::string m_error;
    int32_t m_fallbacks = 0;
    std::set<uint32_t> m_loggedFallbacks;  ///< classes told of for m_file
};
