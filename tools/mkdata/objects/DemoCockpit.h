#pragma once
// The player view's demo models: "mm_arrow", the flat direction arrow drawn
// over the view, and "democar_cockpit", the demo car's dashboard seen from
// the inside camera, with its steering wheel ("wheel") and the driver's
// right hand ("right_hand").

#include <cstdint>
#include <string>
#include <vector>

class YConfig;

/// Where the cockpit's parts sit in the car's frame (x right, y forward,
/// z up): what the tests look at.
struct DemoCockpitLayout {
    float dashTop;   ///< height of the dashboard's top face
    float dashNear;  ///< its face toward the driver (y)
    float wheel[3];  ///< the steering wheel's centre
    float wheelRadius;
};
DemoCockpitLayout DemoCockpitPlaces();

/// The bytes of "mm_arrow" or "democar_cockpit"; empty for another name.
std::vector<uint8_t> BuildDemoViewObject(const std::string& name);
/// Writes both into dir/obj/NAME.y.
bool WriteDemoViewObjects(const std::string& dir);
/// The demo cars' cockpit model: "car"/"volt"/"inside" (and "brick").
void FillDemoCockpit(YConfig& c);
