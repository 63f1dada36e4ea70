#include "tools/mkdata/banks/DemoCameras.h"

#include "core/YConfig.h"

namespace {

struct Key {
    const char* key;
    const char* value;
};

void Set(YConfig& c, const char* camera, std::initializer_list<Key> keys)
{
    for (const Key& k : keys)
        c.SetString2("cam", camera, k.key, k.value);
    // The chase cameras look at the car's centre of mass; their look point
    // stays 1 m above the demo cars' floor.
    c.SetFloat2("cam", camera, "DIRT", 1.0f - kDemoCarMassCentreHeight);
}

}  // namespace

void FillDemoCameras(YConfig& c)
{
    c.SetString("cam", "count", "10");
    Set(c, "camera 0", {{"RIGID", "0"}, {"DMIN", "20"}, {"DMAX", "30"}, {"PD", "20"}, {"PU", "30"}});
    Set(c, "camera 1", {{"RIGID", "0"}, {"DMIN", "30"}, {"DMAX", "40"}, {"DMAXX", "50"}, {"DIR", "15"}});
    Set(c, "camera 2", {{"RIGID", "0"}, {"PD", "35"}, {"PU", "45"}, {"PUX", "60"}, {"DIR", "5"}});
    Set(c, "camera 3", {{"RIGID", "1"}, {"I", "0.2"}});
    Set(c, "camera 4", {{"RIGID", "2"}, {"I", "0.2"}});
    Set(c, "camera 5", {{"RIGID", "3"}, {"I", "0.1"}, {"DRAW_INSIDE", "1"}, {"CAR_VISIBLE", "0"}});
    // The cockpit model stands on the car's floor; it is placed on the
    // centre of mass.
    c.SetFloat2("cam", "camera 5", "DRAW_INSIDE_OFF_Z", -kDemoCarMassCentreHeight);
    Set(c, "camera 6", {{"RIGID", "0"}, {"DMIN", "12"}, {"DMAX", "16"}, {"DMINX", "8"}, {"DMAXX", "22"}, {"DIR", "5"}});
    Set(c, "camera 7", {{"RIGID", "0"}, {"ROTATE_CAR", "0.4"}, {"ROTATE_CAR_INERTIA", "0.9"}});
    Set(c, "camera 8", {{"RIGID", "0"}, {"ZOOM", "75"}, {"ZOOM_SCALE", "1.3"}});
    Set(c, "camera 9", {{"RIGID", "0"}, {"DMIN", "25"}, {"DMAX", "35"}, {"DMAXX", "50"}});
}
