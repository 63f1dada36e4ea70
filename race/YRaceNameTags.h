#pragma once
// YRaceNameTags: the race's side of the level's name tags, a member of the
// application object handed to the level while a race state exists. It
// lists the first cars of the race world with their drivers' names, marks
// the car of the view's own player, and draws the names with the
// application's canvas into the 3D view the tag pass has set up: the
// canvas sends none of its own transforms meanwhile, and its clip polygon
// is widened around the screen's middle, where the tags' coordinates are
// centred. Main thread only.

#include <cstdint>

#include "scene/YNameTags.h"

class YCanvas;
class YRaceWorld;

class YRaceNameTags : public YNameTagSource {
public:
    YRaceNameTags(YCanvas& canvas, YRaceWorld& world) : m_canvas(canvas), m_world(world) {}

    /// Set from the race state before each use: a network race (the run
    /// mode is not the local game) and the font the names are drawn in.
    bool network = false;
    int32_t font = 0;

    bool NetworkRace() override { return network; }
    int TagCars(YView* view, YNameTagCar* out, int max) override;
    void BeginTags() override;
    void EndTags() override;
    void MeasureTag(const char* text, int32_t* width, int32_t* height) override;
    void DrawTag(const char* text, float x, float y, const uint8_t colour[4]) override;

private:
    YCanvas& m_canvas;
    YRaceWorld& m_world;
    int32_t m_savedUseTransform = 1;
    int m_open = 0;  ///< BeginTags without its EndTags yet
};
