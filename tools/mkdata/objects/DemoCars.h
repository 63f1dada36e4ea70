#pragma once
// The demo car catalogue (car.yi): the car "volt" on the object file
// "democar" with the variants "red" (varId 0, red paint) and "sky" (varId
// 1, blue paint), a second car "brick", and every car parameter from the
// car parameter table: the rows of section selector 0 in the common section
// "car", the others in the car's own.

class YConfig;

/// How far the demo cars' centre of mass lies above the model's origin (the
/// wheels' floor): inside the body, whose box spans 0.3 to 0.9 m.
constexpr float kDemoCarMassCentreHeight = 0.4f;

void FillDemoCars(YConfig& c);
