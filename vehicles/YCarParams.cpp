/*
 * Holds the catalogue of car parameters, the code that fills a block of floats from it and the
 * code that brings such a block back within bounds. Small constexpr builders make the rows of
 * kTable, each tying a block index to a key, a range and a default, and the name lists give the
 * choice rows their options. SetDefaults writes the defaults into a block; Sanitize repairs a
 * block in place, first value by value from the same rows, then by rules that tie several values
 * together. That order matters, because the later rules compare values which the row pass has
 * already made finite.
 */
#include "vehicles/YCarParams.h"

#include <algorithm>
#include <cmath>

#include "audio/YCollisionSounds.h"

namespace {

// Common base of the builders for rows that own a value: they differ in the kind they pass, and
// Names also in its fixed lower end and its list. Being constexpr, the chain can be worked out at
// compile time, so the table needs no start-up code to fill it. min, max and def are three floats
// side by side, so swapping two of them still compiles. BRAKE_SPEED passes 0.1, 10 and 1, which
// reads as a range from 0.1 to 10 with 1 as the default.
constexpr YParamDesc Row(int32_t kind, int32_t id, const char* key, float min, float max, float def, int32_t sel,
                         const char* const* names = nullptr)
{
    // The braces fill YParamDesc by position, so this order has to follow the order of its fields
    // exactly. names stands before sel here although it is the last parameter of Row, where it can
    // be left out. The two -1 mean that no neighbour is linked, the same value that Linked rows
    // pass for an open end; it can't clash with a real id, because ids index the block from 0 up.
    return {kind, id, key, "", min, max, def, -1, -1, names, sel};
}
// Row for a value that may take any fraction within its range. Sanitize clamps such a value but
// rounds nothing, so 0.123 for SUSP_COL_FRONT, whose range is 0 to 10, comes through unchanged,
// while 12 becomes 10.
constexpr YParamDesc Float(int32_t id, const char* key, float min, float max, float def, int32_t sel)
{
    // The list of names is left at nullptr here, as it is in Int and Switch; only rows made by
    // Names carry one.
    return Row(kParamFloat, id, key, min, max, def, sel);
}
// Row for a whole number, such as a count of gears or rounds. The range is still given in floats
// because the block stores nothing else, and the kind is the only mark that the value is meant to
// be whole. Sanitize turns a GEAR_FRONT of 9 into 7, the top of its range, but leaves 4.6 as 4.6,
// so turning it into an integer is left to the code that reads it.
constexpr YParamDesc Int(int32_t id, const char* key, float min, float max, float def, int32_t sel)
{
    return Row(kParamInt, id, key, min, max, def, sel);
}
// Row for an on/off value, kept as 0 or 1 in a float. The four rows built with it pass the range 0
// to 1, so Sanitize makes 5 into 1 and -2 into 0. A value in between, such as 0.5, stays as it is,
// and a test for exactly 1 and a test for not 0 would then disagree about it.
constexpr YParamDesc Switch(int32_t id, const char* key, float min, float max, float def, int32_t sel)
{
    return Row(kParamFlag, id, key, min, max, def, sel);
}
// Row for a choice from a list, where the stored float is an index into names. The lower end is
// fixed at 0, the first entry, and max is given as the number of names, one more than the last
// index: kReactTypeNames has three names and its row passes 3. Nothing ties the two together, so a
// longer list means a new max in each row that uses it.
constexpr YParamDesc Names(int32_t id, const char* key, float max, float def, const char* const* names, int32_t sel)
{
    // Row takes the list last, as its optional parameter, so names and sel trade places between
    // this function's parameters and the call.
    return Row(kParamChoice, id, key, 0.0f, max, def, sel, names);
}
// Adds ordering ties to a finished row. lower is the id of the value that bounds this one from
// below, upper the id of the one that bounds it from above, and -1 leaves a side open.
// GEAR_FRONT_2_RATIO has gear 3 as lower and gear 1 as upper, which its defaults respect: 1.8,
// 2.6, 4.4. Sanitize doesn't read these links; it has its own rules for wheel travel, engine
// speeds and forward ratios, so a new tie that must hold in every block needs a rule there too.
constexpr YParamDesc Linked(YParamDesc d, int32_t lower, int32_t upper)
{
    // The link is an id and not a number, so the row doesn't have to change when the neighbour's
    // default or current value does. The row's own min and max stay in place beside it.
    d.lowerLink = lower;
    // A tie is entered per row, so a pair that should bind from either side has to be written
    // twice: GEAR_AUTO_UP names GEAR_AUTO_DOWN as its lower link, and GEAR_AUTO_DOWN names
    // GEAR_AUTO_UP as its upper one.
    d.upperLink = upper;
    // d came in by value, so this hands back a changed copy. That is what lets Linked wrap a call
    // of Float directly inside the table's initialiser.
    return d;
}
// Row that only titles a section: the title sits where other rows have their key, and the rows
// after it belong to it up to the next Header. Its id is -1 because it owns no value in the block.
// A loop over the table that indexes a block by id must therefore test the kind first, or it would
// touch the float in front of the block.
constexpr YParamDesc Header(const char* title) { return {kParamHeader, -1, title, "", 0, 0, 0, -1, -1, nullptr, 0}; }

}  // namespace

namespace carp {

// Options of SUSP_REACT_TYPE. As in all these lists, the position of a name is the value stored in
// the block, so 1, the row's default, is "Linear". Reordering the names or putting a new one in
// the middle would silently change what existing values and the defaults in the table mean; a new
// name belongs at the end, before the nullptr that closes the list.
const char* const kReactTypeNames[] = {"Instant", "Linear", "Adaptively", nullptr};
// Options of WHEEL_TRACK_TYPE, whose default 0 picks "Standard". The row's max of 2 is the count
// of the names without the closing nullptr.
const char* const kTrackTypeNames[] = {"Standard", "Instant", nullptr};
// Shared by four rows: SOUND_GEAR_TYPE, SOUND_GEAR_MIN_TYPE, SOUND_GEAR_MAX_TYPE and
// SOUND_TURBO_REPLACE_TYPE. With "NONE" at position 0, the number in a name equals its index, so
// the turbo row's default of 55 is ENGINE_55 and the main gear sound's default of 1 is ENGINE_1.
// The list has 57 names, "NONE" and 56 engines, and each of the four rows passes 57 as its max, so
// a longer list has to be followed up in all of them.
const char* const kEngineSoundNames[] = {
    "NONE",      "ENGINE_1",  "ENGINE_2",  "ENGINE_3",  "ENGINE_4",  "ENGINE_5",  "ENGINE_6",  "ENGINE_7",  "ENGINE_8",
    "ENGINE_9",  "ENGINE_10", "ENGINE_11", "ENGINE_12", "ENGINE_13", "ENGINE_14", "ENGINE_15", "ENGINE_16", "ENGINE_17",
    "ENGINE_18", "ENGINE_19", "ENGINE_20", "ENGINE_21", "ENGINE_22", "ENGINE_23", "ENGINE_24", "ENGINE_25", "ENGINE_26",
    "ENGINE_27", "ENGINE_28", "ENGINE_29", "ENGINE_30", "ENGINE_31", "ENGINE_32", "ENGINE_33", "ENGINE_34", "ENGINE_35",
    "ENGINE_36", "ENGINE_37", "ENGINE_38", "ENGINE_39", "ENGINE_40", "ENGINE_41", "ENGINE_42", "ENGINE_43", "ENGINE_44",
    "ENGINE_45", "ENGINE_46", "ENGINE_47", "ENGINE_48", "ENGINE_49", "ENGINE_50", "ENGINE_51", "ENGINE_52", "ENGINE_53",
    "ENGINE_54", "ENGINE_55", "ENGINE_56", nullptr,
};
// Options of SOUND_GEAR_CHANGE_TYPE: four names, so the row's max is 4, and its default 1 is
// GEAR1. Index 0 is "NONE", as it is in the other sound lists here.
const char* const kGearChangeSoundNames[] = {"NONE", "GEAR1", "GEAR2", "GEAR3", nullptr};
// Options of SOUND_TURBO_MODE, with "NONE" as the default. The mode is kept apart from the sounds
// themselves: the rows for the replacing, the layered and the starting sound each hold their own
// index into their own list, so changing the mode leaves those three choices as they were.
const char* const kTurboModeNames[] = {"NONE", "REPLACE", "LAYER", "START", "START + REPLACE", nullptr};
// Options of SOUND_TURBO_LAYER_TYPE. Four names give the row its max of 4; the default 0 is
// "NONE".
const char* const kTurboLayerNames[] = {"NONE", "TURBO_LAYER_1", "TURBO_LAYER_2", "TURBO_LAYER_3", nullptr};
// Options of SOUND_TURBO_START_TYPE. Three names give the row its max of 3; the default 0 is
// "NONE".
const char* const kTurboStartNames[] = {"NONE", "TURBO_START_1", "TURBO_START_2", nullptr};
// Shared by SOUND_STABILIZE_TYPE and the two SOUND_ELECTRO_TYPE rows, each with a max of 8 for the
// eight names. Their defaults 1, 2 and 3 pick ELEC_1, ELEC_2 and ELEC_3, so the three effects
// start out with different sounds.
const char* const kElectricSoundNames[] = {"NONE",   "ELEC_1", "ELEC_2", "ELEC_3", "ELEC_4",
                                           "ELEC_5", "ELEC_6", "ELEC_7", nullptr};
// Sound ids 308-311, then 264-276.
const char* const kPickSoundNames[] = {
    "NONE",         "MINE_OUT_1",   "MINE_OUT_2",   "MINE_OUT_3",   "MINE_OUT_4", "PICK_1", "PICK_2",
    "PICK_3",       "PICK_4",       "PICK_5",       "PICK_6",       "PICK_7",     "PICK_8", "PICK_9",
    "CHECKPOINT_1", "CHECKPOINT_2", "CHECKPOINT_3", "CHECKPOINT_4", nullptr,
};
// Sound ids 288-295, 308-314.
const char* const kFireSoundNames[] = {
    "NONE",        "EXPLOSION_1", "EXPLOSION_2", "EXPLOSION_3", "EXPLOSION_4", "EXPLOSION_5",
    "EXPLOSION_6", "EXPLOSION_7", "EXPLOSION_8", "MINE_OUT_1",  "MINE_OUT_2",  "MINE_OUT_3",
    "MINE_OUT_4",  "ROCKET_1",    "ROCKET_2",    "ROCKET_3",    nullptr,
};
// Options of SOUND_RATTLE_TYPE. Three names give the row its max of 3, and the default 1 is
// METAL_RATTLE.
const char* const kRattleNames[] = {"NONE", "METAL_RATTLE", "SUSPENSIONRATTLE", nullptr};

// The table. The rows whose kind, range, default and section the design
// fixes (the mass centre, steering maxima and rates, DIFF_RATIO, the
// automatic gear thresholds, GEAR_BACK/GEAR_FRONT, the first forward ratio,
// the engine speeds and torques, BRAKE_SPEED, CLUTCH_NEUTRAL_ON and
// CLUTCH_OFF, GUN_MAX, mass and inertia, DAMAGE_AMOUNT, the turbo, the body
// elasticity, INV_TIME, SOUND_GEAR_CHANGE_DELAY, SOUND_TURBO_REPLACE_TYPE,
// SOUND_COLLISION_A_TYPE, SHADOW_CLIP_MIN) are given as fixed. The others
// were chosen once for a mid-size car that stands and drives stably:
// - suspension: SUSP_STIFF 0.65 (0.25 or less sits the car on its stops),
//   SUSP_RES_UP/DOWN 0.35, SUSP_REACT_TYPE 1 "Linear" at speed 3,
//   SUSP_COL 0.2 with MAGIC_COL_FORCE_SCALE 1 ((1 + COL) x scale <= 1.5),
//   travel from -0.15 (down) over 0.1 (upper move limit) to 0.15 (up);
// - friction: FRIC_STRIBECK_VELOCITY 0.5 (>= 0.2), FRIC_STRIBECK_PARAM 1.5
//   (>= 1), static 1.2 over dynamic 1.0;
// - gears: ratios 4.4, 2.6, 1.8, 1.35, 1.1 (and 0.95, 0.85 unused with five
//   gears), reverse 4.0; drag 0.05 and rolling 0.1 keep the top speed in
//   fifth gear below the engine's limit;
// - engine: ENGINE_TORQUE_INERTIA 90. Each wheel pass moves the engine
//   speed toward the coupling's net force (newtons, thousands at full
//   capacity) over this inertia, and the tyre's drive force turns with the
//   sign of the slip, so engine and tyre lock into a cycle whose size goes
//   with 1/inertia: at 1 the speed swung by thousands of rpm within a step
//   and the automatic box changed gear about every 0.1 s; below about 80 a
//   cycle of a few tenths of a second in the higher gears eats the drive
//   force (fifth gear lost speed at 70). Off the throttle the engine slows
//   by 0.75 % of the force it passes on and the car in gear follows it, in
//   any gear at about ENGINE_TORQUE_MAX x 0.017 / inertia m/s^2 (0.5 at
//   90), less than drag alone slows it at speed;
// - divisors (speeds, delays, scales, inertias) start well away from 0;
//   weapon, camera, shake and sound rows take neutral values (shakes 0,
//   dampings 0.9, volumes 0.8, sound types the first of their list).
const YParamDesc kTable[kRowCount] = {
    Header("ATTRIBS"),
    Float(kAttribSpeed, "ATTRIB_SPEED", 0.0f, 5.0f, 2.5f, 1),
    Float(kAttribAccel, "ATTRIB_ACCEL", 0.0f, 5.0f, 2.5f, 1),
    Float(kAttribTraction, "ATTRIB_TRACTION", 0.0f, 5.0f, 2.5f, 1),
    Float(kAttribStamina, "ATTRIB_STAMINA", 0.0f, 5.0f, 2.5f, 1),
    Float(kAttribWeight, "ATTRIB_WEIGHT", 0.0f, 5.0f, 2.5f, 1),
    Header("MAGIC PARAMS"),
    Float(kMagicBrakingForce, "MAGIC_BRAKING_FORCE", 0.0f, 10.0f, 0.5f, 0),
    Float(kMagicVertForce, "MAGIC_VERT_FORCE", 0.0f, 10.0f, 0.5f, 0),
    Float(kMagicVertForceAtSpeed, "MAGIC_VERT_FORCE_AT_SPEED", 0.0f, 1000.0f, 30.0f, 0),
    Float(kMagicColForceScale, "MAGIC_COL_FORCE_SCALE", 0.0f, 10.0f, 1.0f, 0),
    Float(kMagicStabilize, "MAGIC_STABILIZE", -10.0f, 10.0f, 0.0f, 0),
    Float(kMagicStabilizeRotation, "MAGIC_STABILIZE_ROTATION", 0.0f, 10.0f, 0.0f, 0),
    Float(kMagicGroundRotation, "MAGIC_GROUND_ROTATION", 0.0f, 10.0f, 0.0f, 0),
    Float(kMagicGroundRotationSpeed, "MAGIC_GROUND_ROTATION_SPEED", 0.0f, 100.0f, 5.0f, 0),
    Float(kMagicGravity, "MAGIC_GRAVITY", 0.0f, 10.0f, 1.0f, 0),
    Float(kMagicGravitySS, "MAGIC_GRAVITY_SS", 0.0f, 100.0f, 1.0f, 0),
    Float(kDirtGlowOpacity, "DIRT_GLOW_OPACITY", 0.0f, 1.0f, 0.5f, 0),
    Header("MASS CENTRE PARAMS"),
    Float(kMassCentreDispLong, "MASS_CENTRE_DISP_LONG", -3.0f, 3.0f, 0.0f, 1),
    Float(kMassCentreDispVert, "MASS_CENTRE_DISP_VERT", -2.0f, 2.0f, 0.0f, 1),
    Header("Inside"),
    Float(kInsideSteeringScaleLeft, "INSIDE_STEERING_SCALE_LEFT", -10.0f, 10.0f, 1.0f, 1),
    Float(kInsideSteeringScaleRight, "INSIDE_STEERING_SCALE_RIGHT", -10.0f, 10.0f, 1.0f, 1),
    Float(kInsideSteeringDist, "INSIDE_STEERING_DIST", 0.0f, 10.0f, 0.3f, 1),
    Header("STEERING"),
    Float(kSteeringModeSpeed, "STEERING_MODE_SPEED", 0.0f, 100.0f, 10.0f, 0),
    Switch(kSteeringModeBlockWhenBraking, "STEERING_MODE_BLOCK_WHEN_BRAKING", 0.0f, 1.0f, 1.0f, 0),
    Float(kSteerMaxFront, "STEERING_WHEEL_FRONT_MAX", 0.0f, 90.0f, 45.0f, 0),
    Float(kSteerMaxBack, "STEERING_WHEEL_BACK_MAX", 0.0f, 90.0f, 0.0f, 0),
    Float(kSteerSpeedScaleFront, "STEERING_WHEEL_FRONT_SPEED_SCALE", 0.0f, 200.0f, 60.0f, 0),
    Float(kSteerSpeedScaleBack, "STEERING_WHEEL_BACK_SPEED_SCALE", 0.0f, 200.0f, 60.0f, 0),
    Float(kSteerSpeedScaleMaxFront, "STEERING_WHEEL_FRONT_SPEED_SCALE_MAX", 0.0f, 1.0f, 0.5f, 0),
    Float(kSteerSpeedScaleMaxBack, "STEERING_WHEEL_BACK_SPEED_SCALE_MAX", 0.0f, 1.0f, 0.5f, 0),
    Float(kSteerSpeedFront, "STEERING_WHEEL_FRONT_SPEED", 0.0f, 1000.0f, 45.0f, 0),
    Float(kSteerSpeedBack, "STEERING_WHEEL_BACK_SPEED", 0.0f, 1000.0f, 45.0f, 0),
    Float(kSteerSpeedSSFront, "STEERING_WHEEL_FRONT_SPEED_SS", 0.0f, 200.0f, 30.0f, 0),
    Float(kSteerSpeedSSBack, "STEERING_WHEEL_BACK_SPEED_SS", 0.0f, 200.0f, 30.0f, 0),
    Float(kSteerSpeedSSMFront, "STEERING_WHEEL_FRONT_SPEED_SSM", 0.0f, 1.0f, 0.5f, 0),
    Float(kSteerSpeedSSMBack, "STEERING_WHEEL_BACK_SPEED_SSM", 0.0f, 1.0f, 0.5f, 0),
    Float(kSteerDelayFront, "STEERING_WHEEL_FRONT_DELAY", 0.0f, 5.0f, 0.5f, 0),
    Float(kSteerDelayBack, "STEERING_WHEEL_BACK_DELAY", 0.0f, 5.0f, 0.5f, 0),
    Float(kSteerDelaySSFront, "STEERING_WHEEL_FRONT_DELAY_SS", 0.0f, 200.0f, 30.0f, 0),
    Float(kSteerDelaySSBack, "STEERING_WHEEL_BACK_DELAY_SS", 0.0f, 200.0f, 30.0f, 0),
    Float(kSteerDelaySSMFront, "STEERING_WHEEL_FRONT_DELAY_SSM", 0.0f, 1.0f, 0.5f, 0),
    Float(kSteerDelaySSMBack, "STEERING_WHEEL_BACK_DELAY_SSM", 0.0f, 1.0f, 0.5f, 0),
    Float(kSteerZeroPosSpeed, "STEERING_WHEEL_ZERO_POS_SPEED", 0.0f, 2.0f, 1.0f, 0),
    Float(kSteerZeroPosSpeedSS, "STEERING_WHEEL_ZERO_POS_SPEED_SS", 0.0f, 200.0f, 30.0f, 0),
    Float(kSteerZeroPosSpeedSSM, "STEERING_WHEEL_ZERO_POS_SPEED_SSM", 0.0f, 1.0f, 0.5f, 0),
    Header("GEARS"),
    Float(kDiffRatio, "DIFF_RATIO", 2.0f, 10.0f, 3.75f, 1),
    Float(kTorDist, "TOR_DIST", 0.0f, 1.0f, 0.5f, 1),
    Float(kTorDist2, "TOR_DIST2", 0.0f, 1.0f, 1.0f, 1),
    Float(kTorDist3, "TOR_DIST3", 0.0f, 1.0f, 0.0f, 1),
    Linked(Float(kGearAutoFirstUp, "GEAR_AUTO_FIRST_UP", 0.0f, 10000.0f, 2000.0f, 0), kGearAutoFirstDown, -1),
    Linked(Float(kGearAutoFirstDown, "GEAR_AUTO_FIRST_DOWN", 0.0f, 10000.0f, 1000.0f, 0), -1, kGearAutoFirstUp),
    Linked(Float(kGearAutoUp, "GEAR_AUTO_UP", 0.0f, 10000.0f, 6000.0f, 0), kGearAutoDown, -1),
    Linked(Float(kGearAutoDown, "GEAR_AUTO_DOWN", 0.0f, 10000.0f, 3400.0f, 0), -1, kGearAutoUp),
    Float(kGearAutoBack1Min, "GEAR_AUTO_BACK_1_MIN", 0.0f, 10000.0f, 0.0f, 0),
    Linked(Float(kGearAutoBack2Min, "GEAR_AUTO_BACK_2_MIN", 0.0f, 10000.0f, 0.0f, 0), -1, kGearAutoBack3Min),
    Linked(Float(kGearAutoBack3Min, "GEAR_AUTO_BACK_3_MIN", 0.0f, 10000.0f, 0.0f, 0), kGearAutoBack2Min, -1),
    Float(kGearAutoFront1Min, "GEAR_AUTO_FRONT_1_MIN", 0.0f, 10000.0f, 0.0f, 0),
    Linked(Float(kGearAutoFront2Min, "GEAR_AUTO_FRONT_2_MIN", 0.0f, 10000.0f, 0.0f, 0), -1, kGearAutoFront3Min),
    Linked(Float(kGearAutoFront3Min, "GEAR_AUTO_FRONT_3_MIN", 0.0f, 10000.0f, 0.0f, 0), kGearAutoFront2Min,
           kGearAutoFront4Min),
    Linked(Float(kGearAutoFront4Min, "GEAR_AUTO_FRONT_4_MIN", 0.0f, 10000.0f, 0.0f, 0), kGearAutoFront3Min,
           kGearAutoFront5Min),
    Linked(Float(kGearAutoFront5Min, "GEAR_AUTO_FRONT_5_MIN", 0.0f, 10000.0f, 0.0f, 0), kGearAutoFront4Min,
           kGearAutoFront6Min),
    Linked(Float(kGearAutoFront6Min, "GEAR_AUTO_FRONT_6_MIN", 0.0f, 10000.0f, 0.0f, 0), kGearAutoFront5Min,
           kGearAutoFront7Min),
    Linked(Float(kGearAutoFront7Min, "GEAR_AUTO_FRONT_7_MIN", 0.0f, 10000.0f, 0.0f, 0), kGearAutoFront6Min, -1),
    Int(kGearBack, "GEAR_BACK", 0.0f, 3.0f, 1.0f, 0),
    Int(kGearFront, "GEAR_FRONT", 0.0f, 7.0f, 5.0f, 0),
    Linked(Float(kGearBack1Ratio, "GEAR_BACK_1_RATIO", 0.0f, 10.0f, 4.0f, 0), kGearBack2Ratio, -1),
    Linked(Float(kGearBack2Ratio, "GEAR_BACK_2_RATIO", 0.0f, 10.0f, 3.0f, 0), kGearBack3Ratio, kGearBack1Ratio),
    Linked(Float(kGearBack3Ratio, "GEAR_BACK_3_RATIO", 0.0f, 10.0f, 2.0f, 0), -1, kGearBack2Ratio),
    Linked(Float(kGearFront1Ratio, "GEAR_FRONT_1_RATIO", 0.0f, 10.0f, 4.4f, 0), kGearFront2Ratio, -1),
    Linked(Float(kGearFront2Ratio, "GEAR_FRONT_2_RATIO", 0.0f, 10.0f, 2.6f, 0), kGearFront3Ratio, kGearFront1Ratio),
    Linked(Float(kGearFront3Ratio, "GEAR_FRONT_3_RATIO", 0.0f, 10.0f, 1.8f, 0), kGearFront4Ratio, kGearFront2Ratio),
    Linked(Float(kGearFront4Ratio, "GEAR_FRONT_4_RATIO", 0.0f, 10.0f, 1.35f, 0), kGearFront5Ratio, kGearFront3Ratio),
    Linked(Float(kGearFront5Ratio, "GEAR_FRONT_5_RATIO", 0.0f, 10.0f, 1.1f, 0), kGearFront6Ratio, kGearFront4Ratio),
    Linked(Float(kGearFront6Ratio, "GEAR_FRONT_6_RATIO", 0.0f, 10.0f, 0.95f, 0), kGearFront7Ratio, kGearFront5Ratio),
    Linked(Float(kGearFront7Ratio, "GEAR_FRONT_7_RATIO", 0.0f, 10.0f, 0.85f, 0), -1, kGearFront6Ratio),
    Header("Engine"),
    Linked(Float(kEngineMinRph, "ENGINE_MIN_RPH", 0.0f, 15000.0f, 1000.0f, 0), -1, kEngineTorqueStartRph),
    Linked(Float(kEngineMaxRph, "ENGINE_MAX_RPH", 0.0f, 15000.0f, 7000.0f, 0), kEngineTorqueEndRph, -1),
    Float(kEngineTorqueInertia, "ENGINE_TORQUE_INERTIA", 0.0f, 100.0f, 90.0f, 0),
    Float(kEngineTorqueMax, "ENGINE_TORQUE_MAX", 0.0f, 100000.0f, 2500.0f, 1),
    Linked(Float(kEngineTorqueStart, "ENGINE_TORQUE_START", 0.0f, 10000.0f, 1000.0f, 1), -1, kEngineTorqueMax),
    Linked(Float(kEngineTorqueEnd, "ENGINE_TORQUE_END", 0.0f, 10000.0f, 1800.0f, 1), -1, kEngineTorqueMax),
    Linked(Float(kEngineTorqueStartRph, "ENGINE_TORQUE_START_RPH", 0.0f, 15000.0f, 2500.0f, 0), kEngineMinRph,
           kEngineTorqueEndRph),
    Linked(Float(kEngineTorqueEndRph, "ENGINE_TORQUE_END_RPH", 0.0f, 15000.0f, 5500.0f, 0), kEngineTorqueStartRph,
           kEngineMaxRph),
    Float(kCDrag, "C_DRAG", 0.0f, 10.0f, 0.05f, 0),
    Float(kCRolling, "C_ROLLING", 0.0f, 10.0f, 0.1f, 0),
    Header("Suspension"),
    Linked(Float(kDispWheelDownFront, "DISP_WHEEL_DOWN_FRONT", -1.0f, 1.0f, -0.15f, 0), -1, kDispWheelUpMoveFront),
    Linked(Float(kDispWheelUpMoveFront, "DISP_WHEEL_UP_MOVE_FRONT", -1.0f, 1.0f, 0.1f, 0), kDispWheelDownFront,
           kDispWheelUpFront),
    Linked(Float(kDispWheelUpFront, "DISP_WHEEL_UP_FRONT", -1.0f, 1.0f, 0.15f, 0), kDispWheelUpMoveFront, -1),
    Float(kDispWheelUpMoveVisFront, "DISP_WHEEL_UP_MOVE_VIS_FRONT", -1.0f, 1.0f, 0.1f, 0),
    Linked(Float(kDispWheelDownBack, "DISP_WHEEL_DOWN_BACK", -1.0f, 1.0f, -0.15f, 0), -1, kDispWheelUpMoveBack),
    Linked(Float(kDispWheelUpMoveBack, "DISP_WHEEL_UP_MOVE_BACK", -1.0f, 1.0f, 0.1f, 0), kDispWheelDownBack,
           kDispWheelUpBack),
    Linked(Float(kDispWheelUpBack, "DISP_WHEEL_UP_BACK", -1.0f, 1.0f, 0.15f, 0), kDispWheelUpMoveBack, -1),
    Float(kDispWheelUpMoveVisBack, "DISP_WHEEL_UP_MOVE_VIS_BACK", -1.0f, 1.0f, 0.1f, 0),
    Float(kSuspForcePosFront, "SUSP_FORCE_POS_FRONT", -2.0f, 2.0f, 0.0f, 0),
    Float(kSuspForcePosBack, "SUSP_FORCE_POS_BACK", -2.0f, 2.0f, 0.0f, 0),
    Float(kSuspForcePosCFront, "SUSP_FORCE_POS_C_FRONT", -2.0f, 2.0f, 0.0f, 0),
    Float(kSuspForcePosCBack, "SUSP_FORCE_POS_C_BACK", -2.0f, 2.0f, 0.0f, 0),
    Float(kSuspStiffFront, "SUSP_STIFF_FRONT", 0.0f, 10.0f, 0.65f, 0),
    Float(kSuspStiffBack, "SUSP_STIFF_BACK", 0.0f, 10.0f, 0.65f, 0),
    Float(kSuspColFront, "SUSP_COL_FRONT", 0.0f, 10.0f, 0.2f, 0),
    Float(kSuspColBack, "SUSP_COL_BACK", 0.0f, 10.0f, 0.2f, 0),
    Float(kSuspResDownFront, "SUSP_RES_DOWN_FRONT", 0.0f, 10.0f, 0.35f, 0),
    Float(kSuspResDownBack, "SUSP_RES_DOWN_BACK", 0.0f, 10.0f, 0.35f, 0),
    Float(kSuspResUpFront, "SUSP_RES_UP_FRONT", 0.0f, 10.0f, 0.35f, 0),
    Float(kSuspResUpBack, "SUSP_RES_UP_BACK", 0.0f, 10.0f, 0.35f, 0),
    Names(kSuspReactType, "SUSP_REACT_TYPE", 3.0f, 1.0f, kReactTypeNames, 0),
    Float(kSuspReactTypeSpeed, "SUSP_REACT_TYPE_SPEED", 0.0f, 100.0f, 3.0f, 0),
    Float(kSuspReactTypeSpeedUp, "SUSP_REACT_TYPE_SPEED_UP", 0.0f, 100.0f, 3.0f, 0),
    Float(kSuspDiffPosFront, "SUSP_DIFF_POS_FRONT", -2.0f, 2.0f, 0.0f, 0),
    Float(kSuspDiffPosBack, "SUSP_DIFF_POS_BACK", -2.0f, 2.0f, 0.0f, 0),
    Header("Brakes"),
    Float(kBrakeSpeed, "BRAKE_SPEED", 0.1f, 10.0f, 1.0f, 0),
    Float(kBrakeHandSpeed, "BRAKE_HAND_SPEED", 0.1f, 10.0f, 2.0f, 0),
    Float(kBrakeHandScale, "BRAKE_HAND_SCALE", 0.0f, 10.0f, 1.0f, 0),
    Header("Clutch"),
    Float(kClutchNeutralOn, "CLUTCH_NEUTRAL_ON", 0.005f, 1.0f, 0.0f, 0),
    Float(kClutchNeutralOff, "CLUTCH_NEUTRAL_OFF", 0.005f, 1.0f, 0.1f, 0),
    Float(kClutchOn, "CLUTCH_ON", 0.005f, 1.0f, 0.1f, 0),
    Float(kClutchOff, "CLUTCH_OFF", 0.005f, 1.0f, 0.2f, 0),
    Header("Friction"),
    Float(kFricStatic, "FRIC_STATIC", 0.0f, 10.0f, 1.2f, 0),
    Float(kFricDynamic, "FRIC_DYNAMIC", 0.0f, 10.0f, 1.0f, 0),
    Float(kFricBackScale, "FRIC_BACK_SCALE", 0.0f, 10.0f, 1.0f, 0),
    Float(kFricFrontScaleWhenHandbrake, "FRIC_FRONT_SCALE_WHEN_HANDBRAKE", 0.0f, 10.0f, 1.0f, 0),
    Float(kFricBackScaleWhenHandbrake, "FRIC_BACK_SCALE_WHEN_HANDBRAKE", 0.0f, 10.0f, 0.5f, 0),
    Float(kFricScaleWhenHandbrakeSS, "FRIC_SCALE_WHEN_HANDBRAKE_SS", 0.0f, 100.0f, 1.0f, 0),
    Float(kFricScaleWhenHandbrakeSpeed, "FRIC_SCALE_WHEN_HANDBRAKE_SPEED", 0.0f, 100.0f, 1.0f, 0),
    Float(kFricDynamicSideScale, "FRIC_DYNAMIC_SIDE_SCALE", 0.0f, 10.0f, 1.0f, 0),
    Float(kFricViscous, "FRIC_VISCOUS", 0.0f, 100.0f, 0.0f, 0),
    Float(kFricStribeckVelocity, "FRIC_STRIBECK_VELOCITY", 0.0f, 100.0f, 0.5f, 0),
    Float(kFricStribeckParam, "FRIC_STRIBECK_PARAM", 0.0f, 100.0f, 1.5f, 0),
    Float(kFricSpeedInfluenceLevel, "FRIC_SPEED_INFLUENCE_LEVEL", 0.0f, 10.0f, 1.0f, 0),
    Float(kFricSpeedInfluence, "FRIC_SPEED_INFLUENCE", 0.0f, 1000.0f, 50.0f, 0),
    Header("Wheels"),
    Names(kWheelTrackType, "WHEEL_TRACK_TYPE", 2.0f, 0.0f, kTrackTypeNames, 0),
    Float(kWheelSoftFront, "WHEEL_SOFT_FRONT", 0.0f, 1.0f, 0.02f, 0),
    Float(kWheelSoftBack, "WHEEL_SOFT_BACK", 0.0f, 1.0f, 0.02f, 0),
    Float(kWheelDamageOffFront, "WHEEL_DAMAGE_OFF_FRONT", 0.0f, 1.0f, 0.05f, 0),
    Float(kWheelDamageOffBack, "WHEEL_DAMAGE_OFF_BACK", 0.0f, 1.0f, 0.05f, 0),
    Float(kWheelDamageAngleFront, "WHEEL_DAMAGE_ANGLE_FRONT", 0.0f, 90.0f, 5.0f, 0),
    Float(kWheelDamageAngleBack, "WHEEL_DAMAGE_ANGLE_BACK", 0.0f, 90.0f, 5.0f, 0),
    Float(kWheelRot, "WHEEL_ROT", 0.0f, 10.0f, 1.0f, 0),
    Float(kWheelRotRefFront, "WHEEL_ROT_REF_FRONT", 0.0f, 10.0f, 1.0f, 0),
    Float(kWheelRotRefBack, "WHEEL_ROT_REF_BACK", 0.0f, 10.0f, 1.0f, 0),
    Header("Wheels Shake"),
    Float(kWheelShakeHMax, "WHEEL_SHAKE_H_MAX", 0.0f, 10.0f, 0.0f, 0),
    Float(kWheelShakeHDumping, "WHEEL_SHAKE_H_DUMPING", 0.0f, 1.0f, 0.9f, 0),
    Float(kWheelShakeVMax, "WHEEL_SHAKE_V_MAX", 0.0f, 10.0f, 0.0f, 0),
    Float(kWheelShakeVDumping, "WHEEL_SHAKE_V_DUMPING", 0.0f, 1.0f, 0.9f, 0),
    Switch(kWheelShakeVReal, "WHEEL_SHAKE_V_REAL", 0.0f, 1.0f, 0.0f, 0),
    Switch(kWheelShakeBodyOff, "WHEEL_SHAKE_BODY_OFF", 0.0f, 1.0f, 0.0f, 0),
    Float(kWheelShakeBodyScale, "WHEEL_SHAKE_BODY_SCALE", 0.0f, 10.0f, 0.0f, 0),
    Float(kWheelShakeBodyLerp, "WHEEL_SHAKE_BODY_LERP", 0.0f, 1.0f, 0.1f, 0),
    Float(kWheelShakeBodyMax, "WHEEL_SHAKE_BODY_MAX", 0.0f, 10.0f, 0.0f, 0),
    Float(kWheelShakeBodyDamp, "WHEEL_SHAKE_BODY_DAMP", 0.0f, 1.0f, 0.9f, 0),
    Float(kWheelShakeBodyXScale, "WHEEL_SHAKE_BODY_X_SCALE", 0.0f, 10.0f, 0.0f, 0),
    Float(kWheelShakeBodyXLerp, "WHEEL_SHAKE_BODY_X_LERP", 0.0f, 1.0f, 0.1f, 0),
    Float(kWheelShakeBodyXMax, "WHEEL_SHAKE_BODY_X_MAX", 0.0f, 10.0f, 0.0f, 0),
    Float(kWheelShakeBodyXDamp, "WHEEL_SHAKE_BODY_X_DAMP", 0.0f, 1.0f, 0.9f, 0),
    Float(kWheelShakeBodyYScale, "WHEEL_SHAKE_BODY_Y_SCALE", 0.0f, 10.0f, 0.0f, 0),
    Float(kWheelShakeBodyYLerp, "WHEEL_SHAKE_BODY_Y_LERP", 0.0f, 1.0f, 0.1f, 0),
    Float(kWheelShakeBodyYMax, "WHEEL_SHAKE_BODY_Y_MAX", 0.0f, 10.0f, 0.0f, 0),
    Float(kWheelShakeBodyYDamp, "WHEEL_SHAKE_BODY_Y_DAMP", 0.0f, 1.0f, 0.9f, 0),
    Float(kWheelShakeCam, "WHEEL_SHAKE_CAM", 0.0f, 10.0f, 0.0f, 0),
    Float(kWheelShakeCamX, "WHEEL_SHAKE_CAM_X", 0.0f, 10.0f, 0.0f, 0),
    Float(kWheelShakeCamY, "WHEEL_SHAKE_CAM_Y", 0.0f, 10.0f, 0.0f, 0),
    Float(kShakeDirDamp, "SHAKE_DIR_DAMP", 0.0f, 1.0f, 0.9f, 0),
    Float(kShakeDirLerp, "SHAKE_DIR_LERP", 0.0f, 1.0f, 0.1f, 0),
    Float(kShakeDirScale, "SHAKE_DIR_SCALE", 0.0f, 10.0f, 0.0f, 0),
    Header("Inv"),
    Float(kInvTime, "INV_TIME", 0.1f, 60.0f, 5.0f, 0),
    Header("Turbo Ribbon"),
    Float(kRibbonColorAR, "RIBBON_COLOR_A_R", 0.0f, 1.0f, 0.3f, 0),
    Float(kRibbonColorAG, "RIBBON_COLOR_A_G", 0.0f, 1.0f, 0.6f, 0),
    Float(kRibbonColorAB, "RIBBON_COLOR_A_B", 0.0f, 1.0f, 1.0f, 0),
    Float(kRibbonColorAA, "RIBBON_COLOR_A_A", 0.0f, 1.0f, 0.8f, 0),
    Float(kRibbonColorBR, "RIBBON_COLOR_B_R", 0.0f, 1.0f, 0.1f, 0),
    Float(kRibbonColorBG, "RIBBON_COLOR_B_G", 0.0f, 1.0f, 0.2f, 0),
    Float(kRibbonColorBB, "RIBBON_COLOR_B_B", 0.0f, 1.0f, 1.0f, 0),
    Float(kRibbonColorBA, "RIBBON_COLOR_B_A", 0.0f, 1.0f, 0.0f, 0),
    Float(kRibbonSizeA, "RIBBON_SIZE_A", 0.0f, 10.0f, 0.3f, 0),
    Float(kRibbonSizeB, "RIBBON_SIZE_B", 0.0f, 10.0f, 0.1f, 0),
    Header("Weapons"),
    Int(kGunMax, "GUN_MAX", 0.0f, 1000.0f, 100.0f, 1),
    Float(kGunCps, "GUN_CPS", 0.0f, 100.0f, 10.0f, 1),
    Linked(Float(kGunVar, "GUN_VAR", 0.0f, 10.0f, 0.02f, 1), -1, kGunVarMax),
    Linked(Float(kGunVarMax, "GUN_VAR_MAX", 0.0f, 10.0f, 0.1f, 1), kGunVar, -1),
    Float(kGunColorAR, "GUN_COLOR_A_R", 0.0f, 1.0f, 1.0f, 1),
    Float(kGunColorAG, "GUN_COLOR_A_G", 0.0f, 1.0f, 0.9f, 1),
    Float(kGunColorAB, "GUN_COLOR_A_B", 0.0f, 1.0f, 0.4f, 1),
    Float(kGunColorAA, "GUN_COLOR_A_A", 0.0f, 1.0f, 1.0f, 1),
    Float(kGunColorBR, "GUN_COLOR_B_R", 0.0f, 1.0f, 1.0f, 1),
    Float(kGunColorBG, "GUN_COLOR_B_G", 0.0f, 1.0f, 0.4f, 1),
    Float(kGunColorBB, "GUN_COLOR_B_B", 0.0f, 1.0f, 0.0f, 1),
    Float(kGunColorBA, "GUN_COLOR_B_A", 0.0f, 1.0f, 0.0f, 1),
    Int(kRocketMax, "ROCKET_MAX", 0.0f, 1000.0f, 10.0f, 1),
    Float(kRocketCps, "ROCKET_CPS", 0.0f, 100.0f, 1.0f, 1),
    Linked(Float(kRocketVar, "ROCKET_VAR", 0.0f, 10.0f, 0.02f, 1), -1, kRocketVarMax),
    Linked(Float(kRocketVarMax, "ROCKET_VAR_MAX", 0.0f, 10.0f, 0.1f, 1), kRocketVar, -1),
    Float(kRocketColorAR, "ROCKET_COLOR_A_R", 0.0f, 1.0f, 1.0f, 1),
    Float(kRocketColorAG, "ROCKET_COLOR_A_G", 0.0f, 1.0f, 0.6f, 1),
    Float(kRocketColorAB, "ROCKET_COLOR_A_B", 0.0f, 1.0f, 0.2f, 1),
    Float(kRocketColorAA, "ROCKET_COLOR_A_A", 0.0f, 1.0f, 1.0f, 1),
    Float(kRocketColorBR, "ROCKET_COLOR_B_R", 0.0f, 1.0f, 0.5f, 1),
    Float(kRocketColorBG, "ROCKET_COLOR_B_G", 0.0f, 1.0f, 0.5f, 1),
    Float(kRocketColorBB, "ROCKET_COLOR_B_B", 0.0f, 1.0f, 0.5f, 1),
    Float(kRocketColorBA, "ROCKET_COLOR_B_A", 0.0f, 1.0f, 0.0f, 1),
    Int(kAutoRocketMax, "AUTO_ROCKET_MAX", 0.0f, 1000.0f, 5.0f, 1),
    Float(kAutoRocketCps, "AUTO_ROCKET_CPS", 0.0f, 100.0f, 1.0f, 1),
    Linked(Float(kAutoRocketVar, "AUTO_ROCKET_VAR", 0.0f, 10.0f, 0.02f, 1), -1, kAutoRocketVarMax),
    Linked(Float(kAutoRocketVarMax, "AUTO_ROCKET_VAR_MAX", 0.0f, 10.0f, 0.1f, 1), kAutoRocketVar, -1),
    Float(kAutoRocketColorAR, "AUTO_ROCKET_COLOR_A_R", 0.0f, 1.0f, 0.4f, 1),
    Float(kAutoRocketColorAG, "AUTO_ROCKET_COLOR_A_G", 0.0f, 1.0f, 0.8f, 1),
    Float(kAutoRocketColorAB, "AUTO_ROCKET_COLOR_A_B", 0.0f, 1.0f, 1.0f, 1),
    Float(kAutoRocketColorAA, "AUTO_ROCKET_COLOR_A_A", 0.0f, 1.0f, 1.0f, 1),
    Float(kAutoRocketColorBR, "AUTO_ROCKET_COLOR_B_R", 0.0f, 1.0f, 0.2f, 1),
    Float(kAutoRocketColorBG, "AUTO_ROCKET_COLOR_B_G", 0.0f, 1.0f, 0.4f, 1),
    Float(kAutoRocketColorBB, "AUTO_ROCKET_COLOR_B_B", 0.0f, 1.0f, 1.0f, 1),
    Float(kAutoRocketColorBA, "AUTO_ROCKET_COLOR_B_A", 0.0f, 1.0f, 0.0f, 1),
    Int(kBombMax, "BOMB_MAX", 0.0f, 1000.0f, 5.0f, 1),
    Float(kBombCps, "BOMB_CPS", 0.0f, 100.0f, 1.0f, 1),
    Linked(Float(kBombVar, "BOMB_VAR", 0.0f, 10.0f, 0.02f, 1), -1, kBombVarMax),
    Linked(Float(kBombVarMax, "BOMB_VAR_MAX", 0.0f, 10.0f, 0.1f, 1), kBombVar, -1),
    Int(kElectricMax, "ELECTRIC_MAX", 0.0f, 1000.0f, 100.0f, 1),
    Float(kElectricCps, "ELECTRIC_CPS", 0.0f, 100.0f, 10.0f, 1),
    Header("Mass and Inertia"),
    Float(kParamsM, "PARAMS_M", 0.0f, 10000.0f, 1200.0f, 1),
    Float(kParamsBitXX, "PARAMS_BIT_XX", 0.0f, 20.0f, 1.2f, 0),
    Float(kParamsBitYY, "PARAMS_BIT_YY", 0.0f, 20.0f, 0.6f, 0),
    Float(kParamsBitZZ, "PARAMS_BIT_ZZ", 0.0f, 20.0f, 1.6f, 0),
    Header("Tilt"),
    Float(kTilt, "TILT", 0.0f, 10.0f, 0.5f, 0),
    Float(kTiltI, "TILT_I", 0.0f, 1.0f, 0.1f, 0),
    Float(kTiltMax, "TILT_MAX", 0.0f, 90.0f, 5.0f, 0),
    Float(kTiltFb, "TILT_FB", 0.0f, 10.0f, 0.5f, 0),
    Float(kTiltFbI, "TILT_FB_I", 0.0f, 1.0f, 0.1f, 0),
    Float(kTiltFbMax, "TILT_FB_MAX", 0.0f, 90.0f, 5.0f, 0),
    Header("Damage"),
    Float(kDamageAmount, "DAMAGE_AMOUNT", 0.1f, 10.0f, 1.0f, 1),
    Float(kDamageCollisionAmount, "DAMAGE_COLLISION_AMOUNT", 0.0f, 10.0f, 1.0f, 1),
    Float(kDamageInfluenceTorque, "DAMAGE_INFLUENCE_TORQUE", 0.0f, 1.0f, 0.5f, 1),
    Float(kDamageInfluenceTurboTorque, "DAMAGE_INFLUENCE_TURBO_TORQUE", 0.0f, 1.0f, 0.5f, 1),
    Float(kDestructionAmount, "DESTRUCTION_AMOUNT", 0.0f, 10.0f, 1.0f, 1),
    Header("Turbo"),
    Int(kTurboAmount, "TURBO_AMOUNT", 1.0f, 20.0f, 3.0f, 1),
    Float(kTurboMul, "TURBO_MUL", 1.0f, 20.0f, 3.0f, 1),
    Float(kTurboTime, "TURBO_TIME", 0.1f, 60.0f, 5.0f, 1),
    Float(kTurboReloadTime, "TURBO_RELOAD_TIME", 0.0f, 60.0f, 1.0f, 1),
    Float(kTurboFricStatic, "TURBO_FRIC_STATIC", 0.0f, 10.0f, 1.5f, 1),
    Float(kTurboFricDynamic, "TURBO_FRIC_DYNAMIC", 0.0f, 10.0f, 1.5f, 1),
    Float(kTurboFricViscous, "TURBO_FRIC_VISCOUS", 0.0f, 100.0f, 0.0f, 1),
    Header("Camera Rigid A(BUMPER)"),
    Float(kRigidLong, "RIGID_LONG", -20.0f, 20.0f, 1.8f, 1),
    Float(kRigidLeftRight, "RIGID_LEFT_RIGHT", -5.0f, 5.0f, 0.0f, 1),
    Float(kRigidHeight, "RIGID_HEIGHT", -5.0f, 5.0f, 0.5f, 1),
    Float(kRigidAngle, "RIGID_ANGLE", -90.0f, 90.0f, 0.0f, 1),
    Float(kRigidInertiaX, "RIGID_INERTIA_X", 0.0f, 1.0f, 0.5f, 1),
    Float(kRigidInertiaY, "RIGID_INERTIA_Y", 0.0f, 1.0f, 0.5f, 1),
    Float(kRigidInertiaZ, "RIGID_INERTIA_Z", 0.0f, 1.0f, 0.5f, 1),
    Float(kRigidAngleLeftRightInertia, "RIGID_ANGLE_LEFT_RIGHT_INERTIA", 0.0f, 1.0f, 0.5f, 1),
    Float(kRigidAngleLeftRight, "RIGID_ANGLE_LEFT_RIGHT", -90.0f, 90.0f, 0.0f, 1),
    Float(kRigidAngleLeftRightScale, "RIGID_ANGLE_LEFT_RIGHT_SCALE", -10.0f, 10.0f, 0.0f, 1),
    Float(kRigidAngleFrontBackInertia, "RIGID_ANGLE_FRONT_BACK_INERTIA", 0.0f, 1.0f, 0.5f, 1),
    Float(kRigidAngleFrontBack, "RIGID_ANGLE_FRONT_BACK", -90.0f, 90.0f, 0.0f, 1),
    Float(kRigidAngleFrontBackScale, "RIGID_ANGLE_FRONT_BACK_SCALE", -10.0f, 10.0f, 0.0f, 1),
    Header("Camera Rigid B(HOOD)"),
    Float(kRigid2Long, "RIGID2_LONG", -20.0f, 20.0f, 0.5f, 1),
    Float(kRigid2LeftRight, "RIGID2_LEFT_RIGHT", -5.0f, 5.0f, 0.0f, 1),
    Float(kRigid2Height, "RIGID2_HEIGHT", -5.0f, 5.0f, 0.9f, 1),
    Float(kRigid2Angle, "RIGID2_ANGLE", -90.0f, 90.0f, 0.0f, 1),
    Float(kRigid2InertiaX, "RIGID2_INERTIA_X", 0.0f, 1.0f, 0.5f, 1),
    Float(kRigid2InertiaY, "RIGID2_INERTIA_Y", 0.0f, 1.0f, 0.5f, 1),
    Float(kRigid2InertiaZ, "RIGID2_INERTIA_Z", 0.0f, 1.0f, 0.5f, 1),
    Float(kRigid2AngleLeftRightInertia, "RIGID2_ANGLE_LEFT_RIGHT_INERTIA", 0.0f, 1.0f, 0.5f, 1),
    Float(kRigid2AngleLeftRight, "RIGID2_ANGLE_LEFT_RIGHT", -90.0f, 90.0f, 0.0f, 1),
    Float(kRigid2AngleLeftRightScale, "RIGID2_ANGLE_LEFT_RIGHT_SCALE", -10.0f, 10.0f, 0.0f, 1),
    Float(kRigid2AngleFrontBackInertia, "RIGID2_ANGLE_FRONT_BACK_INERTIA", 0.0f, 1.0f, 0.5f, 1),
    Float(kRigid2AngleFrontBack, "RIGID2_ANGLE_FRONT_BACK", -90.0f, 90.0f, 0.0f, 1),
    Float(kRigid2AngleFrontBackScale, "RIGID2_ANGLE_FRONT_BACK_SCALE", -10.0f, 10.0f, 0.0f, 1),
    Header("Camera Rigid C(INSIDE)"),
    Float(kRigid3Long, "RIGID3_LONG", -20.0f, 20.0f, -0.2f, 1),
    Float(kRigid3LeftRight, "RIGID3_LEFT_RIGHT", -5.0f, 5.0f, -0.35f, 1),
    Float(kRigid3Height, "RIGID3_HEIGHT", -5.0f, 5.0f, 0.8f, 1),
    Float(kRigid3Angle, "RIGID3_ANGLE", -90.0f, 90.0f, 0.0f, 1),
    Float(kRigid3InertiaX, "RIGID3_INERTIA_X", 0.0f, 1.0f, 0.5f, 1),
    Float(kRigid3InertiaY, "RIGID3_INERTIA_Y", 0.0f, 1.0f, 0.5f, 1),
    Float(kRigid3InertiaZ, "RIGID3_INERTIA_Z", 0.0f, 1.0f, 0.5f, 1),
    Float(kRigid3AngleLeftRightInertia, "RIGID3_ANGLE_LEFT_RIGHT_INERTIA", 0.0f, 1.0f, 0.5f, 1),
    Float(kRigid3AngleLeftRight, "RIGID3_ANGLE_LEFT_RIGHT", -90.0f, 90.0f, 0.0f, 1),
    Float(kRigid3AngleLeftRightScale, "RIGID3_ANGLE_LEFT_RIGHT_SCALE", -10.0f, 10.0f, 0.0f, 1),
    Float(kRigid3AngleFrontBackInertia, "RIGID3_ANGLE_FRONT_BACK_INERTIA", 0.0f, 1.0f, 0.5f, 1),
    Float(kRigid3AngleFrontBack, "RIGID3_ANGLE_FRONT_BACK", -90.0f, 90.0f, 0.0f, 1),
    Float(kRigid3AngleFrontBackScale, "RIGID3_ANGLE_FRONT_BACK_SCALE", -10.0f, 10.0f, 0.0f, 1),
    Header("Rear Window Camera"),
    Float(kBackRigidLong, "BACK_RIGID_LONG", -20.0f, 20.0f, -0.5f, 1),
    Float(kBackRigidLeftRight, "BACK_RIGID_LEFT_RIGHT", -5.0f, 5.0f, 0.0f, 1),
    Float(kBackRigidHeight, "BACK_RIGID_HEIGHT", -5.0f, 5.0f, 0.9f, 1),
    Float(kBackRigidAngle, "BACK_RIGID_ANGLE", -90.0f, 90.0f, 0.0f, 1),
    Float(kBackRigidInertiaX, "BACK_RIGID_INERTIA_X", 0.0f, 1.0f, 0.5f, 1),
    Float(kBackRigidInertiaY, "BACK_RIGID_INERTIA_Y", 0.0f, 1.0f, 0.5f, 1),
    Float(kBackRigidInertiaZ, "BACK_RIGID_INERTIA_Z", 0.0f, 1.0f, 0.5f, 1),
    Float(kBackRigidAngleLeftRightInertia, "BACK_RIGID_ANGLE_LEFT_RIGHT_INERTIA", 0.0f, 1.0f, 0.5f, 1),
    Float(kBackRigidAngleLeftRight, "BACK_RIGID_ANGLE_LEFT_RIGHT", -90.0f, 90.0f, 0.0f, 1),
    Float(kBackRigidAngleLeftRightScale, "BACK_RIGID_ANGLE_LEFT_RIGHT_SCALE", -10.0f, 10.0f, 0.0f, 1),
    Float(kBackRigidAngleFrontBackInertia, "BACK_RIGID_ANGLE_FRONT_BACK_INERTIA", 0.0f, 1.0f, 0.5f, 1),
    Float(kBackRigidAngleFrontBack, "BACK_RIGID_ANGLE_FRONT_BACK", -90.0f, 90.0f, 0.0f, 1),
    Float(kBackRigidAngleFrontBackScale, "BACK_RIGID_ANGLE_FRONT_BACK_SCALE", -10.0f, 10.0f, 0.0f, 1),
    Header("Car body collisions"),
    Float(kBodyElasticy, "BODY_ELASTICY", -0.9f, 1.0f, 0.0f, 0),
    Float(kBodyFricStatic, "BODY_FRIC_STATIC", 0.0f, 10.0f, 0.3f, 0),
    Float(kBodyFricDynamic, "BODY_FRIC_DYNAMIC", 0.0f, 10.0f, 0.2f, 0),
    Float(kBodyFricVertScale, "BODY_FRIC_VERT_SCALE", 0.0f, 10.0f, 1.0f, 0),
    Float(kBodyMomentScale, "BODY_MOMENT_SCALE", 0.0f, 10.0f, 1.0f, 0),
    Header("Sound gears"),
    Float(kSoundGearInertia, "SOUND_GEAR_INERTIA", 0.0f, 1.0f, 0.1f, 1),
    Float(kSoundGearAmFreqThrotle, "SOUND_GEAR_AM_FREQ_THROTLE", 0.0f, 1.0f, 1.0f, 1),
    Float(kSoundGearAmFreqRpm, "SOUND_GEAR_AM_FREQ_RPM", 0.0f, 1.0f, 1.0f, 1),
    Float(kSoundGearAmVolThrotle, "SOUND_GEAR_AM_VOL_THROTLE", 0.0f, 1.0f, 1.0f, 1),
    Float(kSoundGearAmVolRpm, "SOUND_GEAR_AM_VOL_RPM", 0.0f, 1.0f, 1.0f, 1),
    Float(kSoundGearChangeVolume, "SOUND_GEAR_CHANGE_VOLUME", 0.0f, 1.0f, 0.5f, 1),
    Names(kSoundGearChangeType, "SOUND_GEAR_CHANGE_TYPE", 4.0f, 1.0f, kGearChangeSoundNames, 1),
    Float(kSoundGearChangeDelay, "SOUND_GEAR_CHANGE_DELAY", 0.0f, 2.0f, 0.5f, 1),
    Float(kSoundGearVolume, "SOUND_GEAR_VOLUME", 0.0f, 1.0f, 0.8f, 1),
    Float(kSoundGearFreq, "SOUND_GEAR_FREQ", 0.0f, 10.0f, 1.0f, 1),
    Switch(kSoundGearNew, "SOUND_GEAR_NEW", 0.0f, 1.0f, 1.0f, 1),
    Names(kSoundGearType, "SOUND_GEAR_TYPE", 57.0f, 1.0f, kEngineSoundNames, 1),
    Names(kSoundGearMinType, "SOUND_GEAR_MIN_TYPE", 57.0f, 0.0f, kEngineSoundNames, 1),
    Float(kSoundGearMinVolumeMinRph, "SOUND_GEAR_MIN_VOLUME_MIN_RPH", 0.0f, 15000.0f, 1000.0f, 1),
    Float(kSoundGearMinVolumeMaxRph, "SOUND_GEAR_MIN_VOLUME_MAX_RPH", 0.0f, 15000.0f, 7000.0f, 1),
    Float(kSoundGearMinFreqMinRph, "SOUND_GEAR_MIN_FREQ_MIN_RPH", 0.0f, 15000.0f, 1000.0f, 1),
    Float(kSoundGearMinFreqMaxRph, "SOUND_GEAR_MIN_FREQ_MAX_RPH", 0.0f, 15000.0f, 7000.0f, 1),
    Names(kSoundGearMaxType, "SOUND_GEAR_MAX_TYPE", 57.0f, 0.0f, kEngineSoundNames, 1),
    Float(kSoundGearMaxVolumeMinRph, "SOUND_GEAR_MAX_VOLUME_MIN_RPH", 0.0f, 15000.0f, 1000.0f, 1),
    Float(kSoundGearMaxVolumeMaxRph, "SOUND_GEAR_MAX_VOLUME_MAX_RPH", 0.0f, 15000.0f, 7000.0f, 1),
    Float(kSoundGearMaxFreqMinRph, "SOUND_GEAR_MAX_FREQ_MIN_RPH", 0.0f, 15000.0f, 1000.0f, 1),
    Float(kSoundGearMaxFreqMaxRph, "SOUND_GEAR_MAX_FREQ_MAX_RPH", 0.0f, 15000.0f, 7000.0f, 1),
    Float(kSoundGear0VolumeMinRph, "SOUND_GEAR_0_VOLUME_MIN_RPH", 0.0f, 15000.0f, 1000.0f, 1),
    Float(kSoundGear0VolumeMaxRph, "SOUND_GEAR_0_VOLUME_MAX_RPH", 0.0f, 15000.0f, 7000.0f, 1),
    Float(kSoundGear0FreqMinRph, "SOUND_GEAR_0_FREQ_MIN_RPH", 0.0f, 15000.0f, 1000.0f, 1),
    Float(kSoundGear0FreqMaxRph, "SOUND_GEAR_0_FREQ_MAX_RPH", 0.0f, 15000.0f, 7000.0f, 1),
    Float(kSoundGearBack1VolumeMinRph, "SOUND_GEAR_BACK_1_VOLUME_MIN_RPH", 0.0f, 15000.0f, 1000.0f, 1),
    Float(kSoundGearBack1VolumeMaxRph, "SOUND_GEAR_BACK_1_VOLUME_MAX_RPH", 0.0f, 15000.0f, 7000.0f, 1),
    Float(kSoundGearBack1FreqMinRph, "SOUND_GEAR_BACK_1_FREQ_MIN_RPH", 0.0f, 15000.0f, 1000.0f, 1),
    Float(kSoundGearBack1FreqMaxRph, "SOUND_GEAR_BACK_1_FREQ_MAX_RPH", 0.0f, 15000.0f, 7000.0f, 1),
    Float(kSoundGearBack2VolumeMinRph, "SOUND_GEAR_BACK_2_VOLUME_MIN_RPH", 0.0f, 15000.0f, 1000.0f, 1),
    Float(kSoundGearBack2VolumeMaxRph, "SOUND_GEAR_BACK_2_VOLUME_MAX_RPH", 0.0f, 15000.0f, 7000.0f, 1),
    Float(kSoundGearBack2FreqMinRph, "SOUND_GEAR_BACK_2_FREQ_MIN_RPH", 0.0f, 15000.0f, 1000.0f, 1),
    Float(kSoundGearBack2FreqMaxRph, "SOUND_GEAR_BACK_2_FREQ_MAX_RPH", 0.0f, 15000.0f, 7000.0f, 1),
    Float(kSoundGearBack3VolumeMinRph, "SOUND_GEAR_BACK_3_VOLUME_MIN_RPH", 0.0f, 15000.0f, 1000.0f, 1),
    Float(kSoundGearBack3VolumeMaxRph, "SOUND_GEAR_BACK_3_VOLUME_MAX_RPH", 0.0f, 15000.0f, 7000.0f, 1),
    Float(kSoundGearBack3FreqMinRph, "SOUND_GEAR_BACK_3_FREQ_MIN_RPH", 0.0f, 15000.0f, 1000.0f, 1),
    Float(kSoundGearBack3FreqMaxRph, "SOUND_GEAR_BACK_3_FREQ_MAX_RPH", 0.0f, 15000.0f, 7000.0f, 1),
    Float(kSoundGearFront1VolumeMinRph, "SOUND_GEAR_FRONT_1_VOLUME_MIN_RPH", 0.0f, 15000.0f, 1000.0f, 1),
    Float(kSoundGearFront1VolumeMaxRph, "SOUND_GEAR_FRONT_1_VOLUME_MAX_RPH", 0.0f, 15000.0f, 7000.0f, 1),
    Float(kSoundGearFront1FreqMinRph, "SOUND_GEAR_FRONT_1_FREQ_MIN_RPH", 0.0f, 15000.0f, 1000.0f, 1),
    Float(kSoundGearFront1FreqMaxRph, "SOUND_GEAR_FRONT_1_FREQ_MAX_RPH", 0.0f, 15000.0f, 7000.0f, 1),
    Float(kSoundGearFront2VolumeMinRph, "SOUND_GEAR_FRONT_2_VOLUME_MIN_RPH", 0.0f, 15000.0f, 1000.0f, 1),
    Float(kSoundGearFront2VolumeMaxRph, "SOUND_GEAR_FRONT_2_VOLUME_MAX_RPH", 0.0f, 15000.0f, 7000.0f, 1),
    Float(kSoundGearFront2FreqMinRph, "SOUND_GEAR_FRONT_2_FREQ_MIN_RPH", 0.0f, 15000.0f, 1000.0f, 1),
    Float(kSoundGearFront2FreqMaxRph, "SOUND_GEAR_FRONT_2_FREQ_MAX_RPH", 0.0f, 15000.0f, 7000.0f, 1),
    Float(kSoundGearFront3VolumeMinRph, "SOUND_GEAR_FRONT_3_VOLUME_MIN_RPH", 0.0f, 15000.0f, 1000.0f, 1),
    Float(kSoundGearFront3VolumeMaxRph, "SOUND_GEAR_FRONT_3_VOLUME_MAX_RPH", 0.0f, 15000.0f, 7000.0f, 1),
    Float(kSoundGearFront3FreqMinRph, "SOUND_GEAR_FRONT_3_FREQ_MIN_RPH", 0.0f, 15000.0f, 1000.0f, 1),
    Float(kSoundGearFront3FreqMaxRph, "SOUND_GEAR_FRONT_3_FREQ_MAX_RPH", 0.0f, 15000.0f, 7000.0f, 1),
    Float(kSoundGearFront4VolumeMinRph, "SOUND_GEAR_FRONT_4_VOLUME_MIN_RPH", 0.0f, 15000.0f, 1000.0f, 1),
    Float(kSoundGearFront4VolumeMaxRph, "SOUND_GEAR_FRONT_4_VOLUME_MAX_RPH", 0.0f, 15000.0f, 7000.0f, 1),
    Float(kSoundGearFront4FreqMinRph, "SOUND_GEAR_FRONT_4_FREQ_MIN_RPH", 0.0f, 15000.0f, 1000.0f, 1),
    Float(kSoundGearFront4FreqMaxRph, "SOUND_GEAR_FRONT_4_FREQ_MAX_RPH", 0.0f, 15000.0f, 7000.0f, 1),
    Float(kSoundGearFront5VolumeMinRph, "SOUND_GEAR_FRONT_5_VOLUME_MIN_RPH", 0.0f, 15000.0f, 1000.0f, 1),
    Float(kSoundGearFront5VolumeMaxRph, "SOUND_GEAR_FRONT_5_VOLUME_MAX_RPH", 0.0f, 15000.0f, 7000.0f, 1),
    Float(kSoundGearFront5FreqMinRph, "SOUND_GEAR_FRONT_5_FREQ_MIN_RPH", 0.0f, 15000.0f, 1000.0f, 1),
    Float(kSoundGearFront5FreqMaxRph, "SOUND_GEAR_FRONT_5_FREQ_MAX_RPH", 0.0f, 15000.0f, 7000.0f, 1),
    Float(kSoundGearFront6VolumeMinRph, "SOUND_GEAR_FRONT_6_VOLUME_MIN_RPH", 0.0f, 15000.0f, 1000.0f, 1),
    Float(kSoundGearFront6VolumeMaxRph, "SOUND_GEAR_FRONT_6_VOLUME_MAX_RPH", 0.0f, 15000.0f, 7000.0f, 1),
    Float(kSoundGearFront6FreqMinRph, "SOUND_GEAR_FRONT_6_FREQ_MIN_RPH", 0.0f, 15000.0f, 1000.0f, 1),
    Float(kSoundGearFront6FreqMaxRph, "SOUND_GEAR_FRONT_6_FREQ_MAX_RPH", 0.0f, 15000.0f, 7000.0f, 1),
    Float(kSoundGearFront7VolumeMinRph, "SOUND_GEAR_FRONT_7_VOLUME_MIN_RPH", 0.0f, 15000.0f, 1000.0f, 1),
    Float(kSoundGearFront7VolumeMaxRph, "SOUND_GEAR_FRONT_7_VOLUME_MAX_RPH", 0.0f, 15000.0f, 7000.0f, 1),
    Float(kSoundGearFront7FreqMinRph, "SOUND_GEAR_FRONT_7_FREQ_MIN_RPH", 0.0f, 15000.0f, 1000.0f, 1),
    Float(kSoundGearFront7FreqMaxRph, "SOUND_GEAR_FRONT_7_FREQ_MAX_RPH", 0.0f, 15000.0f, 7000.0f, 1),
    Header("Sound turbo"),
    Names(kSoundTurboMode, "SOUND_TURBO_MODE", 5.0f, 0.0f, kTurboModeNames, 0),
    Float(kSoundTurboVolume, "SOUND_TURBO_VOLUME", 0.0f, 1.0f, 0.8f, 0),
    Names(kSoundTurboReplaceType, "SOUND_TURBO_REPLACE_TYPE", 57.0f, 55.0f, kEngineSoundNames, 0),
    Names(kSoundTurboLayerType, "SOUND_TURBO_LAYER_TYPE", 4.0f, 0.0f, kTurboLayerNames, 0),
    Names(kSoundTurboStartType, "SOUND_TURBO_START_TYPE", 3.0f, 0.0f, kTurboStartNames, 0),
    Float(kSoundTurboDelay, "SOUND_TURBO_DELAY", 0.0f, 10.0f, 0.5f, 0),
    Header("Sound stabilize"),
    Names(kSoundStabilizeType, "SOUND_STABILIZE_TYPE", 8.0f, 1.0f, kElectricSoundNames, 0),
    Float(kSoundStabilizeVolume, "SOUND_STABILIZE_VOLUME", 0.0f, 1.0f, 0.8f, 0),
    Float(kSoundStabilizeDelay, "SOUND_STABILIZE_DELAY", 0.0f, 10.0f, 0.2f, 0),
    Float(kSoundStabilizeDelayEnd, "SOUND_STABILIZE_DELAY_END", 0.0f, 10.0f, 0.2f, 0),
    Header("Sound electro"),
    Names(kSoundElectroTypeA, "SOUND_ELECTRO_TYPE_A", 8.0f, 2.0f, kElectricSoundNames, 0),
    Float(kSoundElectroVolumeA, "SOUND_ELECTRO_VOLUME_A", 0.0f, 1.0f, 0.8f, 0),
    Names(kSoundElectroTypeB, "SOUND_ELECTRO_TYPE_B", 8.0f, 3.0f, kElectricSoundNames, 0),
    Float(kSoundElectroVolumeB, "SOUND_ELECTRO_VOLUME_B", 0.0f, 1.0f, 0.8f, 0),
    Header("Sound pick"),
    Names(kSoundPickLapType, "SOUND_PICK_LAP_TYPE", 18.0f, 14.0f, kPickSoundNames, 0),
    Float(kSoundPickLapVolume, "SOUND_PICK_LAP_VOLUME", 0.0f, 1.0f, 0.8f, 0),
    Names(kSoundPickPickType, "SOUND_PICK_PICK_TYPE", 18.0f, 5.0f, kPickSoundNames, 0),
    Float(kSoundPickPickVolume, "SOUND_PICK_PICK_VOLUME", 0.0f, 1.0f, 0.8f, 0),
    Names(kSoundPickWeaponType, "SOUND_PICK_WEAPON_TYPE", 18.0f, 6.0f, kPickSoundNames, 0),
    Float(kSoundPickWeaponVolume, "SOUND_PICK_WEAPON_VOLUME", 0.0f, 1.0f, 0.8f, 0),
    Names(kSoundPickTurboType, "SOUND_PICK_TURBO_TYPE", 18.0f, 7.0f, kPickSoundNames, 0),
    Float(kSoundPickTurboVolume, "SOUND_PICK_TURBO_VOLUME", 0.0f, 1.0f, 0.8f, 0),
    Names(kSoundPickInvType, "SOUND_PICK_INV_TYPE", 18.0f, 8.0f, kPickSoundNames, 0),
    Float(kSoundPickInvVolume, "SOUND_PICK_INV_VOLUME", 0.0f, 1.0f, 0.8f, 0),
    Names(kSoundPickHealthType, "SOUND_PICK_HEALTH_TYPE", 18.0f, 9.0f, kPickSoundNames, 0),
    Float(kSoundPickHealthVolume, "SOUND_PICK_HEALTH_VOLUME", 0.0f, 1.0f, 0.8f, 0),
    Names(kSoundPickAutoRescueType, "SOUND_PICK_AUTO_RESCUE_TYPE", 18.0f, 10.0f, kPickSoundNames, 0),
    Float(kSoundPickAutoRescueVolume, "SOUND_PICK_AUTO_RESCUE_VOLUME", 0.0f, 1.0f, 0.8f, 0),
    Header("Sound fire"),
    Names(kSoundFireGunType, "SOUND_FIRE_GUN_TYPE", 16.0f, 13.0f, kFireSoundNames, 0),
    Float(kSoundFireGunVolume, "SOUND_FIRE_GUN_VOLUME", 0.0f, 1.0f, 0.8f, 0),
    Float(kSoundFireGunVolumeRand, "SOUND_FIRE_GUN_VOLUME_RAND", 0.0f, 1.0f, 0.1f, 0),
    Float(kSoundFireGunFreqRand, "SOUND_FIRE_GUN_FREQ_RAND", 0.0f, 1.0f, 0.1f, 0),
    Names(kSoundFireRocketType, "SOUND_FIRE_ROCKET_TYPE", 16.0f, 14.0f, kFireSoundNames, 0),
    Float(kSoundFireRocketVolume, "SOUND_FIRE_ROCKET_VOLUME", 0.0f, 1.0f, 0.8f, 0),
    Float(kSoundFireRocketVolumeRand, "SOUND_FIRE_ROCKET_VOLUME_RAND", 0.0f, 1.0f, 0.1f, 0),
    Float(kSoundFireRocketFreqRand, "SOUND_FIRE_ROCKET_FREQ_RAND", 0.0f, 1.0f, 0.1f, 0),
    Names(kSoundFireAutoRocketType, "SOUND_FIRE_AUTO_ROCKET_TYPE", 16.0f, 15.0f, kFireSoundNames, 0),
    Float(kSoundFireAutoRocketVolume, "SOUND_FIRE_AUTO_ROCKET_VOLUME", 0.0f, 1.0f, 0.8f, 0),
    Float(kSoundFireAutoRocketVolumeRand, "SOUND_FIRE_AUTO_ROCKET_VOLUME_RAND", 0.0f, 1.0f, 0.1f, 0),
    Float(kSoundFireAutoRocketFreqRand, "SOUND_FIRE_AUTO_ROCKET_FREQ_RAND", 0.0f, 1.0f, 0.1f, 0),
    Names(kSoundFireBombType, "SOUND_FIRE_BOMB_TYPE", 16.0f, 1.0f, kFireSoundNames, 0),
    Float(kSoundFireBombVolume, "SOUND_FIRE_BOMB_VOLUME", 0.0f, 1.0f, 0.8f, 0),
    Float(kSoundFireBombVolumeRand, "SOUND_FIRE_BOMB_VOLUME_RAND", 0.0f, 1.0f, 0.1f, 0),
    Float(kSoundFireBombFreqRand, "SOUND_FIRE_BOMB_FREQ_RAND", 0.0f, 1.0f, 0.1f, 0),
    Float(kSoundFireTimeEnd, "SOUND_FIRE_TIME_END", 0.0f, 10.0f, 0.2f, 0),
    Header("Sound rattle"),
    Names(kSoundRattleType, "SOUND_RATTLE_TYPE", 3.0f, 1.0f, kRattleNames, 0),
    Float(kSoundRattleMaxVolume, "SOUND_RATTLE_MAX_VOLUME", 0.0f, 1.0f, 0.6f, 0),
    Float(kSoundRattleVolumeRand, "SOUND_RATTLE_VOLUME_RAND", 0.0f, 1.0f, 0.1f, 0),
    Float(kSoundRattleFreqRand, "SOUND_RATTLE_FREQ_RAND", 0.0f, 1.0f, 0.1f, 0),
    Float(kSoundRattleDamage0Volume, "SOUND_RATTLE_DAMAGE0_VOLUME", 0.0f, 1.0f, 0.0f, 0),
    Float(kSoundRattleDamage1Volume, "SOUND_RATTLE_DAMAGE1_VOLUME", 0.0f, 1.0f, 0.6f, 0),
    Float(kSoundRattleDamageSS, "SOUND_RATTLE_DAMAGE_SS", 0.0f, 10.0f, 1.0f, 0),
    Float(kSoundRattleShake0Volume, "SOUND_RATTLE_SHAKE0_VOLUME", 0.0f, 1.0f, 0.0f, 0),
    Float(kSoundRattleShake1Volume, "SOUND_RATTLE_SHAKE1_VOLUME", 0.0f, 1.0f, 0.6f, 0),
    Float(kSoundRattleShakeDamp, "SOUND_RATTLE_SHAKE_DAMP", 0.0f, 1.0f, 0.9f, 0),
    Header("Sound collisions"),
    Float(kSoundCollisionVolume, "SOUND_COLLISION_VOLUME", 0.0f, 1.0f, 0.8f, 1),
    Float(kSoundCollisionVolumeRand, "SOUND_COLLISION_VOLUME_RAND", 0.0f, 1.0f, 0.1f, 1),
    Float(kSoundCollisionFreqRand, "SOUND_COLLISION_FREQ_RAND", 0.0f, 1.0f, 0.1f, 1),
    Names(kSoundCollisionAType, "SOUND_COLLISION_A_TYPE", 49.0f, 0.0f, YCollisionSounds::kTypeNames, 1),
    Float(kSoundCollisionAVolume, "SOUND_COLLISION_A_VOLUME", 0.0f, 1.0f, 1.0f, 1),
    Float(kSoundCollisionAWeight, "SOUND_COLLISION_A_WEIGHT", 0.0f, 10.0f, 1.0f, 1),
    Names(kSoundCollisionBType, "SOUND_COLLISION_B_TYPE", 49.0f, 0.0f, YCollisionSounds::kTypeNames, 1),
    Float(kSoundCollisionBVolume, "SOUND_COLLISION_B_VOLUME", 0.0f, 1.0f, 1.0f, 1),
    Float(kSoundCollisionBWeight, "SOUND_COLLISION_B_WEIGHT", 0.0f, 10.0f, 1.0f, 1),
    Names(kSoundCollisionCType, "SOUND_COLLISION_C_TYPE", 49.0f, 0.0f, YCollisionSounds::kTypeNames, 1),
    Float(kSoundCollisionCVolume, "SOUND_COLLISION_C_VOLUME", 0.0f, 1.0f, 1.0f, 1),
    Float(kSoundCollisionCWeight, "SOUND_COLLISION_C_WEIGHT", 0.0f, 10.0f, 1.0f, 1),
    Names(kSoundCollisionDType, "SOUND_COLLISION_D_TYPE", 49.0f, 0.0f, YCollisionSounds::kTypeNames, 1),
    Float(kSoundCollisionDVolume, "SOUND_COLLISION_D_VOLUME", 0.0f, 1.0f, 1.0f, 1),
    Float(kSoundCollisionDWeight, "SOUND_COLLISION_D_WEIGHT", 0.0f, 10.0f, 1.0f, 1),
    Header("Shadows"),
    Float(kShadowClipMin, "SHADOW_CLIP_MIN", -10.0f, -0.02f, -2.0f, 1),
    Float(kShadowClipMax, "SHADOW_CLIP_MAX", 0.02f, 10.0f, 2.0f, 1),
    Header("Force feedback"),
    Float(kFFForce, "FF_FORCE", 0.0f, 10.0f, 1.0f, 0),
    Float(kFFForceSS, "FF_FORCE_SS", 0.0f, 100.0f, 10.0f, 0),
    Float(kFFForceAngleScale, "FF_FORCE_ANGLE_SCALE", 0.0f, 10.0f, 1.0f, 0),
    Float(kFFForceCollisionScale, "FF_FORCE_COLLISION_SCALE", 0.0f, 10.0f, 1.0f, 0),
};

// Ids whose values must not come too close to zero, even though their rows alone wouldn't prevent
// it: apart from the four clutch values, which start at 0.005, the rows listed here have a min of
// 0. Sanitize raises each of them to a small floor after the row pass. STEERING_WHEEL_FRONT_MAX is
// in the list but its BACK twin isn't; the back default is 0, and a floor would give the rear
// wheels a steering angle. A parameter that new code divides by belongs here, unless its row
// already keeps it away from zero.
const int32_t kDivisorIds[] = {
    kSteerSpeedScaleFront,
    kSteerSpeedScaleBack,
    kSteerSpeedSSFront,
    kSteerSpeedSSBack,
    kSteerDelaySSFront,
    kSteerDelaySSBack,
    kSteerZeroPosSpeedSS,
    kSteerMaxFront,
    kEngineTorqueInertia,
    kMagicVertForceAtSpeed,
    kMagicGroundRotationSpeed,
    kFricScaleWhenHandbrakeSS,
    kFricSpeedInfluence,
    kFricStribeckVelocity,
    kClutchNeutralOn,
    kClutchNeutralOff,
    kClutchOn,
    kClutchOff,
    kSoundRattleDamageSS,
};
// Worked out from the array, so an id added to the list is picked up by the loop in Sanitize
// without a second edit.
const int32_t kDivisorCount = static_cast<int32_t>(sizeof kDivisorIds / sizeof kDivisorIds[0]);

// Fills a block from the def column of the table by handing the table to the shared routine of
// YParamDesc. block must have room for kBlockSize floats, since the ids in the rows run through
// that range. Sanitize isn't called here, so the floors and ordering rules it adds are applied
// only when the caller runs it as well. kRowCount is the declared length of the table: a new row
// needs it raised too, as the compiler refuses more initialisers than the array has places.
void SetDefaults(float* block) { YParamDesc::SetDefaults(block, kBlockSize, kTable, kRowCount); }

namespace {

// Raises v to lo if it is below it. The comparison is written so that a v which is not a number
// yields lo, because any comparison with NaN is false; std::max(v, lo) would hand the NaN back.
// Sanitize has replaced such values before it calls this, so there it works as a plain lower
// limit.
float AtLeast(float v, float lo) { return v >= lo ? v : lo; }

// Looks up the upper end of a parameter's range in the table, so that a rule in Sanitize can keep
// within the range without repeating the number: for kEngineMaxRph it gives 15000. It walks the
// rows one by one, which is fine for the single lookup each Sanitize makes but would add up inside
// a loop over many ids.
float RowMax(int32_t id)
{
    // Headers are passed over because their id and range describe no value. The first row with the
    // id wins, so an id should have one row only.
    for (const YParamDesc& d : kTable)
        if (d.kind != kParamHeader && d.id == id)
            return d.max;
    // Reached only if the table has no row for the id. Sanitize subtracts two gaps from the result
    // and uses it as the upper end of a std::clamp that starts at 0; with 0 from here that end
    // would fall below the start, which std::clamp doesn't allow. The ENGINE_MAX_RPH row therefore
    // has to stay in the table.
    return 0.0f;
}

}  // namespace

// Makes a block usable whatever numbers it holds, changing it in place. p must point to a full
// block of kBlockSize floats and is not checked for null. The steps build on each other: the row
// pass removes NaN and infinities and applies the ranges, the divisor pass lifts values off zero,
// and the last three put wheel travel, engine speeds and forward ratios in order. No failure is
// reported; a bad value is simply replaced. Each step keeps what already fits, so a block that
// meets all the rules comes out as it went in.
void Sanitize(float* p)
{
    // A value that is not a number (a file may say "nan") takes its default.
    // Then every value into its row's range, as the catalogue clamps what it
    // reads: a block handed in by code gets the same bounds.
    for (const YParamDesc& d : kTable) {
        // A header's id is -1, so going on would read and write the float in front of the block.
        if (d.kind == kParamHeader)
            continue;
        // std::isfinite also turns down the two infinities, so these take the default and not the
        // nearer end of the range: an infinite ENGINE_MAX_RPH becomes 7000, while a merely huge
        // one is clamped to 15000. The test has to come before the clamp, since std::clamp gives a
        // NaN back unchanged.
        if (!std::isfinite(p[d.id]))
            p[d.id] = d.def;
        // Applied to a default that was just put in as well, so the range holds even where a
        // default lies outside it. CLUTCH_NEUTRAL_ON shows this: a NaN there first becomes its
        // default 0 and then 0.005, the low end of its row. min must not be above max in any row,
        // or std::clamp has no defined result.
        p[d.id] = std::clamp(p[d.id], d.min, d.max);
    }
    // Has to follow the row pass, because clamping to a range that starts at 0 could bring a value
    // back to 0. An ENGINE_TORQUE_INERTIA of -5, for example, is made 0 by its row and only here
    // gets its floor.
    for (int32_t i = 0; i < kDivisorCount; ++i) {
        // The list holds ids, not positions in the table, so the value is reached directly and no
        // row is looked up.
        const int32_t id = kDivisorIds[i];
        // Counts on the four clutch ids being consecutive, 169 to 172 from kClutchNeutralOn to
        // kClutchOff. An id placed between them would be given the clutch floor too, and a clutch
        // id moved out of that run would lose it.
        const bool clutch = id >= kClutchNeutralOn && id <= kClutchOff;
        // Clutch values get a floor of their own, since they are small numbers within 0.005 to 1,
        // while the other entries of the list have ranges that reach from 1 up to 1000. A value
        // already at or above its floor is left alone.
        p[id] = AtLeast(p[id], clutch ? kMinClutch : kMinDivisor);
    }
    // Puts the wheel travel of each axle in the order down <= move <= up, which the row pass can't
    // ensure because each of the three may lie anywhere from -1 to 1. Axle adds 1 to the FRONT id
    // for the second round, so the ids are 85, 89 and 87 for the front axle and 86, 90 and 88 for
    // the back.
    for (int axle = 0; axle < 2; ++axle) {
        // The anchor of the three: the other two are moved to fit it, and it is never changed
        // itself.
        float& down = p[Axle(kDispWheelDownFront, axle)];
        // The limit the wheel may move up to, which has to lie between the other two. The separate
        // DISP_WHEEL_UP_MOVE_VIS values aren't touched here and keep what the row pass gave them.
        float& move = p[Axle(kDispWheelUpMoveFront, axle)];
        // These are references into the block, so the assignments below change the caller's values
        // directly, and the second one sees the result of the first.
        float& up = p[Axle(kDispWheelUpFront, axle)];
        // Comes first because the next line uses down and up as the ends of a std::clamp, which
        // needs the lower end not to be above the upper. With down 0.2, move 0.1 and up 0.15, up
        // is raised to 0.2 here and move then becomes 0.2 as well, so the travel shrinks to
        // nothing but stays in order.
        up = AtLeast(up, down);
        // Brings the limit inside the travel; with the default travel from -0.15 to 0.15 a limit
        // of 0.4 would become 0.15.
        move = std::clamp(move, down, up);
    }
    // The four engine speeds are put in order from the idle end upward: minRph is settled first,
    // then maxRph against it, then the two torque speeds between them. The steps can't be swapped,
    // as each uses results of the ones before. The defaults 1000, 2500, 5500 and 7000 show the
    // intended order.
    float& minRph = p[kEngineMinRph];
    // Speed at which the torque curve's first corner lies; it has to end up at least one
    // kMinRphGap above minRph.
    float& startRph = p[kEngineTorqueStartRph];
    // Speed of the curve's second corner, which may fall together with the first but not before
    // it.
    float& endRph = p[kEngineTorqueEndRph];
    // Upper end of the four. It is pushed up when it is too near minRph, and not the other way
    // round, so a block with a high minimum and a low maximum keeps its minimum.
    float& maxRph = p[kEngineMaxRph];
    // The gaps are kept inside ENGINE_MAX_RPH's range.
    minRph = std::clamp(minRph, 0.0f, RowMax(kEngineMaxRph) - 2.0f * kMinRphGap);
    // Leaves room for one gap at either end of the torque speeds. Because minRph was just held to
    // two gaps below the row's 15000, the raised value can't go past 15000. A block with a minimum
    // of 3000 and a maximum of 2000 gets a maximum of 3000 plus two gaps.
    maxRph = AtLeast(maxRph, minRph + 2.0f * kMinRphGap);
    // The two ends are in the right order for std::clamp only because maxRph is at least two gaps
    // above minRph. At exactly two gaps they meet, and startRph lands in the middle.
    startRph = std::clamp(startRph, minRph + kMinRphGap, maxRph - kMinRphGap);
    // Starts from the corrected startRph, which is at most one gap below maxRph, so this range
    // can't be turned round either. After this line minRph + gap <= startRph <= endRph <= maxRph -
    // gap. With start at 4000 and end at 3000 in the block, and a maximum far enough above, the
    // end is raised to 4000.
    endRph = std::clamp(endRph, startRph, maxRph - kMinRphGap);
    // Makes the seven forward ratios fall or stay level from gear to gear, counting on their ids
    // being consecutive from 67 to 73. All seven are treated, whatever GEAR_FRONT says, so raising
    // the number of gears later finds ratios already in order. The reverse ratios are not part of
    // this loop and keep what the row pass gave them.
    for (int n = 0; n < 7; ++n) {
        // A reference, so the next gear's round compares with the ratio as corrected here and not
        // as it was handed in.
        float& r = p[kGearFront1Ratio + n];
        // Done before the comparison with the lower gear: that gear already meets the floor, so
        // taking the smaller of the two can't bring r below it again.
        r = AtLeast(r, kMinGearRatio);
        // Gear 1 has no gear below it and is only held to the floor. From gear 2 on, a ratio above
        // the previous one is cut to it: 4.4, 2.6, 3.0, 1.35 becomes 4.4, 2.6, 2.6, 1.35. The cut
        // carries on upward, so a first ratio of 0 is raised to kMinGearRatio and all the higher
        // gears end at that same ratio.
        if (n > 0)
            r = std::min(r, p[kGearFront1Ratio + n - 1]);
    }
}

}  // namespace carp
