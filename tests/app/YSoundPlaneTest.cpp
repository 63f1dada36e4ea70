// The sound options on the application: the rows from the stored values,
// each change kept in "sound" and heard through the sound manager's groups
// in the memory mixer, the click of an effects step never over a click
// still playing, the frame opening the screen only with a sound device.
#include "menus/YSoundPlane.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "app/YPlaneFactory.h"
#include "audio/YSound.h"
#include "audio/YSoundVoice.h"
#include "core/YDataFiles.h"
#include "core/YStr.h"
#include "menus/YMenuPlane.h"
#include "platform/PlatSound.h"
#include "tests/app/MenuStateKit.h"
#include "tests/support/TempDir.h"
#include "tools/mkdata/banks/BankWriter.h"
#include "ui2d/YCheckBox.h"
#include "ui2d/YOptionSelector.h"

namespace {

class SoundPlane : public MenuKit {
protected:
    /// The demo effects bank on a device that mixes into memory, the menu
    /// set loaded.
    void StartSound()
    {
        ASSERT_TRUE(WriteEffectsBank(dir.Path()));
        auto* f = new YDataFile(app->pathVars, "bank", 0, 0, 0);
        StrCopyBounded(f->path, sizeof f->path, dir.File("sv_effects.wmw").c_str());
        app->dataFiles.AddWmw(f);
        plat::SoundDeviceOptions o;
        o.openOutput = false;
        app->sound.SetDeviceOptions(o);
        ASSERT_EQ(app->sound.Start(0, 44100), 1);
        app->sound.LoadSoundSet(101, 0);
    }
    std::unique_ptr<YSoundPlane> Open()
    {
        auto* p = static_cast<YSoundPlane*>(CreatePlane(17, app));
        app->events.Clear();
        return std::unique_ptr<YSoundPlane>(p);
    }
    int32_t Send(YPlane& p, uint32_t id)
    {
        YEvent e{};
        e.id = id;
        return p.HandleEvent(e);
    }
    std::vector<uint32_t> Queued()
    {
        std::vector<uint32_t> ids;
        YEvent e;
        while (app->events.Get(e))
            ids.push_back(e.id);
        return ids;
    }
    /// The loudest sample of the next n frames of the mixer's output.
    int32_t Peak(uint32_t frames)
    {
        std::vector<int16_t> out(frames * 2);
        app->sound.Device()->RenderFrames(out.data(), frames);
        int32_t peak = 0;
        for (int16_t v : out)
            peak = std::max(peak, std::abs(static_cast<int32_t>(v)));
        return peak;
    }
    TempDir dir;
};

}  // namespace

TEST_F(SoundPlane, AVolumeShowsAtItsNearestStep)
{
    const struct {
        float v;
        int32_t index;
    } cases[] = {{0.42f, 8},   {0.43f, 9}, {0.0f, 0},  {1.0f, 20},  {0.975f, 20},
                 {0.974f, 19}, {1.7f, 20}, {-0.3f, 0}, {1e30f, 20}, {std::numeric_limits<float>::quiet_NaN(), 0}};
    for (const auto& c : cases)
        EXPECT_EQ(YSoundPlane::VolumeIndex(c.v), c.index) << c.v;
    EXPECT_FLOAT_EQ(YSoundPlane::IndexVolume(9), 0.45f);
    EXPECT_FLOAT_EQ(YSoundPlane::IndexVolume(25), 1.0f);
    EXPECT_FLOAT_EQ(YSoundPlane::IndexVolume(-2), 0.0f);
}

TEST_F(SoundPlane, TheRowsAndBoxesShowTheStoredSettings)
{
    yc->config.SetFloat("sound", "volumeEffects", 0.42f);
    yc->config.SetFloat("sound", "volumeMusic", 0.43f);
    yc->config.SetInt("sound", "swap", 1);
    auto p = Open();
    EXPECT_STREQ(p->effects->valueNames[p->effects->GetSelection()], "40 %");
    EXPECT_STREQ(p->music->valueNames[p->music->GetSelection()], "45 %");
    EXPECT_EQ(p->effects->count, 21);
    EXPECT_STREQ(p->effects->valueNames[20], "100 %");
    EXPECT_EQ(p->swap->checked, 1);
    EXPECT_EQ(p->hardware3D->checked, 0);
}

// An effects step sets group 1 and plays the click at the new volume; a
// step while it plays starts no other; once it has ended the next step
// plays again, and the mixer's output follows the group.
TEST_F(SoundPlane, AnEffectsStepIsHeardAtTheNewVolumeAndNeverOverItsOwnClick)
{
    StartSound();
    auto p = Open();
    auto step = [&](int32_t index) {
        p->effects->SetSelection(index);
        EXPECT_EQ(Send(*p, YSoundPlane::kEvEffects), 1);
    };
    auto waitEnd = [&](uint32_t handle) {
        for (int i = 0; i < 400 && app->sound.IsVoicePlaying(handle); ++i)
            Peak(1024);
        ASSERT_FALSE(app->sound.IsVoicePlaying(handle));
    };
    step(20);
    EXPECT_FLOAT_EQ(yc->config.GetFloat("sound", "volumeEffects", 0.0f), 1.0f);
    const uint32_t first = p->sampleHandle;
    ASSERT_TRUE(app->sound.IsVoicePlaying(first));
    const int32_t loud = Peak(512);
    ASSERT_TRUE(app->sound.IsVoicePlaying(first));
    step(5);
    EXPECT_FLOAT_EQ(yc->config.GetFloat("sound", "volumeEffects", 0.0f), 0.25f);
    EXPECT_FLOAT_EQ(app->sound.GetGroupVolume(1), 0.25f);
    EXPECT_EQ(p->sampleHandle, first) << "no second click while the first plays";
    ASSERT_NE(app->sound.FindVoice(first), nullptr);
    EXPECT_EQ(app->sound.FindVoice(first)->Next(), nullptr) << "no copy of the voice started";

    waitEnd(first);
    step(5);
    ASSERT_TRUE(app->sound.IsVoicePlaying(p->sampleHandle)) << "the next step plays again";
    const int32_t quiet = Peak(512);
    EXPECT_GT(loud, 1000);
    EXPECT_GT(quiet, 0);
    EXPECT_LT(quiet, loud * 9 / 10) << "the click at a quarter of the volume";
}

// A music step and Enter set group 3 from the music row; Enter leaves the
// effects alone.
TEST_F(SoundPlane, TheMusicRowAndEnterSetTheMusicGroup)
{
    StartSound();
    auto p = Open();
    p->music->SetSelection(4);
    EXPECT_EQ(Send(*p, YSoundPlane::kEvMusic), 1);
    EXPECT_FLOAT_EQ(yc->config.GetFloat("sound", "volumeMusic", 0.0f), 0.2f);
    EXPECT_FLOAT_EQ(app->sound.GetGroupVolume(3), 0.2f);

    app->sound.SetGroupVolume(3, 0.9f);
    app->sound.SetGroupVolume(1, 0.7f);
    p->effects->SetSelection(0);
    EXPECT_EQ(Send(*p, kEventEnter), 1);
    EXPECT_FLOAT_EQ(app->sound.GetGroupVolume(3), 0.2f) << "Enter re-applies the music volume";
    EXPECT_FLOAT_EQ(app->sound.GetGroupVolume(1), 0.7f) << "and only that";
    EXPECT_FLOAT_EQ(yc->config.GetFloat("sound", "volumeEffects", 0.0f), 1.0f);
    EXPECT_EQ(p->sampleHandle, 0xFFFFFFFFu) << "no click";
}

TEST_F(SoundPlane, TheSwapBoxActsAtOnceAndTheHardwareBoxAtTheNextStart)
{
    StartSound();
    auto p = Open();
    p->swap->checked = 1;
    EXPECT_EQ(Send(*p, YSoundPlane::kEvSwap), 1);
    EXPECT_EQ(yc->config.GetInt("sound", "swap", 0), 1);
    EXPECT_EQ(app->sound.Swap(), 1);
    p->swap->checked = 0;
    Send(*p, YSoundPlane::kEvSwap);
    EXPECT_EQ(app->sound.Swap(), 0);

    p->hardware3D->checked = 1;
    EXPECT_EQ(Send(*p, YSoundPlane::kEvHardware3D), 1);
    EXPECT_EQ(yc->config.GetInt("sound", "hardware3D", 0), 1);
    EXPECT_EQ(app->sound.Mode(), 0) << "the running sound system keeps its mode";
    app->ApplySoundSettings(0);
    EXPECT_EQ(app->sound.Mode(), 2) << "the next start takes the hardware";
}

TEST_F(SoundPlane, EscAndBackReturnToTheFlow)
{
    auto p = Open();
    EXPECT_EQ(Send(*p, kEventEscape), 1);
    EXPECT_EQ(Queued(), std::vector<uint32_t>{3519});
    EXPECT_EQ(Send(*p, 3340), 1);
    EXPECT_EQ(Queued(), std::vector<uint32_t>{3519});
    EXPECT_EQ(Send(*p, 3430), 0);
}

// The main menu's "Sound" opens the screen only with a sound device.
TEST_F(SoundPlane, TheFrameOpensTheScreenOnlyWithASoundDevice)
{
    for (bool device : {false, true}) {
        if (device)
            StartSound();
        YMenuPlane m(app, 0);
        app->events.Clear();
        YEvent e{};
        e.id = 3401;
        m.HandleEvent(e);
        ASSERT_NE(m.FirstChild(), nullptr);
        EXPECT_EQ(m.FirstChild()->id, device ? 17 : 21) << device;
        m.DeleteChildren();
    }
}
