#pragma once
// YNetHost: what the network session asks of the application above it: the
// event queue, the configuration, the local players, the menu texts and the
// race's side of the protocol. The application implements it; every call
// but Events has a default for a computer without a race, so a test host
// overrides only what it needs. Main thread only.

#include <cstdint>
#include <string>

class YCar;
class YConfig;
class YEventQueue;
struct YNetLevelUpdate;

/// One local player as the session's records need it.
struct YNetLocalPlayer {
    std::string name;
    int32_t rank = 0;  ///< 0..6 (YNetSession::RankFromMissionStates)
    int32_t car = 0;
    int32_t carVariant = 0;
};

class YNetHost {
public:
    virtual ~YNetHost() = default;
    /// The queue the session posts its notices to.
    virtual YEventQueue* Events() = 0;
    /// The configuration ("net"/"port", "net"/"bindAddress", "net"/"name");
    /// null: the defaults.
    virtual YConfig* Config() { return nullptr; }
    /// A text of section "menu", subsection "net", in the player's language.
    virtual std::string NetText(const char* english) { return english; }

    /// The roster's local players (1 or 2).
    virtual int LocalPlayerCount() { return 1; }
    virtual YNetLocalPlayer LocalPlayer(int slot)
    {
        (void)slot;
        return YNetLocalPlayer{};
    }

    /// The race's side. True while a race runs.
    virtual bool RaceRunning() { return false; }
    /// A client joined or came back during a race: its cars.
    virtual void CreateNetworkPlayerCars() {}
    /// The current mission's GAME_MODE (0: the pick race).
    virtual int32_t GameMode() { return 1; }
    /// The race's number of pick items and of cars.
    virtual int PickItemCount() { return 0; }
    virtual int RaceCarCount() { return 0; }
    /// The server's level update: false when there is no race.
    virtual bool FillLevelUpdate(YNetLevelUpdate& out)
    {
        (void)out;
        return false;
    }
    /// A client applies a checked level update (counts match the race,
    /// damage 0..1, status 1..5).
    virtual void ApplyLevelUpdate(const YNetLevelUpdate& update) { (void)update; }
    /// The server applies a client's control record (36 bytes) of the
    /// client's step to the car of (session id, local index) before that
    /// car's next step.
    virtual void ApplyClientControls(uint32_t sessionId, int localIndex, int32_t clientStep, const uint8_t* record)
    {
        (void)sessionId;
        (void)localIndex;
        (void)clientStep;
        (void)record;
    }
    /// A client asked for the car states (P_Q_CLIENT_GET_POS).
    virtual void RequestPositions(uint32_t sessionId, int32_t value)
    {
        (void)sessionId;
        (void)value;
    }
    /// A player left the game: its car is taken out of play.
    virtual void TakeCarOutOfGame(YCar* car) { (void)car; }
};
