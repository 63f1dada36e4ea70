#pragma once
// The demo configuration's cameras: section "cam" with ten player cameras.

class YConfig;

/// "count" 10; "camera 0".."camera 2" chase near, far and high; "camera 3"
/// .."camera 5" bumper, hood and inside (fixed to the car); "camera 6"..
/// "camera 9" further chase sets.
void FillDemoCameras(YConfig& c);
