#pragma once
// YDialGauge: the round compass of the race display. A disc that turns
// with the reference car and shows around it the other cars, the
// checkpoints or pick-up items of the mission, the turrets and stations
// and, in checkpoint missions, the course cut at the disc. It draws about
// the origin of the current transform, in pixels, y down.

#include "ui2d/YWidget.h"

class YCompassSource;

class YDialGauge : public YWidget {
public:
    /// The disc's radius for the range, and the course's clip radius, in pixels.
    static constexpr float kRangePixels = 65.0f;
    static constexpr float kClipRadius = 70.0f;

    explicit YDialGauge(YWidgetHost* app);

    int32_t Draw() override;                 // 35
    int32_t GetTypeId() override;            // 74
    bool IsKindOf(int32_t typeId) override;  // 75

    /// The disc's rotation: heading + pi.
    void SetAngle(float heading);
    /// Cuts the segment a-b (disc points) to the clip circle; false when
    /// nothing of it lies inside.
    static bool ClipToDisc(const float* a, const float* b, float* from, float* to);

    YCompassSource* source = nullptr;  ///< the race, through the view; not owned
    float angle = 0.0f;
    int32_t blipPixmap = 3148;
    int32_t dialPixmap = 3116;
    float scale = 1.0f;
    int32_t blipHalf = 6;

private:
    struct Frame;
    void Marker(const Frame& f, const float* p, int32_t frame, float alpha);
    void DrawCourse(const Frame& f);
};
