/*
 * Turns effect parameters into little binary chunks, hangs those chunks as visuals on nodes of
 * demo objects, and paints the textures that beams, ribbons and bolts use. A chunk builder writes
 * its fields in a fixed order through YByteWriter; ClassVisual pairs the bytes with a class id, At
 * places a node, and an ObjectFileWriter collects both. The Add functions for the lamp, tower and
 * car extend a writer the caller owns, under a parent node it already has, while the sparker is a
 * whole object built and saved here.
 */
#include "tools/mkdata/objects/DemoBeams.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "scene/YByteIO.h"
#include "tools/mkdata/banks/DemoFiles.h"
#include "tools/mkdata/objects/ObjectWriter.h"
#include "tools/mkdata/textures/TextureWriter.h"

namespace {

// The matrix holds nine rotation values and then the position in elements 9 to 11. With rows null
// the rotation stays as ObjectNode sets it up, so only the position changes. A parent of -1 marks
// a root; other values are indices that AddNode returned earlier.
ObjectNode At(const std::string& name, uint32_t visual, int32_t parent, float radius, float x, float y, float z,
              const float rows[9] = nullptr)
{
    ObjectNode n;
    n.name = name;
    n.visual = visual;
    n.parent = parent;
    n.radius = radius;
    if (rows)
        std::copy(rows, rows + 9, n.matrix);
    n.matrix[9] = x;
    n.matrix[10] = y;
    n.matrix[11] = z;
    return n;
}

// The class id must match the builder that made the data, since nothing in the bytes names their
// type. Animation and parameter flags stay at their defaults; callers that want them set them on
// the result before AddVisual.
ObjectVisual ClassVisual(uint32_t id, std::vector<uint8_t> data)
{
    ObjectVisual v;
    v.classId = id;
    v.classData = std::move(data);
    return v;
}

// Local z axis straight down; z forward (+y); z along +x.
constexpr float kDown[9] = {1, 0, 0, 0, -1, 0, 0, 0, -1};
// Each group of three is where a local axis points in the parent's space: here x stays, y goes to
// -z and z goes to +y. All three tables are pure rotations without mirroring, so triangle winding
// survives them.
constexpr float kForward[9] = {1, 0, 0, 0, 0, -1, 0, 1, 0};
constexpr float kAlongX[9] = {0, 1, 0, 0, 0, 1, 1, 0, 0};

// A constant instead of the clock, so this field does not differ between two runs of the tool.
constexpr uint32_t kDemoTime = 1700000000u;

// Starts fully transparent black at four bytes per pixel, the size that Put relies on when it
// computes offsets.
TextureDbSource Image(const std::string& name, int w, int h)
{
    TextureDbSource s;
    s.name = name;
    s.width = w;
    s.height = h;
    s.format = 4;
    s.kind = TextureBlockKind::Zlib;
    s.time = kDemoTime;
    s.pixels.assign(static_cast<size_t>(w * h * 4), 0);
    return s;
}

// Takes channels on a 0 to 255 scale and stores them as blue, green, red, alpha. Values are
// clamped before the cast, because converting an out-of-range float to a byte is undefined, and
// fractions are cut off: 127.5 becomes 127. The caller keeps x and y inside the image.
void Put(TextureDbSource& s, int x, int y, float r, float g, float b, float a)
{
    uint8_t* p = &s.pixels[static_cast<size_t>((y * s.width + x) * 4)];
    const float c[4] = {b, g, r, a};
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<uint8_t>(std::clamp(c[i], 0.0f, 255.0f));
}

}  // namespace

// The write order is the record layout, so a reordered line changes the meaning of all that
// follows it. The four near corners come complete before the far ones, three floats per corner.
std::vector<uint8_t> BuildBeamChunk(const YBeam::Params& p)
{
    std::vector<uint8_t> out;
    YByteWriter w(out);
    for (float c : p.color)
        w.F32(c);
    w.F32(p.glowSize);
    w.F32(p.glowIntensity);
    w.U32(p.beamOn);
    for (const auto& c : p.nearCorners)
        for (float f : c)
            w.F32(f);
    for (const auto& c : p.farCorners)
        for (float f : c)
            w.F32(f);
    w.F32(p.intensity);
    w.U32(p.flags);
    return out;
}

// The texture name goes out as its whole fixed array, so later fields keep their offsets whatever
// the name's length. A null lightWords writes 17 zero words instead of leaving them out, which
// keeps the chunk the same size.
std::vector<uint8_t> BuildElectricBeamChunk(const YElectricBeam::BlockA& a, const uint32_t lightWords[17])
{
    std::vector<uint8_t> out;
    YByteWriter w(out);
    w.F32(a.length);
    w.F32(a.width);
    w.F32(a.reserved2);
    w.U32(static_cast<uint32_t>(a.segments));
    for (float f : a.reserved)
        w.F32(f);
    w.Bytes(a.texture, sizeof a.texture);
    for (int i = 0; i < 17; ++i)
        w.U32(lightWords ? lightWords[i] : 0u);
    return out;
}

// Width and colour are given for head and tail, head first each time; the lifetime comes after the
// fixed-size texture name, not beside the other floats.
std::vector<uint8_t> BuildRibbonChunk(const YRibbonTrail::Params& p)
{
    std::vector<uint8_t> out;
    YByteWriter w(out);
    w.F32(p.headWidth);
    w.F32(p.tailWidth);
    w.F32(p.reserved2);
    w.U32(p.reserved3);
    for (float f : p.headColor)
        w.F32(f);
    for (float f : p.tailColor)
        w.F32(f);
    w.U32(static_cast<uint32_t>(p.maxPoints));
    w.Bytes(p.texture, sizeof p.texture);
    w.F32(p.lifetime);
    return out;
}

// The single factor sits near the start and the factors array after the texture name; they are
// separate fields and not interchangeable.
std::vector<uint8_t> BuildShockWaveChunk(const YShockWave::Params& p)
{
    std::vector<uint8_t> out;
    YByteWriter w(out);
    w.F32(p.radius);
    w.F32(p.factor);
    w.F32(p.height);
    w.U32(static_cast<uint32_t>(p.segments));
    w.Bytes(p.texture, sizeof p.texture);
    for (float f : p.factors)
        w.F32(f);
    for (float f : p.color)
        w.F32(f);
    return out;
}

// The strip count is written as a float here, unlike the segment counts of the other chunks, which
// are integers.
std::vector<uint8_t> BuildRadialStripsChunk(const YRadialStrips::Params& p)
{
    std::vector<uint8_t> out;
    YByteWriter w(out);
    w.F32(p.strips);
    w.F32(p.angle);
    w.Bytes(p.texture, sizeof p.texture);
    w.F32(p.factor);
    return out;
}

// Columns and rows lead as integers, then the size as floats; the two raw words are passed through
// unchanged.
std::vector<uint8_t> BuildFlagChunk(const YFlag::Params& p)
{
    std::vector<uint8_t> out;
    YByteWriter w(out);
    w.U32(static_cast<uint32_t>(p.columns));
    w.U32(static_cast<uint32_t>(p.rows));
    w.F32(p.width);
    w.F32(p.height);
    w.U32(p.words[0]);
    w.U32(p.words[1]);
    w.Bytes(p.texture, sizeof p.texture);
    for (float f : p.color)
        w.F32(f);
    return out;
}

// Flags come last here but first in the glow point chunk. Both hold the same six values, so a
// mix-up would not show in the length.
std::vector<uint8_t> BuildFlareLightChunk(const float colour[3], float size, float intensity, uint32_t flags)
{
    std::vector<uint8_t> out;
    YByteWriter w(out);
    for (int i = 0; i < 3; ++i)
        w.F32(colour[i]);
    w.F32(size);
    w.F32(intensity);
    w.U32(flags);
    return out;
}

std::vector<uint8_t> BuildGlowPointChunk(uint32_t flags, const float colour[3], float size, float intensity)
{
    std::vector<uint8_t> out;
    YByteWriter w(out);
    w.U32(flags);
    for (int i = 0; i < 3; ++i)
        w.F32(colour[i]);
    w.F32(size);
    w.F32(intensity);
    return out;
}

// Begins like the glow point chunk, then adds the inner and outer limits, the fade rate and a
// closing zero word, ten words in all.
std::vector<uint8_t> BuildDirectionalGlowChunk(uint32_t flags, const float colour[3], float size, float intensity,
                                               float inner, float outer, float fadeRate)
{
    std::vector<uint8_t> out;
    YByteWriter w(out);
    w.U32(flags);
    for (int i = 0; i < 3; ++i)
        w.F32(colour[i]);
    w.F32(size);
    w.F32(intensity);
    w.F32(inner);
    w.F32(outer);
    w.F32(fadeRate);
    w.U32(0);
    return out;
}

// Builds a frustum along local +z from half extents: the near rectangle lies at z = 0, the far one
// at z = length. With nx = 0.25 and fx = 2.2 the beam widens from 0.5 to 4.4 units. Both ends use
// the same corner order, so near corner i and far corner i share an edge.
YBeam::Params DemoBeamParams(float nx, float ny, float fx, float fy, float length, const float colour[3],
                             uint32_t flags)
{
    YBeam::Params p;
    std::copy(colour, colour + 3, p.color);
    p.glowSize = 6.0f;
    p.glowIntensity = 0.8f;
    p.beamOn = 1;
    // Corners in the order (-,+), (+,+), (+,-), (-,-).
    const float sx[4] = {-1, 1, 1, -1}, sy[4] = {1, 1, -1, -1};
    for (int i = 0; i < 4; ++i) {
        p.nearCorners[i][0] = sx[i] * nx;
        p.nearCorners[i][1] = sy[i] * ny;
        p.nearCorners[i][2] = 0.0f;
        p.farCorners[i][0] = sx[i] * fx;
        p.farCorners[i][1] = sy[i] * fy;
        p.farCorners[i][2] = length;
    }
    p.intensity = 0.6f;
    p.flags = flags;
    return p;
}

// The beam starts 0.05 under the bulb height and is 0.1 shorter than it, so it stops 0.05 above
// the parent's origin: for a height of 5 it runs from 4.95 down to 0.05. The height must exceed
// 0.1 for the length to stay positive.
void AddLampBeam(ObjectFileWriter& w, int32_t parent, float bulbHeight)
{
    const float warm[3] = {1.0f, 0.85f, 0.6f};
    const float length = bulbHeight - 0.1f;
    const YBeam::Params beam =
        DemoBeamParams(0.25f, 0.25f, 2.2f, 2.2f, length, warm, YBeam::kFlagGlow | YBeam::kFlagLight);
    w.AddNode(At("lamp_beam", w.AddVisual(ClassVisual(kClassBeam, BuildBeamChunk(beam))), parent, length, 0, 0,
                 bulbHeight - 0.05f, kDown));
    // The flare sits just above the post, whose top would otherwise hide it.
    w.AddNode(At("lamp_flare",
                 w.AddVisual(ClassVisual(kClassFlareLight, BuildFlareLightChunk(warm, 2.0f, 0.8f, 0x100 | 1))), parent,
                 0.05f, 0, 0, bulbHeight + 0.15f));
}

void AddTowerGlows(ObjectFileWriter& w, int32_t parent, float top)
{
    const float red[3] = {1.0f, 0.15f, 0.1f};
    ObjectVisual beacon = ClassVisual(kClassGlowPoint, BuildGlowPointChunk(0, red, 1.5f, 1.0f));
    beacon.hasAnimation = true;
    // Init runs before the fields are set, so the values below stand over whatever it writes.
    beacon.animation.Init();
    beacon.animation.kind = 5;  // square wave: one second on, one off at 0.5 Hz
    beacon.animation.gain = 1.0f;
    beacon.animation.frequency = 0.5f;
    beacon.animation.phase = 0.0f;
    beacon.animation.offset[0] = 0.0f;
    w.AddNode(At("tower_beacon", w.AddVisual(beacon), parent, 1.5f, 0, 0, top + 0.3f));
    // The second light sits 1.55 units out along +x, two below the top, and its local z axis
    // points away from the tower.
    const float white[3] = {0.9f, 0.95f, 1.0f};
    w.AddNode(At("tower_glowdir",
                 w.AddVisual(ClassVisual(kClassDirectionalGlow,
                                         BuildDirectionalGlowChunk(0, white, 3.0f, 1.0f, 0.35f, 0.9f, 1.5f))),
                 parent, 3.0f, 1.55f, 0, top - 2.0f, kAlongX));
}

void AddDemoCarBeams(ObjectFileWriter& w, int32_t parent)
{
    const float white[3] = {1.0f, 1.0f, 0.9f};
    const YBeam::Params beam = DemoBeamParams(0.12f, 0.06f, 1.6f, 0.8f, 9.0f, white, YBeam::kFlagGlow);
    // Each visual is added once and its index used by both the left and the right node, so the two
    // sides cannot drift apart.
    const uint32_t beamVisual = w.AddVisual(ClassVisual(kClassBeam, BuildBeamChunk(beam)));
    const uint32_t glowVisual = w.AddVisual(
        ClassVisual(kClassDirectionalGlow, BuildDirectionalGlowChunk(0, white, 0.8f, 1.0f, 0.3f, 1.2f, 1.0f)));
    for (float x : {-0.6f, 0.6f}) {
        const char* side = x < 0 ? "_l" : "_r";
        w.AddNode(At(std::string("lbeam") + side, beamVisual, parent, 9.0f, x, 2.03f, 0.7f, kForward));
        // The glow sits 0.01 ahead of the beam's start, so the two do not lie in the same plane.
        w.AddNode(At(std::string("glowdir") + side, glowVisual, parent, 0.8f, x, 2.04f, 0.7f, kForward));
    }
}

std::vector<uint8_t> BuildSparkerObject()
{
    ObjectFileWriter w;
    MeshSource post;
    // A thin square post 2 m high with two prongs on its top.
    auto box = [&](float x0, float y0, float z0, float x1, float y1, float z1) {
        // Taken before the new corners are pushed, so the indices of this box start after the
        // earlier ones: 0, 8 and 16 for the three boxes.
        const uint16_t base = static_cast<uint16_t>(post.positions.size() / 3);
        for (int c = 0; c < 8; ++c) {
            // The bits of c pick the corner: bit 0 for x, bit 1 for y, bit 2 for z. Corner 5 is
            // therefore (x1, y0, z1).
            post.positions.push_back((c & 1) ? x1 : x0);
            post.positions.push_back((c & 2) ? y1 : y0);
            post.positions.push_back((c & 4) ? z1 : z0);
        }
        // Two triangles per side, wound counter-clockwise seen from outside. This holds only while
        // the lower bound of each axis is passed first; swapping one pair would turn the box
        // inside out.
        static const uint16_t faces[36] = {0, 2, 1, 1, 2, 3, 4, 5, 6, 5, 7, 6, 0, 1, 4, 1, 5, 4,
                                           2, 6, 3, 3, 6, 7, 0, 4, 2, 2, 4, 6, 1, 3, 5, 3, 7, 5};
        // Only the first box creates the group and its primitive; later boxes append to them, so
        // the whole post is one primitive of 24 vertices and 108 indices.
        if (post.groups.empty()) {
            post.groups.emplace_back();
            post.groups[0].prims.push_back({});
        }
        for (uint16_t f : faces)
            post.groups[0].prims[0].indices.push_back(static_cast<uint16_t>(base + f));
    };
    box(-0.1f, -0.1f, 0.0f, 0.1f, 0.1f, 2.0f);
    box(-0.6f, -0.04f, 2.0f, -0.5f, 0.04f, 2.8f);
    box(0.5f, -0.04f, 2.0f, 0.6f, 0.04f, 2.8f);
    post.materialCount = 1;
    post.materials = {MakeMaterial("metal")};
    post.collision = true;
    ObjectVisual mesh;
    mesh.classId = kClassMesh;
    mesh.classData = BuildMeshRecord(post);
    mesh.hasParams = true;
    // The root goes in first because the bolt needs its index as parent.
    const int32_t root = w.AddNode(At("sparker", w.AddVisual(mesh), -1, 3.0f, 0, 0, 0));

    // The bolt runs from the left prong's tip to the right one's: its z
    // axis along +x.
    YElectricBeam::BlockA a;
    // Matches the gap between the prongs' inner faces, x = -0.5 to 0.5; moving a prong means
    // changing this and the bolt node's position too.
    a.length = 1.0f;
    a.width = 0.4f;
    a.reserved2 = 1.0f;
    a.segments = 6;
    a.reserved[0] = a.reserved[1] = 1.0f;
    ObjectVisual bolt = ClassVisual(kClassElectricBeam, BuildElectricBeamChunk(a, nullptr));
    bolt.hasAnimation = true;
    bolt.animation.Init();
    bolt.animation.kind = 7;  // flickering partials
    bolt.animation.gain = 1.0f;
    bolt.animation.frequency = 3.0f;
    bolt.animation.offset[0] = 0.4f;
    w.AddNode(At("sparker_bolt", w.AddVisual(bolt), root, 1.0f, -0.5f, 0, 2.75f, kAlongX));
    return w.Build();
}

// Passes on the result of the file write, so false means the object was not written.
bool WriteBeamObjects(const std::string& dir) { return WriteFileBytes(dir + "/obj/sparker.y", BuildSparkerObject()); }

void AddBeamTextures(TextureDbWriter& db)
{
    // "beam": bright along its middle, fading to the sides and the far end
    // (v = 1 at the lamp).
    TextureDbSource beam = Image("beam", 32, 32);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            const float u = (x + 0.5f) / 32.0f, v = (y + 0.5f) / 32.0f;
            const float across = 1.0f - std::fabs(u - 0.5f) * 2.0f;
            // The factor 1.4 with the clamp gives a flat, fully bright middle instead of a single
            // peak. At x = 16 the side term is 1, so alpha runs from 66 in row 0 to 252 in row 31.
            const float a = std::clamp(across * 1.4f, 0.0f, 1.0f) * (0.25f + 0.75f * v);
            Put(beam, x, y, 255, 255, 255, 255 * a);
        }
    db.Add(beam);
    // "ribbon": white, soft at both edges across u.
    TextureDbSource ribbon = Image("ribbon", 16, 32);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 16; ++x) {
            const float u = (x + 0.5f) / 16.0f;
            // Doubling before the clamp makes columns 4 to 11 fully opaque and leaves the fade to
            // the four at each edge; column 0 gets alpha 31.
            const float a = std::clamp((1.0f - std::fabs(u - 0.5f) * 2.0f) * 2.0f, 0.0f, 1.0f);
            Put(ribbon, x, y, 255, 255, 255, 255 * a);
        }
    db.Add(ribbon);
    // "ebeam0000"..: a jagged bright core across v with a blue halo.
    for (int f = 0; f < 4; ++f) {
        char name[32];
        std::snprintf(name, sizeof name, "ebeam%04d", f);
        TextureDbSource s = Image(name, 16, 16);
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) {
                // The core's row swings between 5 and 10 along x, and the frame number shifts the
                // phase, so the bolt changes shape from frame to frame.
                const float centre = 7.5f + 2.5f * std::sin(0.9f * x + 1.7f * f);
                const float d = std::fabs(y - centre) / 8.0f;
                // The core fades out two rows from the centre, the halo eight. Four rows away the
                // core is 0 and the halo 0.5, which gives red 63, green 89, blue 127 and alpha 76;
                // on the centre both are 1 and the pixel is opaque white.
                const float core = std::clamp(1.0f - d * 4.0f, 0.0f, 1.0f);
                const float halo = std::clamp(1.0f - d, 0.0f, 1.0f);
                Put(s, x, y, 255 * (0.5f * halo + 0.5f * core), 255 * (0.7f * halo + 0.3f * core), 255 * halo,
                    255 * std::max(core, 0.6f * halo));
            }
        db.Add(s);
    }
}
