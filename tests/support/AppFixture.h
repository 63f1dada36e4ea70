#pragma once
// A fresh root object and application object per test.

#include "app/YApp.h"
#include "tests/support/RootFixture.h"

using AppFixture = RootFixture<YApp>;
