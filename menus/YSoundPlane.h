#pragma once
// YSoundPlane: the sound options (plane id 17). Two rows set the effects
// and the music volume in 5 % steps, heard at once (an effects step plays
// the interface click at the new volume, never over a click still
// playing); two check boxes swap the speakers (at once) and choose the 3D
// sound hardware (from the next start of the sound system). Every change
// is kept in section "sound". Main thread only.

#include <cstdint>

#include "state/YPlane.h"

class YCheckBox;
class YMenuHost;
class YOptionSelector;

class YSoundPlane : public YPlane {
public:
    static constexpr int32_t kEvEffects = 3488;
    static constexpr int32_t kEvMusic = 3489;
    static constexpr int32_t kEvSwap = 3490;
    static constexpr int32_t kEvHardware3D = 3491;
    static constexpr int32_t kSteps = 21;  ///< 0 % to 100 %

    explicit YSoundPlane(YMenuHost* host);
    int32_t HandleEvent(const YEvent& event) override;

    /// The row index showing volume v: int(v x 20 + 0.5), clamped to 0..20.
    static int32_t VolumeIndex(float v);
    /// The volume of row index i: i x 0.05, clamped to 0..1.
    static float IndexVolume(int32_t i);

    YOptionSelector* effects = nullptr;
    YOptionSelector* music = nullptr;
    YCheckBox* swap = nullptr;
    YCheckBox* hardware3D = nullptr;
    uint32_t sampleHandle = 0xFFFFFFFFu;  ///< the click of the last effects step

private:
    /// A row's selection, clamped to its values.
    static int32_t Selection(const YOptionSelector* row);
    YOptionSelector* AddVolumeRow(int32_t y, const char* caption, int32_t command, float volume);

    YMenuHost* m_menuHost;
};
