// The application's side of the network session: the menu texts, the local
// players' records, and the race's answers to the clients (their controls
// and position requests), forwarded to the running race.

#include "app/YApp.h"

#include <algorithm>
#include <vector>

#include "core/YConfig.h"
#include "net/YNetPlayerInfo.h"
#include "race/YPlayerProfile.h"
#include "race/YRaceState.h"

std::string YApp::NetText(const char* english)
{
    return yc ? yc->config.GetString2("menu", "net", english, english) : std::string(english);
}

int YApp::LocalPlayerCount() { return std::clamp(session.roster.GetLocalPlayerCount(), 1, 2); }

YNetLocalPlayer YApp::LocalPlayer(int slot)
{
    YNetLocalPlayer p;
    const YPlayerProfile* profile = session.roster.GetLocalProfile(slot);
    if (!profile)
        return p;
    p.name = profile->name ? profile->name : "";
    p.rank = YNetSession::RankFromMissionStates(profile->missionState, YPlayerProfile::kMissionStates);
    p.car = profile->curCar;
    p.carVariant = profile->curCarVariant;
    return p;
}

void YApp::CreateNetworkPlayerCars()
{
    if (!session.currentRace)
        return;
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
