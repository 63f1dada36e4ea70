#pragma once
// YLevelEffects: the frame render's effects steps, implemented above the
// scene (fx/YEffectsPass) and handed to the level by the application.
// ScheduleUpdates runs once per frame after the first view's sorted
// batches; DrawEffects runs per view after the tyre tracks, before the
// renderer flushes its queued items. Main thread only.

class YClipVolume;
class YRend;
class YView;

class YLevelEffects {
public:
    /// The update-category pass over the level's views (the enabled ones
    /// make the viewer table).
    virtual void ScheduleUpdates(YView* const* views, int viewCount) = 0;
    /// Visibility, the smoke budget and the sprites of one view; the
    /// occluders are the view's current clip volumes.
    virtual void DrawEffects(YRend& rend, YView& view, const YClipVolume* const* occluders, int occluderCount) = 0;

protected:
    ~YLevelEffects() = default;
};
