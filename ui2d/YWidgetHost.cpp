/*
 * Default system-cursor operations of the host, forwarded to the platform layer; a failed position
 * query leaves both outputs untouched.
 */
#include "ui2d/YWidgetHost.h"

#include "platform/PlatWindow.h"

void YWidgetHost::ShowSystemCursor(bool show) { plat::ShowCursor(show); }

bool YWidgetHost::GetSystemCursorPos(int32_t* x, int32_t* y)
{
    plat::PlatPoint p;
    if (!plat::GetCursorPos(&p))
        return false;
    *x = p.x;
    *y = p.y;
    return true;
}

void YWidgetHost::SetSystemCursorPos(int32_t x, int32_t y) { plat::SetCursorPos(x, y); }
