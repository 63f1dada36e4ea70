#include "tools/mkdata/objects/DemoCars.h"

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
    FillDemoCarSounds(c);
    FillDemoCockpit(c);
}
