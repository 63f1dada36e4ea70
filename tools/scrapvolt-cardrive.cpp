// scrapvolt-cardrive DATA LEVEL [-car NAME] [-cars N] [-throttle 0|1]
//                    [-brake 0|1] [-handbrake] [-steer S]
//                    [-script "T:A,B,S;..."] [-seconds N] [-csv] [-ai]
// Drives cars headless on the fake clock (200 steps per second of game
// time, each integrating 1/150 s; seeds fixed): no display, no sound. The
// cars are the car catalogue's entry NAME (its object file and parameter
// block, from the data's configuration files), or without such an entry
// the object NAME with the parameter table's defaults (default: the object
// "democar"); they stand at the level's start points ("start 1", ...) and
// beyond them on a 10 m grid as the race places such cars, dropped onto
// the ground. Throttle and brake
// are the accelerate and brake action bytes; S in -1..1 steers as a wheel
// set does; a script changes them from game time T on. Every 0.05 s it
// prints, per car: time, position, speed, gear, rpm, clutch and per wheel
// travel, contact byte, material and load; with -csv as comma-separated
// lines under a header. Exit status 1 on bad arguments or a level or car
// that cannot be loaded.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/YConfig.h"
#include "tools/harness/YAiSandbox.h"
#include "tools/harness/YCarSandbox.h"
#include "vehicles/YCar.h"
#include "vehicles/YCarDesc.h"
#include "vehicles/YPhysicsMath.h"

namespace {

int Usage()
{
    std::fprintf(stderr, "usage: scrapvolt-cardrive DATA LEVEL [-car NAME] [-cars N] [-throttle 0|1] [-brake 0|1] "
                         "[-handbrake] [-steer S] [-script \"T:A,B,S;...\"] [-seconds N] [-csv] [-ai]\n");
    return 1;
}

bool ParseFloat(const char* text, float lo, float hi, float& out)
{
    char* end = nullptr;
    const float f = std::strtof(text, &end);
    if (end == text || *end != '\0' || !std::isfinite(f) || f < lo || f > hi)
        return false;
    out = f;
    return true;
}

void Print(YCarSandbox& s, bool csv)
{
    for (size_t i = 0; i < s.cars.size(); ++i) {
        YCar& c = *s.cars[i];
        const float* p = c.state.pos;
        const float speed = std::sqrt(yvec3::Dot(c.state.vel, c.state.vel));
        const float* load = c.chassis.load;
        if (csv) {
            std::printf("%.2f,%zu,%.4f,%.4f,%.4f,%.4f,%d,%.1f,%.3f", s.GameTime(), i, p[0], p[1], p[2], speed,
                        c.drive.gear * (c.drive.direction ? 1 : -1), c.drive.rpm, c.drive.clutch);
            for (int k = 0; k < 4; ++k)
                std::printf(",%.4f,%d,%d,%.1f", c.wheels[k].travel, c.wheels[k].contact.contact,
                            c.wheels[k].contact.Material(), load[k]);
            std::printf("\n");
        } else {
            std::printf("%6.2f s  car %zu at (%9.3f, %9.3f, %8.3f)  speed %7.3f  gear %2d  rpm %6.0f  clutch %.2f\n",
                        s.GameTime(), i, p[0], p[1], p[2], speed, c.drive.gear * (c.drive.direction ? 1 : -1),
                        c.drive.rpm, c.drive.clutch);
            for (int k = 0; k < 4; ++k)
                std::printf("           wheel %d  travel %7.4f  contact %d  material %2d  load %8.1f\n", k,
                            c.wheels[k].travel, c.wheels[k].contact.contact, c.wheels[k].contact.Material(), load[k]);
        }
    }
}

// -ai: every car driven by a computer driver along the level's route (level
// 1, variant 0), the route's links as checkpoints; every 0.5 s per car:
// time, position, speed and the checkpoints taken.
int DriveByComputer(const std::string& data, const std::string& level, const std::string& object, int cars,
                    float seconds)
{
    YAiSandbox race;
    if (!race.Load(data, level) || !race.AddCars(cars, object)) {
        std::fprintf(stderr, "scrapvolt-cardrive: %s\n", race.Error().c_str());
        return 1;
    }
    const int64_t rate = race.sandbox.sandbox.physics.world.stepsPerSecond;
    const int64_t total = static_cast<int64_t>(std::lround(double(seconds) * double(rate)));
    while (race.sandbox.sandbox.Steps() < total) {
        race.Step();
        if (race.sandbox.sandbox.Steps() % (rate / 2) != 0)
            continue;
        for (size_t i = 0; i < race.cars.size(); ++i) {
            const YCar& c = *race.cars[i].car;
            std::printf("%6.2f s  car %zu at (%9.3f, %9.3f, %8.3f)  speed %7.3f  checkpoints %d\n",
                        race.sandbox.GameTime(), i, c.state.pos[0], c.state.pos[1], c.state.pos[2],
                        std::sqrt(yvec3::Dot(c.state.vel, c.state.vel)), race.cars[i].taken);
        }
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 3)
        return Usage();
    const std::string data = argv[1];
    const std::string levelName = argv[2];
    std::string carName = "democar";
    float cars = 1, seconds = 10.0f;
    float throttle = 0, brake = 0, steer = 0;
    bool handbrake = false, csv = false, computer = false;
    const char* script = nullptr;
    for (int i = 3; i < argc; ++i) {
        const char* a = argv[i];
        const bool more = i + 1 < argc;
        if (!std::strcmp(a, "-car") && more) {
            carName = argv[++i];
        } else if (!std::strcmp(a, "-cars") && more) {
            if (!ParseFloat(argv[++i], 1, 64, cars) || cars != std::floor(cars))
                return Usage();
        } else if (!std::strcmp(a, "-throttle") && more) {
            if (!ParseFloat(argv[++i], 0, 1, throttle) || (throttle != 0 && throttle != 1))
                return Usage();
        } else if (!std::strcmp(a, "-brake") && more) {
            if (!ParseFloat(argv[++i], 0, 1, brake) || (brake != 0 && brake != 1))
                return Usage();
        } else if (!std::strcmp(a, "-handbrake")) {
            handbrake = true;
        } else if (!std::strcmp(a, "-steer") && more) {
            if (!ParseFloat(argv[++i], -1, 1, steer))
                return Usage();
        } else if (!std::strcmp(a, "-script") && more) {
            script = argv[++i];
        } else if (!std::strcmp(a, "-seconds") && more) {
            if (!ParseFloat(argv[++i], 0, 3600, seconds))
                return Usage();
        } else if (!std::strcmp(a, "-csv")) {
            csv = true;
        } else if (!std::strcmp(a, "-ai")) {
            computer = true;
        } else {
            return Usage();
        }
    }

    if (computer)
        return DriveByComputer(data, levelName, carName, static_cast<int>(cars), seconds);
    YCarSandbox sandbox;
    if (!sandbox.Load(data, levelName)) {
        std::fprintf(stderr, "scrapvolt-cardrive: %s\n", sandbox.Error().c_str());
        return 1;
    }
    // The catalogue entry, when the data has one of that name.
    std::string object = carName;
    std::unique_ptr<YCarParams> params;
    {
        YConfig cfg;
        const bool loaded = cfg.LoadTextDir(data.c_str(), 0) != 0;
        cfg.SetStorageMode(kConfigStoreNothing);  // a tool never writes the data back
        if (YConfigSection* section = loaded ? cfg.OpenSection2("car", carName.c_str(), 0) : nullptr) {
            YCarDesc desc(nullptr, carName.c_str());
            desc.ReadFrom(cfg, section);
            object = desc.file ? desc.file : carName;
            params = std::make_unique<YCarParams>(desc.params);
        }
    }
    const float* clock = &sandbox.sandbox.physics.gameTime;
    std::vector<std::unique_ptr<YScriptedController>> controllers;
    for (int i = 0; i < static_cast<int>(cars); ++i) {
        auto control = std::make_unique<YScriptedController>(clock);
        control->fixed.accelerate = static_cast<uint8_t>(throttle);
        control->fixed.brake = static_cast<uint8_t>(brake);
        control->fixed.steer = steer;
        control->handbrake = handbrake;
        if (script && !control->SetScript(script)) {
            std::fprintf(stderr, "scrapvolt-cardrive: bad script \"%s\"\n", script);
            return 1;
        }
        float x, y, yaw;
        sandbox.SlotPlace(i, x, y, yaw);
        YCar* car = sandbox.AddCar(object, x, y, 0.0f, yaw, params.get(), control.get());
        if (!car) {
            std::fprintf(stderr, "scrapvolt-cardrive: %s\n", sandbox.Error().c_str());
            return 1;
        }
        car->SetController(0, i, YCar::kWheelControlSet);
        controllers.push_back(std::move(control));
    }
    if (csv) {
        std::printf("time,car,x,y,z,speed,gear,rpm,clutch");
        for (int k = 0; k < 4; ++k)
            std::printf(",travel%d,contact%d,material%d,load%d", k, k, k, k);
        std::printf("\n");
    }
    Print(sandbox, csv);
    const int64_t rate = sandbox.sandbox.physics.world.stepsPerSecond;
    const int64_t total = static_cast<int64_t>(std::lround(double(seconds) * double(rate)));
    const int64_t every = rate / 20;
    while (sandbox.sandbox.Steps() < total) {
        sandbox.Step();
        if (sandbox.sandbox.Steps() % every == 0)
            Print(sandbox, csv);
    }
    return 0;
}
