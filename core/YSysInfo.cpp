#include "core/YSysInfo.h"

void YSysInfo::Capture()
{
    // A protected-memory, preemptive system: the NT kind.
    platformKind = 2;
    memory = plat::GetMemoryStatus();
    flags[0] = flags[1] = flags[2] = 0;
}
