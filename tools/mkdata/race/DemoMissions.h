#pragma once
// The demo's second lap race and the missions' closing tips. In catalogue
// order the missions are "race1" (the lap race the autopilot passes),
// "race2" (the rainy sprint it fails), "rustpit1", "scrappick1",
// "skyjump1" and "turrets1".

class YConfig;

/// "race2" with every key, and "descEnd" of the lap races and the arena.
void FillDemoMissionBriefings(YConfig& c);
/// The tracks' display names and descriptions, the variants' names and
/// picture numbers. After every writer of the level rows.
void FillDemoTrackTexts(YConfig& c);
