/*
 * Checks how object names become collision sound entries and how one of an entry's sound variants
 * is picked. Names are normalised, merged and sorted by Load, which fills each entry with values
 * from the config, so the tests write their settings before they load. Choose then looks a name up
 * and remembers the entry and variant, which GetSoundId and GetVolume read back. RegisterSounds
 * passes the ids of the loaded entries to the sound manager.
 */
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "audio/YCollisionSounds.h"
#include "audio/YSound.h"
#include "platform/PlatRand.h"
#include "tests/audio/SoundTestKit.h"

namespace {

class CollisionSoundsTest : public SoundAppFixture {
protected:
    YCollisionSounds& Cs() { return app->collisionSounds; }
    void Set(const char* name, const char* key, float value)
    {
        yc->config.SetFloat2("collision sound", name, key, value);
    }
};

// The name is cut to 31 characters and loses its trailing digits, but the first character stays
// even when it is a digit: "12" gives "1" and "7" stays "7". Digits inside the name, as in "a2b3",
// are kept.
TEST(CollisionSoundNames, NormalisationCutsAndDropsTrailingDigits)
{
    const std::string forty(40, 'x');
    const std::string cutToDigits = std::string(29, 'y') + "12345";  // cut at 31: "...y12"
    struct Case {
        std::string in;
        std::string out;
    } cases[] = {
        {"barrel1", "barrel"},
        {"barrel17", "barrel"},
        {"crate", "crate"},
        {"12", "1"},
        {"7", "7"},
        {"a2b3", "a2b"},
        {"", ""},
        {forty, std::string(31, 'x')},
        {cutToDigits, std::string(29, 'y')},
    };
    for (const Case& c : cases) {
        char out[YCollisionSoundEntry::kNameSize];
        YCollisionSounds::NormalizeName(c.in.c_str(), out);
        EXPECT_EQ(std::string(out), c.out) << c.in;
    }
}

TEST(CollisionSoundNames, TypeTableAndSoundIds)
{
    // Spot checks at scattered indices catch a name inserted or lost in the table, which would
    // shift the sound ids of the types after it.
    struct Case {
        const char* name;
        int type;
    } names[] = {{"NONE", 0},
                 {"COLLISION1", 3},
                 {"CRASH_BIG1", 12},
                 {"CRASH_SMALL1", 21},
                 {"HI_HIT1", 27},
                 {"METAL_AGAINST_METAL1", 36},
                 {"METAL_IMPACT_WITH_GLASS", 38},
                 {"OUTHOUSE_SMASH_1", 39},
                 {"LAND1", 46},
                 {"LAND3", 48}};
    for (const Case& c : names)
        EXPECT_STREQ(YCollisionSounds::kTypeNames[c.type], c.name);
    EXPECT_EQ(YCollisionSounds::kTypeNames[49], nullptr);

    // The type is truncated to a whole number and 120 is added, so 4.9 becomes 4 and gives 124.
    // Results outside 1 to 48 give 0, no sound; 0.5 truncates to 0 and falls there too.
    struct Id {
        float type;
        int32_t id;
    } ids[] = {{0, 0}, {1, 121}, {4, 124}, {4.9f, 124}, {48, 168}, {49, 0}, {0.5f, 0}, {-3, 0}};
    for (const Id& c : ids)
        EXPECT_EQ(YCollisionSounds::SoundIdOfType(c.type), c.id) << c.type;

    const YParamDesc& a = YCollisionSounds::kParams[YCollisionSounds::kSoundA];
    EXPECT_STREQ(a.key, "SOUND_A");
    EXPECT_EQ(a.kind, kParamChoice);
    EXPECT_FLOAT_EQ(a.max, 49.0f);
    EXPECT_EQ(a.names, YCollisionSounds::kTypeNames);
    EXPECT_STREQ(YCollisionSounds::kParams[YCollisionSounds::kOnce].description, "Only when first hit");
}

TEST_F(CollisionSoundsTest, EntriesComeFromTheObjectNamesSortedAndRead)
{
    Set("barrel", "SOUND_A", 4);
    Set("barrel", "SOUND_A_VOLUME", 0.8f);
    Set("barrel", "ONCE", 1);
    Set("Wall", "SOUND_B", 70);  // clamped to 49
    Set("Wall", "SOUND_B_VOLUME", -2);

    const std::string longA = std::string(31, 'q') + "AAA";
    const std::string longB = std::string(31, 'q') + "BBB";
    // Eight names give four entries: the null is skipped, the three barrels merge regardless of
    // case, and the two long names are equal once cut to 31 characters. Sorting ignores case too,
    // or "Wall" would come before "barrel".
    Cs().Load({"barrel1", "Barrel2", nullptr, "barrel17", "crate", "Wall12", longA.c_str(), longB.c_str()});
    ASSERT_EQ(Cs().EntryCount(), 4);
    EXPECT_STREQ(Cs().EntryAt(0).name, "barrel");  // the first spelling
    EXPECT_STREQ(Cs().EntryAt(1).name, "crate");
    EXPECT_STREQ(Cs().EntryAt(2).name, std::string(31, 'q').c_str());
    EXPECT_STREQ(Cs().EntryAt(3).name, "Wall");

    const float* barrel = Cs().EntryAt(0).values;
    // Order is the once flag, then type and volume for A, B and C. Unset types read 0 and unset
    // volumes 1.
    const float expected[7] = {1, 4, 0.8f, 0, 1, 0, 1};
    for (int i = 0; i < 7; ++i)
        EXPECT_FLOAT_EQ(barrel[i], expected[i]) << i;
    EXPECT_FLOAT_EQ(Cs().EntryAt(3).values[YCollisionSounds::kSoundB], 49.0f);
    EXPECT_FLOAT_EQ(Cs().EntryAt(3).values[YCollisionSounds::kSoundBVolume], 0.0f);
    EXPECT_EQ(Cs().IsOnce(0), 1);
    EXPECT_EQ(Cs().IsOnce(1), 0);
    EXPECT_EQ(Cs().IsOnce(99), 0);

    // COLLISION2 at volume 0.8 is the only usable variant.
    plat::SRand(7);
    // Repeated because the pick is random: a variant without a type must not turn up in any draw.
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(Cs().Choose("BARREL9"), 0);
        EXPECT_EQ(Cs().ChosenVariant(), 0);
        EXPECT_EQ(Cs().GetSoundId(0), 124);
        EXPECT_FLOAT_EQ(Cs().GetVolume(0), 0.8f);
    }
    // No usable variant, or an unknown name: -1 and the choice stays.
    EXPECT_EQ(Cs().Choose("crate3"), -1);
    // "Wall" has type 49, which names no sound, and its volume was clamped from -2 to 0.
    EXPECT_EQ(Cs().Choose("wall"), -1);
    EXPECT_EQ(Cs().Choose("lamp"), -1);
    EXPECT_EQ(Cs().ChosenEntry(), 0);
    EXPECT_EQ(Cs().ChosenVariant(), 0);

    Cs().Clear();
    EXPECT_EQ(Cs().EntryCount(), 0);
    EXPECT_EQ(Cs().ChosenEntry(), -1);
    EXPECT_EQ(Cs().Choose("barrel"), -1);
}

TEST_F(CollisionSoundsTest, ChoiceFollowsTheRuntimeGenerator)
{
    Set("post", "SOUND_A", 3);
    Set("post", "SOUND_A_VOLUME", 0.5f);
    Set("post", "SOUND_B", 5);
    Set("post", "SOUND_B_VOLUME", 0.01f);  // too quiet to be chosen
    Set("post", "SOUND_C", 12);
    Set("post", "SOUND_C_VOLUME", 1.0f);
    Cs().Load({"post"});

    plat::SRand(12345);
    uint32_t state = 12345;
    int sawA = 0, sawC = 0;
    // A second generator with the same seed predicts each pick, so Choose must draw exactly one
    // number per call or the two drift apart. Bit 3 of the draw selects between the two usable
    // variants: r = 8 gives 1, hence C with id 120 + 12 = 132.
    for (int i = 0; i < 40; ++i) {
        const int r = plat::RandStep(state);
        ASSERT_EQ(Cs().Choose("post"), 0);
        const bool odd = ((r >> 3) & 1) != 0;
        EXPECT_EQ(Cs().ChosenVariant(), odd ? 2 : 0) << i;
        EXPECT_EQ(Cs().GetSoundId(0), odd ? 132 : 123);
        (odd ? sawC : sawA)++;
    }
    EXPECT_GT(sawA, 0);
    EXPECT_GT(sawC, 0);
}

TEST_F(CollisionSoundsTest, RegistersEveryVariantWithATypeAndAVolume)
{
    Set("a", "SOUND_A", 1);
    Set("a", "SOUND_A_VOLUME", 0.005f);  // registered, never chosen
    Set("a", "SOUND_B", 2);
    Set("a", "SOUND_B_VOLUME", 0.0f);  // silent: not registered
    Set("a", "SOUND_C", 49);           // names no sound
    Set("b", "SOUND_C", 48);
    Set("b", "SOUND_A", 1);
    Cs().Load({"b", "a"});
    Cs().RegisterSounds();
    YSound& s = app->sound;
    // Type 1 appears in both entries but is registered once as 121; type 48 adds 168.
    ASSERT_EQ(s.RegisteredCount(), 2);
    EXPECT_EQ(s.RegisteredAt(0), 121);
    EXPECT_EQ(s.RegisteredAt(1), 168);
    EXPECT_EQ(Cs().Choose("a"), -1);
    // Sorting put "a" first although "b" was loaded first, so "b1" finds entry 1.
    EXPECT_EQ(Cs().Choose("b1"), 1);
}

}  // namespace
