#pragma once
// The widget classes that the application shell uses (the state's pointer
// and keyboard focus); kept as one include for the shell.

#include "ui2d/YWidget.h"
#include "ui2d/YWinMousePointer.h"
