// YRaceRules: jump tracking and the jump bonus of jump missions.
#include "race/YRaceRules.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "race/YMissionDesc.h"
#include "vehicles/YCar.h"

using namespace rulesmis;

// Rounds up to a multiple of 500 and gives at least 500, for zero and negative input too. 500
// stays 500, 501 and 1000 both give 1000, and 1001 gives floor(500 / 500) + 2 = 3 steps, so 1500.
int32_t YRaceRules::RoundJump(int32_t x)
{
    if (x <= 500)
        return 500;
    return 500 * (static_cast<int32_t>(std::floor((x - 501) / 500.0)) + 2);
}

// Follows one car from step to step: figures are counted while it is airborne, the touch-down sets
// landingTime, and ComputeJumpBonus pays once kJumpQualifyTime has passed. A landingTime of 0
// stands for no landing waiting to be paid.
void YRaceRules::TrackJump(YCar& car, YRaceRecord& r)
{
    const float* R = car.state.rot;
    const float X[3] = {R[0], R[3], R[6]}, Y[3] = {R[1], R[4], R[7]}, Z[3] = {R[2], R[5], R[8]};
    const float* v = car.state.vel;
    const float* w = car.derived.omega;
    auto dot = [](const float* a, const float* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; };
    const float now = m_host.RaceClock();

    if (car.drive.airborne) {
        if (!r.jumpActive) {
            // Hops up to kJumpMinTime are ignored. A longer one gets its start set back to the
            // take-off, but its figures count only from here on.
            if (now - car.drive.airborneSince > M(kJumpMinTime)) {
                r.jumpActive = 1;
                r.jumpStart = car.drive.airborneSince;
                r.spiralCount = 0;
                std::fill(r.figureCounts, r.figureCounts + 6, 0);
                r.upsideDown = Z[2] < 0.0f;
                car.stabilizerUsed = 0;
                car.firstImpactTime = 0.0f;
                std::fill(car.touchDownTimes, car.touchDownTimes + YCar::kWheels, 0.0f);
                car.allDownTime = 0.0f;
                // The reference is the flight direction, flipped to the side Y points to, so a car
                // that takes off backwards gets no half turn for it.
                const float s = dot(v, Y) < 0.0f ? -1.0f : 1.0f;
                for (int i = 0; i < 3; ++i)
                    r.jumpReference[i] = v[i] * s;
                r.rotateCount = 0;
                if (r.hasView)
                    m_display.HideFailed(car);
            }
            return;
        }
        // Each swing of Y past a right angle to the reference counts once and flips the reference,
        // so a full 360 degree spin counts 2.
        if (dot(Y, r.jumpReference) < 0.0f && !car.stabilizerUsed) {
            for (float& c : r.jumpReference)
                c = -c;
            ++r.rotateCount;
        }
        const int32_t s = Z[2] < 0.0f;
        // A figure needs Z to change between up and down, so a full roll counts twice: going over
        // and coming back.
        if (s == r.upsideDown)
            return;
        r.upsideDown = s;
        // The car turns over about the flatter axis: Y makes a spiral, X a salto. Once the
        // stabilizer was used, only the first figure of a kind still counts.
        if (std::fabs(X[2]) > std::fabs(Y[2])) {
            if (!(car.stabilizerUsed && r.spiralCount > 0))
                ++r.spiralCount;
        } else {
            // The index is an even base for the direction of travel plus b for the sense of
            // rotation about X: sideways flight with positive rotation gives 4 + 1 = 5, the side
            // back salto.
            const int32_t b = dot(X, w) > 0.0f ? 1 : 0;
            const float u = dot(X, v), h = dot(Z, v);
            int32_t figure;
            if (std::fabs(h) <= std::fabs(u))
                figure = 4 + b;
            else if ((h > 0.0f && Y[2] > 0.0f) || (h <= 0.0f && Y[2] < 0.0f))
                figure = 2 + b;
            else
                figure = b;
            if (!(car.stabilizerUsed && r.figureCounts[figure] > 0))
                ++r.figureCounts[figure];
        }
        return;
    }
    // The touch-down of a tracked jump.
    if (r.jumpActive) {
        r.jumpActive = 0;
        r.landingTime = now;
    }
    if (r.landingTime == 0.0f)
        return;
    if (r.jumpCancel) {
        r.jumpCancel = 0;
        r.landingTime = 0.0f;
        return;
    }
    // Being upside down at any check before the payment forfeits the whole jump.
    if (Z[2] < 0.0f) {
        r.landingTime = 0.0f;
        if (r.hasView)
            m_display.ShowFailed(car);
        return;
    }
    if (now - r.landingTime >= M(kJumpQualifyTime))
        ComputeJumpBonus(car, r);
}

void YRaceRules::ComputeJumpBonus(YCar& car, YRaceRecord& r)
{
    int32_t B = M(kJumpModeTime) != 0.0f
                    ? static_cast<int32_t>((M(kJumpMinTime) + r.landingTime - r.jumpStart) * M(kJumpBonus))
                    : static_cast<int32_t>(M(kJumpBonus));
    if (B == 0)
        B = 1;
    const float landing = r.landingTime;
    // Cleared so that the next step does not pay the same jump again; the copy serves the impact
    // test below.
    r.landingTime = 0.0f;
    int32_t T = RoundJump(B);
    std::string text = "Jump Bonus:\n";
    // Slots 0 and 1 are filled at the end, slot 2 is the base, then come the shown amounts and
    // last the total, for which the limit of 14 keeps a slot free.
    int32_t list[15] = {0, 0, RoundJump(B)};
    int32_t count = 3;
    auto add = [&](const char* line, int32_t amount, bool shown) {
        T += amount;
        if (!shown)
            return;
        text += line;
        if (count < 14)
            list[count++] = amount;
    };
    const float fB = static_cast<float>(B);
    struct Figure {
        int32_t n;
        float factor;
        const char* line;
    };
    const Figure figures[8] = {
        {r.spiralCount, M(kJumpSpiral), "+ Spiral:\n"},
        {r.rotateCount, M(kJumpRotate), "+ Rotate:\n"},
        {r.figureCounts[0], M(kJumpNormalSalto) * M(kJumpFrontMul), "+ Front Salto:\n"},
        {r.figureCounts[1], M(kJumpNormalSalto) * M(kJumpBackMul), "+ Back Salto:\n"},
        {r.figureCounts[2], M(kJumpRearSalto) * M(kJumpFrontMul), "+ Rear Salto:\n"},
        {r.figureCounts[3], M(kJumpRearSalto) * M(kJumpBackMul), "+ Rear Back Salto:\n"},
        {r.figureCounts[4], M(kJumpSideSalto) * M(kJumpFrontMul), "+ Side Salto:\n"},
        {r.figureCounts[5], M(kJumpSideSalto) * M(kJumpBackMul), "+ Side Back Salto:\n"},
    };
    for (const Figure& f : figures) {
        if (f.n == 0)
            continue;
        // More than three of a kind pay as three: with B = 1200, n = 4 and a factor of 0.5 this is
        // 3 * 1200 * 0.5 = 1800, rounded to 2000.
        const float n = static_cast<float>(std::min(f.n, 3));
        add(f.line, RoundJump(static_cast<int32_t>(n * fB * f.factor)), true);
    }
    // Landing: all four wheels down within the limit of the first, and no
    // impact in the second after the landing. Style: no impact since the
    // take-off.
    const float impact = car.firstImpactTime;
    float first = 0.0f, last = 0.0f;
    bool allDown = true;
    for (float t : car.touchDownTimes) {
        if (t == 0.0f) {
            allDown = false;
            continue;
        }
        first = first == 0.0f ? t : std::min(first, t);
        last = std::max(last, t);
    }
    const bool landingOk = allDown && last - first <= M(kJumpLandingTime) &&
                           !(impact != 0.0f && impact >= landing && impact <= landing + 1.0f);
    if (landingOk)
        add("+ Landing Bonus:\n", RoundJump(static_cast<int32_t>(M(kJumpLanding) * fB)), true);
    if (impact == 0.0f)
        add("+ Style Bonus:\n", RoundJump(static_cast<int32_t>(M(kJumpNoCollision) * fB)), r.hasView);
    // Must stay the last bonus, since its amount is a share of everything added to T so far.
    if (!car.stabilizerUsed)
        add("+ No Stabilizer Multiplier:\n",
            RoundJump(static_cast<int32_t>(M(kJumpNoStabilizer) * static_cast<float>(T))), true);
    r.points += T;
    r.bestJump = std::max(r.bestJump, T);
    text += "= Total Bonus:";
    list[count++] = T;
    if (r.hasView) {
        list[0] = r.points;
        list[1] = r.bestJump;
        m_display.ShowPanelText(car, text.c_str(), 10.0f);
        m_display.SetJumpNumbers(car, list, count);
    }
}
