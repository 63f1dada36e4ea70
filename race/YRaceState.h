#pragma once
// YRaceState: the application state that runs one race, from the level
// load through the countdown and the race until the player leaves. The top
// loop builds it on its own stack, calls Run with the network session's
// state and destroys it afterwards; while it exists the session's
// currentRace points at it.
//
// Time bases: the race world integrates 1/150 s per step and 200 steps are
// due per wall-clock second; the race clock is stepCounter x 5 ms. A pass
// runs at most 26 steps; the steps still due are dropped (droppedSteps),
// never caught up, so the race clock falls behind wall time instead.
//
// One pass of the loop (Frame): the due events to HandleEvent, the clocks,
// then by run mode the fixed steps (StepLocal) or, while frozen (paused or
// an in-game screen open), only a frame; the network keepalive; a yield.
// Main thread only.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/YMatrix34.h"
#include "race/YCameraParamSet.h"
#include "race/YQuickRace.h"
#include "race/YRaceAi.h"
#include "render/YTextureTypes.h"
#include "scene/YLevel.h"
#include "state/YAppState.h"
#include "ui2d/YLoadCallback.h"
#include "vehicles/YCarControls.h"

namespace plat {
class EventScript;
}  // namespace plat

class YCar;
class YDefencePlaces;
class YLevelEntry;
class YLevelGroup;
struct YResultSet;
struct YNetPlayerInfo;
class YLoadingScreen;
class YNetSessionIf;
class YPlayerView;
class YRaceHost;
class YRaceSession;
class YRaceRulesBinding;
class YTextLabel;
class YView;
class YWeaponWorld;

/// Progress of the loaders, reported to the race state (second half: the
/// textures fill the second half of the bar).
class YRaceLoadObserver : public YProgressSink, public YLoadProgress {
public:
    ~YRaceLoadObserver() override = default;
    /// Non-zero: go on loading (the level loader's and the texture
    /// manager's report alike).
    int Report(const char* text, float fraction) override;

    class YRaceState* race = nullptr;
    int32_t secondHalf = 0;
};

/// The canvas's bank-load callback during the race's start: serves the
/// network (the session's datagrams and keepalive) while the banks load.
class YRaceNetworkDrain final : public YLoadCallback {
public:
    explicit YRaceNetworkDrain(class YRaceState& r) : race(r) {}
    int32_t Continue(uint32_t bytesDone, uint32_t bytesTotal) override;
    class YRaceState& race;
};

class YRaceState final : public YAppState {
public:
    // Run modes.
    static constexpr int32_t kRunServer = 0;
    static constexpr int32_t kRunClient = 3;
    static constexpr int32_t kRunLocal = 4;
    /// Steps a pass runs at most before it drops the rest.
    static constexpr int32_t kMaxStepsPerPass = 26;
    static constexpr uint32_t kNoVoice = 0xFFFFFFFFu;

    // Events of the race.
    static constexpr uint32_t kEvMusicEnded = 3009;
    static constexpr uint32_t kEvStartMusic = 3010;
    static constexpr uint32_t kEvHideBottom = 3015;
    static constexpr uint32_t kEvNetNotice = 3021;
    static constexpr uint32_t kEvMenuClosing = 3193;
    static constexpr uint32_t kEvLoaded = 3205;
    static constexpr uint32_t kEvRestart = 3210;
    static constexpr uint32_t kEvLeave = 3266;
    static constexpr uint32_t kEvJoinAsClient = 3269;
    static constexpr uint32_t kEvCautionClosed = 3274;
    static constexpr uint32_t kEvCount3 = 3279;
    static constexpr uint32_t kEvCount2 = 3280;
    static constexpr uint32_t kEvCount1 = 3281;
    static constexpr uint32_t kEvGo = 3282;
    static constexpr uint32_t kEvRaceOver = 3284;
    static constexpr uint32_t kEvResults = 3285;
    static constexpr uint32_t kEvRespawnCar = 3286;
    static constexpr uint32_t kEvLapsLeft = 3287;
    static constexpr uint32_t kEvFinished = 3288;
    static constexpr uint32_t kEvAllFinished = 3289;
    static constexpr uint32_t kEvRespawnItem = 3294;
    static constexpr uint32_t kEvStartedOn = 3295;
    static constexpr uint32_t kEvOpenMenu = 3520;
    static constexpr uint32_t kEvNetRaceOver = 3518;
    /// The in-game screens the race opens: the in-game menu and the
    /// end-of-race frame.
    static constexpr int32_t kInGameMenuPlane = 22;
    static constexpr int32_t kEndOfRacePlane = 6;
    static constexpr int32_t kLoadingPlane = 19;
    /// The ids a restart removes from the queue and the timed table.
    static constexpr uint32_t kRestartRemoves[18] = {154,  3047, 101,  3294, 3207, 3208, 3209, 3210, 3266,
                                                     3279, 3280, 3281, 3282, 3283, 3284, 3285, 3287, 3052};

    /// The race runs on the session and reaches the application through
    /// the session's host.
    explicit YRaceState(YRaceSession& session);
    ~YRaceState();

    // The application-state interface.
    int HandleCommand(int command) override { return OnMenuCommand(command); }
    int Enter() override;
    int Leave() override;
    int Render() override;

    /// Runs the race; mode is the network session's state (0 server, 1
    /// connecting, 2 idle, 3 client, 4 local). 0 when it could not start
    /// or its results file could not be written.
    int Run(int mode);
    /// One pass of the loop.
    void Frame();
    /// The fixed steps due by wall time (local game and server); 1.
    int StepLocal();
    /// The step shots due by now. With savedFrom empty the first is saved
    /// from the frame drawn here (true: the pass's frame was drawn); the
    /// others are copies of it, or of savedFrom, the file of the frame the
    /// pass saved already.
    bool TakeDueShots(const std::string& savedFrom);
    /// The race's event handler.
    void HandleEvent(const YEvent& e);

    void SetPaused(int32_t p);
    /// While paused: the timed events posted before the pause move on by
    /// the time since the last hold.
    void HoldTimedEvents();
    /// Some car of the race has finished it.
    bool RaceFinished() const;
    void Restart();
    void StartCountdown();
    void ResetRaceCounters();
    void OnRaceGo();
    void StartMusic();
    void StartAmbientSounds();
    void UpdateSound();
    void UpdateGauges();
    /// Every player view shows the text; until the views exist, the
    /// message bar shows it.
    void ShowMessageAll(int32_t style, const char* text, const char* text2, float scale);
    /// ShowMessage on the player views of the car with this race index (the
    /// message bar when there are no views).
    void ShowMessageTo(int32_t raceIndex, int32_t style, const char* text, float scale);
    void FadeHudAll(int32_t fadeIn, float seconds);
    void ShowBottomMessage(const char* text);
    void RespawnItem(int32_t kind, int32_t index);
    void RenderLevel();
    void Render2D();
    void DrawSplitDivider();

    // Set-up.
    int StartLevel();
    int LoadRace(int reload);
    int SelectLevelEntries();
    /// The progress to the log (no loading screen yet); frames run while
    /// loadWait is set. 1 while the user has not aborted.
    int ReportLoadProgress(const char* text, float fraction, int secondHalf);
    /// The "Caution!" box; the race keeps running behind it. Its first
    /// button posts 3274, the second (when asked for) 3266.
    void ShowCautionBox(const char* text, int twoButtons);
    int LoadLevel(int reload);
    int SetupRace();
    /// A car of the catalogue's car at a start slot (negative: on the 10 m
    /// grid beside the track); null when its model cannot be made.
    YCar* CreatePlayerCar(const char* driver, int32_t profileId, int32_t carIndex, int32_t variantIndex, int32_t slot);
    /// The level view of a car; a fixed camera behind and above the car's
    /// start pose.
    YView* CreatePlayerView(const char* driver, YCar* car, const int32_t rect[4], uint32_t sessionId, float scale);
    void ChooseStartSlots();
    /// The viewport of local player 0 or 1 by the play type and split
    /// layout (divisions truncated).
    /// The weather's drops for the level environment (rain, snow or none).
    void SetupWeather();
    void SplitViewport(int32_t player, int32_t out[4]) const;
    /// The start slot of the n-th car made: a chosen one, or -1, -2, ...
    /// beyond them.
    int32_t SlotFor(int32_t car) const;
    /// The start pose of a slot: a start point (turned to face the race),
    /// or the 10 m grid beside the track for a negative slot.
    void PlaceCar(YMatrix34& m, int32_t slot);
    /// The position's height onto the level below it (from 1000 above).
    void DropToGround(float p[3]);
    /// The cars of a network race, one per player record; the own
    /// computer's get the views and the human controls. 0 when a car
    /// cannot be made.
    int CreateNetworkRaceCars(std::vector<YNetPlayerInfo*>& players, uint32_t ownSession);
    /// Cars for players that joined a race in progress (when any player
    /// has a car already): network-driven.
    void CreateNetworkPlayerCars(std::vector<YNetPlayerInfo*>& players);
    /// The message-bar text (tests).
    const char* BottomText() const;
    bool BottomShown() const;

    uint32_t raceStartMs = 0;
    /// The application's services, and the race's objects.
    YRaceHost& host;
    YRaceSession& session;
    int32_t stepCounter = 0;
    int32_t goStep = 0;
    int32_t droppedSteps = 0;
    int32_t messageBoxOpen = 0;
    int32_t paused = 0;
    uint32_t pauseStartMs = 0;
    uint32_t pauseHeldMs = 0;  ///< wall-clock ms up to which the timed events were held
    uint32_t pauseSerial = 0;  ///< the event queue's serial at the pause: earlier posts are held
    float lastFrozenClock = 0.0f;
    uint32_t lastInputSendMs = 0;
    int32_t levelIndex = 0;
    int32_t variantIndex = 0;
    /// The result set of (mission, level, variant) being raced (the roster
    /// owns it) and its records' checkpoint times, in ranking order.
    YResultSet* resultSet = nullptr;
    std::vector<std::vector<float>> storedCheckTimes;
    YLevelGroup* levelEntry = nullptr;
    YLevelEntry* variantEntry = nullptr;
    const char* levelSection = nullptr;
    const char* variantSection = nullptr;
    /// The loading screen while one is open (the menus' frame).
    YLoadingScreen* loadingScreen = nullptr;
    /// 0 while an in-game frame covers the level.
    int32_t levelRendering = 1;
    YRaceLoadObserver textureProgress;
    YRaceLoadObserver levelProgress;
    int32_t loading = 0;
    int32_t abortLoading = 0;
    int32_t loadWait = 0;
    int32_t startSlots[4] = {0, 1, 2, 3};
    /// How many of startSlots the last choice filled.
    int32_t chosenSlots = 0;
    /// The race world's current view (the network race's own player).
    int32_t currentView = 0;
    int32_t runMode = kRunLocal;
    uint32_t lastPositionRequestMs = 0;
    /// Client: the server's car-state answers read, the first's and the
    /// last's time.
    int32_t positionAnswers = 0;
    uint32_t firstAnswerMs = 0;
    uint32_t lastAnswerMs = 0;
    int32_t fontMain = 320;
    int32_t fontSmall = 321;
    float lastGaugeClock = 0.0f;
    uint32_t ambientVoice[2] = {kNoVoice, kNoVoice};
    int32_t fadeIn = 0;
    float fadeStartClock = 0.0f;
    YTextLabel* messageLine = nullptr;
    int32_t nextTrack = 0;
    /// The next track's draw has a generator of its own: a track ends on the
    /// sound device's time, and a draw from the shared generator then would
    /// change the race that follows.
    uint32_t musicRand = 0;
    /// A further step counter the restart clears with the others.
    int32_t extraSteps = 0;
    /// Steps a quick race runs before it ends (0: no limit).
    int64_t quitAfterSteps = 0;
    /// Set when the results were handed over but their file could not be
    /// written: the run does not end as a success.
    int32_t resultsUnwritten = 0;
    int64_t totalSteps = 0;
    /// A screenshot file saved from the last frame of a race that ends
    /// after quitAfterSteps (empty: none).
    std::string shotAtEnd;
    /// Frames saved on the way (-shot FILE@STEP), earliest first: each is
    /// the first frame the race draws anyway once its step has been run.
    std::vector<YRaceShot> shots;
    size_t nextShot = 0;
    /// Seconds after GO from which the computer drives every car (< 0: never).
    float autopilotAfter = -1.0f;
    /// The computer drivers of the race (made at level load).
    std::unique_ptr<YRaceAi> raceAi;

    // The network race (YRaceState_net.cpp). The race reaches the session
    // only through net, the race session's unless a caller sets another.

    /// Client: this computer's cars' control records to the server, when
    /// one changed or 100 ms after the last send (so that a lost key-up
    /// does not leave a car driving).
    void SampleLocalInput();
    /// Client hook: SampleLocalInput at most every 10 ms once the session's
    /// play state is above 2.
    void SendInputIfDue();
    /// Server hook: new peers, the level update, up to 10 client packets.
    void PumpNetwork();
    /// Server: a client's control record for the car of (session id, local
    /// index), read through the car's controls before its next step; a
    /// record whose client step is not newer than the car's last, or that
    /// does not unpack, is dropped. False when dropped.
    bool ApplyClientControls(uint32_t sessionId, int32_t localIndex, int32_t clientStep, const uint8_t* record,
                             size_t size);
    /// Server: a client asked for the car states; answered at once unless
    /// it was answered at this step already (then after the next step).
    void OnPositionRequest(uint32_t clientSessionId, int32_t value);
    /// Server: the position block of every player's car to one client.
    void SendServerPositions(int32_t a, uint32_t clientSessionId, int32_t b);
    /// Server: the pose records of the moving bodies (neither cars nor
    /// views) that fit the block, nearest the client's car first; nothing
    /// is sent when no body wrote one.
    void SendNodePoses(uint32_t clientSessionId);
    struct PoseCandidate {
        float distance;
        const class YRigidBody* body;
    };
    std::vector<PoseCandidate> poseOrder;
    /// The client's step loop; 1.
    int StepNetworkClient();
    /// Client: reads the server's packets (at most 20), stores the cars'
    /// snapshots; true when a position answer arrived. target falls by the
    /// server's dropped steps beyond ours.
    bool ReadServerPackets(int32_t& target);
    /// A network race logs every car's place (by session id and local
    /// index) at this step, and a client the answers it read.
    void LogNetworkCars(const char* when) const;
    /// Every kNetLogSteps steps after GO, LogNetworkCars.
    void LogNetworkCarsEvery() const;
    static constexpr int32_t kNetLogSteps = 1000;
    /// Client: every car's shown state from its snapshots at this step.
    void ApplySnapshots();
    /// After a network game's level loaded: tells the peers (game state 3)
    /// and runs frames until the game's play state is 3 or more (a server
    /// also waits for a client), the user aborts or the run ends.
    void WaitForPeersLoaded();

    YNetSessionIf* net = nullptr;
    /// What the server tracks of each client's position requests.
    struct ClientPositions {
        uint32_t sessionId = 0;
        int32_t lastSentStep = -1;
        int32_t pending = 0;
        int32_t values[2] = {};
    };
    std::vector<ClientPositions> clientPositions;
    /// The controls of a car driven from a client (server) or another
    /// computer (client): the last record received and its client step.
    struct NetworkCar final : YCarController {
        void Fill(YCarControls& out) override { out = record; }
        YCar* car = nullptr;
        YCarControls record;
        int32_t lastStep = 0;
        bool haveStep = false;
    };
    std::vector<std::unique_ptr<NetworkCar>> networkCars;
    /// Client: the records last sent per local slot, and when.
    YCarControls sentControls[2];
    uint32_t lastKeySendMs = 0;
    std::vector<uint8_t> positionBlock;

    /// The level view of player 0 (the fixed camera), or null.
    YView* view = nullptr;
    /// The race sounds' fade factor (1 while no in-game screen is open).
    float raceSoundFade = 1.0f;
    /// The track StartMusic chose last.
    int32_t lastTrack = -1;
    /// The race rules and their services.
    std::unique_ptr<YRaceRulesBinding> rules;

    // Weapons, rescue points, sounds, load progress and the input script
    // (YRaceState_world.cpp).

    /// Before the level file loads: the race's weapon services over the
    /// race world and the defences the level's places get, from the
    /// current mission.
    void CreateWeapons();
    /// A car made for the race gets its weapons.
    void ArmCar(YCar& car);
    /// After the cars: the projectile pools, the defences' step counter,
    /// the rescue points of this level.
    void FinishWorld();
    /// The progress observers handed to the texture manager and the level
    /// loader (no loading screen opens until the in-game screens come: the
    /// progress goes to the log).
    void OpenLoadingScreen();
    /// The observers taken back.
    void CloseLoadProgress();
    /// The last progress logged, in tenths (-1: none yet).
    int32_t loggedProgress = -1;
    /// Sets the ambient voices' volumes from the race clock and the fade.
    void UpdateAmbientVolumes(float factor);
    /// The sound an ambient slot of this type plays: 99 + type for types
    /// 1..21 (truncated), else -1.
    static int32_t AmbientSoundId(float type);
    /// An ambient voice's volume at race time t (seconds): between min and
    /// max on two sine waves of periods 2 pi time0 and 2 pi time1 (a time
    /// of 0 holds its wave at 0), times the fade factor.
    static float AmbientVolume(float max, float min, float time0, float time1, float t, float factor);

    /// "-events FILE": the input script fed before each pass (false with
    /// a log line when it cannot be read).
    bool StartScript();
    void FeedScript();

    plat::EventScript* script = nullptr;  ///< the application's
    std::unique_ptr<YWeaponWorld> weapons;
    std::unique_ptr<YDefencePlaces> defencePlaces;

private:
    bool CreateNetworkCar(YNetPlayerInfo& record, int32_t index, bool own);

    bool m_entered = false;
    std::vector<YView*> m_views;          ///< the player views' level views, in creation order
    std::vector<YMatrix34> m_startPoses;  ///< the cars' start poses, in creation order
};
