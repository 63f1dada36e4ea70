/*
 * Shared behaviour of the scene's visuals: counted lifetime, bounding box, texture requests and a
 * box test against three rows.
 */
#include "scene/YObject.h"

#include "core/YMatrix34.h"
#include "render/YTextureManager.h"
#include "scene/YSceneHost.h"
#include "scene/YSceneNode.h"

namespace {
constexpr float kEmptyBox = 1e10f;
constexpr uint32_t kTextureRefFlags = 0x8E;
}  // namespace

YObject::YObject(YSceneHost* ownerHost) : owner(ownerHost), refCount(0) { box.Reset(kEmptyBox); }

YObject* YObject::Clone() const { return new YObject(owner); }

int32_t YObject::Release()
{
    // A fresh object has count 0, so a Release without an AddRef before it gives -1 and deletes it
    // as well.
    if (--refCount > 0)
        return refCount;
    delete this;
    return 0;
}

void YObject::SetBoundsFromPoints(const float* points, int32_t n)
{
    // With n = 0 the box stays inverted and BoxEmpty answers true.
    box.Reset(kEmptyBox);
    for (int32_t i = 0; i < n; ++i)
        box.Extend(points + 3 * i);
}

void YObject::LoadTextureRef(YSceneHost* host, YTextureRef& ref)
{
    YTextureManager* textures = host ? host->Textures() : nullptr;
    if (!textures)
        return;
    textures->BeginBatch();
    if (ref.name)
        ref.handle = textures->Request(ref.name, 0, kTextureRefFlags);
    textures->EndBatch(1);
}

int YObject::BoxInUnitVolume(const float rows[3][4], const YSceneNode& node) const
{
    float corners[8][3];
    for (int c = 0; c < 8; ++c) {
        // The bits of c pick the side per axis: c = 5 takes max x, min y, max z.
        const float p[3] = {(c & 1) ? box.max[0] : box.min[0], (c & 2) ? box.max[1] : box.min[1],
                            (c & 4) ? box.max[2] : box.min[2]};
        node.world.TransformPoint(p, corners[c]);
    }
    for (int r = 0; r < 3; ++r) {
        int above = 0, below = 0;
        for (const float* q : corners) {
            const float v = rows[r][0] * q[0] + rows[r][1] * q[1] + rows[r][2] * q[2] + rows[r][3];
            if (v >= 1.0f)
                ++above;
            else if (v < 0.0f)
                ++below;
        }
        // Four corners at -1 and four at 2 do not reject, since the box may span the range between
        // them.
        if (above == 8 || below == 8)
            return 0;
    }
    return 1;
}
