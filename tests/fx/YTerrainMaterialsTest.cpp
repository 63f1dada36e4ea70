// The terrain material table: built-in defaults, the configuration, the
// texture requests and renderer materials, and the colour packing.

#include "fx/YTerrainMaterials.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include <gtest/gtest.h>

#include "core/YConfig.h"
#include "fx/YGameParams.h"
#include "scene/YPlainSceneHost.h"
#include "tests/render/TextureTestSupport.h"
#include "tests/support/DemoDataCopy.h"
#include "tests/support/TempDir.h"

namespace {

// Compares whole names in table order, so callers must use the table's exact spelling. An unknown
// name gives -1, which Material clamps to entry 0, so a misspelt name would quietly test "None".
int Index(const char* name)
{
    for (int i = 0; i < YTerrainMaterials::kCount; ++i)
        if (std::strcmp(YTerrainMaterials::kNames[i], name) == 0)
            return i;
    return -1;
}

// The reference points into t, so t must outlive it.
const YParticleParams& Set(const YTerrainMaterials& t, const char* name, int k)
{
    return t.Material(Index(name)).sets[k].params;
}

// Writes text as the value of key in section a\b\c.
void SetText3(YConfig& c, const char* a, const char* b, const char* s, const char* key, const char* text)
{
    YConfigHandle h = c.OpenSection3(a, b, s, 1);
    // WriteKey takes no value argument: it writes what the scratch buffer holds, so the text must
    // be copied there first. The copy is unchecked, so the text has to fit the buffer.
    std::strcpy(c.Scratch(), text);
    c.WriteKey(h, key);
}

}  // namespace

TEST(TerrainMaterials, NamesAndTableShape)
{
    // Materials are reached by index, so a reordered table would give an index another material.
    // These positions pin the order, and the names must match letter by letter.
    EXPECT_STREQ(YTerrainMaterials::kNames[12], "Snowy oad");
    EXPECT_STREQ(YTerrainMaterials::kNames[25], "Auto rescue");
    EXPECT_EQ(Index("BL11 SmS + StS"), 24);
    // Every value row has its own id inside the array, headers carry none.
    bool seen[kTerrainValueCount] = {};
    int values = 0;
    for (const YParamDesc& d : YTerrainMaterials::kMaterialRows) {
        // A header has no id to index the array with, so it must be skipped before the checks.
        if (d.kind == kParamHeader)
            continue;
        // These two stop the test on failure, because the id is used as an array index just below.
        ASSERT_GE(d.id, 0);
        ASSERT_LT(d.id, 42);
        EXPECT_FALSE(seen[d.id]) << d.key;
        seen[d.id] = true;
        ++values;
        // With min <= def <= max, a row's own default passes the clamping unchanged.
        EXPECT_LE(d.min, d.def) << d.key;
        EXPECT_LE(d.def, d.max) << d.key;
    }
    // No id repeats and each lies in 0 to 41, so a total of 42 proves that every id in that range
    // has exactly one row.
    EXPECT_EQ(values, 42);
    // "TRACK_DEF" is bounded above by "TRACK_MAX" and the other way round.
    EXPECT_EQ(YTerrainMaterials::kMaterialRows[8].upperLink, kTerrTrackMax);
    EXPECT_EQ(YTerrainMaterials::kMaterialRows[9].lowerLink, kTerrTrackDef);
    bool seenPart[kParticleParamCount] = {};
    for (const YParamDesc& d : YTerrainMaterials::kParticleRows) {
        // There is no header check here, so each particle row must carry a real id that fits the
        // array.
        EXPECT_FALSE(seenPart[d.id]) << d.key;
        seenPart[d.id] = true;
    }
    // The choice rows' maxima are their name counts.
    const YParamDesc& rolling = YTerrainMaterials::kMaterialRows[33];
    const YParamDesc& braking = YTerrainMaterials::kMaterialRows[37];
    EXPECT_STREQ(rolling.key, "SOUND_ROLLING_TYPE");
    EXPECT_STREQ(braking.key, "SOUND_BRAKING_TYPE");
    int n = 0;
    // The name list ends with a null pointer, which is what stops the count. A name added without
    // raising the row's maximum, or the reverse, fails the comparison after the loop.
    while (rolling.names[n])
        ++n;
    EXPECT_EQ(float(n), rolling.max);
    n = 0;
    while (braking.names[n]) {
        // The braking names have a fixed length of 16 characters, which a new name must keep.
        EXPECT_EQ(std::strlen(braking.names[n]), 16u);
        ++n;
    }
    EXPECT_EQ(float(n), braking.max);
    // The particle rows out of table order: SIZE_MAX is id 18, TIME 15.
    EXPECT_STREQ(YTerrainMaterials::kParticleRows[15].key, "SIZE_MAX");
    EXPECT_EQ(YTerrainMaterials::kParticleRows[15].id, kPartSizeMax);
    EXPECT_EQ(YTerrainMaterials::kParticleRows[16].id, kPartTime);
}

TEST(TerrainMaterials, BuiltInDefaultsPerMaterial)
{
    const YTerrainMaterials t;  // never loaded: the table holds the defaults from the start
    // Holds just the three values that differ between the materials listed. What they have in
    // common is checked with constants inside the loop.
    struct Case {
        const char* name;
        float smoke, stone, trackDef;
    };
    const Case cases[] = {
        {"None", 0.05f, 0, 0},
        {"Sand", 1, 1, 0.1f},
        {"Gravel", 0.5f, 2, 0.1f},
        {"Grass", 0.1f, 1, 0},
        {"Wood", 0, 0, 0},
        {"Metal", 0, 0, 0},
        {"Asphalt", 0.05f, 0, 0},
        {"Desert", 1.5f, 0.1f, 0.5f},
        {"Rock", 0.3f, 0.6f, 0},
        {"Cobblestones", 0.1f, 0, 0},
        {"Lake", 0.4f, 0.01f, 0},
        {"Snow", 1.2f, 0.1f, 0.5f},
        {"Snowy oad", 0.3f, 0, 0.1f},
        {"BL0 SmW", 0.5f, 0, 0},
        {"BL2 SmS", 2, 0, 0},
        {"BL3 SmW + StW", 0.5f, 0.5f, 0},
        {"BL7 SmM + StM", 1, 1, 0},
        {"BL11 SmS + StS", 2, 2, 0},
        {"Auto rescue", 0.05f, 0, 0},
    };
    for (const Case& c : cases) {
        // Adds the material's name to a failure message, since the checks below look the same for
        // every case.
        SCOPED_TRACE(c.name);
        const YTerrainMaterial& m = t.Material(Index(c.name));
        EXPECT_FLOAT_EQ(m.sets[kSetSmoke].params[kPartIntensity], c.smoke);
        EXPECT_FLOAT_EQ(m.sets[kSetStone].params[kPartIntensity], c.stone);
        EXPECT_FLOAT_EQ(m.values[kTerrTrackDef], c.trackDef);
        EXPECT_FLOAT_EQ(m.values[kTerrTrackMax], 0.5f);  // table default, untouched
        EXPECT_FLOAT_EQ(m.sets[kSetDust].params[kPartIntensity], 0.0f);
        EXPECT_FLOAT_EQ(m.sets[kSetDust].params[kPartMass], -0.13f);
        EXPECT_STREQ(m.sets[kSetSmoke].material.textureName, "smoke");
        EXPECT_STREQ(m.sets[kSetStone].material.textureName, "stone#30");
        EXPECT_STREQ(m.sets[kSetSpark].material.textureName, "spark");
        // Dust names the same texture as smoke, which later lets both sets share one renderer
        // material.
        EXPECT_STREQ(m.sets[kSetDust].material.textureName, "smoke");
        EXPECT_EQ(m.sets[kSetSmoke].material.kind, 3);
        // No renderer material is registered yet. The index stays -1 until
        // ResolveTerrainMaterialTextures runs with a host that has a renderer.
        EXPECT_EQ(m.sets[kSetSmoke].materialIndex, -1);
    }
    // The spark set keeps the plain table defaults.
    EXPECT_FLOAT_EQ(Set(t, "Sand", kSetSpark)[kPartSize], 0.5f);
    EXPECT_FLOAT_EQ(Set(t, "Sand", kSetSpark)[kPartColorBR], 0.0f);
    EXPECT_FLOAT_EQ(Set(t, "Rock", kSetStone)[kPartSize], 0.2f);
    EXPECT_FLOAT_EQ(Set(t, "Snow", kSetSmoke)[kPartSizeChange], 0.7f);
    EXPECT_FLOAT_EQ(Set(t, "Snowy oad", kSetSmoke)[kPartOpacChange], 0.8f);
    EXPECT_FLOAT_EQ(t.Material(Index("Sand")).values[kTerrTrackColorR], 0.3f);
}

TEST(TerrainMaterials, SandsDustIsSandColoured)
{
    const YTerrainMaterials t;
    const YParticleParams& dust = Set(t, "Sand", kSetDust);
    // Colours are stored as fractions of 255, so 202 becomes about 0.792.
    EXPECT_FLOAT_EQ(dust[kPartColorAR], 202.0f / 255.0f);
    EXPECT_FLOAT_EQ(dust[kPartColorAG], 160.0f / 255.0f);
    EXPECT_FLOAT_EQ(dust[kPartColorAB], 115.0f / 255.0f);
    EXPECT_FLOAT_EQ(dust[kPartColorBR], 143.0f / 255.0f);
    EXPECT_FLOAT_EQ(dust[kPartColorBB], 57.0f / 255.0f);
    // The rest of the copy is the smoke set's, then the dust changes.
    EXPECT_FLOAT_EQ(dust[kPartSize], 0.47f);
    EXPECT_FLOAT_EQ(dust[kPartOpac], 0.567f);
    EXPECT_FLOAT_EQ(dust[kPartTimeVar], 1.0f);
    EXPECT_FLOAT_EQ(dust[kPartSizeMax], 20.0f);
    // Grass's dust is grass-coloured, asphalt's keeps the common white to black.
    EXPECT_FLOAT_EQ(Set(t, "Grass", kSetDust)[kPartColorBG], 74.0f / 255.0f);
    EXPECT_FLOAT_EQ(Set(t, "Asphalt", kSetDust)[kPartColorAR], 1.0f);
    EXPECT_FLOAT_EQ(Set(t, "Asphalt", kSetDust)[kPartColorBR], 0.0f);
}

TEST(TerrainMaterials, ConfiguredValuesOverrideClampAndFallBack)
{
    YConfig c;
    // All values go into the configuration before the load, because a table reads it only once.
    c.SetFloat2("material", "Sand", "FRIC_DYNAMIC", 2.5f);
    c.SetFloat2("material", "Sand", "FRIC_STATIC", 7.0f);          // above 3: clamped
    c.SetFloat2("material", "Sand", "FRIC_VISCOUS", -4.0f);        // below -1: clamped
    c.SetString2("material", "Sand", "ROLLING_FRICTION", "lots");  // unreadable: default
    c.SetFloat2("material", "Gravel", "TRACK_DEF", 0.9f);          // above TRACK_MAX: kept
    c.SetFloat2("material", "Snowy oad", "SHAKE", 1.5f);
    c.SetFloat2("material", "None", "DIRT", 0.25f);
    YConfigHandle h = c.OpenSection3("material", "Grass", "dust", 1);
    // The particle sets are nested sections, one level below the material's own, so they need a
    // handle instead of the two-name setters.
    c.WriteFloatAt(h, "INTENSITY", 3.0f);
    SetText3(c, "material", "Grass", "stone", "SIZE", "big");
    h = c.OpenSection3("material", "Grass", "smoke", 1);
    c.WriteFloatAt(h, "OPAC_CHANGE", 0.0f);  // below 0.02: clamped

    YTerrainMaterials t;
    t.LoadTerrainMaterials(c);
    EXPECT_TRUE(t.Loaded());
    const YTerrainMaterial& sand = t.Material(Index("Sand"));
    EXPECT_FLOAT_EQ(sand.values[kTerrFricDynamic], 2.5f);
    EXPECT_FLOAT_EQ(sand.values[kTerrFricStatic], 3.0f);
    EXPECT_FLOAT_EQ(sand.values[kTerrFricViscous], -1.0f);
    // Text that is not a number counts as no value, so the default of 0 stands and nothing is
    // clamped.
    EXPECT_FLOAT_EQ(sand.values[kTerrRollingFriction], 0.0f);
    EXPECT_FLOAT_EQ(sand.values[kTerrTrackDef], 0.1f);  // missing: the material's built-in value
    const YTerrainMaterial& gravel = t.Material(Index("Gravel"));
    // The load applies a row's own minimum and maximum but not its link to another row. TRACK_DEF
    // therefore stays at 0.9 although TRACK_MAX is 0.5, and code that uses the pair must cope with
    // that order.
    EXPECT_FLOAT_EQ(gravel.values[kTerrTrackDef], 0.9f);
    EXPECT_FLOAT_EQ(gravel.values[kTerrTrackMax], 0.5f);
    EXPECT_FLOAT_EQ(t.Material(Index("Snowy oad")).values[kTerrShake], 1.5f);
    EXPECT_FLOAT_EQ(t.Material(0).values[kTerrDirt], 0.25f);  // "None" keeps its configured value
    EXPECT_FLOAT_EQ(Set(t, "Grass", kSetDust)[kPartIntensity], 3.0f);
    // The fallback for "big" is the 0.1 built in for this stone set, not the 0.5 that the plain
    // table default gives the spark set.
    EXPECT_FLOAT_EQ(Set(t, "Grass", kSetStone)[kPartSize], 0.1f);
    // The floor keeps this rate above zero, which matters wherever a lifetime is found by dividing
    // by it, as in the demo smoke test below.
    EXPECT_FLOAT_EQ(Set(t, "Grass", kSetSmoke)[kPartOpacChange], 0.02f);
    // The texture names are not configurable.
    EXPECT_STREQ(t.Material(Index("Grass")).sets[kSetStone].material.textureName, "stone#30");

    // Keys the configuration lacks keep the material's own built-in values.
    EXPECT_FLOAT_EQ(Set(t, "Sand", kSetDust)[kPartColorAR], 202.0f / 255.0f);
    EXPECT_FLOAT_EQ(Set(t, "Gravel", kSetStone)[kPartIntensity], 2.0f);
    EXPECT_FLOAT_EQ(Set(t, "BL8 SmS + StM", kSetSmoke)[kPartIntensity], 2.0f);

    // Missing keys were written back with the defaults the table read with.
    EXPECT_FLOAT_EQ(c.GetFloat2("material", "Desert", "TRACK_DEF", -1.0f), 0.5f);
    // The -1 passed as fallback would come back if the key were still absent, so reading 1.0
    // proves that the load stored it.
    EXPECT_FLOAT_EQ(c.GetFloat3("material", "Sand", "smoke", "INTENSITY", -1.0f), 1.0f);
    EXPECT_FLOAT_EQ(c.GetFloat3("material", "Auto rescue", "spark", "TIME2", -1.0f), 0.5f);
}

TEST(TerrainMaterials, SecondLoadDoesNotReadAgain)
{
    YConfig c;
    c.SetFloat2("material", "Metal", "FRIC_DYNAMIC", 0.5f);
    YTerrainMaterials t;
    t.LoadTerrainMaterials(c);
    // Changes the source after the first load; the old value of 0.5 must survive the second call.
    c.SetFloat2("material", "Metal", "FRIC_DYNAMIC", 2.0f);
    // This edit to the table checks the other side: a repeated load that reset the entries would
    // lose the 9.
    t.Material(Index("Metal")).sets[kSetSmoke].params[kPartIntensity] = 9.0f;  // nor are the defaults re-applied
    t.LoadTerrainMaterials(c);
    EXPECT_FLOAT_EQ(t.Material(Index("Metal")).values[kTerrFricDynamic], 0.5f);
    EXPECT_FLOAT_EQ(Set(t, "Metal", kSetSmoke)[kPartIntensity], 9.0f);
}

TEST(TerrainMaterials, IndicesFromFilesAreClamped)
{
    const YTerrainMaterials t;
    // Addresses are compared, not contents, so the clamped index must reach the very same entry.
    EXPECT_EQ(&t.Material(-3), &t.Material(0));
    // 26 is the first index past the end, as the last material is number 25.
    EXPECT_EQ(&t.Material(26), &t.Material(25));
    EXPECT_EQ(&t.Material(1000), &t.Material(25));
}

// The input is red, green, blue and the output blue, green, red. For {0, 0.5, 1} the last input
// becomes the first byte, 255, and 0.5 * 255 = 127.5 rounds up to 128.
TEST(TerrainMaterials, PackColor3f)
{
    struct Case {
        float rgb[3];
        uint8_t bgr[3];
    };
    // A NaN fails every ordered comparison, so a careless clamp would let it through to the byte
    // conversion. The expected result is 0, found in the third output byte because the order is
    // reversed.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] = {
        {{0.0f, 0.5f, 1.0f}, {255, 128, 0}},
        {{0.4f / 255, 0.6f / 255, 254.4f / 255}, {254, 1, 0}},  // to the nearest byte
        {{-0.5f, 1.5f, 1e30f}, {255, 255, 0}},                  // clamped
        {{nan, -1e30f, 0.2f}, {51, 0, 0}},
    };
    for (const Case& c : cases) {
        // No case expects a 7, so a byte that was left unwritten shows up as a failure.
        uint8_t out[3] = {7, 7, 7};
        // The function returns its output pointer, so a call can be used directly as an argument.
        EXPECT_EQ(PackColor3f(c.rgb, out), out);
        EXPECT_EQ(out[0], c.bgr[0]) << c.rgb[0] << " " << c.rgb[1] << " " << c.rgb[2];
        EXPECT_EQ(out[1], c.bgr[1]);
        EXPECT_EQ(out[2], c.bgr[2]);
    }
}

namespace {

// A scene host with the texture manager and the renderer of the texture
// test bench.
class TexturedSceneHost : public YPlainSceneHost {
public:
    // Must stay declared before the manager, which is given its address. Members are destroyed in
    // reverse order, so the manager also goes first.
    TexHost texHost;
    YTextureManager tm{&texHost};
    bool withTextures = true;

    TexturedSceneHost()
    {
        tm.ReadSettings();
        // The two numbered stone files are the frames that the name "stone#30" finds as a
        // sequence; the test below expects a frame count of 2.
        for (const char* n : {"smoke", "spark", "stone0000", "stone0001"})
            tm.AddTextureFile("img.tga", -1, n, 100);
        renderer = &texHost.rend;
    }
    // Turning the flag off hides the manager but leaves the renderer in place, so the two can be
    // missing independently.
    YTextureManager* Textures() override { return withTextures ? &tm : nullptr; }
};

}  // namespace

TEST(TerrainMaterials, TexturesRequestedAndMaterialsRegistered)
{
    TexturedSceneHost host;
    YTerrainMaterials t;
    host.tm.BeginBatch();  // the level load's batch
    t.ResolveTerrainMaterialTextures(host);

    const YParticleSet& smoke = t.Material(0).sets[kSetSmoke];
    const YParticleSet& stone = t.Material(0).sets[kSetStone];
    const YParticleSet& spark = t.Material(0).sets[kSetSpark];
    // Zero is the placeholder for no texture. The test stops here on failure, because the requests
    // looked up by these handles are dereferenced next.
    ASSERT_GT(smoke.material.texture, 0);
    ASSERT_GT(stone.material.texture, 0);
    ASSERT_GT(spark.material.texture, 0);
    EXPECT_EQ(host.tm.GetRequest(smoke.material.texture)->flags, 142u);
    EXPECT_EQ(host.tm.GetRequest(spark.material.texture)->flags, 142u);
    EXPECT_EQ(host.tm.GetRequest(stone.material.texture)->flags, 14u);
    EXPECT_EQ(host.tm.GetRequest(stone.material.texture)->frameCount, 2);  // "stone#30" is a sequence
    EXPECT_EQ(host.tm.GetRequest(smoke.material.texture)->kind, 0);
    // The textures are built when the outermost batch closes.
    EXPECT_TRUE(host.texHost.rend.created.empty());
    // Closing the batch is what creates the textures; until then only requests exist, although
    // their handles can already be used in materials.
    host.tm.EndBatch(1);
    EXPECT_FALSE(host.texHost.rend.created.empty());

    // One renderer material per texture: every smoke and dust set shares one.
    EXPECT_GE(smoke.materialIndex, 0);
    // Three different textures must give three different renderer materials.
    EXPECT_NE(smoke.materialIndex, stone.materialIndex);
    EXPECT_NE(smoke.materialIndex, spark.materialIndex);
    for (int i = 0; i < YTerrainMaterials::kCount; ++i) {
        const YTerrainMaterial& m = t.Material(i);
        EXPECT_EQ(m.sets[kSetSmoke].materialIndex, smoke.materialIndex);
        EXPECT_EQ(m.sets[kSetDust].materialIndex, smoke.materialIndex);
        EXPECT_EQ(m.sets[kSetDust].material.texture, smoke.material.texture);
        EXPECT_EQ(m.sets[kSetStone].materialIndex, stone.materialIndex);
    }
    // Follows the index back into the renderer, to show that the registered material really
    // carries the smoke texture's handle.
    EXPECT_EQ(host.texHost.rend.Material(smoke.materialIndex).desc.texture, smoke.material.texture);

    // A later level load refreshes the handles (here: to the same ones).
    t.ResolveTerrainMaterialTextures(host);
    EXPECT_EQ(t.Material(7).sets[kSetSmoke].materialIndex, smoke.materialIndex);
}

TEST(TerrainMaterials, TexturesWithoutManagerOrRenderer)
{
    TexturedSceneHost host;
    host.withTextures = false;
    YTerrainMaterials t;
    t.ResolveTerrainMaterialTextures(host);
    EXPECT_EQ(t.Material(3).sets[kSetSmoke].material.texture, 0);  // the placeholder
    // The renderer is still there, so a material is registered even with the placeholder texture.
    EXPECT_GE(t.Material(3).sets[kSetSmoke].materialIndex, 0);

    YPlainSceneHost plain;  // neither
    YTerrainMaterials u;
    u.ResolveTerrainMaterialTextures(plain);
    EXPECT_EQ(u.Material(3).sets[kSetStone].material.texture, 0);
    // Without a renderer nothing can be registered, and the index keeps its initial -1.
    EXPECT_EQ(u.Material(3).sets[kSetStone].materialIndex, -1);
}

TEST(TerrainMaterials, TheDemoRoadsRollAndBrakeAudibly)
{
    TempDir d;
    ASSERT_TRUE(CopyDemoConfig(d.Path()));
    YConfig c;
    // The directory is passed with a trailing slash, and a result of 1 means the text
    // configuration was loaded.
    ASSERT_EQ(c.LoadTextDir((d.Path() + "/").c_str(), 0), 1);
    YTerrainMaterials t;
    t.LoadTerrainMaterials(c);
    // Rolling types name sound ids 168 + t; grass outranks the asphalt.
    for (const char* name : {"Asphalt", "Grass", "Gravel", "Wood", "Metal"}) {
        const YTerrainMaterial& m = t.Material(Index(name));
        // Types 1 to 6 give sound ids 169 to 174; 0 is outside the accepted range here.
        EXPECT_GE(m.values[kTerrSoundRollingType], 1.0f) << name;
        EXPECT_LE(m.values[kTerrSoundRollingType], 6.0f) << name;
        EXPECT_NE(m.values[kTerrSoundBrakingType], 0.0f) << name;
    }
    EXPECT_GT(t.Material(Index("Grass")).values[kTerrSoundRollingPriority],
              t.Material(Index("Asphalt")).values[kTerrSoundRollingPriority]);
}

TEST(TerrainMaterials, TheDemoSmokeOutlivesTheLargestFireballInGrey)
{
    TempDir d;
    ASSERT_TRUE(CopyDemoConfig(d.Path()));
    YConfig c;
    ASSERT_EQ(c.LoadTextDir((d.Path() + "/").c_str(), 0), 1);
    YTerrainMaterials t;
    t.LoadTerrainMaterials(c);
    YGameParams game;
    game.Load(c);
    // A fireball of radius r fades at 1/r a second from at most 1.0; r is
    // at most 1.5 explosion sizes.
    float fireball = 0.0f;
    // Starting at 1.0 and losing 1/r a second, a fireball lasts r seconds, so its radius is also
    // its lifetime. A size of 2 gives a radius of 3 and thus 3 seconds; the largest of the four
    // sizes sets the bar.
    for (int id : {kGpGunDamageExplosionSize, kGpRocketDamageExplosionSize, kGpAutoRocketDamageExplosionSize,
                   kGpBombDamageExplosionSize})
        fireball = std::max(fireball, 1.5f * game[id]);
    for (const char* name : {"Asphalt", "Metal", "Rock"}) {
        const YParticleParams& s = Set(t, name, kSetSmoke);
        // Seconds until the opacity has dropped from its start to 0.05 at a constant rate. A start
        // of 0.85 and a rate of 0.1, for example, give 8 seconds.
        const float life = (s[kPartOpac] - 0.05f) / s[kPartOpacChange];
        EXPECT_GT(life, fireball) << name;
        // Both colours must stay between 0.2 and 0.8 in red, so the smoke neither starts nor ends
        // near black or white. The other channels are not compared.
        for (int k : {kPartColorAR, kPartColorBR}) {
            EXPECT_GT(s[k], 0.2f) << name << " " << k;
            EXPECT_LT(s[k], 0.8f) << name << " " << k;
        }
    }
}
