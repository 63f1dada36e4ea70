#pragma once
// YPlayerView (entity type 3): what one local player sees. A camera view of
// the level that follows the player's car, the cockpit for the inside
// cameras, the head-up display drawn over the camera's viewport, the centred
// messages and panels, and the damage-zone warning sound. The race set-up
// makes one per local player and adds it to the race world, which steps it
// with its other entities and deletes it at the end of the race.
//
// A secondary view builds no display, shows no messages, plays no sound and
// never changes the car's or the cockpit's visibility; the race set-up makes
// primary views only. Main thread only.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/YMath.h"
#include "core/YMatrix34.h"
#include "scene/YViewOwner.h"
#include "vehicles/YCarViewLink.h"
#include "vehicles/YEntity.h"
#include "vehicles/YHumanController.h"

class YAnimSprite;
class YAnimSpriteItem;
class YCaptionLabel;
class YDialGauge;
class YGradientBox;
class YNumberLabel;
class YRichTextBox;
struct YRect;
class YRaceCompass;
class YRaceHost;
class YRaceSession;
class YSpriteGroup;
class YTextLabel;
class YTimeLabel;
class YCar;
class YCameraParamSets;
struct YCameraParamSet;
class YSceneNode;
class YView;

/// The angles (a about x, b about y, c about z) from which
/// YMatrix34::RotationFromEuler rebuilds r's rotation.
void MatrixToAngles(const YMatrix34& r, float out[3]);

/// The display's widgets (owned through the top-level items: the two
/// messages, the main item over the root group, the panel and the tutor
/// item); null where the display did not build one.
struct YHudWidgets {
    YAnimSpriteItem* message[2] = {};
    YAnimSpriteItem* messageInner[2] = {};
    YCaptionLabel* messageCaption[2] = {};
    YAnimSpriteItem* main = nullptr;
    YAnimSpriteItem* panel = nullptr;
    YAnimSpriteItem* tutor = nullptr;
    YSpriteGroup* root = nullptr;
    YAnimSprite* compass = nullptr;
    YDialGauge* dial = nullptr;
    YSpriteGroup* cluster = nullptr;
    YSpriteGroup* info = nullptr;
    YSpriteGroup* infoGroup = nullptr;
    YTimeLabel* infoTime = nullptr;
    YTextLabel* infoText = nullptr;
    YSpriteGroup* times = nullptr;
    YSpriteGroup* counters = nullptr;
    YAnimSpriteItem* needle = nullptr;
    YAnimSpriteItem* revBar = nullptr;
    YAnimSpriteItem* turboBar = nullptr;
    YAnimSpriteItem* healthBar = nullptr;
    YTextLabel* weaponName = nullptr;
    YTextLabel* ammoCount = nullptr;
    YTextLabel* turboPercent = nullptr;
    YTextLabel* healthPercent = nullptr;
    YTextLabel* gear = nullptr;
    YTimeLabel* time1 = nullptr;
    YTimeLabel* time2 = nullptr;
    YTimeLabel* bestLap = nullptr;
    YTimeLabel* bestTotal = nullptr;
    YCaptionLabel* place = nullptr;
    YCaptionLabel* placeTotal = nullptr;
    /// The counters panel's four reusable slots (their roles by game mode).
    YCaptionLabel* slot[4] = {};

    // The target distance, the combat counters and the last-check split.
    YCaptionLabel* distance = nullptr;
    YAnimSpriteItem* distanceItem = nullptr;
    YCaptionLabel* carsDestroyed = nullptr;
    YCaptionLabel* carsLeft = nullptr;
    YCaptionLabel* launchersDestroyed = nullptr;
    YCaptionLabel* launchersLeft = nullptr;
    YTimeLabel* lastCheck = nullptr;
    /// Points, best jump, then the 13 jump-list points (the text panel's).
    static constexpr int kPointLabels = 15;
    YNumberLabel* points[kPointLabels] = {};
    /// The demolition points (the counters panel's, outside jump missions).
    YNumberLabel* demolitionPoints = nullptr;
    // The text panel (wrapped by panel) and the tutor panel (wrapped by
    // tutorInner, itself wrapped by tutor).
    YSpriteGroup* panelGroup = nullptr;
    YGradientBox* panelBox = nullptr;
    YRichTextBox* panelText = nullptr;
    YSpriteGroup* tutorGroup = nullptr;
    YAnimSpriteItem* tutorInner = nullptr;
    YGradientBox* tutorBox = nullptr;
    YRichTextBox* tutorText = nullptr;
    /// The arena's opponent markers: group, arrow item, distance caption
    /// and its item.
    struct Marker {
        YSpriteGroup* group = nullptr;
        YAnimSpriteItem* arrow = nullptr;
        YCaptionLabel* caption = nullptr;
        YAnimSpriteItem* captionItem = nullptr;
    };
    static constexpr int kMarkers = 3;
    Marker markers[kMarkers];
};

class YPlayerView : public YEntity, public YViewOwner, public YCarViewLink {
public:
    static constexpr int32_t kTypeId = 3;
    /// The camera that SwitchCamera (1) picks: the first chase camera.
    static constexpr int32_t kFirstChaseCamera = 10;

    YPlayerView(YRaceSession& session, int32_t secondary);
    ~YPlayerView() override;

    // The entity interface.
    bool IsKindOf(int32_t type) const override { return type == kTypeId; }
    int32_t TypeId() const override { return kTypeId; }
    void Update(int32_t step, int32_t first, int32_t last, int32_t mode) override;
    void UpdateVisual() override;
    bool IsReady() const override { return view && car; }
    void GetPoseMatrix(YMatrix34& out) const override { out = cameraMatrix; }
    /// The damage-zone sound of DAMAGE_SOUND_TYPE (1..7), when its volume
    /// is not 0.
    void RegisterSounds() override;
    void UpdateSound(const YMatrix34& listener) override;
    /// Sound ids 277-280 and 285-287 of types 1..7; -1 for any other.
    static int32_t ZoneSoundId(float type);
    void SetPoseMatrix(const YMatrix34& m) override;
    /// The base part and 100 bytes of camera state (a fixed size).
    size_t NetStateSize() const override;
    void WriteNetState(uint8_t*& cursor) const override;
    /// Refuses (nothing changed) a short state, a non-finite float or a
    /// camera or version out of range.
    bool ReadNetState(const uint8_t*& cursor, size_t& left) override;

    // Set-up, in this order.
    void SetView(YView* v);
    void SetTargetCar(YCar* c);
    void SetCockpit(YSceneNode* n);

    // Camera control.
    int SwitchCamera(int how) override;
    void SetControlFlag(int held) override { reverseHeld = held; }
    /// The camera's name as a message; a partner view on the same car
    /// draws by this view's camera.
    void ShowCameraName() override;
    /// Versions 0..3 of the display.
    void CycleHudVersion() override;
    /// The car goes away first: no pointer to it is kept.
    void ForgetCar() override { car = nullptr; }
    /// Shows the display items of the current version.
    void ApplyHudVersion();
    void SetInsideView(int value) override;
    YSceneNode* FollowedCarNode() override;
    /// The keyboard and mouse flight of cameras 0 and 1, once a step for
    /// the current view: Numpad 4/6 sideways, 8/2 along the view, -/+ up
    /// and down, Numpad 0 held slow, Numpad 5 held fast; the queued
    /// pointer moves turn it.
    void FreeCamera();
    /// The race set-up's models: the direction arrow "mm_arrow" as the
    /// camera view's overlay (not in jump or arena races) and the car's
    /// cockpit model (its "inside" name with the car's variant).
    void LoadViewModels();
    /// The soft limits of the current camera set (distance; heading and
    /// pitch in degrees).
    float ClampDistance(float d) const;
    void ClampAngles(float& heading, float& pitch) const;
    /// The chase camera's turn toward a target at local (car frame)
    /// coordinates: full up to 20 units, none from 60 on; radians.
    static float TargetTurn(const float local[3], float limitDeg);
    /// The current camera set (the defaults without sets).
    const YCameraParamSet& CameraSet() const;
    int32_t CameraCount() const;

    // The camera view's questions.
    bool IsSpecialCamera() override { return camera >= 4 && camera <= 9; }
    bool IsMirrorView() override { return false; }
    int CurrentCamera() override { return camera; }
    bool SharesFirstCamera() override { return camera == 4; }
    bool ZoomsWithFieldOfView() override { return camera >= 6 && camera <= 9; }
    bool LooksBack() override { return reverseHeld != 0; }
    bool PartnerRearViewShow(int*) override { return false; }
    /// From the car to its current target (the display refresh keeps it).
    void TargetDirection(float out[3]) override;
    float FlashAmount() override { return flashAmount; }

    // Display. Style 0 pop, 1 blink, 2 quick, 3 stay; colour mode 0 white,
    // 1 red.
    void ShowMessage(int style, int colourMode, const char* text, const char* text2, float scale);
    void FadeHud(int fadeIn, float seconds);
    void ShowTargetArrow(int show);
    void ShowFailed();
    void HideFailed();
    void ShowPanelText(const char* text, float seconds);
    void ShowTutor(const char* text, float seconds);
    /// At most 15 values: points, best jump, then the 13 jump-list points.
    void SetJumpNumbers(const int32_t values[], int count);
    void UpdateBestTotal(float time);
    void UpdateBestLap(float time);
    void UpdateBestCheckCount(int laps, int checks);
    /// The points label (the demolition points, else the jump points).
    void ShowPoints(int32_t value);
    /// Draws the display over the camera's viewport; origin gets the
    /// viewport corner plus the shake offset ((0, 0) without a camera view).
    void DrawHud(float origin[2]);

    // The head-up display.
    void CreateHud();
    /// The per-frame refresh; dt in race-clock seconds.
    void UpdateHud(float dt);
    /// The short info line ("text detail"), fading in and blinking for 5 s;
    /// not in split screen.
    void ShowInfo(const char* text, const char* detail);
    /// The layout frame: width, height, scale and message scale.
    void HudFrame(float& w, float& h, float& s, float& s2) const;
    /// The needle item's angle (radians) for a displayed speed.
    static float NeedleAngle(float speed, float scaleAt, float gamma, float scale, bool american);
    static std::string GearText(int32_t gear, int32_t direction);
    static int32_t HealthPercent(float damage, int32_t raceState, bool client);
    /// The message scale after the width limit (780; 390 and halved when
    /// narrow).
    static float FitMessageScale(float widest, float scale, bool narrow);
    /// The horizontal field of view a camera view of w x h pixels gets for
    /// the view angle: the angle itself up to 4:3; a wider viewport keeps
    /// the vertical angle of a 4:3 one (else a horizontal split screen
    /// sees so little up and down that the car drops out below).
    static float ViewportFov(float angle, int32_t w, int32_t h);
    /// The 800 x 600 layout space onto the screen (halved for a screen
    /// more than twice as wide as high, or higher than wide).
    static void HudScale(const int32_t screen[4], float& sx, float& sy);
    /// The tutor panel, for a race with tutor hints (once; primary views).
    void CreateTutorPanel();
    /// The weapon's ammunition kind (0..4) and its display name for count c.
    static int32_t AmmoKindOfWeapon(int32_t weapon);
    static const char* AmmoName(int32_t kind, int32_t count);
    /// The split's reference at checkpoint n - 1: the smallest non-zero time
    /// there among the stored lists that reach it; 0 for none (n < 1, n
    /// beyond the 400 stored times, or no list reaching it).
    /// A primary view's best values from the race's result set (a
    /// mission race): the shortest best lap, the most checkpoints, the
    /// best record's total time; and its stored checkpoint times.
    void ReadBestValues();
    static float BestSplit(const std::vector<std::vector<float>>* stored, int32_t n);
    /// The flicker's root alpha (0..0.6) at application time t.
    static float FlickerAlpha(const YEffectWave& f, float t);

    // Aliases under the car code's names.
    void SetHudBlink(int fadeIn, float seconds) { FadeHud(fadeIn, seconds); }
    void ShowCarNode(int show) { ShowTargetArrow(show); }

    /// The last text a display operation was given (tests and the log).
    const std::string& LastText() const { return m_lastText; }

    YRaceHost& host;
    YRaceSession& session;
    int32_t sessionId = -1;
    YCar* car = nullptr;
    YView* view = nullptr;
    YSceneNode* cockpit = nullptr;
    YSceneNode* wheelNode = nullptr;
    YSceneNode* handNode = nullptr;
    float handShift = 0.0f;
    YMatrix34 wheelRest;
    YMatrix34 handRest;
    int32_t camera = kFirstChaseCamera;
    int32_t reverseHeld = 0;
    int32_t secondary = 0;
    YMatrix34 rearMatrix;
    YMatrix34 cameraMatrix;
    float camVelocity[3] = {0, 0, 0};
    float camAccel[3] = {0, 0, 0};
    float spareVector[3] = {0, 0, 0};
    int32_t hudVersion = 0;
    float bestLapTime = -1.0f;
    float bestTotalTime = -1.0f;
    int32_t bestCheckCount = 0;
    int32_t lastCheckCount = -1;
    float hudFlicker = 0.0f;
    YEffectWave hudFlickerState{};
    /// From the car to its current target (the display's refresh).
    float targetOffset[3] = {0, 0, 0};
    /// The race's stored results' checkpoint times, for the last-check
    /// split (not owned; null: none, the split shows dashes).
    const std::vector<std::vector<float>>* storedCheckTimes = nullptr;
    float zoneLevel = 0.0f;
    static constexpr uint32_t kNoVoice = 0xFFFFFFFFu;
    /// The warning's voice; its low half is the sound id it plays.
    uint32_t zoneVoice = kNoVoice;
    float camShake[3] = {0, 0, 0};
    float hudShake[3] = {0, 0, 0};
    float camShakeVel[3] = {0, 0, 0};
    float hudShakeVel[3] = {0, 0, 0};
    int32_t renderingThis = 1;
    float dirWeight = 1.0f;
    float rotCar = 1.0f;
    float rotCam = 1.0f;
    float rotTarget = 0.0f;
    float viewAngle = 60.0f;
    /// The screen flash: the renderer's tint while this view is drawn.
    float flashAmount = 0.0f;
    float zoomRatio = 1.0f;
    float zoomRatioInv = 1.0f;
    float tilt[2] = {0, 0};
    float tiltFB[2] = {0, 0};
    float rearTiltLR = 0.0f, rearTiltFB = 0.0f;
    float rigidTiltLR = 0.0f, rigidTiltFB = 0.0f;
    YHudWidgets hud;

    /// The camera parameter sets (not owned; null: the defaults, 20 cameras).
    const YCameraParamSets* cameras = nullptr;
    /// The controller that fills the car's controls (a human player's).
    std::unique_ptr<YHumanController> control;
    /// The car's own show flag (its model visible when not inside).
    bool carShown = true;

private:
    void LogDisplay(const char* op, int style, const char* text);
    void DeleteHud();
    // The display's parts and refresh steps (YPlayerView_panels.cpp).
    void CreateTextPanel(float split);
    void CreateMarkers(int32_t opponents, float w, float h);
    void RefreshCounters();
    void RefreshAmmo();
    void RefreshLastCheck();
    void RefreshMarkers();
    void RefreshTarget();
    /// The panel's track over seconds, its text laid out and the box fitted.
    static void FillPanel(YSpriteGroup* group, YRichTextBox* text, YGradientBox* box, const char* s, float seconds,
                          bool fullWidth, YRect* bounds);
    void SetMessageTrack(YAnimSprite* item, int style, float green, float s, bool two);
    void RefreshInsideView();
    void FlyFreeCamera();
    float SteerValue() const;
    void PlaceCockpit(const YMatrix34& m);
    void PlaceRearCamera();
    void PlaceRigidCamera();
    /// false: the car has no horizontal heading; the update ends.
    bool ChaseCamera();
    void Zoom();
    void SmoothRotation(const YMatrix34& target, float inertia);
    void RigidPlacement(const float R[9], const float c[3], int32_t base, float& sLR, float& sFB, bool rear,
                        YMatrix34& inOut) const;
    /// The car's current target (world); false without one.
    bool CarTarget(float out[3]) const
    {
        (void)out;
        return false;
    }

    std::string m_lastText;
    std::unique_ptr<YRaceCompass> m_compass;  ///< the compass's view of the race
};
