/*
 * Turns repeated vibration and spring requests into occasional updates of two device effects.
 * Create starts both at zero force, so later calls only change the parameters of a running effect.
 * An Update method asks its Step method whether anything is due; the Step fills the descriptor and
 * the Update sends it. Smoothed values advance on each accepted request, sent or not, so how fast
 * they settle depends on the call rate. The sent values and last times are the reference for the
 * next decision.
 */
#include "input/YForceFeedback.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

/// Truncation toward zero into [lo, hi]; NaN gives lo.
int32_t TruncClamp(float v, int32_t lo, int32_t hi)
{
    // Written as a negated comparison so that NaN, which fails every comparison, leaves here and
    // never reaches the cast.
    if (!(v >= static_cast<float>(lo)))
        return lo;
    // With hi at INT32_MAX the float bound rounds up to 2147483648, so >= also keeps that value
    // out of the cast, where it would overflow.
    if (v >= static_cast<float>(hi))
        return hi;
    return static_cast<int32_t>(v);
}

float ClampF(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }

}  // namespace

void YForceParams::Clamp()
{
    delayPeriodic = ClampF(delayPeriodic, 0.05f, 1.0f);
    delaySpring = ClampF(delaySpring, 0.05f, 1.0f);
    ampDiffPeriodic = ClampF(ampDiffPeriodic, 0.0f, 0.5f);
    ampDiffSpring = ClampF(ampDiffSpring, 0.0f, 0.5f);
    // A ratio below 1 would report a change even between equal values, as v > v * 0.9 holds for
    // every positive v.
    freqDiffPeriodic = ClampF(freqDiffPeriodic, 1.0f, 10.0f);
    freqDiffSpring = ClampF(freqDiffSpring, 1.0f, 10.0f);
}

YForceFeedback::~YForceFeedback() { Release(); }

void YForceFeedback::ResetState(float clock)
{
    sentMagnitude = 0.0f;
    sentPeriod = 0.1f;
    smoothMagnitude = 0.0f;
    smoothPeriod = 0.1f;
    sentCoefficient = sentOffset = smoothCoefficient = smoothOffset = 0.0f;
    // Counting from creation makes the first update wait out the full delay.
    lastSineTime = lastSpringTime = clock;
}

void YForceFeedback::Create(plat::JoystickDevice& device, float clock)
{
    Release();
    device.SetAutoCenter(false);
    ResetState(clock);

    sineDesc = plat::EffectDesc();
    sineDesc.periodic.magnitude = 0;
    sineDesc.periodic.offset = 0;
    sineDesc.periodic.phase = 0;
    // Microseconds: the same 0.1 s that ResetState stores as sentPeriod, so the first phase
    // calculation matches the wave that is running.
    sineDesc.periodic.period = 100000;
    plat::InputResult r;
    sine = device.CreateEffect(plat::EffectKind::Sine, sineDesc, &r);
    if (sine)
        sine->SetParameters(sineDesc, plat::kDiepDirection | plat::kDiepTypeSpecific | plat::kDiepStart);

    springDesc = plat::EffectDesc();
    springDesc.condition.offset = 0;
    springDesc.condition.positiveCoefficient = springDesc.condition.negativeCoefficient = 0;
    springDesc.condition.positiveSaturation = springDesc.condition.negativeSaturation = 10000;
    springDesc.condition.deadBand = 0;
    spring = device.CreateEffect(plat::EffectKind::Spring, springDesc, &r);
    if (spring)
        spring->SetParameters(springDesc, plat::kDiepDirection | plat::kDiepTypeSpecific | plat::kDiepStart);
}

int32_t YForceFeedback::ContinuePhase(float elapsed, float sentPeriod)
{
    // Whole periods are dropped and the fraction scaled: 0.625 s of a 0.5 s wave is 1.25 periods,
    // giving 9000, a quarter turn. sentPeriod must not be zero.
    const float t = elapsed / sentPeriod;
    return TruncClamp((t - std::trunc(t)) * 36000.0f, 0, 35999);
}

bool YForceFeedback::StepVibration(float strength, float magnitude, float period, float clock, const YForceParams& p)
{
    if (!std::isfinite(magnitude) || !std::isfinite(period))
        return false;  // would poison the smoothed values for good
    // The floor keeps the smoothed period above zero, which the ratio tests and the division in
    // ContinuePhase rely on.
    period = std::max(period, 0.01f);
    smoothMagnitude += (magnitude - smoothMagnitude) * 0.1f;
    smoothPeriod += (period - smoothPeriod) * 0.1f;
    const float elapsed = clock - lastSineTime;
    // Strength is not compared, so a new strength alone sends nothing. With sentPeriod 0.1 and
    // ratio 1.1, the period counts as changed above 0.11 or below about 0.091.
    const bool changed = std::fabs(smoothMagnitude - sentMagnitude) > p.ampDiffPeriodic ||
                         smoothPeriod > sentPeriod * p.freqDiffPeriodic ||
                         sentPeriod > smoothPeriod * p.freqDiffPeriodic;
    if (!(elapsed > p.delayPeriodic && changed))
        return false;
    plat::PeriodicParams& params = sineDesc.periodic;
    // Needs the old lastSineTime and sentPeriod, so it must come before both are overwritten
    // below.
    params.phase = static_cast<uint32_t>(ContinuePhase(elapsed, sentPeriod));
    params.period =
        static_cast<uint32_t>(TruncClamp(smoothPeriod * 1000000.0f, 0, std::numeric_limits<int32_t>::max()));
    // Strength may exceed 1, hence the upper limit: 0.5 * 0.5 gives 2500, while 2 * 0.75 would
    // give 15000 and is cut to 10000.
    params.magnitude = static_cast<uint32_t>(TruncClamp(strength * smoothMagnitude * 10000.0f, 0, 10000));
    lastSineTime = clock;
    sentMagnitude = smoothMagnitude;
    sentPeriod = smoothPeriod;
    return true;
}

bool YForceFeedback::StepSpring(float strength, float coefficient, float offset, float clock, const YForceParams& p)
{
    if (!std::isfinite(coefficient) || !std::isfinite(offset))
        return false;
    smoothCoefficient += (coefficient - smoothCoefficient) * 0.5f;
    smoothOffset += (offset - smoothOffset) * 0.5f;
    const float elapsed = clock - lastSpringTime;
    // From a sent coefficient of 0, any positive smoothed one passes the ratio test.
    const bool changed = std::fabs(smoothOffset - sentOffset) > p.ampDiffSpring ||
                         smoothCoefficient > sentCoefficient * p.freqDiffSpring ||
                         sentCoefficient > smoothCoefficient * p.freqDiffSpring;
    if (!(elapsed > p.delaySpring && changed))
        return false;
    plat::ConditionParams& c = springDesc.condition;
    c.offset = TruncClamp(smoothOffset * 10000.0f, -10000, 10000);
    // The device's coefficients end at -10000 as they do at 10000.
    c.positiveCoefficient = c.negativeCoefficient = TruncClamp(strength * smoothCoefficient * 10000.0f, -10000, 10000);
    lastSpringTime = clock;
    // Storing the request keeps updates due until smoothing catches up. After a step from 0 to 0.8
    // the smoothed value runs 0.4, 0.6, 0.7, 0.75; at ratio 1.1 the test holds up to 0.7 (0.77 <
    // 0.8) and ends at 0.75 (0.825).
    sentCoefficient = coefficient;
    sentOffset = offset;
    return true;
}

void YForceFeedback::UpdateVibration(float strength, float magnitude, float period, float clock, const YForceParams& p)
{
    // At zero strength the smoothed values stand still too.
    if (strength == 0.0f || !sine)
        return;
    if (StepVibration(strength, magnitude, period, clock, p))
        sine->SetParameters(sineDesc, plat::kDiepTypeSpecific | plat::kDiepStart);
}

void YForceFeedback::UpdateSpring(float strength, float coefficient, float offset, float clock, const YForceParams& p)
{
    if (strength == 0.0f || !spring)
        return;
    if (StepSpring(strength, coefficient, offset, clock, p))
        spring->SetParameters(springDesc, plat::kDiepTypeSpecific | plat::kDiepStart);
}

void YForceFeedback::Stop()
{
    if (sine)
        sine->Stop();
    if (spring)
        spring->Stop();
    // The next request then ramps up from zero and is compared with zero. Periods, offsets and
    // times keep their values.
    sentMagnitude = smoothMagnitude = 0.0f;
    sentCoefficient = smoothCoefficient = 0.0f;
}

void YForceFeedback::Release()
{
    // Zeroed before sending, so the last parameters the device receives carry no force. Null
    // effects are skipped, which lets Create call this first and the destructor call it again.
    sineDesc.periodic.magnitude = 0;
    springDesc.condition.positiveCoefficient = springDesc.condition.negativeCoefficient = 0;
    if (sine) {
        sine->SetParameters(sineDesc, plat::kDiepTypeSpecific | plat::kDiepStart);
        sine->Unload();
        sine->Stop();
    }
    if (spring) {
        spring->SetParameters(springDesc, plat::kDiepTypeSpecific | plat::kDiepStart);
        spring->Unload();
        spring->Stop();
    }
    sine.reset();
    spring.reset();
}
