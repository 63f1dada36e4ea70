// Placed emitters: the class-48 chunk from the demo-data writer and by
// hand, texture names, the object-file classes, and the update list.

#include "fx/YParticleEmitter.h"

#include <cmath>
#include <cstring>

#include <gtest/gtest.h>

#include "fx/YFxClasses.h"
#include "scene/YMemoryStream.h"
#include "scene/YNodePool.h"
#include "scene/YNodeRegistry.h"
#include "scene/YObjectReader.h"
#include "scene/YSceneNode.h"
#include "tests/fx/FxFixture.h"
#include "tools/mkdata/objects/DemoEffects.h"

namespace {

// The size is passed apart from the vector so that a test can cut the chunk short; it must not
// exceed bytes.size(). The result is that of Load, 1 when the chunk is accepted and 0 when it is
// refused.
int LoadChunk(YParticleEmitter& e, const std::vector<uint8_t>& bytes, size_t size)
{
    YMemoryStream s(bytes.data(), size);
    return e.Load(s);
}

// Counts the particle systems of a tree.
int Systems(YSceneNode* n)
{
    if (!n)
        return 0;
    // A node may have no visual, so that is tested before its class. IsA also accepts derived
    // classes, which is how emitters are counted.
    int k = n->visual && n->visual->IsA(kClassParticleSystem) ? 1 : 0;
    for (YSceneNode* c = n->firstChild; c; c = c->nextSibling)
        k += Systems(c);
    return k;
}

}  // namespace

TEST(YParticleEmitter, LoadsTheWritersChunk)
{
    FxFixture f;
    const EmitterSource src = ChimneySmoke();
    const std::vector<uint8_t> bytes = BuildEmitterChunk(src);
    // The shape takes 48 bytes, the two fade distances 8, and the parameter set with its material
    // description 232, together 288.
    ASSERT_EQ(bytes.size(), 48u + 8u + 232u);
    YParticleEmitter e(&f.scene, &f.effects);
    ASSERT_EQ(LoadChunk(e, bytes, bytes.size()), 1);
    EXPECT_EQ(e.shape.kind, kEmitSmoke);
    EXPECT_FLOAT_EQ(e.fadeNear, src.fadeNear);
    EXPECT_FLOAT_EQ(e.fadeFar, src.fadeFar);
    for (int i = 0; i < kParticleParamCount; ++i)
        EXPECT_FLOAT_EQ(e.ownSet.params[i], src.params[i]) << i;
    EXPECT_STREQ(e.ownSet.material.textureName, "smoky");
    EXPECT_EQ(e.ownSet.material.sortKey, 142);
    EXPECT_EQ(e.ownSet.material.kind, 3);
    // The emitter must use the set it has just loaded, which lives inside the emitter itself.
    EXPECT_EQ(e.set, &e.ownSet);
    // One byte short of the set: refused.
    YParticleEmitter g(&f.scene, &f.effects);
    EXPECT_EQ(LoadChunk(g, bytes, bytes.size() - 5), 0);
}

TEST(YParticleEmitter, ParticlesOfAnyLoadedSetDie)
{
    const float nan = std::nanf(""), inf = INFINITY;
    // Each row spoils one parameter with a value that could keep a particle alive for ever: no
    // fading, growing opacity, an endless lifetime, or a NaN that fails every comparison. Such a
    // chunk must still load, and its particles must still die.
    const struct {
        int kind, id;
        float value;
    } cases[] = {
        {kEmitSmoke, kPartOpacChange, 0.0f}, {kEmitSmoke, kPartOpacChange, -1.0f}, {kEmitSmoke, kPartOpacChange, nan},
        {kEmitSmoke, kPartOpac, nan},        {kEmitSmoke, kPartTimeVar, 50.0f},    {kEmitFire, kPartOpacChange, -inf},
        {kEmitStones, kPartTime, nan},       {kEmitStones, kPartTime, 1e30f},      {kEmitStones, kPartTime2, inf}};
    for (const auto& c : cases) {
        // A new fixture for each row keeps the clock and the particle pool of one case out of the
        // next.
        FxFixture f;
        EmitterSource src = ChimneySmoke();
        src.shape.kind = c.kind;
        src.params.values[c.id] = c.value;
        const std::vector<uint8_t> bytes = BuildEmitterChunk(src);
        YParticleEmitter e(&f.scene, &f.effects);
        ASSERT_EQ(LoadChunk(e, bytes, bytes.size()), 1);
        // Set after Load, which would overwrite the shape. At 1000 per second a step of 0.1 s is
        // sure to emit something.
        e.shape.rate = 1000.0f;
        e.transform.SetIdentity();
        e.transform.m[10] = 10.0f;
        // Equal placements mean that the emitter has not moved since the last update.
        e.previousTransform = e.transform;
        YViewerList viewers;
        viewers.count = 1;
        viewers.v[0] = {{0.0f, 0.0f, 0.0f}, 1.0f};
        f.fx.clock += 0.1f;
        e.Update(viewers);
        // Without this the final check for zero particles would also pass for an emitter that
        // never emitted.
        ASSERT_GT(e.ParticleCount(), 0) << c.kind << " " << c.id << " " << c.value;
        // Emission stops here, so from now on the count can only fall. The loop gives the
        // particles up to 400 steps of 0.5 s, or 200 s on the clock, and ends early once none are
        // left.
        e.shape.rate = 0.0f;
        for (int i = 0; i < 400 && e.ParticleCount() > 0; ++i) {
            f.fx.clock += 0.5f;
            e.Update(viewers);
        }
        EXPECT_EQ(e.ParticleCount(), 0) << c.kind << " " << c.id << " " << c.value;
    }
}

TEST(YParticleEmitter, HandWrittenTextureNameAtByte48)
{
    FxFixture f;
    // Shape: flags 1 (no fade), kind 4; then 19 floats; the description with
    // "bub" at bytes 48..79.
    std::vector<uint8_t> b(48 + 232, 0);
    b[0] = 1;
    b[4] = 4;
    // The description starts at 48 + 76 = 124, which puts the name at byte 172. Only three letters
    // are copied, and the zero fill ends the string.
    const size_t desc = 48 + 19 * 4;
    std::memcpy(&b[desc + 48], "bub", 3);
    YParticleEmitter e(&f.scene, &f.effects);
    ASSERT_EQ(LoadChunk(e, b, b.size()), 1);
    EXPECT_EQ(e.shape.kind, kEmitBubbles);
    EXPECT_STREQ(e.ownSet.material.textureName, "bub");
    EXPECT_FLOAT_EQ(e.fadeNear, 50.0f);
}

TEST(YParticleEmitter, InitNamesAnEmptyTextureByKind)
{
    struct Case {
        int kind;
        const char* name;
    };
    // Dust has no name of its own and shares "smoke" with the smoke kind.
    for (const Case& c : {Case{kEmitSmoke, "smoke"}, Case{kEmitStones, "stone#30"}, Case{kEmitSparks, "spark"},
                          Case{kEmitFire, "ww_fire"}, Case{kEmitBubbles, "booble"}, Case{kEmitDust, "smoke"}}) {
        FxFixture f;
        YParticleEmitter e(&f.scene, &f.effects);
        e.shape.kind = c.kind;
        YSceneNode node;
        node.world.SetIdentity();
        node.world.m[9] = 4.0f;
        EXPECT_EQ(e.Init(&node), 1);
        EXPECT_STREQ(e.ownSet.material.textureName, c.name) << c.kind;
        // A negative index would mean that the set has no material to draw with.
        EXPECT_GE(e.ownSet.materialIndex, 0);
        EXPECT_FLOAT_EQ(e.transform.m[9], 4.0f);
    }
    FxFixture f;
    YParticleEmitter named(&f.scene, &f.effects);
    std::strcpy(named.ownSet.material.textureName, "mine");
    named.shape.kind = kEmitFire;
    // Init also accepts a null node. A name that is already set wins over the one for the kind,
    // here "ww_fire".
    named.Init(nullptr);
    EXPECT_STREQ(named.ownSet.material.textureName, "mine");
}

// An emitter made in code starts from each row's default by its id (the
// table lists SIZE_MAX before the times): its puffs keep their size.
TEST(YParticleEmitter, ACodeMadeEmittersOwnSetHasTheRowDefaultsByTheirIds)
{
    FxFixture f;
    YParticleEmitter e(&f.scene, &f.effects);
    EXPECT_FLOAT_EQ(e.ownSet.params[kPartSizeMax], 20.0f);
    EXPECT_FLOAT_EQ(e.ownSet.params[kPartTime], 10.0f);
    EXPECT_FLOAT_EQ(e.ownSet.params[kPartTime2], 0.5f);
    EXPECT_FLOAT_EQ(e.ownSet.params[kPartTimeVar], 0.0f);
    EXPECT_FLOAT_EQ(e.ownSet.params[kPartOpac], 0.5f);
}

TEST(YParticleEmitter, ClassIdsAndClone)
{
    FxFixture f;
    YParticleEmitter e(&f.scene, &f.effects);
    // ClassId gives the id of the particle system, not of the emitter, so code that needs to tell
    // an emitter apart has to ask IsA.
    EXPECT_EQ(e.ClassId(), kClassParticleSystem);
    EXPECT_TRUE(e.IsA(kClassParticleEmitter));
    EXPECT_TRUE(e.IsA(kClassEffect));
    e.ownSet.params[kPartMass] = -3.0f;
    YObject* c = e.Clone();
    auto* copy = static_cast<YParticleEmitter*>(c);
    EXPECT_TRUE(copy->IsA(kClassParticleEmitter));
    EXPECT_FLOAT_EQ(copy->ownSet.params[kPartMass], -3.0f);
    // Copying the pointer as it stands would leave the clone reading the original's set, and
    // dangling once the original is gone.
    EXPECT_EQ(copy->set, &copy->ownSet);
    delete c;
}

TEST(YParticleEmitter, ObjectFilesMakeEmittersAndEnterUpdateListOne)
{
    FxFixture f;
    // The classes have to be registered before a file is read, as the reader makes visuals through
    // this table.
    RegisterParticleClasses(f.scene.classes, &f.effects);
    // The order of these declarations matters: locals are destroyed in reverse, so the reader goes
    // before the pool, and the pool before the registry it points to.
    YNodeRegistry registry;
    YNodePool pool(&f.scene, &registry);
    f.scene.Attach(pool);
    YObjectReader reader(&f.scene, pool, &f.scene.classes);
    for (const std::string& name : EffectObjectNames()) {
        const std::vector<uint8_t> bytes = BuildEffectObject(name);
        YObjectFileEntry entry;
        entry.name = name;
        YSceneNode* root = reader.ReadBytes(bytes.data(), bytes.size(), entry);
        ASSERT_NE(root, nullptr) << name;
        EXPECT_EQ(Systems(root), 1) << name;
        // It is entering the world, not reading the file, that this test relies on to put the
        // system in update list 1.
        root->AddToWorld(nullptr, nullptr, false);
        EXPECT_NE(f.fx.lists[1].first, nullptr) << name;
        pool.Free(root);
    }
}

TEST(YParticleEmitter, ObjectFilesMakeNoSystemOfTypes19And40)
{
    FxFixture f;
    RegisterParticleClasses(f.scene.classes, &f.effects);
    YNodeRegistry registry;
    YNodePool pool(&f.scene, &registry);
    f.scene.Attach(pool);
    YObjectReader reader(&f.scene, pool, &f.scene.classes);
    for (uint32_t type : {19u, 40u}) {
        std::vector<uint8_t> bytes = BuildEffectObject("fire_barrel");
        // The emitter's chunk: type 48, then its size (with or without the header).
        auto u32 = [&](size_t i) {
            return uint32_t(bytes[i]) | uint32_t(bytes[i + 1]) << 8 | uint32_t(bytes[i + 2]) << 16 |
                   uint32_t(bytes[i + 3]) << 24;
        };
        bool patched = false;
        // The scan tries every byte offset. The size is compared along with the type, because a 48
        // alone could turn up anywhere in the file, and i + 8 keeps both words inside the buffer.
        for (size_t i = 0; i + 8 <= bytes.size() && !patched; ++i) {
            const uint32_t size = u32(i + 4);
            if (u32(i) == 48u && (size == 280u || size == 288u)) {
                // Changing the low byte is enough: the other three bytes of the type are zero, and
                // both new types fit in one byte.
                bytes[i] = static_cast<uint8_t>(type);
                patched = true;
            }
        }
        ASSERT_TRUE(patched);
        YObjectFileEntry entry;
        entry.name = "patched";
        YSceneNode* root = reader.ReadBytes(bytes.data(), bytes.size(), entry);
        // The file as a whole must still load; only the particle system is absent from its tree.
        ASSERT_NE(root, nullptr) << type;
        EXPECT_EQ(Systems(root), 0) << type;
        pool.Free(root);
    }
}
