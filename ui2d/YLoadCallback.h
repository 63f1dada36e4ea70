#pragma once
// YLoadCallback: what the 2D canvas tells while it reads a Set from a
// graphics bank in chunks (YCanvas::SetLoadProgress). The race state derives
// from it to serve the network while the banks load.

#include <cstdint>

class YLoadCallback {
public:
    virtual ~YLoadCallback() = default;  // slot 0
    /// Slot 1: bytesDone of bytesTotal have been read; answer 0 to cancel.
    virtual int32_t Continue(uint32_t bytesDone, uint32_t bytesTotal)
    {
        (void)bytesDone;
        (void)bytesTotal;
        return 1;
    }
};
