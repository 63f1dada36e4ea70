/*
 * Zeroes and frees a controller's effects before the interface they came from is unacquired and
 * released.
 */
#include "input/YInputDevice.h"

YInputDevice::~YInputDevice() { ReleaseInterfaces(); }

void YInputDevice::ReleaseInterfaces()
{
    force.Release();
    if (device8) {
        device8->Unacquire();
        device8.reset();
    }
    if (deviceOld) {
        deviceOld->Unacquire();
        deviceOld.reset();
    }
    pollInterface = nullptr;
}
