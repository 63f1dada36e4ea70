#pragma once
// A fixture that gives each test a fresh process-wide class object (`yc`,
// its configuration store empty) and an owner object built after it (the
// application object, or a test's host), deleted in reverse order
// afterwards. Fixtures that need more call these from their own SetUp and
// TearDown.

#include <gtest/gtest.h>

#include "core/YClass.h"

template <class Owner>
class RootFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        yc = new YClass;
        app = new Owner;
    }
    void TearDown() override
    {
        delete app;
        app = nullptr;
        delete yc;
        yc = nullptr;
    }

    Owner* app = nullptr;
};
