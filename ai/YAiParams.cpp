/*
 * Defines the constant table that gives each tuning value of the computer drivers its key, range,
 * default and help text. Three small constexpr helpers build the rows, one for group titles, one
 * for switches and one for numbers, so that unused columns are filled the same way throughout. A
 * title row applies to the rows that follow it, up to the next title. The position of a row is not
 * its id: titles take up rows, id 3 stands before id 2, and id 6 is absent, so id 7 sits at index
 * 8.
 */
#include "ai/YAiParams.h"

namespace {

// A title carries no value, hence id -1 and an empty range, yet it counts towards kRows.
constexpr YParamDesc Head(const char* title) { return {kParamHeader, -1, title, "", 0, 0, 0, -1, -1, nullptr, 0}; }
// A switch is a number limited to 0 and 1, so it shares the float columns of the other rows.
constexpr YParamDesc Flag(int32_t id, const char* key, float def, const char* text = "")
{
    return {kParamFlag, id, key, text, 0, 1, def, -1, -1, nullptr, 0};
}
// lo and hi are the fixed limits, while lower and upper are ids of other rows, with -1 for none.
// They tie ordered pairs together: row 23 names 24 as its upper neighbour and row 24 names 23 as
// its lower one, with defaults 10 and 50 in that order.
constexpr YParamDesc Num(int32_t id, const char* key, float lo, float hi, float def, const char* text = "",
                         int32_t lower = -1, int32_t upper = -1)
{
    return {kParamFloat, id, key, text, lo, hi, def, lower, upper, nullptr, 0};
}

}  // namespace

// The explicit size matters when rows change: one too many does not compile, but one too few
// leaves an empty row at the end without any error. Adjust kRows with the table, and keep each id
// equal to its aip::Id constant.
const YParamDesc kAiParamTable[aip::kRows] = {
    Head("Modules"),
    Flag(0, "TRACE", 0),
    Flag(1, "STABILIZE", 1),
    Flag(3, "RESCUE", 1, "When set auto rescue is set"),
    Flag(2, "WEAPONS", 1),
    Flag(4, "DRIVING", 1),
    Flag(5, "PATH", 1),
    Head("Auto rescue"),
    Num(7, "RESCUE_MIN_SPEED", 0, 10, 0.5f, "Auto has to lower than that speed to be rescued"),
    Num(8, "RESCUE_MAX_SPEED", 0, 10, 1, "When auto has hugher than that speed auto rescue is reset"),
    Num(9, "RESCUE_ZANGLE", -1, 1, -0.1f, "At what angle the car should be to be treated as upside down"),
    Num(10, "RESCUE_TIME_UPSIDE_DOWN", 0, 10, 0.75f, "How long car should be upside down to be auto rescued"),
    Num(11, "RESCUE_TIME_TWO_WHEELS", 0, 10, 1.2f, "How long car should be on two wheels to be auto rescued"),
    Num(12, "RESCUE_TIME_NO_MOVE", 0, 10, 0, "How long car should be in one position to be auto rescued"),
    Num(13, "RESCUE_TIME_LAST_RESCUE", 0, 10, 5, "When to switch to better auro rescue method"),
    Head("Weapons"),
    Num(14, "WEAPON_DAMAGE", 0, 2, 0,
        "When set to > 0 more weapons will be fired at target than is is necessary to destroy it!"),
    Num(15, "WEAPON_BLOCK_TIME", 0.1f, 10, 0.5f, "How long the weapon is blocked when target is not available"),
    Num(16, "WEAPON_SWITCH_TIME_FIRED", 0, 10, 0.5f, "How fast you can switch best weapon"),
    Num(17, "WEAPON_SWITCH_TIME", 0, 10, 0.2f, "How fast you can switch weapons"),
    Head("Driving"),
    Num(18, "DRIVE_TURBO_ANGLE", 0, 45, 20),
    Num(19, "DRIVE_MIN_DIST", 0, 100, 10),
    Num(20, "DRIVE_MAX_DIST", 0, 200, 50),
    Num(21, "DRIVE_ANGLE", 0, 100, 20),
    Num(22, "DRIVE_ARENA_SCALE", 0, 300, 100),
    Head("Path"),
    Num(23, "ROUTE_COUNT_1_DIST", 0, 100, 10, "", -1, 24),
    Num(24, "ROUTE_COUNT_5_DIST", 0, 100, 50, "", 23, -1),
    Num(25, "ROUTE_DIST", 0, 100, 1),
    Num(26, "ROUTE_DIST_DIST0", 0, 100, 20, "", -1, 27),
    Num(27, "ROUTE_DIST_DIST1", 0, 100, 40, "", 26, -1),
    Num(28, "ROUTE_DIST_INERTIA", 0, 1, 0.5f),
    Num(29, "ROUTE_DIST_0", 0, 100, 5),
    Num(30, "ROUTE_DIST_0_AT_30MPS", 0, 100, 0),
    Num(31, "ROUTE_DIST_1", 0, 100, 25),
    Num(32, "ROUTE_DIST_1_AT_30MPS", 0, 100, 0),
    Head("Route + speed"),
    Num(33, "RS_MIN_SPEED", 1, 20, 5),
    Num(34, "RS_FORWARD_ANGLE", 5, 180, 80),
    Num(35, "RS_FORWARD_SPEED_A", 1, 2, 1.01f),
    Num(36, "RS_FORWARD_SPEED_B", 0, 20, 0),
    Num(37, "RS_TURBO_ANGLE", 5, 180, 10),
    Num(38, "RS_TURBO_SPEED_A", 1, 2, 1.2f),
    Num(39, "RS_TURBO_SPEED_B", 0, 20, 0),
    Num(40, "RS_BRAKE_SPEED_A", 1, 10, 1.25f),
    Num(41, "RS_BRAKE_SPEED_B", 0, 20, 0),
    Num(42, "RS_HANDBRAKE_ANGLE", 5, 180, 20),
    Num(43, "RS_HANDBRAKE_SPEED_A", 1, 10, 1.25f),
    Num(44, "RS_HANDBRAKE_SPEED_B", 0, 20, 0),
    Num(45, "RS_POWERSLIDE_SPEED", 0, 100, 20),
    Num(46, "RS_POWERSLIDE_ANGLE", 45, 180, 110),
    Head("Route + no speed"),
    Num(47, "RNS_TURBO_COLINEAR", 0.6f, 1, 0.95f),
    Num(48, "RNS_TURBO_DIST", 1, 50, 20),
    Num(49, "RNS_TURBO_ANGLE", 0, 50, 5),
    Num(50, "RNS_TURBO_WHEEL_ANGLE", 0, 30, 10),
    Head("Path finding"),
    Num(51, "PF_DEC_SPEED_TIME", 0, 50, 2),
    Num(52, "PF_INC_SPEED_TIME", 0, 50, 5),
    Num(53, "PF_CHANGE_DIR", 0, 50, 3),
};
