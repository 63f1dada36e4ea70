// The sky of a level around the camera of one view: a sky box of five faces,
// a ring of drifting cloud billboards and up to four horizontal cloud layers
// whose textures scroll with time and with the camera's position. Drawn in
// camera-centred coordinates (the camera's rotation only), so the sky never
// comes nearer.

#include "render/YRend.h"

#include <cmath>

#include "render/YRendEnvironment.h"
#include "render/YRendHost.h"

namespace {

// Draws the sky from back to front: DrawEnvironment loads a matrix without translation, then runs
// the box, the cloud billboards and the cloud layers, skipping the parts the level's environment
// turns off. The three passes are sized from the same half size s. The two cloud passes also take
// a clamped time step, and the billboards' motion and the layers' texture offsets stay in members
// between calls. The box pass turns depth writes off and sets the depth test; the cloud passes set
// neither, so they draw with what was set before them.
constexpr float kPi = 3.14159265358979f;

/// A sky-box face: its frame of the sky request and its corners with (u, v).
struct SkyFace {
    int frame;
    // Indices into the eight corners DrawSkyBox builds: 0 to 3 are the upper square, 4 to 7 the
    // lower one.
    int corner[4];
    float uv[4][2];
};

// There is no bottom face. On the four side faces v is 0 along the upper square and 1 along the
// lower edge, so the whole image height is stretched between the two.
constexpr SkyFace kSkyFaces[5] = {
    {4, {2, 3, 0, 1}, {{0, 0}, {0, 1}, {1, 1}, {1, 0}}},  // top
    {3, {2, 6, 5, 3}, {{0, 0}, {0, 1}, {1, 1}, {1, 0}}}, {1, {1, 0, 4, 7}, {{1, 0}, {0, 0}, {0, 1}, {1, 1}}},
    {0, {5, 4, 0, 3}, {{0, 1}, {1, 1}, {1, 0}, {0, 0}}}, {2, {6, 2, 1, 7}, {{1, 1}, {1, 0}, {0, 0}, {0, 1}}},
};

/// The frustum planes whose normals cull sky faces (plane 3 is not tested).
constexpr int kSkyPlanes[4] = {0, 1, 2, 4};

/// Directions of the cloud-layer fans; the diagonals are 0.7, not 1/sqrt(2).
constexpr float kLayerDirs[9][2] = {{1, 0},         {0.7f, 0.7f}, {0, 1},        {-0.7f, 0.7f}, {-1, 0},
                                    {-0.7f, -0.7f}, {0, -1},      {0.7f, -0.7f}, {1, 0}};

}  // namespace

float YRend::SkyBoxHalfSize(float viewDistance)
{
    // About 2217. The factor 1/sqrt(3) puts the corners of a full cube 4096 * 0.9375 = 3840 from
    // the camera, and a short view distance pulls the faces in by another 100.
    const float s = 4096.0f / std::sqrt(3.0f) * 0.9375f;
    return viewDistance < 2000.0f ? s - 100.0f : s;
}

void YRend::DrawEnvironment(const YRendView* view, int skyDepthTest)
{
    if (m_fogOverride != 0.0f)
        return;
    const YRendEnvironment* env = m_host->Environment();
    if (!env || !view)
        return;
    const float s = SkyBoxHalfSize(m_host->ViewDistance());

    // The view's rotation alone (world to camera): the sky stays around the
    // camera whatever its position.
    m_loadedMatrix = -1;
    YMatrix34 toCamera;
    YMatrix34::Inverse(toCamera, view->camera);
    float camera[16];
    ToMatrix4(toCamera, camera);
    // In this layout elements 3, 7 and 11 hold the translation; left in, the box would stay behind
    // as the camera moves.
    camera[3] = camera[7] = camera[11] = 0.0f;
    LoadMatrix(camera);

    DisableState(kStateCull);
    if (m_stagesInUse != 1)
        SetTextureStage(1);

    // The box comes first because it is drawn without blending and would cover clouds drawn before
    // it.
    if (env->sky != 0.0f && !env->hasSkyNode)
        DrawSkyBox(*env, *view, skyDepthTest, s);

    const float now = m_host->AppClock();
    // The step is kept within 0 to 0.1: after a stall of 2.0 the clouds move on by 0.1 instead of
    // jumping, and a clock that went back gives 0. A second view drawn at the same clock value
    // also gets 0, so the clouds do not advance twice.
    float dt = now - m_lastEnvTime;
    dt = dt > 0.1f ? 0.1f : (dt < 0.0f ? 0.0f : dt);
    m_lastEnvTime = now;

    if (env->cloudCount > 0.0f && env->cloudKindCount > 0)
        DrawClouds(*env, s, dt);
    if (env->cloudLayerCount > 0.0f)
        DrawCloudLayers(*env, *view, s, dt);
}

void YRend::DrawSkyBox(const YRendEnvironment& env, const YRendView& view, int depthTest, float s)
{
    SetTexEnvCached(kTexEnvDecal);
    SetColor3(1.0f, 1.0f, 1.0f);
    DisableState(kStateBlend);
    DisableState(kStateDepthWrite);
    SetRenderStateCached(kStateDepthTest, depthTest ? 1 : 0);
    DisableState(kStateFog);

    // Height of the lower edge: skyPos 0 gives -s, a full cube; 0.5 gives 0, the camera's level; 1
    // gives s, which leaves the side faces no height.
    const float h = (2.0f * env.skyPos - 1.0f) * s;
    const float c[8][3] = {
        {s, -s, s}, {-s, -s, s}, {-s, s, s}, {s, s, s},  // upper square
        {s, -s, h}, {s, s, h},   {-s, s, h}, {-s, -s, h},
    };
    // A face is dropped only when all four corners lie behind one and the same plane. A face whose
    // corners are outside different planes is still drawn, which costs time but leaves no hole.
    for (const SkyFace& face : kSkyFaces) {
        bool hidden = false;
        for (int plane : kSkyPlanes) {
            const float* n = view.planes[plane];
            bool allBehind = true;
            for (int corner : face.corner) {
                const float* p = c[corner];
                // Only the normal is needed, without the plane's distance, because the corners are
                // relative to the camera.
                if (p[0] * n[0] + p[1] * n[1] + p[2] * n[2] >= 0.0f) {
                    allBehind = false;
                    break;
                }
            }
            if (allBehind) {
                hidden = true;
                break;
            }
        }
        if (hidden)
            continue;
        BindTextureCached(m_host->GetFrameHandleAt(env.skyTexture, face.frame));
        BeginPrimitive(kPrimQuads, 4);
        for (int v = 0; v < 4; ++v) {
            SetUV(face.uv[v][0], face.uv[v][1]);
            EmitVertexV(c[face.corner[v]]);
        }
        EndPrimitive();
    }
}

void YRend::DrawClouds(const YRendEnvironment& env, float s, float dt)
{
    EnableState(kStateBlend);
    DisableState(kStateFog);
    SetBlendCached(kBlendSrcAlphaInvSrcAlpha);

    const int kinds =
        env.cloudKindCount < YRendEnvironment::kMaxCloudKinds ? env.cloudKindCount : YRendEnvironment::kMaxCloudKinds;
    // The clouds are made once and then kept; a cloudCount below 1 truncates to none, and the next
    // call tries again. The limit is applied while the value is still a float, so the conversion
    // stays within the array size.
    if (m_cloudCount == 0) {
        const float wanted = env.cloudCount > kMaxClouds ? static_cast<float>(kMaxClouds) : env.cloudCount;
        const int count = static_cast<int>(wanted);
        for (int i = 0; i < count; ++i) {
            YCloud& cl = m_clouds[i];
            cl.mirrored = NextRandom() & 0x10;
            // The random bytes scale the sizes by 0.75 to 1.25: widths of 1500 to 2500 and heights
            // of 750 to 1250, before the kind's factors. The order of the draws decides which
            // cloud gets which value.
            const int b2 = NextRandom() & 0xFF;
            const int b3 = NextRandom() & 0xFF;
            cl.widthFactor = 1000.0f * 2.0f * (0.75f + static_cast<float>(b3) / 510.0f);
            cl.heightFactor = 1000.0f * (0.75f + static_cast<float>(b2) / 510.0f);
            const int b4 = NextRandom() & 0xFF;
            const int b5 = NextRandom() & 0x1FF;
            cl.angle = static_cast<float>(b5) * kPi * 2.0f / 511.0f;
            cl.heightFraction = static_cast<float>(b4) / 255.0f;
            // Later clouds stand nearer and are drawn over earlier ones.
            cl.radius = (s - 50.0f) - 5.0f * static_cast<float>(i);
            cl.angularSpeed = env.cloudSpeed;
            cl.heightSpeed = 0.0f;
            cl.radialSpeed = 0.0f;
            // Spreads the kinds over the clouds in equal runs: with 3 kinds and 10 clouds, clouds
            // 0 to 3 get kind 0, 4 to 6 kind 1 and 7 to 9 kind 2.
            cl.kind = kinds * i / count;
        }
        m_cloudCount = count;
        // The next call's step counts from here, so time spent making the clouds does not move
        // them.
        m_lastEnvTime = m_host->AppClock();
    }

    SetTexEnvCached(kTexEnvModulate);
    SetColor4(env.cloudColor[0], env.cloudColor[1], env.cloudColor[2], env.cloudColor[3]);
    for (int i = 0; i < m_cloudCount; ++i) {
        YCloud& cl = m_clouds[i];
        cl.angle += dt * cl.angularSpeed * 0.01f;
        float hf = cl.heightFraction + dt * cl.heightSpeed * 0.01f;
        cl.heightFraction = hf < 0.0f ? 0.0f : (hf > 1.0f ? 1.0f : hf);
        cl.radius += dt * cl.radialSpeed * 0.01f;
        const float r6 = static_cast<float>(NextRandom() & 0xFF) / 255.0f;
        // A random push of -0.5 to 0.5 plus a pull of a tenth of the distance to cloudSpeed. The
        // two balance at a difference of 5, so with a steady cloudSpeed the drift stays within 5
        // of it. The height speed works the same way around 0.
        cl.angularSpeed += dt * (r6 - 0.5f + (env.cloudSpeed - cl.angularSpeed) * 0.1f);
        const float r7 = static_cast<float>(NextRandom() & 0xFF) / 255.0f;
        cl.heightSpeed += dt * (r7 - 0.5f - cl.heightSpeed * 0.1f);

        // Clouds made for a level with more kinds keep to this level's kinds.
        const YCloudKind& kind = env.cloudKinds[kinds > 0 ? cl.kind % kinds : 0];
        BindTextureCached(m_host->GetFrameHandleAt(kind.texture, 0));
        const float a = cl.angle, r = cl.radius;
        const float px = r * std::cos(a), py = r * std::sin(a);
        // Unit tangent of the circle at this angle; the rectangle starts at (px, py) and extends w
        // along it.
        const float tx = std::sin(a), ty = -std::cos(a);
        const float w = kind.widthFactor * cl.widthFactor * env.cloudSize;
        const float h = kind.heightFactor * cl.heightFactor * env.cloudSize;
        // The fraction blends between the two heights: with 0.2, 0.6 and a fraction of 0.5 the top
        // is at 0.4 * s.
        const float z = (env.cloudHeight0 + (env.cloudHeight1 - env.cloudHeight0) * cl.heightFraction) * s;
        const float m = cl.mirrored ? 1.0f : 0.0f;
        // A vertical rectangle on the circle of its radius, facing the centre,
        // hanging down from its top.
        BeginPrimitive(kPrimQuads, 4);
        SetUV(m, 0.0f);
        EmitVertex(px, py, z);
        SetUV(1.0f - m, 0.0f);
        EmitVertex(px + w * tx, py + w * ty, z);
        SetUV(1.0f - m, 1.0f);
        EmitVertex(px + w * tx, py + w * ty, z - h);
        SetUV(m, 1.0f);
        EmitVertex(px, py, z - h);
        EndPrimitive();
    }
}

void YRend::DrawCloudLayers(const YRendEnvironment& env, const YRendView& view, float s, float dt)
{
    EnableState(kStateBlend);
    SetTexEnvCached(kTexEnvModulate);
    SetBlendCached(kBlendSrcAlphaInvSrcAlpha);
    // A fractional count rounds up: 2.5 draws layers 0, 1 and 2.
    for (int i = 0; i < YRendEnvironment::kLayerCount && static_cast<float>(i) < env.cloudLayerCount; ++i) {
        const YCloudLayerParams& layer = env.layers[i];
        // A layer with almost no outer radius is skipped before its offset is advanced, so its
        // scrolling stands still too.
        if (layer.dist1 < 0.01f)
            continue;
        float* offset = m_layerOffset[i];
        offset[0] += layer.speedX * dt * 0.1f;
        offset[1] += layer.speedY * dt * 0.1f;
        // Higher layers move less with the camera.
        const float follow = 2.0f / (layer.height + 1.0f);
        const float u0 = follow * view.position[0] * 0.001f + offset[0];
        const float v0 = follow * view.position[1] * 0.001f + offset[1];
        BindTextureCached(m_host->GetFrameHandleAt(layer.texture, 0));
        // Height 1 lies 50 below the top of the sky box.
        const float z = layer.height * (s - 50.0f);
        const float r0 = layer.dist0 * s, r1 = layer.dist1 * s;
        // Texture reach and radius both grow in proportion to dist, so the pattern keeps one scale
        // across the inner disc and the fading ring.
        const float t0 = layer.dist0 * layer.scale, t1 = layer.dist1 * layer.scale;
        const float* c = layer.color;
        auto at = [&](float radius, float tex, int k) {
            SetUV(u0 + tex * kLayerDirs[k][0], v0 + tex * kLayerDirs[k][1]);
            EmitVertex(radius * kLayerDirs[k][0], radius * kLayerDirs[k][1], z);
        };
        auto centre = [&]() {
            SetUV(u0, v0);
            EmitVertex(0.0f, 0.0f, z);
        };
        auto opaque = [&]() { SetColor4(c[0], c[1], c[2], c[3]); };
        auto rim = [&]() { SetColor4(c[0], c[1], c[2], 0.0f); };
        // Disc at the layer's own alpha out to r0, then a ring fading to alpha 0 at r1. Each of
        // the 8 sectors takes three triangles, one for the disc and two for the ring: 9 vertices,
        // 72 in all.
        if (r0 >= 0.05f && r1 != r0) {
            BeginPrimitive(kPrimTriangleList, 72);
            for (int k = 0; k < 8; ++k) {
                opaque();
                centre();
                at(r0, t0, k);
                // k + 1 reaches 8, the table's ninth entry, which repeats the first and closes the
                // circle.
                at(r0, t0, k + 1);
                at(r0, t0, k + 1);
                at(r0, t0, k);
                rim();
                at(r1, t1, k);
                at(r1, t1, k);
                at(r1, t1, k + 1);
                opaque();
                at(r0, t0, k + 1);
            }
            EndPrimitive();
        } else {
            // With hardly any inner disc, or with equal radii, one triangle per sector fades
            // straight from the centre to r1.
            BeginPrimitive(kPrimTriangleList, 24);
            for (int k = 0; k < 8; ++k) {
                opaque();
                centre();
                rim();
                at(r1, t1, k);
                at(r1, t1, k + 1);
            }
            EndPrimitive();
        }
    }
}
