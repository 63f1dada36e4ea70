#pragma once
// YNameTagSource: what the level's name-tag pass asks of the race: the
// cars that may get a tag in a view and the text drawing of the race's 2D
// canvas. The race layer implements it; the scene host hands it out while
// a race state exists.

#include <cstdint>

class YSceneNode;
class YView;

/// A car of the race world as the name tags see it.
struct YNameTagCar {
    const char* name = nullptr;  ///< null or empty: no tag
    YSceneNode* node = nullptr;  ///< null: no tag
    bool outOfPlay = false;
    bool viewPlayer = false;  ///< the car of the view's own player
};

class YNameTagSource {
public:
    /// The race is a network race (its run mode is not the local game):
    /// the frame render draws tags only then.
    virtual bool NetworkRace() = 0;
    /// The first cars of the race world, in order: writes at most max and
    /// answers the count.
    virtual int TagCars(YView* view, YNameTagCar* out, int max) = 0;
    /// The canvas draws text into the current 3D view with the race's font
    /// until EndTags.
    virtual void BeginTags() = 0;
    virtual void EndTags() = 0;
    /// Width and height of the text in the current font, canvas units.
    virtual void MeasureTag(const char* text, int32_t* width, int32_t* height) = 0;
    /// Draws the text with its top left corner at (x, y) in the colour's
    /// bytes (three colour bytes in the canvas's font order, then alpha).
    virtual void DrawTag(const char* text, float x, float y, const uint8_t colour[4]) = 0;

protected:
    ~YNameTagSource() = default;
};
