#pragma once
// YRaceCompass: the display's compass reads the race through this: the
// level's range, the mission's mode, the view's car, the other cars, the
// selected checkpoints and the pick-up items. The rules' checkpoint
// progress and the course come with the rules and the computer drivers'
// track map; until then there is none. Main thread only.

#include "ui2d/YCompassSource.h"

class YRaceSession;
class YPlayerView;

class YRaceCompass final : public YCompassSource {
public:
    YRaceCompass(YRaceSession& session, const YPlayerView* view) : m_session(session), m_view(view) {}

    float MaxDistance() override;
    int32_t GameMode() override;
    int32_t LapMode() override;
    bool Reference(YCompassCar* out) override;
    int32_t NextCheckpoint() override { return 0; }
    bool CheckpointTaken(int32_t) override { return false; }
    int32_t CarCount() override;
    bool Car(int32_t i, YCompassCar* out) override;
    int32_t CheckpointCount() override;
    bool Checkpoint(int32_t i, float* pos) override;
    int32_t ItemCount() override;
    bool Item(int32_t i, float* pos, bool* taken) override;
    int32_t DefenceCount() override { return 0; }
    bool Defence(int32_t, YCompassDefence*) override { return false; }
    int32_t CoursePointCount() override { return 0; }
    bool CoursePoint(int32_t, float*) override { return false; }

private:
    YRaceSession& m_session;
    const YPlayerView* m_view;
};
