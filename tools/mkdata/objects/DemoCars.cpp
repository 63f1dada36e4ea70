#include "tools/mkdata/objects/DemoCars.h"

#include <cstdio>

#include "core/YConfig.h"
#include "tools/mkdata/objects/DemoCarExtras.h"
#include "tools/mkdata/objects/DemoCockpit.h"
#include "vehicles/YCarParams.h"

namespace {

// The first car of the catalogue is the quick race's default: it has the
// model's two paints too, so that opponents on it are told apart.
void FillDemoBrickPaints(YConfig& c)
{
    YConfigSection* variants = c.OpenSection3("car", "brick", "var", 1);
    c.WriteIntAt(c.OpenChild(variants, "red", 1), "varId", 0);
    c.WriteIntAt(c.OpenChild(variants, "sky", 1), "varId", 1);
}

/// A text key at an open section (through the store's scratch text).
void WriteTextAt(YConfig& c, YConfigSection* section, const char* key, const char* text)
{
    std::snprintf(c.Scratch(), YConfig::kScratchSize, "%s", text);
    c.WriteKey(section, key);
}

// What the car screen shows of each car: class, type, description, the
// five attribute bars and the colours' names.
void FillDemoCarTexts(YConfig& c)
{
    const struct {
        const char* car;
        const char* cl;
        const char* type;
        const char* desc;
        float attribs[5];           // speed, acceleration, traction, stamina, weight
        const char* colours[2][2];  // variant section, shown name
    } kCars[] = {
        {"brick",
         "Heavy",
         "Armoured hauler",
         "A slab of welded plate on four wheels. Slow off the line, but it shrugs off rams and keeps going "
         "long after the others have shed their panels.",
         {2.0f, 1.5f, 3.0f, 5.0f, 4.5f},
         {{"red", "Rust Red"}, {"sky", "Slate Blue"}}},
        {"volt",
         "Light",
         "Street racer",
         "A light frame around a big motor: quick to top speed and sharp in the corners, with little between "
         "the driver and a hard hit.",
         {4.5f, 4.0f, 3.5f, 2.0f, 1.5f},
         {{"red", "Signal Red"}, {"sky", "Sky Blue"}}},
    };
    static const char* const kAttribKeys[5] = {"ATTRIB_SPEED", "ATTRIB_ACCEL", "ATTRIB_TRACTION", "ATTRIB_STAMINA",
                                               "ATTRIB_WEIGHT"};
    for (const auto& car : kCars) {
        c.SetString2("car", car.car, "cl", car.cl);
        c.SetString2("car", car.car, "type", car.type);
        c.SetString2("car", car.car, "desc", car.desc);
        for (int i = 0; i < 5; ++i)
            c.SetFloat2("car", car.car, kAttribKeys[i], car.attribs[i]);
        YConfigSection* variants = c.OpenSection3("car", car.car, "var", 1);
        for (const auto& colour : car.colours)
            WriteTextAt(c, c.OpenChild(variants, colour[0], 1), "name", colour[1]);
    }
}

// The model's origin lies on the wheels' floor: both cars lift their
// centre of mass into the body. The rigid cameras stand off the centre of
// mass, so their heights come down by as much to stay where they were
// above the floor.
void FillDemoCarMassCentres(YConfig& c)
{
    struct Height {
        const char* key;
        float overFloor;
    };
    static constexpr Height kCameraHeights[] = {
        {"RIGID_HEIGHT", 0.5f}, {"RIGID2_HEIGHT", 0.9f}, {"RIGID3_HEIGHT", 0.8f}, {"BACK_RIGID_HEIGHT", 0.9f}};
    // The tyres push at half the centre's height: the car leans in a curve
    // but does not lift its inner wheels.
    c.SetFloat("car", "SUSP_FORCE_POS_FRONT", 0.5f * kDemoCarMassCentreHeight);
    c.SetFloat("car", "SUSP_FORCE_POS_BACK", 0.5f * kDemoCarMassCentreHeight);
    for (const char* car : {"volt", "brick"}) {
        c.SetFloat2("car", car, "MASS_CENTRE_DISP_VERT", kDemoCarMassCentreHeight);
        for (const Height& h : kCameraHeights)
            c.SetFloat2("car", car, h.key, h.overFloor - kDemoCarMassCentreHeight);
    }
}

}  // namespace

void FillDemoCars(YConfig& c)
{
    c.SetString2("car", "volt", "name", "Volt");
    c.SetString2("car", "volt", "file", "democar");
    YConfigSection* variants = c.OpenSection3("car", "volt", "var", 1);
    // The blue one is stored first; sorted by name the red one comes first,
    // the paint of a profile's default variant 0.
    c.WriteIntAt(c.OpenChild(variants, "sky", 1), "varId", 1);
    c.WriteIntAt(c.OpenChild(variants, "red", 1), "varId", 0);
    for (const YParamDesc& d : carp::kTable) {
        if (d.kind == kParamHeader)
            continue;
        if (d.sectionSelector == 0)
            c.SetFloat("car", d.key, d.def);
        else
            c.SetFloat2("car", "volt", d.key, d.def);
    }
    // A second car on the same model with the common parameters and the
    // defaults of its own.
    c.SetString2("car", "brick", "name", "Brick");
    c.SetString2("car", "brick", "file", "democar");
    FillDemoBrickPaints(c);
    FillDemoCarTexts(c);
    FillDemoCarSounds(c);
    FillDemoCockpit(c);
    FillDemoCarMassCentres(c);
}
