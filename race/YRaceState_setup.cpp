// YRaceState: the level load and the building of the race (cars, views,
// start slots).
#include "race/YRaceState.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "audio/YSound.h"
#include "core/YCameraPose.h"
#include "core/YClass.h"
#include "core/YLog.h"
#include "core/YMatrix34.h"
#include "core/YStr.h"
#include "core/YVec3.h"
#include "fx/YFxHost.h"
#include "fx/YWeather.h"
#include "input/YBindings.h"
#include "net/YNetPlayerInfo.h"
#include "net/YNetSessionIf.h"
#include "platform/PlatMessageBox.h"
#include "platform/PlatRand.h"
#include "platform/PlatTime.h"
#include "race/YControlGlue.h"
#include "race/YItemNode.h"
#include "race/YLevelGroup.h"
#include "race/YLoadingScreen.h"
#include "race/YPlayerView.h"
#include "race/YRaceHost.h"
#include "race/YRaceRulesBinding.h"
#include "race/YRaceSession.h"
#include "race/YStartSlots.h"
#include "render/YTextureManager.h"
#include "scene/YLevel.h"
#include "scene/YLightManager.h"
#include "scene/YSceneNode.h"
#include "scene/YView.h"
#include "ui2d/YCanvas.h"
#include "vehicles/YCar.h"
#include "vehicles/YCarDesc.h"

namespace {

constexpr int32_t kMisRandomStartId = 18;  // RANDOM_START
constexpr int32_t kWeatherDrops = 3125;    // drops in the weather's cell
constexpr int32_t kWeatherCell = 50;       // its edge in level units

// Camera offset from the car's start pose. CreatePlayerView uses both values for the position, and
// their ratio for the downward tilt.
constexpr float kCameraBehind = 8.0f;
constexpr float kCameraAbove = 3.0f;

}  // namespace

// Returns 1 once the race is built and restarted, 0 if LoadRace fails. The level and variant must
// be settled first, because the result set, the stored check times and LoadRace itself work from
// levelIndex and variantIndex.
int YRaceState::StartLevel()
{
    YConfig& cfg = yc->config;
    cfg.SetInt2("menu", "in game menu", "pos", 0);
    loading = 1;
    const bool network = runMode != kRunLocal;
    // A network game races the level and variant the server announced.
    levelIndex = network ? net->LevelIndex() : session.roster.level;
    variantIndex = network ? net->LevelVariant() : session.roster.levelVariant;
    // A negative curMission is filed under mission 0, so a race outside a mission still gets a
    // result set.
    resultSet = session.roster.FindOrAddResultSet(std::max(session.roster.curMission, 0), levelIndex, variantIndex);
    // One list of check times per stored record, in record order. Clamping chCount keeps the
    // copied range inside the record's array: a count of -1 gives an empty list, and one above
    // kMaxCheckTimes is cut to that size.
    storedCheckTimes.clear();
    for (const YRaceResult& r : resultSet->records)
        storedCheckTimes.emplace_back(r.checkTimes,
                                      r.checkTimes + std::clamp(r.chCount, 0, YRaceResult::kMaxCheckTimes));
    // Just a local choice is remembered. In a network game the level came from the server and must
    // not replace the player's own.
    if (!network) {
        cfg.SetInt("fastLoad", "level", levelIndex);
        cfg.SetInt("fastLoad", "levelVariant", variantIndex);
    }
    // The network is served while the banks load.
    YRaceNetworkDrain drain(*this);
    host.Canvas().SetLoadProgress(&drain, 0x8000);
    host.LoadGraphicsBanks();
    // The drain lives on this function's stack, so the canvas has to let go of it before
    // StartLevel returns.
    host.Canvas().SetLoadProgress(nullptr, 1000000);
    resources.AddSet(3101);
    resources.AddFont(320, 1);
    resources.AddFont(321, 0);
    resources.AddFont(322, 0);
    resources.LoadAll();
    fontMain = 320;
    fontSmall = 321;
    InitPointer();
    pointer.Hide();
    if (!LoadRace(0)) {
        if (network)
            net->SendInitializationError();
        return 0;
    }
    StartAmbientSounds();
    // Taken after LoadRace, when the cars and views are in the world, and before Restart sets the
    // race going.
    session.raceWorld.SaveStartState();
    Restart();
    return 1;
}

// Builds the race for the chosen level. With reload set, the old world and level are emptied
// first, and neither the loading screen nor kEvLoaded is used. Returns 1 when the level loaded and
// nobody aborted; abortLoading is looked at again at the end because it can also be set during the
// wait for the other players.
int YRaceState::LoadRace(int reload)
{
    if (reload) {
        loading = 1;
        session.raceWorld.Clear();
        host.Level().Clear();
    }
    // Cleared before anything can report progress, since ReportLoadProgress answers 0 as long as
    // abortLoading is set, and a leftover loadWait would keep it looping.
    abortLoading = 0;
    loadWait = 0;
    if (!SelectLevelEntries())
        return 0;
    // OpenLoadingScreen also installs the two progress observers, so a reload runs without
    // progress reports.
    if (!reload)
        OpenLoadingScreen();
    host.PrepareLevelLoad();
    // The level's description inside the load's texture batch, after the
    // reset: its sky, cloud and map requests are loaded with the level.
    session.levelEnv.Create(levelSection, variantSection, session.roster.envDetail);
    const int ok = LoadLevel(reload);
    host.FinishLevelLoad();
    CloseLoadProgress();
    if (ok) {
        // The race clock and step counters start from the end of the load, so loading time does
        // not count as race time.
        raceStartMs = plat::TimeMs();
        stepCounter = 0;
        droppedSteps = 0;
        extraSteps = 0;
        if (!reload)
            host.Events()->Post(kEvLoaded);
    }
    // Reached after a failed load too, so the state does not stay marked as loading.
    paused = 0;
    loading = 0;
    host.Textures()->SetProgressCallback(nullptr);
    host.Level().SetProgressCallback(nullptr);
    if (ok && !abortLoading && runMode != kRunLocal)
        WaitForPeersLoaded();
    return ok && !abortLoading ? 1 : 0;
}

// Announces game state 3, then keeps messages and frames running until the common play state
// reaches 3. A server with no client goes on waiting even when its play state is already 3.
// Nothing is returned; LoadRace learns of an abort by reading abortLoading afterwards.
void YRaceState::WaitForPeersLoaded()
{
    net->SetGameState(3);
    // A client waits for the common play state; a server also for a client.
    int inactive = 0;
    while (!done && !abortLoading && !host.Quitting()) {
        const bool client = net->State() == YNetSessionIf::kClient;
        if (net->PlayState() >= 3 && (client || net->ClientCount() > 0))
            return;
        if (!host.PumpMessages(&inactive))
            return;
        Frame();
    }
}

// Takes in waiting network messages during a long load and sends a keepalive after each one. The
// play state is tested before each Receive, so once it reaches 3 no further message is taken here.
int32_t YRaceNetworkDrain::Continue(uint32_t, uint32_t)
{
    YNetSessionIf& net = *race.net;
    while (net.PlayState() < 3 && net.Receive())
        net.Keepalive();
    return 1;
}

// Turns levelIndex and variantIndex into catalogue entries and section names. The index is clamped
// and written back: with 5 groups, 7 becomes 4. The empty catalogue is refused first because the
// clamp needs an upper bound of at least 0.
int YRaceState::SelectLevelEntries()
{
    const int groups = session.levels.Count();
    if (groups == 0)
        return 0;
    levelIndex = std::clamp(levelIndex, 0, groups - 1);
    // The level catalogue holds level groups only.
    levelEntry = static_cast<YLevelGroup*>(session.levels.At(levelIndex));
    levelSection = levelEntry->SectionName();
    // A missing variant is not an error here. variantSection is then null, and LoadLevel rejects
    // the level when it finds no variantEntry.
    variantEntry = levelEntry->Variant(variantIndex);
    variantSection = variantEntry ? variantEntry->sectionName : nullptr;
    host.ApplySoundSettings(0);
    // The in-game screens' sounds, every one loaded.
    host.Sound()->LoadSoundSet(YSound::kMenuSet, 0);
    // A repeatable run plays no music: a paused stream posts no end event.
    if (plat::FakeClockOn())
        host.Sound()->SetGroupVolume(3, 0.0f);
    paused = 0;
    return 1;
}

int YRaceState::ReportLoadProgress(const char* text, float fraction, int secondHalf)
{
    // Every tenth of the bar goes to the log as well.
    const float p = fraction * 0.5f + (secondHalf ? 0.5f : 0.0f);
    if (loadingScreen)
        loadingScreen->SetProgress(text, fraction >= 0.0f ? p : -1.0f);
    bool moved = fraction < 0.0f;
    if (fraction >= 0.0f) {
        // 0.75 gives tenth 7, and nothing more is logged until the bar reaches 0.8.
        // OpenLoadingScreen sets loggedProgress to -1 so that the first report, at 0, counts as a
        // move.
        const int32_t tenth = static_cast<int32_t>(p * 10.0f);
        if (tenth != loggedProgress) {
            loggedProgress = tenth;
            moved = true;
            YLog("race", "loading %.0f%% %s", static_cast<double>(p * 100.0f), text ? text : "");
        }
    } else if (text) {
        YLog("race", "loading: %s", text);
    }
    // A frame each time the bar moves on by a tenth, so it fills on screen;
    // more while the exit question waits for its answer.
    int inactive = 0;
    while ((moved || loadWait) && !done && !host.Quitting()) {
        // Cleared at once, so a move of the bar costs a single pass; further passes happen while
        // loadWait is set.
        moved = false;
        if (!host.PumpMessages(&inactive))
            break;
        Frame();
    }
    return abortLoading ? 0 : 1;
}

// Shows a message and blocks until messageBoxOpen is cleared. The flag also guards against
// nesting: the frames run below could ask for another box, and that call returns at once.
void YRaceState::ShowCautionBox(const char* text, int twoButtons)
{
    if (messageBoxOpen)
        return;
    messageBoxOpen = 1;
    // The platform's box until the menus bring theirs: it answers at once,
    // and the answer goes the way the box's buttons would.
    const int answer = host.ShowBox(text, "Caution!", twoButtons ? plat::kMbYesNo : plat::kMbOk);
    // Answering No to a two-button box leaves the race; Yes, or OK on a one-button box, merely
    // closes it.
    host.Events()->Post(twoButtons && answer == plat::kIdNo ? kEvLeave : kEvCautionClosed);
    int inactive = 0;
    while (messageBoxOpen && !host.Quitting()) {
        if (!host.PumpMessages(&inactive))
            break;
        Frame();
    }
    // The loop can also end because of a quit or a failed message pump, with the flag still set.
    // Resetting it lets a later box open.
    messageBoxOpen = 0;
}

// Loads the level file and builds the race on it, returning 0 if the variant, the file or a
// required car is missing. The order matters: weapons come before the file, grids need the loaded
// level's bounds, and the computer drivers need the cars.
int YRaceState::LoadLevel(int)
{
    YLevel& level = host.Level();
    if (!levelEntry || !variantEntry) {
        YLog("race", "level \"%s\" has no variants", levelEntry ? levelEntry->SectionName() : "");
        return 0;
    }
    level.CreateGlobalLight();
    level.ownId = static_cast<int32_t>(level.NextUniqueId());
    // Picks track 0, 1 or 2, leaving out the random number's low four bits: 87 >> 4 is 5, and 5 %
    // 3 gives track 2.
    nextTrack = (plat::Rand() >> 4) % 3;
    StartMusic();
    // Must come before level.LoadLevel, because the build of the level looks for
    // session.items.defencePlaces, which is set in here.
    CreateWeapons();
    if (!level.LoadLevel(variantEntry->file)) {
        // A load the player broke off also comes back as failed; the box is then left out, as the
        // file itself may be fine.
        if (!abortLoading)
            ShowCautionBox("Cannot read hierarchy file ...\nExiting...", 0);
        YLog("race", "level file \"%s\" cannot be read", variantEntry->file);
        return 0;
    }
    // The environment is updated before gravity is read from it on the next line.
    session.levelEnv.Update();
    session.raceWorld.Set(session.levelEnv.Value(kEnvGravity));
    session.raceWorld.ResetGrids(level.Bounds(), yc->config.GetFloat("misc", "colSize", YRaceWorld::kDefaultColSize));
    session.raceWorld.terrain = &host.TerrainMaterials();
    level.FinishLoading();
    if (!SetupRace())
        return 0;
    // Ids start at 1 and follow the order of creation: in a local race the players' cars come
    // first, then the opponents. This waits until SetupRace has made them.
    int32_t id = 1;
    for (YEntity* c : session.raceWorld.cars)
        c->id = id++;
    FinishWorld();
    // The computer drivers, once the world holds its cars and the level its items.
    raceAi = std::make_unique<YRaceAi>(session);
    raceAi->SetAutopilot(autopilotAfter);
    raceAi->BeginLevel(levelIndex, variantIndex);
    raceAi->BeginRace();
    session.raceWorld.ai = &session.ai;
    SetupWeather();
    const std::string dir = YLightManager::CacheDirectory(level.LevelPath());
    // The cache is looked up by level directory, variant section and detail setting. Relight
    // follows so that it runs with the cache already loaded.
    host.LightManager()->LoadLightCache(dir.c_str(), variantSection, session.roster.envDetail);
    host.LightManager()->Relight();
    return 1;
}

void YRaceState::SetupWeather()
{
    // Rain and snow by the level environment's METEO values.
    if (YWeather* weather = host.Weather())
        weather->Setup(kWeatherDrops, kWeatherCell);
}

// Gives a player's part of the display as left, top, right, bottom. Any playType other than 1 gets
// the whole display. Layout 0 puts the players side by side and layout 1 stacks them. The halves
// are right / 2 and bottom / 2, which is the middle when the display rectangle starts at 0, 0.
void YRaceState::SplitViewport(int32_t player, int32_t out[4]) const
{
    const int32_t* s = host.DisplayRect();
    const int32_t left = s[0], top = s[1], right = s[2], bottom = s[3];
    out[0] = left;
    out[1] = top;
    out[2] = right;
    out[3] = bottom;
    if (session.roster.playType != 1)
        return;
    const int32_t w = right - left, h = bottom - top;
    const int32_t i = player ? 1 : 0;
    switch (session.roster.splitLayout) {
    case 0:
        out[0] = i ? right / 2 : 0;
        out[1] = 0;
        out[2] = i ? right : right / 2;
        out[3] = bottom;
        return;
    case 1:
        out[0] = 0;
        out[1] = i ? bottom / 2 : 0;
        out[2] = right;
        out[3] = i ? bottom : bottom / 2;
        return;
    case 3:
        // Layout 3 chooses by shape. 3840x1080 is wider than 2:1 and is split side by side; a
        // display taller than it is wide is stacked. 1920x1080 is neither and falls through to the
        // default.
        if (w > 2 * h) {
            out[0] = i ? right / 2 : left;
            out[1] = top;
            out[2] = i ? right : right / 2;
            out[3] = bottom;
            return;
        }
        if (h > w) {
            out[0] = left;
            out[1] = i ? bottom / 2 : top;
            out[2] = right;
            out[3] = i ? bottom : bottom / 2;
            return;
        }
        [[fallthrough]];
    default:
        out[0] = i ? right / 2 : 0;
        // Half the width and the middle half of the height, which keeps the display's proportions:
        // on 1920x1080 player 0 gets 0, 270, 960, 810, or 960x540.
        out[1] = bottom / 4;
        out[2] = i ? right : right / 2;
        out[3] = 3 * bottom / 4;
        return;
    }
}

// Makes the cars, with views for the players at this computer. Start slots are chosen first
// because SlotFor reads them. A player's car that cannot be made fails the race, while an
// opponent's is logged and left out.
int YRaceState::SetupRace()
{
    ChooseStartSlots();
    session.cameraSets.LoadCameraParamSets(yc->config);
    host.Bindings().Load();
    if (runMode != kRunLocal) {
        // Until this computer is a server or a client.
        int inactive = 0;
        // Frames keep running here so that the connection can progress and the player can abort.
        // The player list is read after the loop, once the role is known.
        while (!abortLoading && !done && !host.Quitting()) {
            const int32_t s = net->State();
            if (s != YNetSessionIf::kLocal && s != YNetSessionIf::kConnecting && s != YNetSessionIf::kIdle)
                break;
            if (!host.PumpMessages(&inactive))
                break;
            Frame();
        }
        if (abortLoading)
            return 0;
        std::vector<YNetPlayerInfo*> players;
        for (int i = 0; i < net->PlayerCount(); ++i)
            players.push_back(net->PlayerAt(i));
        return CreateNetworkRaceCars(players, net->OwnSessionId());
    }
    const int32_t n = std::clamp(session.roster.GetLocalPlayerCount(), 1, 2);
    for (int32_t i = 0; i < n; ++i) {
        YPlayerProfile* profile = session.roster.GetLocalProfile(i);
        // EnsureLocalPlayers gets one chance to supply a missing profile; if there is still none,
        // the race cannot be built.
        if (!profile) {
            session.roster.EnsureLocalPlayers(n);
            profile = session.roster.GetLocalProfile(i);
        }
        if (!profile)
            return 0;
        const YPlayerProfile& p = *profile;
        YCar* car = CreatePlayerCar(p.name, p.id, p.curCar, p.curCarVariant, SlotFor(i));
        if (!car)
            return 0;
        int32_t rect[4];
        SplitViewport(i, rect);
        car->SetController(1, i,
                           n == 1   ? p.startControls
                           : i == 0 ? p.startControlsSplitscreen0
                                    : p.startControlsSplitscreen1);
        // Must follow this car's CreatePlayerCar directly, because the view takes its start pose
        // from the last entry in m_startPoses.
        CreatePlayerView(p.name, car, rect, session.net.sessionId, 1.0f);
        rules->rules.SetView(*car, car->viewLink != nullptr);
        if (car->viewLink) {
            auto* pv = static_cast<YPlayerView*>(car->viewLink);
            // The player view owns the control device and the car just borrows the pointer, so the
            // view has to live as long as the car uses it.
            pv->control = SetupControlDevice(session, *car);
            car->controller = pv->control.get();
            pv->hudVersion = std::clamp(p.hudVersion, 0, 3);
            pv->ApplyHudVersion();
        }
        if (i == 0) {
            yc->config.SetInt("fastLoad", "car", p.curCar);
            yc->config.SetInt("fastLoad", "variant", p.curCarVariant);
        }
    }
    // The count is capped at kMaxOpponents, as it indexes the roster's opponent lists. It also
    // sets the skill steps: with three opponents they get 0.25, 0.5 and 0.75, so the strongest
    // stays below 1.
    const int32_t count = std::clamp(session.roster.aiCount, 0, static_cast<int32_t>(YPlayerRoster::kMaxOpponents));
    for (int32_t k = 0; k < count; ++k) {
        const YPlayerRoster& r = session.roster;
        const int32_t id = r.aiDriverIds[k];
        const YPlayerProfile* driver = r.FindProfileById(id);
        const char* name = driver && driver->name ? driver->name : YPlayerRoster::BuiltInName(id);
        // Opponents take the slots after the local players: with two players, opponent 0 asks for
        // car number 2.
        YCar* car = CreatePlayerCar(name, id, r.aiCars[k], r.aiVariants[k], SlotFor(n + k));
        if (!car) {
            YLog("race", "the car of opponent %d (car %d) cannot be made; left out", k, r.aiCars[k]);
            continue;
        }
        // Later opponents are stronger.
        car->entry.skill = static_cast<float>(k + 1) / static_cast<float>(count + 1);
    }
    return 1;
}

// Maps a car number to a start point, or to a negative grid place. With 4 chosen slots, car 4 gets
// -1 and car 5 gets -2, which PlaceCar turns into places 10 and 20 units along the y axis.
int32_t YRaceState::SlotFor(int32_t car) const
{
    // Cars beyond the chosen slots stand on the grid beside the track.
    return car < chosenSlots ? startSlots[car] : chosenSlots - 1 - car;
}

// A player's position in the list picks the start slot. A null entry or a car that cannot be made
// ends the build with 0.
int YRaceState::CreateNetworkRaceCars(std::vector<YNetPlayerInfo*>& players, uint32_t ownSession)
{
    for (size_t i = 0; i < players.size(); ++i) {
        YNetPlayerInfo* r = players[i];
        if (!r || !CreateNetworkCar(*r, static_cast<int32_t>(i), r->sessionId == ownSession))
            return 0;
    }
    return 1;
}

// Gives cars to players who joined later. It does nothing while no player has a car yet, as the
// first build belongs to CreateNetworkRaceCars. Null entries are skipped but keep their index, so
// the others' slots do not shift.
void YRaceState::CreateNetworkPlayerCars(std::vector<YNetPlayerInfo*>& players)
{
    bool any = false;
    for (const YNetPlayerInfo* r : players)
        any = any || (r && r->car);
    if (!any)
        return;
    for (size_t i = 0; i < players.size(); ++i) {
        if (players[i] && !players[i]->car)
            CreateNetworkCar(*players[i], static_cast<int32_t>(i), false);
    }
}

bool YRaceState::CreateNetworkCar(YNetPlayerInfo& r, int32_t index, bool own)
{
    YCar* car = CreatePlayerCar(r.playerName.c_str(), 0, r.carIndex, r.carVariant, SlotFor(index));
    // Stored even when null, so a player whose car failed still counts as having none, and
    // CreateNetworkPlayerCars can try again.
    r.car = car;
    if (!car)
        return false;
    if (own) {
        const int32_t* s = host.DisplayRect();
        const int32_t rect[4] = {s[0], s[1], s[2], s[3]};
        CreatePlayerView(r.playerName.c_str(), car, rect, r.sessionId, 1.0f);
        // Driven as a local car is: the local profile's control device.
        const YPlayerProfile* profile = session.roster.GetLocalProfile(std::clamp(r.localIndex, 0, 1));
        car->SetController(1, r.localIndex, profile ? profile->startControls : 0);
        rules->rules.SetView(*car, car->viewLink != nullptr);
        if (car->viewLink) {
            auto* pv = static_cast<YPlayerView*>(car->viewLink);
            pv->control = SetupControlDevice(session, *car);
            car->controller = pv->control.get();
        }
        // CreatePlayerView has just appended its view, so the last index is this player's own.
        currentView = static_cast<int32_t>(m_views.size()) - 1;
        session.raceWorld.currentView = currentView;
    } else {
        car->SetController(3, r.localIndex, -1);
        // Driven from its own computer: by the records it sends (server), by
        // the server's snapshots only (client).
        auto n = std::make_unique<NetworkCar>();
        n->car = car;
        car->controller = n.get();
        // networkCars owns the controller. The car's raw pointer survives the move, since that
        // transfers ownership without relocating the object.
        networkCars.push_back(std::move(n));
        if (runMode == kRunClient)
            car->netRole = YCar::kRemote;
    }
    car->entry.sessionId = r.sessionId;
    return true;
}

// Casts a line from 1000 units above p down to p and moves p up to the first hit. With p at height
// 0 and a fraction of 0.98, the height becomes 1000 - 1000 * 0.98 = 20. Without a hit p is
// unchanged, and ground below p is not found.
void YRaceState::DropToGround(float p[3])
{
    const float from[3] = {p[0], p[1], p[2] + 1000.0f};
    YFxHit hit;
    if (host.MoverQuery(from, p, hit))
        p[2] = from[2] + (p[2] - from[2]) * hit.fraction;
}

// Loads the model, arms the car, places it and enters it in the world. Returns null if the
// catalogue is empty or the model cannot be loaded or attached; at that point the car has not been
// added to the world.
YCar* YRaceState::CreatePlayerCar(const char* driver, int32_t profileId, int32_t carIndex, int32_t variantIndex,
                                  int32_t slot)
{
    // Also protects the clamp below, whose upper bound would be -1 for an empty catalogue.
    if (session.cars.Count() == 0)
        return nullptr;
    // The car catalogue holds car descriptors only.
    auto* desc = static_cast<YCarDesc*>(session.cars.At(std::clamp(carIndex, 0, session.cars.Count() - 1)));
    const YVariantEntry* variant = nullptr;
    if (desc->VariantCount() > 0)
        variant = desc->variants[static_cast<size_t>(std::clamp(variantIndex, 0, desc->VariantCount() - 1))].get();
    const char* variantName = variant ? variant->name : nullptr;
    YMatrix34 m;
    m.FromEuler(0.0f, 0.0f, 0.0f);
    // The number makes each car's object name distinct even for the same model: the first car gets
    // 2001, the second 2002.
    const std::string name = std::string(desc->file) + " " + std::to_string(2001 + session.raceWorld.cars.size());
    // The variant's look: its colour (varId) is the material set of the
    // mesh parts it names, or of every mesh without named parts.
    YSceneNode* node = host.Level().LoadObjectInstance(name.c_str(), variant ? variant->varId : 0, false, variantName);
    if (!node) {
        YLog("race", "car object \"%s\" cannot be loaded", desc->file);
        return nullptr;
    }
    auto* car = new YCar(host.PhysicsHost());
    car->ApplyParamBlock(&desc->params);
    car->carHost = &session.raceWorld;
    // Read before AddObject, so it is the number of cars already there: 0 for the first.
    car->raceIndex = static_cast<int32_t>(session.raceWorld.cars.size());
    ArmCar(*car);
    if (!car->AttachModel(node)) {
        delete car;
        return nullptr;
    }
    node->flags |= 0x10000;
    // The old name is released before the pointer is overwritten, otherwise it would leak.
    FreeOwnedString(&car->driver.name);
    car->driver.name = StrDup(driver ? driver : "");
    car->entry.profileId = profileId;
    car->entry.startSlot = slot;
    car->entry.cockpit = desc->inside ? desc->inside : "";
    car->entry.variant = variantName ? variantName : "";
    PlaceCar(m, slot);
    node->SetTransform(m);
    car->SetPoseMatrix(m);
    session.raceWorld.AddObject(car);
    // A starting value that opponents keep. SetupRace and CreateNetworkCar replace the 2 with 1
    // for a player at this computer, and CreateNetworkCar uses 3 for a remote one.
    car->SetController(2, 0, -1);
    // The model's collision nodes enter the level's grid, where the shots'
    // segment test finds them.
    node->InitVisuals();
    YBox bounds;
    node->ComputeBoundingSphere(bounds);
    node->AddToWorld(nullptr, nullptr, true);
    m_startPoses.push_back(m);
    return car;
}

// Works out a car's start pose. Entries 0 to 8 of the matrix hold the three axes, with forward at
// 3 to 5, and 9 to 11 hold the position. A negative slot stands on the side grid, unrotated and
// dropped to the ground.
void YRaceState::PlaceCar(YMatrix34& m, int32_t slot)
{
    const YMissionDesc& mis = session.currentMission;
    const bool arena = mis.IntValue(kMisGameMode) == kModeArena;
    const bool random = mis.Value(kMisRandomStartId) != 0 || arena;
    m.SetIdentity();
    if (slot < 0) {
        float p[3] = {10.0f, static_cast<float>(-slot) * 10.0f, 0.0f};
        DropToGround(p);
        for (int a = 0; a < 3; ++a)
            m.m[9 + a] = p[a];
        return;
    }
    // The choice of list must match the one in ChooseStartSlots, because slot is a position in
    // that same list.
    const YItemNode* point = session.items.Head(random ? kItemRandomStart : kItemStart);
    const YItemNode* first = point;
    // A slot past the end of the list falls back to the first point. If the level has no points of
    // this kind, the car stays at the identity pose.
    for (int32_t k = 0; point && k < slot; ++k)
        point = point->nextInKind;
    if (!point)
        point = first;
    if (!point)
        return;
    for (int k = 0; k < 12; ++k)
        m.m[k] = point->world.m[k];
    // No scale in the rotation.
    for (int c = 0; c < 3; ++c) {
        float* col = &m.m[3 * c];
        // Each axis is brought to unit length; one of almost zero length is left alone to avoid
        // dividing by zero.
        const float len = yvec3::Length(col);
        if (len > 1e-6f)
            for (int k = 0; k < 3; ++k)
                col[k] /= len;
    }
    if (random)
        m.m[11] += 3.5f;
    // Facing away from where the race leads: half a turn about the vertical.
    float ref[3] = {0.0f, 0.0f, 0.0f};
    const YItemNode* target = nullptr;
    if (arena)
        target = session.items.Head(kItemArena);
    else if (session.items.counts[kItemCheckpoint].selected > 0)
        target = session.items.SelectedAt(kItemCheckpoint, 0);
    // Without an arena item or a selected checkpoint the reference stays at the level's origin.
    if (target) {
        const float* t = target->node ? target->node->WorldPosition() : &target->world.m[9];
        for (int a = 0; a < 3; ++a)
            ref[a] = t[a];
    }
    // Positive when the forward axis points away from the reference. With the car at y = 50, the
    // reference at y = 0 and forward along +y, the dot is 50 and the car is turned to face -y.
    float dot = 0.0f;
    for (int a = 0; a < 3; ++a)
        dot += (m.m[9 + a] - ref[a]) * m.m[3 + a];
    if (dot > 0.0f) {
        YMatrix34 turn, out;
        turn.FromEuler(0.0f, 0.0f, 3.14159265f);
        YMatrix34::Multiply(out, m, turn);
        // The nine axis entries alone are copied back, so the turn leaves the position as it was.
        for (int k = 0; k < 9; ++k)
            m.m[k] = out.m[k];
    }
}

// Makes the level's view and the player view that drives it. Callers reach the latter through
// car->viewLink and test it, as null is returned before any player view exists if the level gives
// no view.
YView* YRaceState::CreatePlayerView(const char*, YCar* car, const int32_t rect[4], uint32_t, float)
{
    YView* v = host.Level().CreateView(nullptr);
    if (!v)
        return nullptr;
    v->SetViewport(rect[0], rect[1], rect[2], rect[3]);
    // A fixed camera behind and above the car's start pose, looking along
    // its forward axis.
    const YMatrix34& start = m_startPoses.empty() ? YMatrix34{} : m_startPoses.back();
    const float* ahead = &start.m[3];
    float fx = ahead[0], fy = ahead[1];
    // The heading is flattened to the ground plane, so a car starting on a slope does not tilt the
    // camera. A forward axis that is nearly vertical falls back to +y.
    const float len = std::sqrt(fx * fx + fy * fy);
    fx = len > 1e-6f ? fx / len : 0.0f;
    fy = len > 1e-6f ? fy / len : 1.0f;
    // For a car at the origin facing +y this is (0, -8, 3). The pitch is half the angle down to
    // the car, about 10 degrees, so the camera looks over it at the road ahead.
    const float p[3] = {start.m[9] - kCameraBehind * fx, start.m[10] - kCameraBehind * fy, start.m[11] + kCameraAbove};
    v->SetCameraMatrix(CameraPose(p, fx, fy, -std::atan2(kCameraAbove, kCameraBehind) * 0.5f));
    v->SetPosition(p[0], p[1], p[2]);
    // The player view follows the car from there.
    auto* pv = new YPlayerView(session, 0);
    pv->cameras = &session.cameraSets;
    pv->SetView(v);
    pv->SetPoseMatrix(CameraPose(p, fx, fy, -std::atan2(kCameraAbove, kCameraBehind) * 0.5f));
    pv->SetTargetCar(car);
    pv->LoadViewModels();
    session.raceWorld.AddObject(pv);
    m_views.push_back(v);
    // The first view made becomes the main one; later split-screen views leave it in place.
    if (!view)
        view = v;
    return v;
}

// Collects the mission's start points, damage spheres and arena, and lets the slot chooser fill
// startSlots and chosenSlots. It has to run before the first SlotFor call.
void YRaceState::ChooseStartSlots()
{
    const YMissionDesc& mis = session.currentMission;
    const bool arena = mis.IntValue(kMisGameMode) == kModeArena;
    const bool random = mis.Value(kMisRandomStartId) != 0 || arena;
    YStartSlotInput in;
    for (const YItemNode* p = session.items.Head(random ? kItemRandomStart : kItemStart); p; p = p->nextInKind)
        in.points.push_back(p);
    if (mis.IntValue(kMisNumDamageSpheres) != 0) {
        for (const YItemNode* p = session.items.Head(kItemDamageSphere); p; p = p->nextInKind)
            in.spheres.push_back(p);
    }
    in.arena = arena ? session.items.Head(kItemArena) : nullptr;
    in.randomStart = static_cast<int32_t>(mis.Value(kMisRandomStartId));
    // A negative opponent count is taken as none, so it cannot reduce the number of local cars.
    in.cars = session.roster.GetLocalPlayerCount() + std::max(session.roster.aiCount, 0);
    in.seed = session.net.SecondSeed();
    // The leading :: is needed: without it the name would mean this member function, which takes
    // no arguments.
    chosenSlots = ::ChooseStartSlots(in, startSlots);
}
