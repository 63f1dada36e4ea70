#pragma once
// YForceFeedback: the two force-feedback effects of one controller, owned by
// its YInputDevice and driven through YInput.
//
// A sine vibration (strength and period from the car's wheel shake) and a
// spring pulling the wheel towards an offset (stiffness from the car), both
// on the X axis, running for ever. Every call smooths the requested values;
// the device hears of them only when enough time has passed since its last
// update and the smoothed values moved far enough from what it was sent
// (YForceParams), which keeps the number of device updates low. A new sine
// continues the phase the old wave had reached.
//
// Units: magnitudes and coefficients 0..1, offsets -1..1, periods in
// seconds, times on the application clock in seconds; the device gets
// 0..10000, -10000..10000 and microseconds. Float-to-integer conversions
// truncate toward zero.
//
// Main thread only.

#include <cstdint>
#include <memory>

#include "platform/PlatInputJoystick.h"

/// Tunables of the game parameter table, with their defaults.
struct YForceParams {
    float delayPeriodic = 0.1f;     ///< "FF_DELAY_PERIODIC", 0.05..1: minimum seconds between sine updates
    float delaySpring = 0.1f;       ///< "FF_DELAY_SPRING", 0.05..1
    float ampDiffPeriodic = 0.05f;  ///< "FF_AMP_DIFF_PERIODIC", 0..0.5: magnitude change worth an update
    float ampDiffSpring = 0.05f;    ///< "FF_AMP_DIFF_SPRING", 0..0.5: offset change worth an update
    float freqDiffPeriodic = 1.1f;  ///< "FF_FREQ_DIFF_PERIODIC", 1..10: period ratio worth an update
    float freqDiffSpring = 1.1f;    ///< "FF_FREQ_DIFF_SPRING", 1..10: coefficient ratio worth an update

    /// Each value limited to its range.
    void Clamp();
};

class YForceFeedback {
public:
    YForceFeedback() = default;
    ~YForceFeedback();
    YForceFeedback(const YForceFeedback&) = delete;
    YForceFeedback& operator=(const YForceFeedback&) = delete;

    /// Creation on a controller with force feedback: auto-centring off, the
    /// state reset at `clock`, both effects created and started (a failed
    /// creation leaves that effect null).
    void Create(plat::JoystickDevice& device, float clock);
    /// Nothing when strength is 0 or the effect is null; otherwise
    /// StepVibration and, when due, the update sent.
    void UpdateVibration(float strength, float magnitude, float period, float clock, const YForceParams& p);
    void UpdateSpring(float strength, float coefficient, float offset, float clock, const YForceParams& p);
    /// Stops both effects; the sine magnitude and the spring coefficient,
    /// sent and smoothed, become 0.
    void Stop();
    /// Leaves the device with zero force (sent, unloaded, stopped) and
    /// releases both effects.
    void Release();

    /// The smoothing and throttling of one vibration call: moves the smoothed
    /// values and, when an update is due, fills the sine's parameter block,
    /// takes the values as sent and answers true.
    bool StepVibration(float strength, float magnitude, float period, float clock, const YForceParams& p);
    /// As StepVibration, for the spring; the values taken as sent are the
    /// call's own coefficient and offset, not the smoothed ones.
    bool StepSpring(float strength, float coefficient, float offset, float clock, const YForceParams& p);
    /// Sets the state as creation does, at `clock`.
    void ResetState(float clock);

    /// Phase in hundredths of a degree (0..35999) that a wave of period
    /// `sentPeriod` seconds has reached after `elapsed` seconds.
    static int32_t ContinuePhase(float elapsed, float sentPeriod);

    std::unique_ptr<plat::ForceEffect> sine;
    std::unique_ptr<plat::ForceEffect> spring;
    plat::EffectDesc sineDesc;    ///< its periodic block is the sine's parameters
    plat::EffectDesc springDesc;  ///< its condition block is the spring's parameters

    float sentMagnitude = 0.0f;
    float sentPeriod = 0.1f;  ///< seconds
    float smoothMagnitude = 0.0f;
    float smoothPeriod = 0.1f;
    float sentCoefficient = 0.0f;
    float sentOffset = 0.0f;
    float smoothCoefficient = 0.0f;
    float smoothOffset = 0.0f;
    float lastSineTime = 0.0f;  ///< application clock, seconds
    float lastSpringTime = 0.0f;
};
