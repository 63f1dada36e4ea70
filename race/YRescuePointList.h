#pragma once
// YRescuePointList: the race world's rescue points: the level's
// checkpoints (the mission's selection when it has one), start places and
// random start places, each with its world placement and a last-use time.
// Rescue zones are not points: a car put on one would be rescued again.
// Rebuilt at each level start; cars read and stamp it through their host.
// Main thread only.

#include <vector>

#include "vehicles/YRescuePoint.h"

class YItemLists;

class YRescuePointList {
public:
    /// The points of the item lists' kinds 0, 1 and 2, never used.
    void Rebuild(const YItemLists& items);
    void Clear() { points.clear(); }

    std::vector<YRescuePoint> points;
};
