// Computer drivers on the car sandbox: the demo data, written once per
// test program into a temporary directory.
#pragma once

#include <string>

#include "tests/support/DemoDataCopy.h"
#include "tests/support/TempDir.h"
#include "tools/harness/YAiSandbox.h"

namespace aidrive {

inline const std::string& DemoDir()
{
    static TempDir dir;
    static const bool written = CopyDemoData(dir.Path());
    (void)written;
    return dir.Path();
}

}  // namespace aidrive
