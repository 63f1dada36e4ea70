/*
 * Fills in for menu screens with a name label and a simple answer to keys. The constructor takes
 * the done event, which then decides how HandleEvent behaves: a positive value goes out on Enter
 * or 3310, while 0 marks an option screen that goes back with 3519 on Escape or 3340. The
 * specialisations supply the name and done event that the template's constructor passes on.
 */
#include "menus/YMenuStandIn.h"

#include "core/YEventQueue.h"
#include "state/YStateHost.h"

// The screens' names and the events they post when done.
template <>
const char* const YCarPlane::kName = "Vehicle";
template <>
const int32_t YCarPlane::kDone = 3384;
template <>
const char* const YDriverPlane::kName = "Driver";
template <>
const int32_t YDriverPlane::kDone = 3333;
template <>
const char* const YGraphicsPlane::kName = "Graphics options";
template <>
const int32_t YGraphicsPlane::kDone = 0;
template <>
const char* const YSoundPlane::kName = "Sound options";
template <>
const int32_t YSoundPlane::kDone = 0;
template <>
const char* const YControlsPlane::kName = "Controls";
template <>
const int32_t YControlsPlane::kDone = 0;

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
        // Vehicle posts 3384 here and reports Enter as handled; Sound options, with 0, posts
        // nothing and reports it as unhandled.
        if (doneEvent > 0 && q)
            q->Post(static_cast<uint32_t>(doneEvent));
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
