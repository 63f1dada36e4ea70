#pragma once
// YFaceList: the application's one list of face numbers that a mesh's face
// search fills (YMeshObject::CollectFaces); its callers take the faces
// from the end, lowering the count. A search overwrites it, so a caller
// uses up its faces before the next search starts. A search that reaches
// more faces than the list holds stops there and logs once.
// Main thread only.

#include <cstdint>

struct YFaceList {
    static constexpr uint32_t kCapacity = 20000;

    /// Face numbers are kept in 32 bits: a mesh may have more than 65536
    /// faces.
    uint32_t faces[kCapacity];
    uint32_t count = 0;
    bool overflowLogged = false;
};
