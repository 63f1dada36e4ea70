/*
 * Turns explosions and body contacts into particles, flying gibs and light flashes, and keeps the
 * storage they live in. A caller's event first gets a blast slot and a blast frame; the emitters
 * then draw random points in that frame, take particles from the pool, age them slightly and push
 * the survivors into the slot. The frame is shared state that the emitters read without checking,
 * so it must be set before each burst. Slots move between an active list and a free list, and
 * their particles return to the pool when a slot is freed.
 */
#include "fx/YEffectsManager.h"

#include <cmath>
#include <cstring>

#include "core/YVec3.h"
#include "fx/YFxHost.h"
#include "fx/YGameParams.h"
#include "render/YRend.h"
#include "render/YRendTypes.h"
#include "render/YTextureManager.h"
#include "scene/YSceneHost.h"

namespace {

float Byte01() { return static_cast<float>(RandomByte()) / 255.0f; }

// (a, b) on the ring 0.2 <= a² + b² <= 1.
void RingPoint(float& a, float& b)
{
    // Draws repeat until the point falls in the ring. The inner limit keeps it at least sqrt(0.2),
    // about 0.45, from the centre, so the outward direction built from a and b cannot vanish.
    float r2;
    do {
        a = RandomUnit();
        b = RandomUnit();
        r2 = a * a + b * b;
    } while (!(r2 >= 0.2f && r2 <= 1.0f));
}

void DiscPoint(float& a, float& b)
{
    do {
        a = RandomUnit();
        b = RandomUnit();
    } while (a * a + b * b > 1.0f);
}

// Treats size as a half extent on each axis: a particle at 2 with size 0.5 covers 1.5 to 2.5. The
// two tests are independent because one particle may move both ends.
void GrowBox(YBox& box, const YParticle& p)
{
    for (int a = 0; a < 3; ++a) {
        if (p.pos[a] - p.size < box.min[a])
            box.min[a] = p.pos[a] - p.size;
        if (p.pos[a] + p.size > box.max[a])
            box.max[a] = p.pos[a] + p.size;
    }
}

}  // namespace

YEffectsManager::YEffectsManager(YSceneHost* scene, YFxHost* host, YTerrainMaterials* materials,
                                 const YGameParams* params)
    : m_scene(scene), m_host(host), m_materials(materials), m_params(params)
{
    for (YParticleSet& s : sets)
        s.material.Init();
    Reset();
    lastTime = 0.0f;
}

YEffectsManager::~YEffectsManager() = default;

int YEffectsManager::ParticleLevel() { return m_scene ? m_scene->RendSettings().particleLevel : 0; }

bool YEffectsManager::SpecialEffects() { return m_scene && m_scene->RendSettings().specialEffects != 0; }

// Needs the terrain materials loaded, since the three sets start as copies of material 0. Run it
// after Reset, which zeroes the flare ids handed out here.
void YEffectsManager::InitExplosionKinds()
{
    for (YEmitShape& s : shapes)
        s = YEmitShape{};
    struct Change {
        int shape;
        float spread, vz;
    };
    // Only these shapes leave their defaults. EmitSmoke reads 0 for smoke and 10 for dust,
    // EmitStones reads 1 and EmitSparks 2; the last number is the base speed along the blast
    // frame's z axis.
    const Change changes[] = {{0, 0.1f, 4.0f}, {1, 0.1f, 2.0f}, {2, 0.1f, 0.5f}, {9, 0.3f, 0.5f}, {10, 0.1f, 0.0f}};
    for (const Change& c : changes) {
        YEmitShape& s = shapes[c.shape];
        s.spreadX = s.spreadY = c.spread;
        s.speed = 1.0f;
        s.baseVel[0] = s.baseVel[1] = 0.0f;
        s.baseVel[2] = c.vz;
    }
    const YTerrainMaterial& m0 = m_materials->Material(0);
    sets[kFlashSet] = m0.sets[kSetSmoke];
    sets[kFireballSet] = m0.sets[kSetSmoke];
    sets[kDebrisSet] = m0.sets[kSetStone];
    // Refers to the copy made just above, so the debris values leave terrain material 0 untouched.
    // The copy has to come first or it would overwrite them.
    YParticleParams& debris = sets[kDebrisSet].params;
    debris[kPartTime] = 30.0f;
    debris[kPartTime2] = 10.0f;
    debris[kPartTimeVar] = 0.5f;
    debris[kPartSize] = 0.05f;
    const char* names[3] = {"fball#1", "boom_#1", "glass#1"};
    YTextureManager* textures = m_scene ? m_scene->Textures() : nullptr;
    YRend* rend = m_scene ? m_scene->Renderer() : nullptr;
    if (textures)
        textures->BeginBatch();
    for (int i = 0; i < 3; ++i) {
        YMaterialDesc& d = sets[i].material;
        // The name copied from material 0 is wiped first, and one byte is held back from the copy,
        // so the new name always ends in a zero with nothing of the old one behind it.
        std::memset(d.textureName, 0, sizeof d.textureName);
        std::strncpy(d.textureName, names[i], sizeof d.textureName - 1);
        d.texture = textures ? textures->Request(d.textureName, 6, 14) : 0;
        // The lookup comes after the texture request because the description passed in carries the
        // texture handle.
        if (rend)
            sets[i].materialIndex = rend->FindOrAddMaterial(d);
    }
    if (textures)
        textures->EndBatch(1);
    for (uint32_t& id : flareIds)
        id = m_host ? m_host->NextUniqueId() : 0;
}

// Slots vanish with their pages and particles with the pool's release, so no list is handed back
// one by one. Gibs hold pointers to trail slots and must go at the same time.
void YEffectsManager::Reset()
{
    m_gibCount = 0;
    m_contactCount = 0;
    m_flashCount = 0;
    m_active = nullptr;
    m_slotPages.clear();
    // Marks the current page as full, so the next TakeSlot allocates a page instead of calling
    // back() on an empty vector.
    m_slotsUsed = kSlotPage;
    m_freeBlasts = nullptr;
    m_freeBlastCount = 0;
    m_pool.Release();
    for (uint32_t& id : flareIds)
        id = 0;
}

void YEffectsManager::ResetAll()
{
    Reset();
    lastTime = 0.0f;
}

void YEffectsManager::ClearParticles()
{
    while (m_active) {
        YBlastSlot* s = m_active;
        // The head moves on before FreeSlot runs, because FreeSlot clears the slot's next link.
        m_active = s->next;
        FreeSlot(s);
    }
    // Every gib's trail slot was on the active list and has just been freed, so the gibs cannot
    // outlive this loop.
    m_gibCount = 0;
}

void YEffectsManager::ReleasePools() { Reset(); }

// The caller must already have unlinked the slot from the active list; only the free-list link is
// set here.
void YEffectsManager::FreeSlot(YBlastSlot* s)
{
    s->first = m_pool.GiveList(s->first);
    s->next = nullptr;
    s->freeNext = m_freeBlasts;
    m_freeBlasts = s;
    ++m_freeBlastCount;
}

int YEffectsManager::ActiveBlastCount() const
{
    int n = 0;
    for (const YBlastSlot* s = m_active; s; s = s->next)
        ++n;
    return n;
}

// Prefers a freed slot and cuts a new one from the last page only when none is left. A reused slot
// still carries its old box and gib count, hence the resets below.
YBlastSlot* YEffectsManager::TakeSlot()
{
    YBlastSlot* s;
    if (m_freeBlasts) {
        s = m_freeBlasts;
        m_freeBlasts = s->freeNext;
        --m_freeBlastCount;
    } else {
        if (m_slotsUsed == kSlotPage) {
            // Each page is its own allocation, so growing the vector moves only the page pointers,
            // and slot addresses held by gibs and lists stay valid.
            m_slotPages.emplace_back(new YBlastSlot[kSlotPage]);
            m_slotsUsed = 0;
        }
        s = &m_slotPages.back()[m_slotsUsed++];
    }
    s->first = nullptr;
    s->box.Reset(1e11f);
    s->freeNext = nullptr;
    s->gibs = 0;
    s->next = m_active;
    m_active = s;
    return s;
}

YBlastSlot* YEffectsManager::AllocBlast(const float point[3])
{
    // link is the address of the pointer that leads to s, which lets a slot be taken out of the
    // list without tracking its predecessor.
    YBlastSlot** link = &m_active;
    for (YBlastSlot* s = m_active; s; link = &s->next, s = s->next) {
        bool inside = true;
        for (int a = 0; a < 3; ++a)
            inside = inside && point[a] >= s->box.min[a] - 1.0f && point[a] <= s->box.max[a] + 1.0f;
        if (inside) {
            *link = s->next;
            // If s was already first, link is m_active itself and the line above has moved the
            // head to the second slot. Reading m_active only now keeps s from pointing to itself.
            s->next = m_active;
            m_active = s;
            return s;
        }
    }
    return TakeSlot();
}

void YEffectsManager::SetBlastFrame(const float z[3], const float origin[3])
{
    float zz[3] = {z[0], z[1], z[2]};
    // The helper axis must not be parallel to z.
    const float helper[3] = {std::fabs(z[0]) > 0.9f ? 0.0f : 1.0f, std::fabs(z[0]) > 0.9f ? 1.0f : 0.0f, 0.0f};
    float a[3], b[3];
    // a is perpendicular to z, and b to both. For z = (0,0,1) the helper is (1,0,0), giving a =
    // (0,1,0) and b = (-1,0,0). z may have any length except zero, as all three axes are
    // normalised afterwards.
    yvec3::Cross(zz, helper, a);
    yvec3::Cross(zz, a, b);
    yvec3::Normalize(a);
    yvec3::Normalize(b);
    yvec3::Normalize(zz);
    for (int k = 0; k < 3; ++k) {
        blastFrame[0][k] = a[k];
        blastFrame[1][k] = b[k];
        blastFrame[2][k] = zz[k];
        blastFrame[3][k] = origin[k];
    }
}

// Takes as z axis the average of the reflected direction and the normal, which must have unit
// length. With normal (0,0,1), a head-on hit (0,0,-1) gives (0,0,1), and a grazing one (1,0,0)
// gives (0.5,0,0.5), leaning along the motion.
void YEffectsManager::SetBlastFrameFromImpact(const float direction[3], const float normal[3], const float origin[3])
{
    float d[3] = {direction[0], direction[1], direction[2]};
    yvec3::Normalize(d);
    const float dn = yvec3::Dot(d, normal);
    float z[3];
    for (int a = 0; a < 3; ++a)
        z[a] = (d[a] - 2.0f * dn * normal[a] + normal[a]) * 0.5f;
    // The average cancels out when the direction already points along the normal; a zero axis
    // could not span a frame, so the normal stands in.
    if (yvec3::Dot(z, z) == 0.0f)
        std::memcpy(z, normal, sizeof z);
    SetBlastFrame(z, origin);
}

void YEffectsManager::FramePoint(const float p[3], float out[3]) const
{
    for (int k = 0; k < 3; ++k)
        out[k] = blastFrame[3][k] + p[0] * blastFrame[0][k] + p[1] * blastFrame[1][k] + p[2] * blastFrame[2][k];
}

// Leaves out the origin, unlike FramePoint: velocities are only rotated into the world.
void YEffectsManager::FrameVector(const float v[3], float out[3]) const
{
    for (int k = 0; k < 3; ++k)
        out[k] = v[0] * blastFrame[0][k] + v[1] * blastFrame[1][k] + v[2] * blastFrame[2][k];
}

// Position and size must be final before the call, because the box grows from them here.
void YEffectsManager::Push(YBlastSlot* slot, YParticle* p)
{
    p->next = slot->first;
    slot->first = p;
    GrowBox(slot->box, *p);
}

void YEffectsManager::EmitSmoke(int dustFlag, YBlastSlot* slot, int material, float amount, float size)
{
    // Five particles per unit of amount, so an amount of 2 asks for about 10 and the cap of 25 is
    // reached near 5.
    int n = RoundCount(amount * 5.0f, RandomByte());
    if (n > kMaxSmoke)
        n = kMaxSmoke;
    if (n <= 0 || !slot)
        return;
    // Particles keep a pointer to this set, so the material table has to stay in place for as long
    // as they live.
    const YParticleSet& set = m_materials->Material(material).sets[dustFlag ? kSetDust : kSetSmoke];
    const YParticleParams& P = set.params;
    const YEmitShape& shape = shapes[dustFlag ? 10 : 0];
    float light[3];
    m_host->SceneLightColor(light);
    // The colour starts at A and moves 40% of the way to a fresh random blend for each particle,
    // so neighbours in a burst differ gently. From 1.0, two draws of 0 give 0.6 and then 0.36.
    float running[4] = {P[kPartColorAR], P[kPartColorAG], P[kPartColorAB], P[kPartColorAA]};
    const float step = 1.0f / static_cast<float>(n);
    float u0 = 0.0f;
    for (int i = 0; i < n; ++i, u0 += step) {
        YParticle* p = m_pool.Take();
        p->variation = static_cast<uint8_t>(RandomByte());
        p->set = &set;
        float a, b;
        DiscPoint(a, b);
        const float r = Byte01() * P[kPartSizeChange] * shape.speed;
        const float lo[3] = {a * shape.spreadX, b * shape.spreadY, 0.0f};
        const float lv[3] = {a * r + shape.baseVel[0], b * r + shape.baseVel[1], shape.baseVel[2]};
        FramePoint(lo, p->pos);
        FrameVector(lv, p->vel);
        p->size = size * shape.size;
        const float f = Byte01();
        float c[4];
        BlendParticleColor(P, f, light, c);
        for (int k = 0; k < 4; ++k)
            running[k] = 0.6f * running[k] + 0.4f * c[k];
        p->color = PackColor565(running);
        p->opacity = running[3] * P[kPartOpac];
        p->flags = kPartSmoke;
        // Each particle gets its own slice of 0..1 and a random place inside it. With n = 10, the
        // third falls in 0.2..0.3 and is advanced by 0.05..0.075, so the burst begins already
        // spread out rather than as one clump.
        const float u = static_cast<float>(RandomByte()) * step / 255.0f + u0;
        // A particle that does not survive this first step is not yet linked into the slot, so it
        // goes straight back to the pool.
        if (!DriftParticle(*p, u * 0.25f)) {
            m_pool.Give(p);
            continue;
        }
        Push(slot, p);
    }
}

// Sets only variation, set, position and velocity. The caller must fill in size, colour, opacity
// and flags before pushing the particle, as a pooled one may hold old values.
YParticle* YEffectsManager::TakeRingParticle(const YParticleSet& set, const YEmitShape& shape, float speedScale)
{
    YParticle* p = m_pool.Take();
    p->variation = static_cast<uint8_t>(RandomByte());
    p->set = &set;
    float a, b;
    RingPoint(a, b);
    const float r = Byte01() * shape.speed;
    const float lo[3] = {a * shape.spreadX, b * shape.spreadY, 0.0f};
    const float lv[3] = {a * r + shape.baseVel[0], b * r + shape.baseVel[1], shape.baseVel[2]};
    FramePoint(lo, p->pos);
    FrameVector(lv, p->vel);
    // A spread of 10% either way on the whole velocity, base speed included. Stones, with base 2
    // and scale 3, leave along z at 5.4 to 6.6.
    const float m = speedScale * (0.9f + 0.2f * Byte01());
    for (float& v : p->vel)
        v *= m;
    return p;
}

void YEffectsManager::EmitStones(YBlastSlot* slot, int material, float amount)
{
    const int n = RoundCount(amount * 0.25f, RandomByte());
    if (n <= 0 || !slot)
        return;
    const YParticleSet& set = m_materials->Material(material).sets[kSetStone];
    const YParticleParams& P = set.params;
    const YEmitShape& shape = shapes[1];
    float light[3];
    m_host->SceneLightColor(light);
    // Same slicing of the first 0.25 as in EmitSmoke, so stones of one burst start at staggered
    // ages.
    const float step = 1.0f / static_cast<float>(n);
    float u0 = 0.0f;
    for (int i = 0; i < n; ++i, u0 += step) {
        YParticle* p = TakeRingParticle(set, shape, 3.0f);
        p->size = P[kPartSize];
        const float f = Byte01();
        float c[4];
        BlendParticleColor(P, f, light, c);
        p->color = PackColor565(c);
        p->opacity = c[3];
        p->time = 0.0f;
        p->phase = Byte01();
        // Maps the random 0..1 to -1..1, so stones turn in both directions.
        p->spin = 2.0f * Byte01() - 1.0f;
        p->flags = kPartStone;
        const float u = static_cast<float>(RandomByte()) * step / 255.0f + u0;
        if (!StoneParticle(*p, u * 0.25f, *m_host)) {
            m_pool.Give(p);
            continue;
        }
        Push(slot, p);
    }
}

void YEffectsManager::EmitSparks(YBlastSlot* slot, int material, float amount)
{
    // Fifty sparks per unit of amount, so the cap of 50 is already reached at about 1.
    int n = RoundCount(amount * 50.0f, RandomByte());
    if (n > kMaxSparks)
        n = kMaxSparks;
    if (n <= 0 || !slot)
        return;
    const YParticleSet& set = m_materials->Material(material).sets[kSetSpark];
    const YEmitShape& shape = shapes[2];
    const float step = 1.0f / static_cast<float>(n);
    float u0 = 0.0f;
    for (int i = 0; i < n; ++i, u0 += step) {
        YParticle* p = TakeRingParticle(set, shape, 10.0f);
        p->size = 0.015f;
        // White in 5-6-5 format; unlike smoke and stones, sparks take no colour from the material
        // or the scene light.
        p->color = 0xFFFF;
        p->opacity = 1.0f;
        p->time = 0.0f;
        p->flags = kPartSpark;
        const float u = static_cast<float>(RandomByte()) * step / 255.0f + u0;
        if (!SparkParticle(*p, u * 0.25f, m_host->Gravity())) {
            m_pool.Give(p);
            continue;
        }
        Push(slot, p);
    }
}

void YEffectsManager::EmitGibs(YBlastSlot* slot, int /*material*/, float amount, float size, int collision)
{
    int n = RoundCount(amount, RandomByte());
    if (n > kMaxGibsPerBurst)
        n = kMaxGibsPerBurst;
    // Keeps the index below inside the fixed array: with 95 gibs in flight and 10 wanted, only 5
    // are made, and none when it is full.
    if (n > kMaxGibs - m_gibCount)
        n = kMaxGibs - m_gibCount;
    if (n <= 0 || !slot)
        return;
    const YGameParams& G = *m_params;
    for (int i = 0; i < n; ++i) {
        YGibRecord& g = m_gibs[m_gibCount++];
        g = YGibRecord{};
        // Each gib gets a slot of its own for its trail; the slot passed in is only tested for
        // null. The count raised next marks the still empty slot as in use while the gib flies.
        g.trail = TakeSlot();
        ++g.trail->gibs;
        float a, b;
        RingPoint(a, b);
        const float s = Byte01() * G[kGpGibSpeedVar];
        const float up = G[kGpGibSpeed] * 10.0f;
        const float lo[3] = {a, b, 0.0f};
        // The sideways speed is a share of the upward speed, so raising the speed parameter makes
        // gibs faster without changing their launch angles.
        const float lv[3] = {a * s * up, b * s * up, up};
        FramePoint(lo, g.pos);
        FrameVector(lv, g.vel);
        g.size = G[kGpGibSize] * (1.0f + RandomUnit() * G[kGpGibSizeVar]) * size;
        g.collision = collision ? 1.0f : 0.0f;
    }
}

float YEffectsManager::EmitFireball(YBlastSlot* slot, float amount, float size)
{
    if (amount < 0.01f || !slot)
        return 0.0f;
    int n = RoundCount(amount, RandomByte());
    // At least one fireball appears once the amount passes the 0.01 test, which also keeps n from
    // being zero in the divisions below.
    if (n < 1)
        n = 1;
    if (n > kMaxFireball)
        n = kMaxFireball;
    const YParticleSet& set = sets[kFireballSet];
    const float sizeChange = set.params[kPartSizeChange];
    // The flash needs a camera within 50 of the blast.
    bool nearCamera = false;
    // The cameras are queried only when special effects are on, and a single one in range is
    // enough.
    if (SpecialEffects()) {
        float cams[10][3];
        const int count = m_host->CameraPositions(cams, 10);
        for (int i = 0; i < count && !nearCamera; ++i) {
            float d2 = 0.0f;
            for (int k = 0; k < 3; ++k)
                d2 += (cams[i][k] - blastFrame[3][k]) * (cams[i][k] - blastFrame[3][k]);
            nearCamera = d2 < 2500.0f;
        }
    }
    const float step = 1.0f / static_cast<float>(n);
    float u0 = 0.0f;
    float sum = 0.0f;
    for (int i = 0; i < n; ++i, u0 += step) {
        float a, b, c;
        // c is never negative, so the points fill a half ball on the positive z side of the frame.
        do {
            a = RandomUnit();
            b = RandomUnit();
            c = Byte01();
        } while (a * a + b * b + c * c > 1.0f);
        YParticle* p = m_pool.Take();
        p->variation = static_cast<uint8_t>(RandomByte());
        p->set = &set;
        const float s = static_cast<float>(RandomByte()) * sizeChange * shapes[0].speed * 10.0f / 255.0f;
        const float lv[3] = {a * s, b * s, c * s};
        FrameVector(lv, p->vel);
        // Between half and one and a half times size. The fade rate is its inverse, so bigger
        // fireballs last longer: r = 2 fades at 0.5.
        const float r = (Byte01() + 0.5f) * size;
        // A fireball of size 0 fades at once.
        p->fade = r > 0.0f ? 1.0f / r : 1e6f;
        const float d = 2.0f * r;
        sum += d;
        // SpawnExplosion aims z at the camera, and the limit stops the offset along it one unit
        // short. With d = 2 and c = 0.5 the offset is 2.5, but a camera 3 away cuts it to 2.
        const float h = d + c < cameraDistance ? d + c : cameraDistance;
        const float lo[3] = {a, b, h};
        FramePoint(lo, p->pos);
        p->pos[2] += r;
        p->size = 2.0f * d;
        p->flags = kPartFireball;
        // For a fireball this field holds a random byte, not a packed colour.
        p->color = static_cast<uint16_t>(RandomByte());
        p->opacity = 0.8f + 0.2f * Byte01();
        const float u = static_cast<float>(RandomByte()) * step / 255.0f + u0;
        if (!FadeParticle(*p, u * 0.25f)) {
            m_pool.Give(p);
            continue;
        }
        Push(slot, p);
        if (nearCamera)
            AddFlash(p->pos, p->size);
    }
    // The mean runs over every fireball drawn, including those given back at once; SpawnExplosion
    // derives the reach of its push from it.
    return sum / static_cast<float>(n);
}

void YEffectsManager::AddFlash(const float pos[3], float size)
{
    const float now = m_host->FxClock();
    int place = 0;
    // Skips the leading flashes that still have a strength of at least 1. A flash of size 3 has
    // 1.8 left after 0.1 and is passed over; after 0.2 it has 0.6 and the new one goes in before
    // it.
    while (place < m_flashCount && (1.0f - (now - m_flashes[place].start) * 4.0f) * m_flashes[place].size >= 1.0f)
        ++place;
    if (place >= kMaxFlashes)
        return;
    // When the array is full the last flash drops out. Lowering the count first keeps the shift
    // below within bounds, and the increment at the end restores it.
    if (m_flashCount == kMaxFlashes)
        --m_flashCount;
    for (int k = m_flashCount; k > place; --k)
        m_flashes[k] = m_flashes[k - 1];
    YFlashRecord& f = m_flashes[place];
    std::memcpy(f.pos, pos, sizeof f.pos);
    f.start = now;
    f.size = size;
    ++m_flashCount;
}

void YEffectsManager::SpawnExplosion(int kind, float direction[3], const float normal[3], const float position[3],
                                     int material, float scale)
{
    // Any kind outside 0..5 borrows the parameters of 5, but only a negative one skips the push on
    // cars further down.
    const int k = kind < 0 || kind > 5 ? 5 : kind;
    const YBlastParamIds& ids = kBlastParamIds[k];
    const YGameParams& G = *m_params;
    YBlastSlot* slot = AllocBlast(position);
    // Smoke, stones, sparks and gibs follow this impact frame. They have to be emitted before the
    // frame is replaced by the camera-facing one for the fireball.
    SetBlastFrameFromImpact(direction, normal, position);
    EmitSmoke(0, slot, material, G[ids.smokeIntensity] * scale, G[ids.smokeSize]);
    EmitStones(slot, material, G[ids.stoneIntensity] * scale);
    EmitSparks(slot, material, G[ids.sparkIntensity] * scale);
    EmitGibs(slot, material, G[ids.gibsIntensity] * scale, G[ids.gibsSize], 0);
    float camera[3];
    float toCamera[3];
    float dist = 0.0f;
    if (m_host->FirstViewCamera(camera)) {
        for (int a = 0; a < 3; ++a)
            toCamera[a] = camera[a] - position[a];
        dist = std::sqrt(yvec3::Dot(toCamera, toCamera));
    }
    if (dist > 0.0f) {
        for (int a = 0; a < 3; ++a)
            direction[a] = toCamera[a] / dist;
        cameraDistance = dist - 1.0f;
    } else {
        // Headless (or the camera at the blast): the fireball builds along
        // the blast normal and the camera counts as far away.
        for (int a = 0; a < 3; ++a)
            direction[a] = normal[a];
        cameraDistance = 1e30f;
    }
    SetBlastFrame(direction, position);
    const float R = EmitFireball(slot, G[ids.explosionIntensity] * scale, G[ids.explosionSize]);
    if (!(R > 0.0f) || kind < 0)
        return;
    // The push falls off linearly to zero at five mean diameters: with R = 2 the reach is 10, and
    // a car 5 away gets half the force.
    const float reach = 5.0f * R;
    for (int c = 0; c < m_host->CarCount(); ++c) {
        float car[3], rel[3];
        m_host->CarPosition(c, car);
        for (int a = 0; a < 3; ++a)
            rel[a] = car[a] - position[a];
        const float d2 = yvec3::Dot(rel, rel);
        if (!(d2 < reach * reach))
            continue;
        const float d = std::sqrt(d2);
        const float f = (1.0f - d / reach) * G[ids.forceAmount] * 120000.0f;
        float force[3];
        if (d < 0.0001f) {
            // A car at the blast point is pushed straight up.
            force[0] = force[1] = 0.0f;
            force[2] = f;
        } else {
            // rel / d is the unit vector from the blast to the car, so f alone sets the strength.
            for (int a = 0; a < 3; ++a)
                force[a] = f * rel[a] / d;
        }
        m_host->PushCar(c, force);
    }
}

void YEffectsManager::BeginContacts(int /*isCar*/)
{
    m_contactCount = 0;
    if (ParticleLevel() >= 2)
        contactsEnabled = 1;
}

void YEffectsManager::AddContact(const float velocity[3], const float normal[3], const float point[3], int material,
                                 float value)
{
    // Contacts past the limit are dropped silently; stored ones are copies, so the caller may
    // reuse its arrays.
    if (!contactsEnabled || m_contactCount >= kMaxContacts)
        return;
    YEffectsContact& c = m_contacts[m_contactCount++];
    std::memcpy(c.velocity, velocity, sizeof c.velocity);
    std::memcpy(c.normal, normal, sizeof c.normal);
    std::memcpy(c.point, point, sizeof c.point);
    c.material = material;
    c.value = value;
}

// Does not empty the contact list, so a second call without BeginContacts would emit the same
// contacts again.
void YEffectsManager::EmitContactEffects(const float impulse[3], int dustFlag)
{
    if (!contactsEnabled)
        return;
    if (m_contactCount > kUsedContacts)
        m_contactCount = kUsedContacts;
    const YGameParams& G = *m_params;
    const YTerrainMaterial& metal = m_materials->Material(kMetal);
    for (int i = 0; i < m_contactCount; ++i) {
        const YEffectsContact& c = m_contacts[i];
        // A contact without a material reads its intensities from material 0, while the particles
        // themselves are emitted as kMetal.
        const YTerrainMaterial& m = m_materials->Material(c.material < 0 ? 0 : c.material);
        SetBlastFrameFromImpact(c.velocity, c.normal, c.point);
        const float vn = yvec3::Dot(c.velocity, c.normal);
        float tangent[3];
        for (int a = 0; a < 3; ++a)
            tangent[a] = c.velocity[a] - vn * c.normal[a];
        // Sliding slower than 0.3 counts as rest and raises nothing; a tangential speed of 1
        // leaves 0.7.
        float slide = std::sqrt(yvec3::Dot(tangent, tangent)) - 0.3f;
        if (slide < 0.0f)
            slide = 0.0f;
        const float press = std::fabs(yvec3::Dot(impulse, c.normal)) * 0.0001f;
        YBlastSlot* slot = AllocBlast(c.point);
        const int em = c.material < 0 ? kMetal : c.material;
        if (slide > 0.0f) {
            const float ms = m.sets[kSetSmoke].params[kPartIntensity],
                        xs = metal.sets[kSetSmoke].params[kPartIntensity];
            const float md = m.sets[kSetDust].params[kPartIntensity], xd = metal.sets[kSetDust].params[kPartIntensity];
            // The stronger of the two surfaces counts, metal being the second, first for smoke and
            // then for dust.
            const float a = ms > xs ? ms : xs;
            const float b = md > xd ? md : xd;
            const float ss = slide / G[kGpPartSmokeSs];
            const float pp = press / G[kGpPartSmokePress];
            // Dust intensity plus a quarter of its gap to smoke: a = 1 and b = 0.2 give 0.4. The
            // added 0.05 lets surfaces with zero intensity still smoke a little. Slide and
            // pressure each scale the result up to their parameter, then stop counting.
            float amount = ((a - b) * 0.25f + b + 0.05f) * G[kGpPartSmokeVal] * 0.1f * (ss < 1.0f ? ss : 1.0f) *
                           (pp < 1.0f ? pp : 1.0f);
            if (!dustFlag)
                amount *= 0.5f;
            EmitSmoke(dustFlag != 0, slot, em, amount, 1.0f);
        }
        // With a positive pressure parameter this rises above zero only when press exceeds 100, an
        // impulse of 1000000 along the normal. Lighter hits give a negative amount, which the test
        // below turns into no gibs.
        float q = (press * 0.01f - 1.0f) / (G[kGpPartGibPress] * 5.0f);
        if (q > 1.0f)
            q = 1.0f;
        const float amount = G[kGpPartGibVal] * 2.5f * q;
        if (amount > 0.0f)
            EmitGibs(slot, em, amount, 0.4f, 1);
    }
}
