#pragma once
// YShadowManager: the soft shadows of cars and other casters, made from
// pre-rendered silhouette images. A caster (an object-file caster chunk on
// a node) has a shadow texture with one frame per image: its silhouette
// seen from one direction of a geodesic sphere. Each view the manager turns
// the light into the caster's frame, picks the one or two nearest
// directions, builds a box along the light under the caster and lets the
// level's receiving meshes clip their triangles into its buffers; it then
// gives them texture coordinates and strength. The renderer draws the
// buffers from Shadows().
//
// Owned by the application; reaches the level, the level environment and
// the textures through the scene host. Main thread only.

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/YGeodesicSphere.h"
#include "render/YRendHost.h"
#include "scene/YShadowBuffers.h"

class YSceneHost;
class YSceneNode;
class YShadowCasterAttachment;
class YShadowScene;
class YView;

class YShadowManager {
public:
    static constexpr int kLevels = 10;
    static constexpr int kStreamEntries = 15000;
    /// The view stops taking casters once this many vertices are used.
    static constexpr int32_t kVertexStop = 14976;
    static constexpr int kHeaderBytes = 48;

    /// One symmetry-map entry: the image that shows a direction, and
    /// whether the image is seen mirrored.
    struct SymmetryEntry {
        int32_t image = 0;
        int32_t mirror = 0;
    };
    /// One record per distinct caster header, shared by reference count.
    struct Caster {
        uint8_t key[kHeaderBytes] = {};
        int32_t refs = 0;
        int32_t textureRequest = 0;
        std::vector<float> rects;  ///< 4 per image {a, b, c, d}
        bool skipLogged = false;
    };

    explicit YShadowManager(YSceneHost* host);
    virtual ~YShadowManager();
    YShadowManager(const YShadowManager&) = delete;
    YShadowManager& operator=(const YShadowManager&) = delete;

    /// The level the shadows fall on (its receivers and light), handed in
    /// by the scene world; without one no receiver is found.
    void SetScene(YShadowScene* scene) { m_scene = scene; }

    /// Shadows on := "shadow"/"active" (default 1).
    void ReadSettings();
    /// ReadSettings, view counter 0, casters emptied.
    void Reset();
    /// Sphere points, spacing cosines and both symmetry maps of levels 0-9.
    void BuildSphereTables();
    /// Slot of the record with this 48-byte header (reference raised), or a
    /// new one holding a copy of the n rectangles (4 floats each).
    int32_t RegisterCaster(const uint8_t header[kHeaderBytes], const float* rects, uint32_t n);
    void AddCasterRef(int32_t slot);
    void ReleaseCaster(int32_t slot);
    /// The same for an attachment that registered in `generation`: a slot of
    /// records cleared since then is left alone.
    void AddCasterRef(int32_t slot, uint32_t generation);
    void ReleaseCaster(int32_t slot, uint32_t generation);
    /// Raised whenever the caster records are emptied.
    uint32_t Generation() const { return m_generation; }
    /// Requests every caster's texture ("%s#1" in group "shadow").
    void LoadTextures();
    /// Starts a view: the buffers and the stream empty, the counter raised.
    void BeginView();
    /// A caster drawn in the view (its node remembered); registered with
    /// the manager when it is not yet.
    void QueueCaster(YSceneNode* node, YShadowCasterAttachment* attachment);
    /// Builds the view's shadow geometry from the queued casters.
    void Render(YView* view);
    /// Frees every caster record and empties the queue.
    void ClearCasters();
    /// Frees the sphere tables.
    void FreeBuffers();

    /// What the renderer draws for the view.
    const YRendShadows* Shadows();

    /// V = dir x (0,1,0) (or (1,0,0) x dir when short), U = dir x V; unit.
    static void BuildBasis(const float dir[3], float u[3], float v[3]);
    /// The plane {n, w} with n . X + w = 0 at origin + a, 1 at origin + b.
    static void TexturePlane(const float origin[3], const float a[3], const float b[3], float out[4]);

    bool ShadowsOn() const { return m_on; }
    const YDirectionTable& SpherePoints(int level) const { return m_points[level]; }
    float SpacingCosine(int level) const { return m_spacing[level]; }
    const std::vector<SymmetryEntry>& SymmetryMap(int level, bool b) const { return b ? m_mapB[level] : m_mapA[level]; }
    const Caster* CasterAt(int32_t slot) const;
    int32_t CasterSlots() const { return static_cast<int32_t>(m_casters.size()); }
    YShadowBuffers& Buffers() { return m_buffers; }
    const std::vector<uint16_t>& Stream() const { return m_stream; }
    int32_t StreamCount() const { return m_streamCount; }
    int32_t ViewCounter() const { return m_viewCounter; }
    size_t QueuedCount() const { return m_queue.size(); }

private:
    /// Steps 1-14 for one caster; false when the view takes no more.
    bool RenderCaster(YView* view, YShadowCasterAttachment& att, const float lightDir[3], float value, float ambient);

    YSceneHost* m_host;
    YShadowScene* m_scene = nullptr;
    YShadowBuffers m_buffers;
    std::vector<uint16_t> m_stream;
    int32_t m_streamCount = 0;
    bool m_on = true;
    std::vector<std::unique_ptr<Caster>> m_casters;  ///< null: free slot
    float m_spacing[kLevels] = {};
    YDirectionTable m_points[kLevels];
    std::vector<SymmetryEntry> m_mapA[kLevels];
    std::vector<SymmetryEntry> m_mapB[kLevels];
    std::vector<YShadowCasterAttachment*> m_queue;
    int32_t m_viewCounter = 0;
    uint32_t m_generation = 1;
    YRendShadows m_rendShadows;
};
