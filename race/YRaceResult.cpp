/*
 * Ranks race results against a mission's requirements and decides whether one passes. Clip first
 * cuts the mode's main count down to what the mission asks, then Compare goes through the fields
 * in the mode's order of importance. CompareResults and Rank clip the records in place, so surplus
 * counts are lost from what they are given. ResultPasses is independent of ranking, and
 * ResultKeysFor tells which fields matter for a mission.
 */
#include "race/YRaceResult.h"

#include <algorithm>

#include "race/YMissionDesc.h"
#include "race/YResultValues.h"

namespace {

// A NaN fails both tests and gives 0, so the comparison goes on to the next field.
int FloatSign(float x) { return x > 0.0f ? 1 : x < 0.0f ? -1 : 0; }

// The mode's clipping of the compared field to the requirement.
void Clip(YRaceResult& r, const YMissionDesc& d)
{
    // Clipping makes surplus worthless: with 5 items required, results of 7 and 6 both become 5
    // and a later field decides. A requirement of 0 leaves the count as it is.
    switch (d.IntValue(kMisGameMode)) {
    case kModePick:
        if (d.Value(kMisReqItems) != 0)
            r.item = std::min(r.item, d.IntValue(kMisReqItems));
        break;
    case kModeDestroyCars:
    case kModeArena:
        if (d.Value(kMisReqDestCars) != 0)
            r.destCar = std::min(r.destCar, d.IntValue(kMisReqDestCars));
        break;
    case kModeDestroyLaunchers:
        if (d.Value(kMisReqDestLaunchers) != 0)
            r.destStations = std::min(r.destStations, d.IntValue(kMisReqDestLaunchers));
        break;
    default:
        break;
    }
}

// The comparison of two clipped records.
int Compare(const YRaceResult& a, const YRaceResult& b, const YMissionDesc& d)
{
    const bool reqTime = d.Value(kMisReqTime) != 0;
    const bool reqCars = d.Value(kMisReqDestCars) != 0;
    const bool reqLaunchers = d.Value(kMisReqDestLaunchers) != 0;
    const bool lapTime = d.Value(kMisLapTime) != 0;
    // The first field that differs sets c, and the helpers do nothing after that, so the order of
    // the calls below is the order of importance. A negative c puts a first: 3 items against 2 in
    // moreI gives -1.
    int c = 0;
    auto moreI = [&](int32_t av, int32_t bv) {
        if (c == 0)
            c = bv > av ? 1 : bv < av ? -1 : 0;
    };
    auto lessF = [&](float av, float bv) {
        if (c == 0)
            c = FloatSign(av - bv);
    };
    auto moreF = [&](float av, float bv) {
        if (c == 0)
            c = FloatSign(bv - av);
    };
    switch (d.IntValue(kMisGameMode)) {
    case kModePick:
        moreI(a.item, b.item);
        if (reqTime)
            lessF(a.time, b.time);
        if (reqCars)
            moreI(a.destCar, b.destCar);
        if (reqLaunchers)
            moreI(a.destStations, b.destStations);
        if (lapTime)
            moreF(a.leftTime, b.leftTime);
        // Time comes last here; if a required time was already compared above, this second
        // comparison cannot change the result.
        lessF(a.itemTime, b.itemTime);
        lessF(a.time, b.time);
        break;
    case kModeLap:
        moreI(a.lapCheck, b.lapCheck);
        if (reqCars)
            moreI(a.destCar, b.destCar);
        if (reqLaunchers)
            moreI(a.destStations, b.destStations);
        if (reqTime)
            lessF(a.time, b.time);
        if (lapTime)
            moreF(a.leftTime, b.leftTime);
        lessF(a.bestLap, b.bestLap);
        break;
    case kModeJump:
        moreI(a.points, b.points);
        moreI(a.topPoints, b.topPoints);
        break;
    case kModeDestroyCars:
    case kModeArena:
        // A points requirement replaces destroyed cars as the leading field, so the two are not
        // both compared here.
        if (d.Value(kMisReqPoints) != 0)
            moreI(a.points, b.points);
        else
            moreI(a.destCar, b.destCar);
        if (reqLaunchers)
            moreI(a.destStations, b.destStations);
        if (lapTime)
            moreF(a.leftTime, b.leftTime);
        lessF(a.time, b.time);
        break;
    case kModeDestroyLaunchers:
        moreI(a.destStations, b.destStations);
        if (reqCars)
            moreI(a.destCar, b.destCar);
        if (lapTime)
            moreF(a.leftTime, b.leftTime);
        lessF(a.time, b.time);
        break;
    default:
        break;
    }
    // These fields break ties in every mode, and are the only ones compared for a mode without a
    // case above.
    lessF(a.damage, b.damage);
    moreI(a.stPassed, b.stPassed);
    moreI(a.stFinished, b.stFinished);
    moreI(a.stPlayed, b.stPlayed);
    return c;
}

}  // namespace

// Negative means a ranks ahead of b, positive the reverse, 0 a tie. Both arguments may be changed
// by the clipping; without a description they are left alone and tie.
int CompareResults(YRaceResult& a, YRaceResult& b, const YMissionDesc* desc)
{
    if (!desc)
        return 0;
    Clip(a, *desc);
    Clip(b, *desc);
    return Compare(a, b, *desc);
}

YRaceResult* YResultSet::Find(int32_t profileId)
{
    // The pointer leads into the vector, so adding, removing or sorting records can make it
    // invalid or leave it on another record.
    for (YRaceResult& r : records)
        if (r.profileId == profileId)
            return &r;
    return nullptr;
}

void YResultSet::Rank(const YMissionDesc* desc)
{
    // A lone record returns here unclipped, so its surplus counts remain.
    if (!desc || records.size() < 2)
        return;
    // Every record meets another in the sort, so each is clipped; the
    // stable sort keeps the storage order of equal records.
    for (YRaceResult& r : records)
        Clip(r, *desc);
    std::stable_sort(records.begin(), records.end(),
                     [desc](const YRaceResult& a, const YRaceResult& b) { return Compare(a, b, *desc) < 0; });
}

bool ResultPasses(const YRaceResult& r, const YMissionDesc& d)
{
    const float reqTime = d.Value(kMisReqTime), reqPoints = d.Value(kMisReqPoints), reqItems = d.Value(kMisReqItems),
                reqLaunchers = d.Value(kMisReqDestLaunchers), reqLapCheck = d.Value(kMisReqLapCheck),
                reqCars = d.Value(kMisReqDestCars);
    // A mission without a positive requirement cannot be passed, whatever the result.
    if (!(reqTime > 0 || reqPoints > 0 || reqItems > 0 || reqLaunchers > 0 || reqLapCheck > 0 || reqCars > 0))
        return false;
    // Written as a negated comparison so that a NaN time fails. Meeting the limit exactly is
    // enough.
    if (reqTime != 0 && !(r.time <= reqTime))
        return false;
    if (reqPoints != 0 && !(static_cast<float>(r.points) >= reqPoints))
        return false;
    if (reqItems != 0 && !(static_cast<float>(r.item) >= reqItems))
        return false;
    if (reqLaunchers != 0 && !(static_cast<float>(r.destStations) >= reqLaunchers))
        return false;
    if (reqLapCheck != 0 && !(static_cast<float>(r.lapCheck) >= reqLapCheck))
        return false;
    // Every requirement that is set must hold, so one shortfall fails the result: 4 cars against a
    // required 5 fails, 5 passes.
    if (reqCars != 0 && !(static_cast<float>(r.destCar) >= reqCars))
        return false;
    return true;
}

YResultKeys ResultKeysFor(const YMissionDesc& d)
{
    const int32_t mode = d.IntValue(kMisGameMode);
    YResultKeys k{};
    // Checkpoint times need a fixed order of checkpoints, so lap mode 2 is excluded.
    k.checkTimes = mode == kModeLap && d.IntValue(kMisLapMode) != 2;
    k.leftTime = d.Value(kMisLapTime) != 0;
    k.lap = mode == kModeLap;
    // The mode's own count is a key even when the mission sets no requirement for it; in other
    // modes a positive requirement brings it in.
    k.item = d.Value(kMisReqItems) > 0 || mode == kModePick;
    k.points = d.Value(kMisReqPoints) > 0;
    k.destCar = d.Value(kMisReqDestCars) > 0 || mode == kModeDestroyCars || mode == kModeArena;
    k.destStations = d.Value(kMisReqDestLaunchers) > 0 || mode == kModeDestroyLaunchers;
    return k;
}
