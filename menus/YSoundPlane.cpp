/*
 * Fills two volume rows and two check boxes from the stored configuration, then turns each
 * widget's command into a change of that configuration. A handler reads its widget, writes the
 * value and, where the running sound system can take it at once, reads it back from the
 * configuration and applies it. The rows count in indexes and the configuration in fractions, so
 * VolumeIndex and IndexVolume must stay inverse to each other. Escape and 3340 leave by posting
 * 3519 and undo nothing, since the changes are already stored.
 */
#include "menus/YSoundPlane.h"

#include <algorithm>
#include <cstdio>

#include "audio/YMusicStream.h"
#include "audio/YSound.h"
#include "core/YConfig.h"
#include "core/YEventQueue.h"
#include "core/YMatrix34.h"
#include "menus/YMenuHost.h"
#include "menus/YMenuUi.h"
#include "state/YAppKeys.h"
#include "state/YStateHost.h"
#include "ui2d/YCheckBox.h"
#include "ui2d/YOptionSelector.h"

namespace {

constexpr const char* kTexts = "sound plane";
constexpr int32_t kEffectsGroup = 1;
constexpr int32_t kMusicGroup = 3;
constexpr int32_t kRowX = 425;

}  // namespace

// Rounds to the nearest step: 0.37 gives 7.9 and so index 7, shown as 35 %. The added half also
// absorbs float error, so index 7 turned into 0.35 comes back as 7.
int32_t YSoundPlane::VolumeIndex(float v)
{
    const float scaled = v * 20.0f + 0.5f;
    if (!(scaled >= 0.0f))  // negative or not a number
        return 0;
    // The limit has to come before the cast, because converting a float beyond the range of
    // int32_t is undefined. A volume of 1.5 gives 30.5 and ends at index 20.
    return std::min(static_cast<int32_t>(std::min(scaled, 100.0f)), kSteps - 1);
}

float YSoundPlane::IndexVolume(int32_t i) { return std::clamp(static_cast<float>(i) * 0.05f, 0.0f, 1.0f); }

int32_t YSoundPlane::Selection(const YOptionSelector* row)
{
    return row ? std::clamp(row->GetSelection(), 0, kSteps - 1) : 0;
}

YOptionSelector* YSoundPlane::AddVolumeRow(int32_t y, const char* caption, int32_t command, float volume)
{
    // The longest text, "100 %", takes six bytes with its terminator.
    char values[kSteps][8];
    const char* names[kSteps];
    for (int32_t i = 0; i < kSteps; ++i) {
        std::snprintf(values[i], sizeof values[i], "%d %%", static_cast<int>(i * 5));
        names[i] = values[i];
    }
    YOptionSelector* row = new YOptionSelector(WidgetHost(), menuui::Text(kTexts, caption), 0, command, 0, 0);
    row->SetOptions(kRowX, y, kSteps, names, nullptr);
    row->SetSelection(VolumeIndex(volume));
    AddWidget(row, 0);
    return row;
}

YSoundPlane::YSoundPlane(YMenuHost* h) : YPlane(h ? h->StateHost() : nullptr), m_menuHost(h)
{
    YConfig& cfg = yc->config;
    effects = AddVolumeRow(137, "Sound Volume", kEvEffects, Read(cfg, appkeys::kVolumeEffects));
    music = AddVolumeRow(207, "Music Volume", kEvMusic, Read(cfg, appkeys::kVolumeMusic));
    swap = new YCheckBox(WidgetHost(), kRowX, 277, menuui::Text(kTexts, "Swap Channels"), kEvSwap,
                         Read(cfg, appkeys::kSwap) ? 1 : 0);
    AddWidget(swap, 0);
    hardware3D = new YCheckBox(WidgetHost(), kRowX, 347, menuui::Text(kTexts, "3D Sound Hardware"), kEvHardware3D,
                               Read(cfg, appkeys::kHardware3D) ? 1 : 0);
    AddWidget(hardware3D, 0);
}

int32_t YSoundPlane::HandleEvent(const YEvent& e)
{
    YEventQueue* q = host ? host->Events() : nullptr;
    YSound* sound = m_menuHost ? m_menuHost->Sound() : nullptr;
    YConfig& cfg = yc->config;
    switch (e.id) {
    case kEventEscape:
        menuui::Click(m_menuHost);
        if (q)
            q->Post(3519);
        return 1;
    case 3340:
        if (q)
            q->Post(3519);
        return 1;
    case kEvEffects: {
        const float v = IndexVolume(Selection(effects));
        Write(cfg, appkeys::kVolumeEffects, v);
        if (sound) {
            sound->SetGroupVolume(kEffectsGroup, Read(cfg, appkeys::kVolumeEffects));
            // The click has to be in the effects group before it is played, or it would not
            // demonstrate the volume just set.
            sound->SetSetGroup(menuui::kClickSound, kEffectsGroup);
            // A quick run of steps plays the sample again only once the last has ended.
            if (!sound->IsVoicePlaying(sampleHandle)) {
                sound->PlayUISound(&sampleHandle, menuui::kClickSound, menuui::kClickVolume, 0);
                YMatrix34 pose;
                pose.SetIdentity();
                const float still[3] = {0.0f, 0.0f, 0.0f};
                sound->SetListener(&pose, still);
                sound->Commit3D();
            }
        }
        return 1;
    }
    // Enter shares the music path: it stores and applies the music row's present value and posts
    // nothing.
    case kEventEnter:
    case kEvMusic: {
        const float v = IndexVolume(Selection(music));
        Write(cfg, appkeys::kVolumeMusic, v);
        if (sound)
            sound->SetGroupVolume(kMusicGroup, Read(cfg, appkeys::kVolumeMusic));
        if (m_menuHost)
            m_menuHost->Music().UpdateVolume();
        return 1;
    }
    case kEvSwap:
        // A missing check box is stored as 0, the same as an unchecked one.
        Write(cfg, appkeys::kSwap, swap && swap->checked ? 1 : 0);
        if (sound)
            sound->SetSwap(Read(cfg, appkeys::kSwap));
        return 1;
    case kEvHardware3D:
        // Taken by the next start of the sound system (a race's set-up).
        Write(cfg, appkeys::kHardware3D, hardware3D && hardware3D->checked ? 1 : 0);
        return 1;
    default:
        return 0;
    }
}
