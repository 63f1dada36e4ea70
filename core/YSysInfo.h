#pragma once
// YSysInfo: what the program learns of the system once, at construction.

#include <cstdint>

#include "platform/PlatProcess.h"

class YSysInfo {
public:
    YSysInfo() { Capture(); }
    void Capture();
    /// The input manager picks its device back end by this.
    bool IsNT() const { return platformKind == 2; }

    int32_t platformKind = 1;  ///< 2 on a platform of the NT kind, else 1
    plat::MemoryStatus memory;
    uint8_t flags[3] = {0, 0, 0};
};
