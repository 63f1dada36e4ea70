/*
 * Plans the routes of the computer drivers and sets their pace. After BeginLevel, a route load and
 * CreateDrivers, Update visits the drivers in turn: each gets a speed factor from the standings
 * and a fresh set of goals, and then a path by one of two ways. A car under full physics goes
 * through UpdatePlan, which trims the path and decides on replanning, and FullPlan, which does the
 * planning on staggered steps. A held car plans within UpdateDriver. Goals, places and route
 * points share a space where heights count five times.
 */
#include "ai/YAiManager.h"

#include <cmath>
#include <cstring>

#include "ai/YAiMath.h"
#include "ai/YAiRaceHost.h"
#include "core/YConfig.h"
#include "core/YPathVars.h"
#include "platform/PlatFile.h"
#include "vehicles/YCar.h"

namespace {

// Spreads the drivers' planning over the steps. Modulo 4 the first four phases are 0, 2, 1 and 3,
// so those drivers plan on different steps, and the later ones share the steps of phases 1 and 2.
constexpr int32_t kPhases[10] = {0, 2, 1, 3, 9, 10, 9, 10, 9, 10};

float Dist2(const float a[3], const float b[3])
{
    const float dx = a[0] - b[0], dy = a[1] - b[1], dz = a[2] - b[2];
    return dx * dx + dy * dy + dz * dz;
}

// Gives the expanded path with a separator at its end, so a file name can be appended directly,
// and creates the directory under the name without it. An empty setting stays empty and creates
// nothing.
std::string DirSetting(YConfig& cfg, YPathVars& vars, const char* sec, const char* key, const char* def)
{
    std::string dir = vars.Expand(cfg.GetString(sec, key, def));
    if (!dir.empty() && dir.back() != '\\' && dir.back() != '/')
        dir += '\\';
    if (!dir.empty())
        plat::MakeDir(dir.substr(0, dir.size() - 1));
    return dir;
}

}  // namespace

YAiManager::YAiManager() = default;
YAiManager::~YAiManager() = default;

int32_t YAiManager::Phase(int32_t i) { return kPhases[i % 10]; }

void YAiManager::LoadParams(YConfig& cfg)
{
    // The defaults go in first so that the configured values loaded after them win.
    YParamDesc::SetDefaults(params, aip::kCount, kAiParamTable, aip::kRows);
    YParamDesc::Load(cfg, "ai", params, aip::kCount, kAiParamTable, aip::kRows);
}

void YAiManager::SetupDirectories(YConfig& cfg, YPathVars& vars)
{
    aiDir = DirSetting(cfg, vars, "aigraph", "path", "$(dir)\\ai");
    recordingsDir = DirSetting(cfg, vars, "path", "sc", "$(dir)\\sc");
    graphNum = cfg.GetInt("aigraph", "num", 0);
    graphSkip = cfg.GetInt("aigraph", "skip", 20);
    // The skip is kept within 1 to 1000, so a configured 0 becomes 1.
    if (graphSkip < 1)
        graphSkip = 1;
    if (graphSkip > 1000)
        graphSkip = 1000;
}

void YAiManager::BeginLevel(YAiRaceHost* raceHost)
{
    host = raceHost;
    graphsVisible = 0;
    // Without a host the material is -1, a value that YAiGraphView::Draw refuses.
    stripMaterial = host ? host->StripMaterial() : -1;
    route.Empty();
}

// Old drivers are destroyed here, so pointers got from DriverOf earlier become invalid. A driver's
// index in this list also chooses its phase.
void YAiManager::CreateDrivers(YCar* const* cars, int32_t count)
{
    drivers.clear();
    // Without a host the draws start from 1, so the speed factors come out the same each time.
    uint32_t localSeed = 1;
    uint32_t& seed = host ? host->RandomSeed() : localSeed;
    for (int32_t i = 0; i < count; ++i)
        drivers.push_back(std::make_unique<YAiDriver>(cars[i], AiRandomByte(seed)));
}

bool YAiManager::LoadRoute(int32_t level, int32_t variant, bool lapRace)
{
    const bool ok = route.Load(YRoute::FileName(aiDir, level, variant, lapRace));
    // The table needs one entry for each link of the route now held, so it is sized again whether
    // or not the load succeeded.
    nodeTable.assign(route.LinkCount(), nullptr);
    touched.clear();
    return ok;
}

bool YAiManager::ParseRoute(const uint8_t* data, size_t size, std::string_view name)
{
    const bool ok = route.Parse(data, size, name);
    nodeTable.assign(route.LinkCount(), nullptr);
    touched.clear();
    return ok;
}

YAiDriver* YAiManager::DriverOf(const YCar& car)
{
    for (auto& d : drivers)
        if (d->car == &car)
            return d.get();
    return nullptr;
}

// ---------------------------------------------------------------------------
// Update

void YAiManager::Update()
{
    // A route with no segments and at most one link offers nothing to plan on.
    if (!host || (route.SegmentCount() == 0 && route.LinkCount() <= 1))
        return;
    const int32_t mode = host->GameMode();
    // Besides skipping the other modes, this keeps TargetFactor's table index, which is the mode
    // itself, within its two rows.
    if (mode != 0 && mode != 1)
        return;
    for (int32_t i = 0; i < DriverCount(); ++i) {
        YAiDriver& d = *drivers[i];
        if (!d.car || (d.car->GetControlMode() != YCar::kComputerDriver && !allComputer))
            continue;
        UpdateDriver(d, i);
    }
}

void YAiManager::UpdateDriver(YAiDriver& d, int32_t i)
{
    YCar& car = *d.car;
    const YAiCarStanding st = host->Standing(car);
    // a. Held while far from every viewed car and unseen. Only a car in the
    // race is held: a held car is moved along its path, and a finished or
    // wrecked one would keep the velocity it had, without forces, for ever.
    const bool racing = st.raceState == 2 || st.raceState == 5;
    // The limits are squared: more than 30 units from the nearest viewed car, and either unseen
    // for longer than the host's limit or more than 200 from the camera.
    const bool hold =
        racing && st.viewedCarDist2 > 900.0f && (st.sinceVisible > host->SimDriving() || st.cameraDist2 > 40000.0f);
    car.SetPhysicsHold(hold ? 1 : 0);
    // b.
    if (!racing)
        return;
    // c.
    const float target = TargetFactor(d);
    // One twentieth of the gap is closed at each update, so a factor of 1.0 with a target of 0.5
    // moves to 0.975, which smooths out the random part of the target.
    d.speedFactor += (target - d.speedFactor) * 0.05f;
    // d.
    SelectTargets(d);
    // Stretching the heights makes a road above or below count as far away. SelectTargets rebuilds
    // the goals from real positions each time, so the factor is never applied twice.
    for (int32_t g = 0; g < 3; ++g)
        d.goals[g].z *= 5.0f;
    const int32_t phase = Phase(i);
    if (car.weight >= 1.0f) {
        UpdatePlan(d, phase);
        // Planning waits for this driver's turn in every four steps, and needs at least the car
        // and one target. UpdatePlan must run first, since it sets the mode and copies the goals
        // into the places planned here.
        if ((host->StepCounter() + phase) % 4 == 0 && d.replanMode != 0 && d.planGoalCount >= 2)
            FullPlan(d, phase);
        return;
    }
    // f. Held car.
    if (d.goalCount == 0) {
        // With nowhere to go along a path, the car is given back to physics.
        car.SetPhysicsHold(0);
        return;
    }
    // planned is zero while the path comes from the driving branch, so a car that has just become
    // held plans anew. The mark set below makes UpdatePlan ask for a full plan when the car drives
    // again.
    if (d.planGoalCount == 0 || FirstTargetChanged(d) || d.planned == 0) {
        d.planGoalCount = d.goalCount;
        for (int32_t g = 0; g < 3; ++g) {
            const int32_t keep = d.places[g].pathIndex;
            d.places[g] = d.goals[g];
            d.places[g].pathIndex = keep;
        }
        d.pathCount = 0;
        if (d.planGoalCount >= 2) {
            LocateOnRoute(d.places[0]);
            LocateOnRoute(d.places[1]);
            PlanLeg(d, 0);
        }
        d.planned = 1;
        d.heldIndex = 0;
        d.heldT = d.pathCount > 0 ? d.path[0].tFrom : 0.0f;
    }
}

float YAiManager::TargetFactor(YAiDriver& d)
{
    static const float kTable[2][12] = {
        {1.0f, 0.89f, 0.78f, 0.7f, 0.6f, 0.5f, 0.45f, 0.4f, 0.35f, 0.2f, 0.15f, 0.1f},
        {1.0f, 0.85f, 0.7f, 0.6f, 0.5f, 0.4f, 0.35f, 0.35f, 0.35f, 0.35f, 0.35f, 0.35f},
    };
    const int32_t m = host->GameMode();
    // Progress as one number: items held in mode 0, checkpoints passed in mode 1. Two laps of 10
    // checkpoints with number 3 next give 23.
    auto value = [&](const YCar& c) {
        const YAiCarStanding s = host->Standing(c);
        return m == 0 ? s.itemCount : s.lapsDone * host->CheckpointCount() + s.nextCheckpoint;
    };
    const int32_t own = value(*d.car);
    if (m == 1 && own == 0)
        return 1.0f;
    int32_t lo = 10000, hi = 0;
    for (auto& o : drivers) {
        if (o.get() == &d || !o->car || o->car->GetControlMode() == YCar::kComputerDriver)
            continue;
        const int32_t v = value(*o->car);
        lo = v < lo ? v : lo;
        hi = v > hi ? v : hi;
    }
    // The starting values stay crossed when no other driver is human, and the pace is then left at
    // 1.
    if (lo > hi)
        return 1.0f;
    uint32_t& seed = host->RandomSeed();
    // Picks a random rival standing between the worst and the best human: with 4 and 10, a byte of
    // 128 gives 4 + 768 / 255 = 7.
    const int32_t ref = lo + static_cast<int32_t>(AiRandomByte(seed)) * (hi - lo) / 255;
    const int32_t k = ref - own;
    // Behind the reference, the car takes column 0 and full pace. Level with it takes column 1,
    // three ahead column 4, and ten or more ahead the last.
    const int32_t row = k > 0 ? 0 : (-k > 10 ? 11 : -k + 1);
    float target = kTable[m][row];
    // Adds up to 0.2 at random. In mode 0 the 0.1 taken off below centres this on the table's
    // value, while in mode 1 it can only raise it.
    target += AiRandomByte(seed) * 0.000784314f;
    if (m == 0)
        target -= 0.1f;
    const float lower = m == 0 ? 0.1f : 0.3f;
    return target < lower ? lower : target > 1.1f ? 1.1f : target;
}

void YAiManager::SelectTargets(YAiDriver& d)
{
    for (auto& g : d.goals)
        g = YRoutePlace{};
    const YCar& car = *d.car;
    d.goals[0].x = car.state.pos[0];
    d.goals[0].y = car.state.pos[1];
    d.goals[0].z = car.state.pos[2];
    d.goals[0].linkHint = -1;
    // Zero goals is what early returns leave behind, and UpdateDriver reads it as having no target
    // at all.
    d.goalCount = 0;
    const YAiCarStanding st = host->Standing(car);
    if (st.finished)
        return;
    const int32_t mode = host->GameMode();
    const bool anyOrder = host->LapMode() == 2;
    auto setGoal = [](YRoutePlace& g, const YAiGoalObject& o, int32_t index) {
        g.x = o.pos[0];
        g.y = o.pos[1];
        g.z = o.pos[2];
        g.linkHint = o.routeLink;
        g.candidate = index;
    };
    if (mode == 1 && !anyOrder) {
        const int32_t n = host->CheckpointCount();
        if (n <= 0 || st.nextCheckpoint >= n || st.nextCheckpoint < 0) {
            // The car alone counts as a goal here, too few for planning a leg.
            d.goalCount = 1;
            return;
        }
        YAiGoalObject a, b;
        if (!host->Checkpoint(st.nextCheckpoint, a))
            return;
        setGoal(d.goals[1], a, st.nextCheckpoint);
        // The goal after next wraps round to the next lap: with 8 checkpoints, 7 is followed by 0.
        // If that one cannot be read, the first target is used twice.
        const int32_t next = (st.nextCheckpoint + 1) % n;
        if (host->Checkpoint(next, b))
            setGoal(d.goals[2], b, next);
        else
            setGoal(d.goals[2], a, st.nextCheckpoint);
        d.goalCount = 3;
        return;
    }
    if (mode != 0 && mode != 1)
        return;
    // Nearest objects not yet taken; the current target counts half.
    const bool items = mode == 0;
    const int32_t n = items ? host->ItemCount() : host->CheckpointCount();
    struct Cand {
        float d2;
        int32_t index;
        YAiGoalObject o;
    } list[3];
    int32_t count = 0;
    auto taken = [&](int32_t i) { return items ? host->ItemTaken(i) : host->CheckpointTaken(car, i); };
    auto get = [&](int32_t i, YAiGoalObject& o) { return items ? host->Item(i, o) : host->Checkpoint(i, o); };
    // The places still hold the previous update's goals, so this must run before UpdatePlan
    // overwrites them.
    const int32_t current = d.planGoalCount > 1 ? d.places[1].candidate : -1;
    YAiGoalObject o;
    // Halving the squared distance makes the driver hold on to its target: one 10 away scores 50,
    // so another must be nearer than about 7.07 to replace it. This avoids turning back and forth
    // between two similar objects.
    if (current >= 0 && current < n && !taken(current) && get(current, o))
        list[count++] = {Dist2(o.pos, car.state.pos) * 0.5f, current, o};
    for (int32_t i = 0; i < n; ++i) {
        if (i == current || taken(i) || !get(i, o))
            continue;
        const float d2 = Dist2(o.pos, car.state.pos);
        int32_t at = 0;
        // An equal distance goes behind the entry already listed, so ties favour the current
        // target and then the lower index.
        while (at < count && list[at].d2 <= d2)
            ++at;
        if (at >= 3)
            continue;
        // Shifts the farther entries down to make room. In a full list the third one drops out.
        for (int32_t j = (count < 3 ? count : 2); j > at; --j)
            list[j] = list[j - 1];
        list[at] = {d2, i, o};
        if (count < 3)
            ++count;
    }
    if (count == 0)
        return;
    const int32_t use = count < 2 ? count : 2;
    for (int32_t g = 0; g < use; ++g)
        setGoal(d.goals[g + 1], list[g].o, list[g].index);
    d.goalCount = use + 1;
}

bool YAiManager::FirstTargetChanged(const YAiDriver& d)
{
    const YRoutePlace& g1 = d.goals[1];
    const YRoutePlace& p1 = d.places[1];
    // A target tied to a link is known by that link alone. One without is compared by exact
    // position, which works because the place was copied from an earlier goal with its height
    // stretched the same way.
    return p1.linkHint != g1.linkHint || (g1.linkHint < 0 && (p1.x != g1.x || p1.y != g1.y || p1.z != g1.z));
}

void YAiManager::UpdatePlan(YAiDriver& d, int32_t phase)
{
    if (d.pathCount == 0 || d.planned != 0) {
        d.replanMode = 2;
    } else if ((host->StepCounter() + phase * 16) % 64 == 0) {
        // The periodic try; a full replan still due is not weakened.
        if (d.replanMode < 1)
            d.replanMode = 1;
    } else if (d.replanMode < 2) {
        // The places are overwritten at the end, so this is the car's position from the previous
        // update, in stretched height.
        const YRoutePoint here{d.places[0].x, d.places[0].y, d.places[0].z};
        while (d.pathCount > 0 && !d.path[0].IsLine()) {
            YPathEntry& e = d.path[0];
            float t = 0.0f, d2 = 1e11f;
            route.Segment(e.kind).ClosestPoint(here, t, d2);
            e.tFrom = t;
            // An entry is used up when the closest point sits on the end it leads to: one running
            // from 0.2 to 1 is dropped at t = 1. The indices into the path move down with it, or
            // they would point one entry too far.
            if ((t == 0.0f || t == 1.0f) && t == e.tTo) {
                for (int32_t k = 1; k < d.pathCount; ++k)
                    d.path[k - 1] = d.path[k];
                --d.pathCount;
                --d.places[0].pathIndex;
                --d.places[1].pathIndex;
                for (auto& la : d.lookAhead)
                    if (la.index > 0)
                        --la.index;
                if (d.pathCount == 0) {
                    d.replanMode = 2;
                    break;
                }
                continue;
            }
            const float r = d.routeDistance;
            // routeDistance is the closest the car has been since the last plan. With 5, straying
            // beyond 25 forces a new plan, beyond 15 asks for a comparison, and coming nearer than
            // 5 lowers the mark.
            if (d2 > (r + 20.0f) * (r + 20.0f))
                d.replanMode = 2;
            else if (d2 > (r + 10.0f) * (r + 10.0f))
                d.replanMode = 1;
            else if (d2 < r * r)
                d.routeDistance = AiSqrt(d2);
            if (d.replanMode == 0)
                PlaceLookAheads(d, t);
            break;
        }
        if (d.pathCount > 0 && d.path[0].IsLine() && d.planGoalCount > 2 && d.goalCount > 1)
            d.replanMode = 2;
    }
    // A new first target (the checkpoint taken, the item gone): the rest of
    // the path leads back to the old one and would win any cost comparison,
    // so the driver plans afresh.
    if (d.planGoalCount >= 2 && d.goalCount >= 2 && FirstTargetChanged(d))
        d.replanMode = 2;
    // This copy must come after FirstTargetChanged, which would otherwise compare the goals with
    // themselves. pathIndex is kept because it describes the path, not the goal.
    d.planGoalCount = d.goalCount;
    for (int32_t g = 0; g < 3; ++g) {
        const int32_t keep = d.places[g].pathIndex;
        d.places[g] = d.goals[g];
        d.places[g].pathIndex = keep;
    }
}

YRoutePoint YAiManager::PlacePoint(const YRoutePlace& p)
{
    if (p.located >= 0 && p.located < route.LinkCount())
        return route.Link(p.located).point;
    // A negative value names a segment by its complement, so -1 is segment 0 and -3 is segment 2.
    // A place that matches neither range answers its own position.
    if (p.located < 0 && ~p.located < route.SegmentCount())
        return route.Segment(~p.located).PointAt(p.t);
    return YRoutePoint{p.x, p.y, p.z};
}

void YAiManager::FullPlan(YAiDriver& d, int32_t)
{
    const bool keep = d.replanMode == 1;
    std::unique_ptr<YPathEntry[]> old;
    int32_t oldCount = 0;
    YRoutePlace old0 = d.places[0], old1 = d.places[1];
    // PlanLeg writes into d.path, so the old path is copied out first when the two are to be
    // compared.
    if (keep) {
        oldCount = d.pathCount;
        old = std::make_unique<YPathEntry[]>(YAiDriver::kMaxPath);
        std::memcpy(static_cast<void*>(old.get()), d.path, sizeof d.path);
    }
    const YRoutePoint oldStart = PlacePoint(old0);
    d.planned = 0;
    LocateOnRoute(d.places[0]);
    LocateOnRoute(d.places[1]);
    d.pathCount = 0;
    PlanLeg(d, 0);
    auto dist = [](const YRoutePlace& p, const YRoutePoint& q) {
        const float dx = p.x - q.x, dy = p.y - q.y, dz = p.z - q.z;
        return AiSqrt(dx * dx + dy * dy + dz * dz);
    };
    const float dNew = dist(d.places[0], PlacePoint(d.places[0]));
    if (keep && oldCount > 0 && d.pathCount > 0) {
        const float dOld = dist(old0, oldStart);
        // Each cost includes the way from the car to the route. A new path of 100 plus 4 loses to
        // an old one of 98 plus 3, and the old path is put back, while a tie takes the new one.
        if (PathCost(d.path, d.pathCount) + dNew > PathCost(old.get(), oldCount) + dOld) {
            std::memcpy(static_cast<void*>(d.path), old.get(), sizeof d.path);
            d.pathCount = oldCount;
            const float t1 = d.places[1].t;
            d.places[0] = old0;
            d.places[1] = old1;
            d.places[1].t = t1;
            return;
        }
    }
    d.routeDistance = dNew;
    d.replanMode = 0;
    // A line entry has no segment behind it, and PlaceLookAheads looks up the first entry's
    // segment unchecked.
    if (d.pathCount > 0 && !d.path[0].IsLine())
        PlaceLookAheads(d, d.path[0].tFrom);
}

void YAiManager::PlaceLookAheads(YAiDriver& d, float tFrom)
{
    const YCar& car = *d.car;
    const YPathEntry& e = d.path[0];
    const YRoutePoint on = route.Segment(e.kind).PointAt(e.tFrom);
    const float dx = car.state.pos[0] - on.x, dy = car.state.pos[1] - on.y, dz = car.state.pos[2] * 5.0f - on.z;
    const float dd = AiSqrt(dx * dx + dy * dy + dz * dz);
    const float d0 = params[aip::kRouteDistDist0], d1 = params[aip::kRouteDistDist1];
    // The factor climbs to 1 at d0 and falls back to 0 at d1: with 10 and 30, a distance of 5
    // gives 0.5, 10 gives 1, 20 gives 0.5, and 30 or more gives 0.
    float f = 0.0f;
    if (dd < d0)
        f = dd / d0;
    else if (dd < d1 && d1 - d0 != 0.0f)
        f = (d1 - dd) / (d1 - d0);
    // An inertia of 0 closes 81 percent of the gap at each call and an inertia of 1 still closes 1
    // percent, so the distance keeps moving.
    d.lookDistance +=
        (f * params[aip::kRouteDist] - d.lookDistance) * ((1.0f - params[aip::kRouteDistInertia]) * 0.8f + 0.01f);
    const float* v = car.state.vel;
    // Speed as a share of about 30 units per second, capped at 1, so both points move farther
    // ahead as the car gets faster.
    float s = AiSqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]) * 0.033f;
    s = s < 1.0f ? s : 1.0f;
    PlaceLookAhead(d, 0, tFrom, d.lookAhead[0],
                   s * params[aip::kRouteDist0At30] + params[aip::kRouteDist0] + d.lookDistance, true);
    // The second point is measured onward from the first, so the first has to be placed before it.
    PlaceLookAhead(d, d.lookAhead[0].index, d.lookAhead[0].t, d.lookAhead[1],
                   s * params[aip::kRouteDist1At30] + params[aip::kRouteDist1], false);
}
