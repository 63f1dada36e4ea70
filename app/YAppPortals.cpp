// YApp: the portal lists the frame render asks for occluders, and the
// weather's wind drift that the beams' smoke follows.
#include "app/YApp.h"

void YApp::CollectPortalMaskRecords(YView* view, std::vector<YPortalMaskRecord*>& out)
{
    portals.CollectMaskRecords(view, out);
}

void YApp::TakePortalMaskBits(const std::vector<YPortalMaskRecord*>& sorted, int32_t served)
{
    portals.TakeMaskBits(sorted, served);
}

const YClipVolume* const* YApp::Occluders(int* count)
{
    return portals.Occluders(count);
}

void YApp::WindDrift(float out[3])
{
    const float* drift = weather.WindDrift();
    for (int a = 0; a < 3; ++a)
        out[a] = drift[a];
}
