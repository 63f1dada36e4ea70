/*
 * Shows a modal SDL message box, or answers for the user when none can be shown. MessageBox
 * converts the texts to UTF-8, then tries an answer forced by the environment, then the default
 * answer if there is no display, and only then opens the box. Answers given without a box pass
 * through Report, which logs them. PlaneBoxAnswer is separate and only reads a setting for boxes
 * drawn elsewhere.
 */
#include "platform/PlatMessageBox.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <SDL.h>

#include "platform/PlatCodePage.h"
#include "platform/PlatWindow.h"

namespace plat {

namespace {

bool IsQuestion(uint32_t type) { return (type & 0x0F) == kMbYesNo; }

// The default-button bits matter only for a question; an OK box has one possible answer.
int DefaultAnswer(uint32_t type)
{
    if (!IsQuestion(type))
        return kIdOk;
    return (type & 0xF00) == kMbDefButton2 ? kIdNo : kIdYes;
}

// The answer SCRAPVOLT_MSGBOX asks for: 0 when it is not set to a known word.
int ForcedAnswer(uint32_t type)
{
    // Read anew for each box, so a change takes effect at the next one. The words are matched
    // exactly, in lower case.
    const char* v = std::getenv("SCRAPVOLT_MSGBOX");
    if (!v)
        return 0;
    if (!IsQuestion(type) && (!std::strcmp(v, "ok") || !std::strcmp(v, "yes") || !std::strcmp(v, "no")))
        return kIdOk;
    if (!std::strcmp(v, "yes"))
        return kIdYes;
    if (!std::strcmp(v, "no"))
        return kIdNo;
    // Reached only for a question, where "ok" means pressing the default button.
    if (!std::strcmp(v, "ok"))
        return DefaultAnswer(type);
    return 0;
}

bool HaveDisplay()
{
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    // An empty variable counts as unset.
    if ((!x11 || !*x11) && (!wayland || !*wayland))
        return false;
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    // Once video runs, the driver in use outranks the requested one. With no driver name known, a
    // display is assumed.
    if (SDL_WasInit(SDL_INIT_VIDEO))
        driver = SDL_GetCurrentVideoDriver();
    return !driver || (std::strcmp(driver, "dummy") != 0 && std::strcmp(driver, "offscreen") != 0);
}

const char* AnswerName(int answer)
{
    switch (answer) {
    case kIdYes:
        return "Yes";
    case kIdNo:
        return "No";
    default:
        return "OK";
    }
}

int Report(const std::string& caption, const std::string& text, int answer)
{
    std::fprintf(stderr, "message box \"%s\": %s [%s]\n", caption.c_str(), text.c_str(), AnswerName(answer));
    return answer;
}

}  // namespace

int MessageBox(PlatWindow* owner, const char* text, const char* caption, uint32_t type)
{
    const std::string utfText = Cp1250ToUtf8(text ? text : "");
    const std::string utfCaption = Cp1250ToUtf8(caption ? caption : "");
    if (const int forced = ForcedAnswer(type))
        return Report(utfCaption, utfText, forced);
    if (!HaveDisplay())
        return Report(utfCaption, utfText, DefaultAnswer(type));

    Uint32 flags = SDL_MESSAGEBOX_INFORMATION;
    // Question and information icons both keep the information flag, as SDL has no question icon.
    switch (type & 0xF0) {
    case kMbIconError:
        flags = SDL_MESSAGEBOX_ERROR;
        break;
    case kMbIconWarning:
        flags = SDL_MESSAGEBOX_WARNING;
        break;
    default:
        break;
    }
    const bool question = IsQuestion(type);
    const bool yesDefault = DefaultAnswer(type) == kIdYes;
    SDL_MessageBoxButtonData buttons[2];
    int count = 0;
    if (question) {
        const Uint32 enter = SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;
        buttons[count++] = {yesDefault ? enter : 0u, kIdYes, "Yes"};
        // Escape answers No even when Enter answers Yes; when No is the default, this button takes
        // both keys.
        buttons[count++] = {(yesDefault ? 0u : enter) | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, kIdNo, "No"};
    } else {
        buttons[count++] = {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, kIdOk,
                            "OK"};
    }
    SDL_MessageBoxData data{};
    data.flags = flags;
    data.window = SdlWindowOf(owner);
    // SDL gets plain pointers, so both converted strings must outlive the call below.
    data.title = utfCaption.c_str();
    data.message = utfText.c_str();
    data.numbuttons = count;
    data.buttons = buttons;
    int pressed = -1;
    if (SDL_ShowMessageBox(&data, &pressed) != 0)
        return Report(utfCaption, utfText, DefaultAnswer(type));
    if (pressed != kIdOk && pressed != kIdYes && pressed != kIdNo)
        pressed = question ? kIdNo : kIdOk;  // the box was closed without a button
    return pressed;
}

int PlaneBoxAnswer()
{
    const char* v = std::getenv("SCRAPVOLT_PLANEBOX");
    // Accepts exactly one character: "2" gives 2, while "3", "12" and an empty value give -1.
    if (!v || v[0] < '0' || v[0] > '2' || v[1])
        return -1;
    return v[0] - '0';
}

}  // namespace plat
