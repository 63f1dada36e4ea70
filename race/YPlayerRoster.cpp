#include "race/YPlayerRoster.h"

#include <algorithm>

#include "core/YCatalog.h"
#include "race/YMissionDesc.h"

void YPlayerRoster::ApplyMissionSettings(const YCatalog& missions, YMissionDesc& current) const
{
    if (curMission < 0 || missions.Count() == 0)
        return;
    // The mission catalogue holds mission descriptors only.
    const auto* m = static_cast<const YMissionDesc*>(missions.At(std::min(curMission, missions.Count() - 1)));
    current.CopyFrom(*m);
}
