#pragma once
// YEffectsPass: the frame render's two effects steps, for the level to call
// through scene/YLevelEffects.h.
//
// ScheduleUpdates (first view of every frame): one background update
// category (2..11) is visited per frame in turn, moving its systems that a
// viewer came near to category 1 and idle far ones to 0; then every system
// of category 1 updates with the viewer table and moves to 0 when idle, or
// to the emptiest background category when every viewer is far.
//
// DrawEffects (every view): every active system and the effects manager
// mark what the view sees and sum their smoke coverage; when it exceeds the
// renderer's limit for its particle level, only a share of the smoke is
// drawn (the keep threshold) and each drawn puff is more opaque (the alpha
// factor); then the systems and the manager queue their sprites.
// Main thread only.

#include <cstdint>

#include "scene/YLevelEffects.h"

class YEffectsManager;
class YParticleSystem;
struct YUpdateLink;
struct YUpdateList;

class YEffectsPass : public YLevelEffects {
public:
    static constexpr int kFirstBackground = 2;
    static constexpr int kBackgroundCount = 10;

    /// lists and counts: the application's 11 update categories.
    YEffectsPass(YEffectsManager& effects, YUpdateList* lists, int32_t* counts);

    void ScheduleUpdates(YView* const* views, int viewCount) override;
    void DrawEffects(YRend& rend, YView& view, const YClipVolume* const* occluders, int occluderCount) override;

    /// The keep threshold and alpha factor for a total coverage against the
    /// limit, drawing the two random bytes.
    static void Budget(float total, float limit, int& keepThreshold, float& alphaFactor);
    /// The system of an update-list link.
    static YParticleSystem* SystemOf(YUpdateLink* link);

    int backgroundCursor = 0;  ///< 0..9: the background category visited next
    // The last DrawEffects' budget, for the viewer and tests.
    float totalCoverage = 0.0f;
    int keepThreshold = 255;
    float alphaFactor = 1.0f;

private:
    YEffectsManager& m_effects;
    YUpdateList* m_lists;
    int32_t* m_counts;
};
