/*
 * Checks how a message box is answered when nobody can click it, and that its title and text still
 * reach standard error. Each test fixes the environment first, captures standard error around the
 * MessageBox calls, then compares the returned button and the captured text. BoxSetting keeps the
 * process-wide variable from leaking into later tests.
 */
#include "platform/PlatMessageBox.h"

#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

namespace {

using namespace plat;

// Sets SCRAPVOLT_MSGBOX for the scope (null: unset) and restores it.
class BoxSetting {
public:
    explicit BoxSetting(const char* value)
    {
        // The old value is copied before the variable changes, because the pointer from getenv may
        // not survive setenv or unsetenv.
        const char* old = std::getenv("SCRAPVOLT_MSGBOX");
        m_had = old != nullptr;
        if (old)
            m_old = old;
        if (value)
            setenv("SCRAPVOLT_MSGBOX", value, 1);
        else
            unsetenv("SCRAPVOLT_MSGBOX");
    }
    ~BoxSetting()
    {
        if (m_had)
            setenv("SCRAPVOLT_MSGBOX", m_old.c_str(), 1);
        else
            unsetenv("SCRAPVOLT_MSGBOX");
    }

private:
    // Keeps "was unset" apart from "was set to an empty string", which m_old alone could not do.
    bool m_had = false;
    std::string m_old;
};

TEST(PlatMessageBoxTest, TheSettingAnswersAtOnceAndTheBoxGoesToStandardError)
{
    struct {
        const char* setting;
        uint32_t type;
        int answer;
    } cases[] = {
        {"yes", kMbYesNo, kIdYes},
        {"no", kMbYesNo, kIdNo},
        {"ok", kMbYesNo, kIdYes},                 // the default button
        {"ok", kMbYesNo | kMbDefButton2, kIdNo},  // the default button
        {"no", kMbOk | kMbIconError, kIdOk},      // an OK box has one answer
        {"yes", kMbOk, kIdOk},
    };
    for (const auto& c : cases) {
        // Lives for one pass of the loop, so each case starts from the restored value.
        BoxSetting setting(c.setting);
        testing::internal::CaptureStderr();
        const int answer = MessageBox(nullptr, "Another User is using Application", "Scrapvolt", c.type);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(answer, c.answer) << c.setting << " " << c.type;
        EXPECT_NE(err.find("Scrapvolt"), std::string::npos) << err;
        EXPECT_NE(err.find("Another User is using Application"), std::string::npos) << err;
    }
}

TEST(PlatMessageBoxTest, WithoutDisplayTheDefaultButtonAnswersAndTextIsShownInUtf8)
{
    BoxSetting setting(nullptr);
    setenv("SDL_VIDEODRIVER", "dummy", 1);  // as the suite runs: nothing to show a box on
    // One capture spans all three calls, so the text checks below search their combined output.
    testing::internal::CaptureStderr();
    EXPECT_EQ(MessageBox(nullptr, "Start in 16 bit mode?", "Info", kMbYesNo), kIdYes);
    EXPECT_EQ(MessageBox(nullptr, "Start in 16 bit mode?", "Info", kMbYesNo | kMbDefButton2), kIdNo);
    // The input is in the single-byte Windows-1250 code page. In the expected output 0x8E has
    // become C5 BD, 0x9D C5 A5, 0xE8 C4 8D and 0xFD C3 BD, with the plain letters unchanged.
    EXPECT_EQ(MessageBox(nullptr, "\x8Elu\x9Dou\xE8k\xFD", "Error", kMbOk), kIdOk);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("Start in 16 bit mode?"), std::string::npos);
    EXPECT_NE(err.find("\xC5\xBDlu\xC5\xA5ou\xC4\x8Dk\xC3\xBD"), std::string::npos) << err;
}

}  // namespace
