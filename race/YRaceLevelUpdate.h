#pragma once
// YRaceLevelUpdate: the race's side of the network level update (packet
// 29). The server fills it from its race: the pick items' holders in a
// pick race, then every car's damage, race time, status and laps or items.
// A client applies a checked update to its own race.
//
// An entry names its car by the owner's session id only; the cars of one
// computer are told apart by their order: both sides list them by their
// players' local indices (other cars after them, in race order), so the
// k-th entry of a computer is its k-th car.
// Main thread only.

#include <cstdint>

class YCar;
class YRaceState;
struct YNetLevelUpdate;

class YRaceLevelUpdate {
public:
    /// The mission's GAME_MODE (0: the pick race).
    static int32_t GameMode(const YRaceState& race);
    /// The race's selected pick items, at most 255 (one byte on the wire).
    static int PickItemCount(const YRaceState& race);
    /// False when the race has no rules yet.
    static bool Fill(YRaceState& race, YNetLevelUpdate& out);
    /// The values of a checked update (its counts already match the race):
    /// damage, race time, status (with the wrecked and finish texts on the
    /// car's view when the status changes to 4 or 3), items or laps and
    /// checkpoints, and in the pick form the pick items' holders.
    static void Apply(YRaceState& race, const YNetLevelUpdate& update);
    /// A player left the game: its car is marked (flag 8) and taken out of
    /// play.
    static void TakeCarOutOfGame(YCar& car);
};
