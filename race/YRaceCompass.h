#pragma once
// YRaceCompass: the display's compass reads the race through this: the
// level's range, the mission's mode, the view's car and its checkpoint
// progress in the rules, the other cars, the mission's checkpoints and
// pick-up items (the selected ones, in the rules' order), the turrets and
// stations, and the course of the computer drivers' track map. Main thread
// only.

#include "ui2d/YCompassSource.h"

struct YRaceRecord;
class YRaceSession;
class YPlayerView;

class YRaceCompass final : public YCompassSource {
public:
    YRaceCompass(YRaceSession& session, const YPlayerView* view) : m_session(session), m_view(view) {}

    float MaxDistance() override;
    int32_t GameMode() override;
    int32_t LapMode() override;
    bool Reference(YCompassCar* out) override;
    int32_t NextCheckpoint() override;
    bool CheckpointTaken(int32_t i) override;
    int32_t CarCount() override;
    bool Car(int32_t i, YCompassCar* out) override;
    int32_t CheckpointCount() override;
    bool Checkpoint(int32_t i, float* pos) override;
    int32_t ItemCount() override;
    bool Item(int32_t i, float* pos, bool* taken) override;
    int32_t DefenceCount() override;
    bool Defence(int32_t i, YCompassDefence* out) override;
    int32_t CoursePointCount() override;
    bool CoursePoint(int32_t i, float* pos) override;

private:
    /// The view's car's record in the current race's rules, or null.
    const YRaceRecord* Record() const;

    YRaceSession& m_session;
    const YPlayerView* m_view;
};
