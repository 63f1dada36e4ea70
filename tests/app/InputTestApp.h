#pragma once
// An application object with its main window (headless, active), the
// configuration store empty, for the input tests.

#include <vector>

#include <gtest/gtest.h>

#include "platform/PlatWindow.h"
#include "tests/support/AppFixture.h"

class InputAppTest : public AppFixture {
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        ASSERT_EQ(app->RegisterWindowClass(nullptr), 1);
        app->renderers[0] = app->renderers[1] = nullptr;  // a plain window, no OpenGL
        ASSERT_EQ(app->StartDisplay(1), 1);
        ASSERT_EQ(plat::GetActiveWindow(), app->window);
        app->events.Clear();
    }
    void TearDown() override
    {
        app->StopDisplay();
        AppFixture::TearDown();
        plat::ShutdownWindowSystem();
    }

    /// Takes every queued application event.
    std::vector<YEvent> Events()
    {
        std::vector<YEvent> out;
        YEvent e;
        while (app->events.Get(e))
            out.push_back(e);
        return out;
    }
};
