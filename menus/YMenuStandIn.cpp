#include "menus/YMenuStandIn.h"

#include "core/YEventQueue.h"
#include "state/YAppState.h"
#include "state/YModeRequest.h"
#include "state/YStateHost.h"

// The screens' names and the events they post when done.
template <>
const char* const YResultsPlane::kName = "Results";
template <>
const int32_t YResultsPlane::kDone = 3515;
template <>
const char* const YReadyToGoPlane::kName = "Ready to go";
template <>
const int32_t YReadyToGoPlane::kDone = -1;

YMenuStandIn::YMenuStandIn(YMenuHost* h, const char* name, int32_t done)
    : YPlane(h ? h->StateHost() : nullptr), doneEvent(done), menuHost(h)
{
    AddTextLabel(434, 240, 780, 280, name, 9);
    if (done)
        AddTextLabel(434, 280, 780, 320, "Enter or Next goes on", 9);
    if (host)
        host->Events()->Post(done ? 3343 : 3345);
}

int32_t YMenuStandIn::HandleEvent(const YEvent& e)
{
    YEventQueue* q = host ? host->Events() : nullptr;
    switch (e.id) {
    case kEventEnter:
    case 3310:
        if (doneEvent > 0 && q) {
            q->Post(static_cast<uint32_t>(doneEvent));
        } else if (doneEvent < 0 && ownerState) {
            ownerState->modeRequest->Set(4);
            ownerState->done = 1;
        }
        return doneEvent != 0;
    case kEventEscape:
    case 3340:
        // The option screens go back to the last step of the flow.
        if (doneEvent == 0 && q) {
            q->Post(3519);
            return 1;
        }
        return 0;
    default:
        return 0;
    }
}
