/*
 * Writes the demo data's ten camera presets into the "cam" section of the configuration, each
 * under its own "camera N" name. A preset writes only the keys it needs; keys left out are simply
 * not set here. Values go in as text.
 */
#include "tools/mkdata/DemoCameras.h"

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
}

}  // namespace

void FillDemoCameras(YConfig& c)
{
    // The count is written by hand and must equal the number of presets below, which are numbered
    // from 0 without gaps, so a new one means changing both.
    c.SetString("cam", "count", "10");
    Set(c, "camera 0", {{"RIGID", "0"}, {"DMIN", "8"}, {"DMAX", "12"}, {"DMINX", "5"}, {"DMAXX", "20"},
                        {"PD", "12"}, {"PU", "18"}, {"PDX", "5"}, {"PUX", "30"}});
    Set(c, "camera 1", {{"RIGID", "0"}, {"DMIN", "14"}, {"DMAX", "20"}, {"DMINX", "8"}, {"DMAXX", "30"}});
    Set(c, "camera 2", {{"RIGID", "0"}, {"DMIN", "15"}, {"DMAX", "22"}, {"PD", "35"}, {"PU", "45"},
                        {"PUX", "60"}});
    Set(c, "camera 3", {{"RIGID", "1"}, {"I", "0.2"}});
    Set(c, "camera 4", {{"RIGID", "2"}, {"I", "0.2"}});
    Set(c, "camera 5", {{"RIGID", "3"}, {"I", "0.1"}, {"DRAW_INSIDE", "1"}, {"CAR_VISIBLE", "0"}});
    Set(c, "camera 6", {{"RIGID", "0"}, {"DMIN", "6"}, {"DMAX", "9"}, {"DMINX", "4"}, {"DMAXX", "14"},
                        {"PD", "8"}, {"PU", "14"}, {"PDX", "3"}});
    Set(c, "camera 7", {{"RIGID", "0"}, {"ROTATE_CAR", "0.4"}, {"ROTATE_CAR_INERTIA", "0.9"}});
    Set(c, "camera 8", {{"RIGID", "0"}, {"ZOOM", "75"}, {"ZOOM_SCALE", "1.3"}});
    Set(c, "camera 9", {{"RIGID", "0"}, {"DMIN", "25"}, {"DMAX", "35"}, {"DMAXX", "50"}});
}
