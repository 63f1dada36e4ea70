#pragma once
// The race's demo configuration rows: every game parameter at its value,
// every mission key of the demo missions, the loop's ambient sounds and the
// free-play template mission.

class YConfig;

/// Section "game": every row of the game-parameter table.
void FillDemoGameRows(YConfig& c);
/// The demo missions' every key, "mission"/"schoolMission".
void FillDemoRaceMissions(YConfig& c);
/// The demo missions' requirements and ghosts over their rows.
void FillDemoMissionRequirements(YConfig& c);
/// The loop variant's two ambient sounds.
void FillDemoRaceLevels(YConfig& c);
/// The loop's rainy variant "rain": the loop variant's rows and texts, rain
/// and a thicker fog. After every writer of the loop variant.
void FillDemoRainVariant(YConfig& c);
/// The view-distance levels told apart: "low" sees less through a denser
/// fog, "high" further through a thinner one; "normal" as written before.
/// After every writer of the level rows.
void FillDemoDetailLevels(YConfig& c);
