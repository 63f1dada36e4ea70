// scrapvolt-physics DATA LEVEL [-drop OBJECT x,y,z[,yaw,pitch,roll]]...
//                   [-seconds N] [-csv]
// Runs a level's bodies headless on the fake clock (200 steps per second of
// game time, each integrating 1/150 s): the level's own bodies sleep until
// something wakes them; every dropped instance is filed and stepped from
// the start. Every 0.1 s of game time it prints each body's name,
// position, speed, spin and sleep state; with -csv as comma-separated
// lines under a header. Angles in degrees: yaw about z, pitch about x,
// roll about y. Exit status 1 on bad arguments or a level that cannot be
// loaded.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/YVec3.h"
#include "scene/YSceneNode.h"
#include "tools/harness/YPhysicsSandbox.h"
#include "vehicles/YRigidBody.h"

namespace {

int Usage()
{
    std::fprintf(stderr, "usage: scrapvolt-physics DATA LEVEL [-drop OBJECT x,y,z[,yaw,pitch,roll]]... [-seconds N] "
                         "[-csv]\n");
    return 1;
}

void Print(const YPhysicsSandbox& s, bool csv)
{
    for (const YRigidBody* b : s.Bodies()) {
        const char* name = b->node && b->node->name ? b->node->name : "(no name)";
        const float* p = b->state.pos;
        const bool asleep = (b->flags & YEntity::kDormant) != 0;
        if (csv)
            std::printf("%.2f,%s,%.4f,%.4f,%.4f,%.4f,%.4f,%d\n", s.GameTime(), name, p[0], p[1], p[2],
                        yvec3::Length(b->state.vel), yvec3::Length(b->derived.omega), asleep ? 1 : 0);
        else
            std::printf("%6.2f s  %-16s at (%9.3f, %9.3f, %9.3f)  speed %8.3f  spin %8.3f  %s\n", s.GameTime(), name,
                        p[0], p[1], p[2], yvec3::Length(b->state.vel), yvec3::Length(b->derived.omega),
                        asleep ? "asleep" : "awake");
    }
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 3)
        return Usage();
    const std::string data = argv[1];
    const std::string levelName = argv[2];
    std::vector<YPhysicsSandbox::Drop> drops;
    float seconds = 5.0f;
    bool csv = false;
    for (int i = 3; i < argc; ++i) {
        if (!std::strcmp(argv[i], "-drop") && i + 2 < argc) {
            YPhysicsSandbox::Drop d;
            d.object = argv[i + 1];
            if (!YPhysicsSandbox::ParsePlacement(argv[i + 2], d)) {
                std::fprintf(stderr, "scrapvolt-physics: bad placement \"%s\"\n", argv[i + 2]);
                return 1;
            }
            drops.push_back(d);
            i += 2;
        } else if (!std::strcmp(argv[i], "-seconds") && i + 1 < argc) {
            char* end = nullptr;
            seconds = std::strtof(argv[++i], &end);
            if (*end != '\0' || !(seconds >= 0.0f) || seconds > 3600.0f) {
                std::fprintf(stderr, "scrapvolt-physics: -seconds takes 0 to 3600\n");
                return 1;
            }
        } else if (!std::strcmp(argv[i], "-csv")) {
            csv = true;
        } else {
            return Usage();
        }
    }

    YPhysicsSandbox sandbox;
    if (!sandbox.Load(data, levelName)) {
        std::fprintf(stderr, "scrapvolt-physics: %s\n", sandbox.Error().c_str());
        return 1;
    }
    for (const YPhysicsSandbox::Drop& d : drops) {
        if (!sandbox.DropObject(d)) {
            std::fprintf(stderr, "scrapvolt-physics: %s\n", sandbox.Error().c_str());
            return 1;
        }
    }
    if (csv)
        std::printf("time,name,x,y,z,speed,spin,asleep\n");
    Print(sandbox, csv);
    const int64_t rate = sandbox.physics.world.stepsPerSecond;
    const int64_t total = static_cast<int64_t>(std::lround(double(seconds) * double(rate)));
    const int64_t every = rate / 10;
    while (sandbox.Steps() < total) {
        sandbox.Step();
        if (sandbox.Steps() % every == 0)
            Print(sandbox, csv);
    }
    return 0;
}
