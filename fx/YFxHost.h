#pragma once
// YFxHost: what the particle systems and the effects manager ask of the
// layers above them (the race world, the level's views, the physics' mover
// query, the clocks). The application implements it; tests implement it
// with plain values and a clock they step. Main thread only.

#include <cstdint>

class YSceneNode;
struct YUpdateLink;

/// The level environment's weather values of the current frame.
struct YWeatherEnv {
    float snow = 0.0f;  ///< METEO_SNOW
    float rain = 0.0f;  ///< METEO_RAIN
    float size = 1.0f;  ///< METEO_SIZE
    float colour[3] = {1.0f, 1.0f, 1.0f};
    float driveSpeed = 1.0f;
    float driveSpeedLimit = 10.0f;
    float wind[3] = {};  ///< the current wind (game time)
    const char* rainTexture = "rain";
    const char* snowTexture = "snow";
    float gameTime = 0.0f;  ///< seconds of race simulation
};

/// A mover query's answer: the segment from `from` to `to` crossed a
/// surface at fraction f of its length.
struct YFxHit {
    float fraction = 1.0f;  ///< part of the segment from its start to the crossing
    float normal[3] = {0.0f, 0.0f, 1.0f};
    float d = 0.0f;         ///< plane distance: n · p = d on the surface
    bool onEntity = false;  ///< the node hit or one of its ancestors carries a game entity
};

class YFxHost {
public:
    /// Application clock, seconds.
    virtual float FxClock() = 0;
    /// The low word of the processor's time-stamp counter (particle seeds).
    virtual uint32_t TimeStampSeed() = 0;
    /// The race's gravity (negative, units/s²); without a race −9.81 × the
    /// level's GRAVITY.
    virtual float Gravity() = 0;
    /// The scene light colour particles are lit by: ambient + sun, per channel.
    virtual void SceneLightColor(float out[3]) = 0;
    /// Tests the segment against the level geometry (the mover query);
    /// false when nothing was hit.
    virtual bool MoverQuery(const float from[3], const float to[3], YFxHit& hit) = 0;
    /// Cars of the race world, their positions, and a push on a car's body
    /// (added to its force accumulator; the body is woken).
    virtual int CarCount() = 0;
    virtual void CarPosition(int car, float out[3]) = 0;
    virtual void PushCar(int car, const float force[3]) = 0;
    /// The camera position of the level's first view; false without a view.
    virtual bool FirstViewCamera(float out[3]) = 0;
    /// Camera positions of every view of the level; writes at most max.
    virtual int CameraPositions(float (*out)[3], int max) = 0;
    /// Files a particle system in an update category of the application
    /// (-1 none, 0 idle, 1 active, 2..11 background).
    virtual void SetUpdateCategory(YUpdateLink* link, int category) = 0;
    /// A fresh id of the root object's counter (flare ids).
    virtual uint32_t NextUniqueId() = 0;

    /// The weather's values from the level environment; the defaults stand
    /// for a level without weather.
    virtual void WeatherEnvironment(YWeatherEnv& /*out*/) {}

protected:
    ~YFxHost() = default;
};
