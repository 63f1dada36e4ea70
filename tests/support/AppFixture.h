#pragma once
// A fixture that gives each test a fresh process-wide class object (`yc`,
// its configuration store empty) and an application object, deleted in
// reverse order afterwards. Fixtures that need more call these from their
// own SetUp and TearDown.

#include <gtest/gtest.h>

#include "app/YApp.h"
#include "core/YClass.h"

class AppFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        yc = new YClass;
        app = new YApp;
    }
    void TearDown() override
    {
        delete app;
        app = nullptr;
        delete yc;
        yc = nullptr;
    }

    YApp* app = nullptr;
};
