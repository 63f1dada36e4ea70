#pragma once
// The demo configuration's cameras: section "cam" with ten player cameras.

class YConfig;

/// How far the demo cars' centre of mass lies above the model's origin (the
/// wheels' floor): inside the body, whose box spans 0.3 to 0.9 m. The
/// cameras place themselves from the centre of mass.
constexpr float kDemoCarMassCentreHeight = 0.4f;

/// "count" 10; "camera 0".."camera 2" chase near, far and high; "camera 3"
/// .."camera 5" bumper, hood and inside (fixed to the car); "camera 6"..
/// "camera 9" further chase sets.
void FillDemoCameras(YConfig& c);
