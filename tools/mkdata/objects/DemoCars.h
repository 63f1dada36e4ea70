#pragma once
// The demo car catalogue (car.yi): the car "volt" on the object file
// "democar" with the variants "red" (varId 0, red paint) and "sky" (varId
// 1, blue paint), a second car "brick", and every car parameter from the
// car parameter table: the rows of section selector 0 in the common section
// "car", the others in the car's own.

#include "tools/mkdata/banks/DemoCameras.h"

class YConfig;

void FillDemoCars(YConfig& c);
