// The application's side of the network session: the menu texts, the local
// players' records, and the race's side (the clients' controls and
// position requests, the level updates, cars of players who left),
// forwarded to the running race.

#include "app/YApp.h"

#include <algorithm>
#include <vector>

#include "core/YConfig.h"
#include "net/YNetPlayerInfo.h"
#include "race/YPlayerProfile.h"
#include "race/YRaceLevelUpdate.h"
#include "race/YRaceState.h"

std::string YApp::NetText(const char* english)
{
    return yc ? yc->config.GetString2("menu", "net", english, english) : std::string(english);
}

// The roster's count is forced into 1 to 2, so an empty roster still answers 1 and a count of 3
// answers 2.
int YApp::LocalPlayerCount() { return std::clamp(session.roster.GetLocalPlayerCount(), 1, 2); }

// A slot without a profile gives the default-constructed record, so the caller gets a valid value
// rather than an error.
YNetLocalPlayer YApp::LocalPlayer(int slot)
{
    YNetLocalPlayer p;
    const YPlayerProfile* profile = session.roster.GetLocalProfile(slot);
    if (!profile)
        return p;
    p.name = profile->name ? profile->name : "";
    // The rank is worked out from the profile's mission states on each call; the record is a
    // snapshot and does not follow later progress.
    p.rank = YNetSession::RankFromMissionStates(profile->missionState, YPlayerProfile::kMissionStates);
    p.car = profile->curCar;
    p.carVariant = profile->curCarVariant;
    return p;
}

void YApp::CreateNetworkPlayerCars()
{
    if (!session.currentRace)
        return;
    // The list borrows the session's player pointers in session order and lives only for this
    // call; ownership stays with the session.
    std::vector<YNetPlayerInfo*> players;
    for (int i = 0; i < session.net.PlayerCount(); ++i)
        players.push_back(session.net.PlayerAt(i));
    session.currentRace->CreateNetworkPlayerCars(players);
}

void YApp::ApplyClientControls(uint32_t sessionId, int localIndex, int32_t clientStep, const uint8_t* record)
{
    if (session.currentRace)
        session.currentRace->ApplyClientControls(sessionId, localIndex, clientStep, record, kNetControlRecordSize);
}

void YApp::RequestPositions(uint32_t sessionId, int32_t value)
{
    if (session.currentRace)
        session.currentRace->OnPositionRequest(sessionId, value);
}

// With a race running its own mode counts; without one the current mission's value answers, so the
// question works before a race exists.
int32_t YApp::GameMode()
{
    return session.currentRace ? YRaceLevelUpdate::GameMode(*session.currentRace)
                               : session.currentMission.IntValue(kMisGameMode);
}

int YApp::PickItemCount() { return session.currentRace ? YRaceLevelUpdate::PickItemCount(*session.currentRace) : 0; }

// Without a race the answer is false and out is left untouched, because the right side of the test
// is not run.
bool YApp::FillLevelUpdate(YNetLevelUpdate& out)
{
    return session.currentRace && YRaceLevelUpdate::Fill(*session.currentRace, out);
}

void YApp::ApplyLevelUpdate(const YNetLevelUpdate& update)
{
    if (session.currentRace)
        YRaceLevelUpdate::Apply(*session.currentRace, update);
}

// Unlike its neighbours this needs no running race, only a car; null is ignored.
void YApp::TakeCarOutOfGame(YCar* car)
{
    if (car)
        YRaceLevelUpdate::TakeCarOutOfGame(*car);
}
