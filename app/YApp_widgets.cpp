// The application object as the host of the widgets.
#include "app/YApp.h"

#include "render/YRend.h"

void YApp::PlayWidgetSound(int32_t id, float volume)
{
    // The handle is a local that is dropped on return, so the widget has no means to stop or
    // change the sound later.
    uint32_t handle = YSound::kNoHandle;
    sound.PlayUISound(&handle, id, volume, 0);
}

void YApp::BindAnimatedTexture(int32_t request, int32_t phase, float speed)
{
    // Without a renderer the frame is not even looked up, so widgets may call this before the
    // display starts.
    if (currentRenderer)
        currentRenderer->BindTexture(textures.GetFrameHandle(request, float(phase), speed));
}

uint32_t YApp::MenuButtonColor(int32_t state)
{
    // The interface colours 5 to 7: "colorButtonNormal", "colorButtonMouseUnder",
    // "colorButtonClicked".
    const YAppColor& c = colors[5 + (state < 0 ? 0 : state > 2 ? 2 : state)];
    return uint32_t(c.r) << 16 | uint32_t(c.g) << 8 | c.b;
}

uint32_t YApp::MenuColorWhite()
{
    const YAppColor& c = colors[0];  // "colorWhite"
    return uint32_t(c.r) << 16 | uint32_t(c.g) << 8 | c.b;
}

void YApp::GetClientRectOnScreen(int32_t* rect)
{
    // Four values are written, so the caller's array must hold at least four.
    for (int i = 0; i < 4; ++i)
        rect[i] = control.clientRect[i];
}
