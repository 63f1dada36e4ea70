// Path search and path following of the AI manager: the leg search over
// the route's links, the plan's cost, the look-ahead points, the car's
// route targets and the held car's walk along its plan.
#include "ai/YAiManager.h"

#include <cmath>

#include "ai/YAiMath.h"
#include "vehicles/YCar.h"

namespace {

YRoutePoint Sub(const YRoutePoint& a, const YRoutePoint& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
float Len2(const YRoutePoint& a) { return a.x * a.x + a.y * a.y + a.z * a.z; }
float Len(const YRoutePoint& a) { return AiSqrt(Len2(a)); }
float Dist(const YRoutePoint& a, const YRoutePoint& b) { return Len(Sub(a, b)); }
// f is not clamped: 0 gives a, 1 gives b, and values outside that range extrapolate, so callers
// keep f within 0..1 themselves.
YRoutePoint Lerp(const YRoutePoint& a, const YRoutePoint& b, float f)
{
    return {a.x + (b.x - a.x) * f, a.y + (b.y - a.y) * f, a.z + (b.z - a.z) * f};
}
YRoutePoint FromArray(const float p[3]) { return {p[0], p[1], p[2]}; }
void ToArray(const YRoutePoint& p, float out[3])
{
    out[0] = p.x;
    out[1] = p.y;
    out[2] = p.z;
}

/// The first segment of the link's chain d that may be travelled that way;
/// the walk takes at most bound steps (the route's segment count), so a
/// chain that loops ends it.
YRouteSegment* FirstOfChain(const YRouteLink& l, int32_t d, int32_t bound)
{
    // Chain 0 is followed from a segment's start to its end, chain 1 from end to start. That is
    // why the one-way flag rules a segment out only when d is 1.
    for (YRouteSegment* s = l.head[d]; s && bound-- > 0; s = s->next[d])
        if (d == 0 || !(s->flags & routefile::kFlagOneWay))
            return s;
    return nullptr;
}

}  // namespace

// A full path refuses the entry and stays as it is, so pathCount never passes kMaxPath here.
bool YAiManager::Append(YAiDriver& d, const YPathEntry& e)
{
    if (d.pathCount >= YAiDriver::kMaxPath)
        return false;
    d.path[d.pathCount++] = e;
    return true;
}

// Stores a straight piece with its own end points and its length in route space. PlaceLookAhead
// spends distance against that length, while route segments are measured by the segment itself.
void YAiManager::AppendLine(YAiDriver& d, int32_t kind, const YRoutePoint& a, const YRoutePoint& b)
{
    YPathEntry e;
    e.kind = kind;
    e.tFrom = 0.0f;
    e.tTo = 1.0f;
    ToArray(a, e.start);
    ToArray(b, e.end);
    e.length = Dist(a, b);
    Append(d, e);
}

// Gives one of the two ends of an entry, not a point in between: a t of 0 picks the start, any t
// above 0 the end. A segment driven backwards has tFrom 1 and tTo 0, so its far side is end point
// 0.
YRoutePoint YAiManager::EntryEnd(const YPathEntry& e, bool atEnd)
{
    const float t = atEnd ? e.tTo : e.tFrom;
    if (e.IsLine())
        return FromArray(t > 0.0f ? e.end : e.start);
    return route.Segment(e.kind).EndPoint(t > 0.0f ? 1 : 0);
}

// Appends the way from places[leg] to places[leg + 1] behind what the path already holds. Both
// places must have been located on the route first. Every way out sets P.pathIndex to pathCount,
// one past the leg's last entry, which PlaceLookAhead and StepHeldCar read as the end of the leg.
void YAiManager::PlanLeg(YAiDriver& d, int32_t leg)
{
    d.legsPlanned = leg + 1;
    YRoutePlace& P = d.places[leg];
    const YRoutePlace& Q = d.places[leg + 1];
    const YRoutePoint q{Q.x, Q.y, Q.z};
    const YCar& car = *d.car;
    const YRoutePoint S{car.state.pos[0], car.state.pos[1], car.state.pos[2] * 5.0f};
    const float scale = route.SpeedScale();
    const int32_t segCount = route.SegmentCount(), linkCount = route.LinkCount();
    // located holds a link index when it is 0 or more, otherwise the bitwise complement of a
    // segment index: -1 is segment 0, -3 is segment 2. Both kinds are checked against the current
    // route before they are used as an index.
    auto valid = [&](const YRoutePlace& p) { return p.located >= 0 ? p.located < linkCount : ~p.located < segCount; };
    if (segCount == 0 || !valid(P) || !valid(Q)) {
        AppendLine(d, YPathEntry::kLine, S, q);
        P.pathIndex = d.pathCount;
        return;
    }
    // A goal nearer than the car's own point on the route: straight to it.
    if (leg == 0 && Len2(Sub(q, S)) < Len2(Sub(PlacePoint(P), S))) {
        AppendLine(d, YPathEntry::kGoalLine, S, q);
        P.pathIndex = d.pathCount;
        return;
    }
    if (P.located == Q.located) {
        // Both places on one segment need no search. Going from t 0.2 to 0.7 on a segment of cost
        // 10 costs 5; when Q.t is the smaller, the entry runs backwards with tFrom above tTo. The
        // line after it leaves the road for the goal itself.
        if (P.located < 0 && P.t != Q.t) {
            const YRouteSegment& s = route.Segment(~P.located);
            YPathEntry e;
            e.kind = ~P.located;
            e.cost = std::fabs(P.t - Q.t) * s.cost;
            e.tFrom = P.t;
            e.tTo = Q.t;
            Append(d, e);
            AppendLine(d, YPathEntry::kGoalLine, s.PointAt(Q.t), q);
        } else {
            // A zero-cost stop at the shared place: its point is the link's.
            YPathEntry e;
            const YRoutePoint at = PlacePoint(P);
            ToArray(at, e.start);
            ToArray(at, e.end);
            e.tTo = 1.0f;
            Append(d, e);
        }
        P.pathIndex = d.pathCount;
        return;
    }

    // The search relies on nodeTable being all null at this point; the cleanup after the path is
    // copied out restores that.
    pool.Reset();
    heap.Clear();
    // Makes a link's node findable, so that a second way to the same link improves this node
    // instead of adding another. touched remembers the slot, so the cleanup need not sweep the
    // whole table.
    auto registerNode = [&](YPathNode* n) {
        heap.Push(n);
        nodeTable[n->link] = n;
        touched.push_back(n->link);
    };
    auto linkIndex = [&](const YRouteLink* l) { return route.IndexOf(l); };
    if (P.located < 0) {
        YRouteSegment& s = route.Segment(~P.located);
        const YRouteLink* ends[2] = {s.startLink, s.endLink};
        float gap[2], c[2];
        // From inside a segment the search may leave by either end. Each end costs its share of
        // the segment plus the gap to the link: with P.t 0.25, cost 8 and no gaps, the start side
        // costs 2 and the end side 6. Distances are multiplied by the speed scale so that they can
        // be added to segment costs.
        for (int k = 0; k < 2; ++k) {
            gap[k] = ends[k] ? Dist(s.PointAt(float(k)), ends[k]->point) * scale : 0.0f;
            c[k] = (k == 0 ? P.t : 1.0f - P.t) * s.cost + gap[k];
        }
        auto start = [&](int k) {
            if (!ends[k])
                return;
            YPathNode* n = pool.New();
            n->link = linkIndex(ends[k]);
            n->cost = c[k];
            n->edge = gap[k] + s.cost;
            n->estimate = Dist(ends[k]->point, q) * scale;
            n->segment = &s;
            n->tFrom = P.t;
            n->tTo = float(k);
            registerNode(n);
        };
        // When both ends meet the same link only the cheaper side is started, because the table
        // holds one node per link. On a tie the end side is taken.
        if (ends[0] && ends[0] == ends[1]) {
            start(c[0] < c[1] ? 0 : 1);
        } else {
            start(0);
            start(1);
        }
    } else {
        // This root has no segment, so it adds no entry when the path is copied out.
        YPathNode* n = pool.New();
        n->link = P.located;
        n->estimate = Dist(route.Link(P.located).point, q) * scale;
        registerNode(n);
    }

    YPathNode* goal = nullptr;
    while (YPathNode* N = heap.Pop()) {
        // The goal counts only when it is popped, not when it is first reached, so a cheaper way
        // found in the meantime can still win.
        if (N->link == Q.located) {
            goal = N;
            break;
        }
        if (N->link < 0)
            continue;
        const YRouteLink& L = route.Link(N->link);
        for (int32_t dir = 0; dir < 2; ++dir) {
            // Each direction offers one segment, the first usable one of its chain, so a link
            // opens at most two ways.
            YRouteSegment* s = FirstOfChain(L, dir, route.SegmentCount());
            if (!s)
                continue;
            // Direction 0 enters the segment at t 0 and leaves at 1; direction 1 does the
            // opposite.
            const float tHere = float(dir), tThere = float(1 - dir);
            const float base = Dist(L.point, s->PointAt(tHere)) * scale + N->cost;
            // The goal lies inside this segment, so only the part up to Q.t is paid: entered from
            // the end with Q.t 0.25, that is 0.75 of its cost. The node goes into the heap but not
            // into nodeTable, whose slots are links. Both ends may each add such a node, and the
            // first one popped decides.
            if (Q.located < 0 && ~Q.located == route.IndexOf(s)) {
                YPathNode* g = pool.New();
                g->cost = std::fabs(Q.t - tHere) * s->cost + base;
                g->edge = g->cost - N->cost;
                g->link = Q.located;
                g->parent = N;
                g->segment = s;
                g->tFrom = tHere;
                g->tTo = Q.t;
                heap.Push(g);
                continue;
            }
            const YRouteLink* L2 = dir == 0 ? s->endLink : s->startLink;
            if (!L2)
                continue;
            const int32_t l2 = linkIndex(L2);
            // The full step is the gap from the link to the segment, the segment, and the gap to
            // the next link, on top of the cost of N.
            const float c2 = Dist(L2->point, s->PointAt(tThere)) * scale + s->cost + base;
            const float e2 = Dist(L2->point, q) * scale;
            YPathNode* M = nodeTable[l2];
            if (!M) {
                M = pool.New();
                M->link = l2;
                M->estimate = e2;
                M->cost = c2;
                M->edge = c2 - N->cost;
                M->parent = N;
                M->segment = s;
                M->tFrom = tHere;
                M->tTo = tThere;
                registerNode(M);
            } else if (c2 + e2 < M->cost + M->estimate) {
                M->parent = N;
                M->cost = c2;
                M->edge = c2 - N->cost;
                M->segment = s;
                M->tFrom = tHere;
                M->tTo = tThere;
                RepositionNode(M);
            }
        }
    }

    // A node whose cost fell through RepositionNode keeps its parent, so a
    // parent chain can close on itself: a chain longer than the nodes made
    // is such a loop, and the plan falls back to the straight line.
    if (goal) {
        // The walk stops one step past the number of nodes made, which keeps it finite on a loop
        // and is enough to detect one.
        int32_t steps = 0;
        for (YPathNode* z = goal; z && steps <= pool.Used(); z = z->parent)
            ++steps;
        if (steps > pool.Used())
            goal = nullptr;
    }
    if (!goal) {
        AppendLine(d, YPathEntry::kLine, S, q);
    } else {
        int32_t n = 0;
        for (YPathNode* z = goal; z; z = z->parent)
            if (z->segment)
                ++n;
        // A plan longer than the path holds keeps its first entries; the
        // driver plans again at their end.
        const int32_t room = YAiDriver::kMaxPath - d.pathCount;
        const bool cut = n > room;
        // The chain runs from the goal back to the start, so skipping its first nodes drops the
        // far end of the plan. With 12 entries and room for 8, the 4 nearest the goal are skipped
        // and the rest fill the slots from first + 7 down to first.
        int32_t skip = cut ? n - room : 0;
        const int32_t first = d.pathCount;
        const int32_t take = cut ? room : n;
        int32_t at = first + take - 1;
        for (YPathNode* z = goal; z; z = z->parent) {
            if (!z->segment)
                continue;
            if (skip > 0) {
                --skip;
                continue;
            }
            YPathEntry& e = d.path[at--];
            e = YPathEntry{};
            e.kind = route.IndexOf(z->segment);
            e.cost = z->edge;
            e.tFrom = z->tFrom;
            e.tTo = z->tTo;
        }
        d.pathCount = first + take;
        // The closing line is added only when the plan really reaches the goal's segment. A goal
        // at a link ends with the last segment, and a cut plan ends on the road.
        if (!cut && Q.located < 0 && d.pathCount > first) {
            const YRouteSegment& s = route.Segment(d.path[d.pathCount - 1].kind);
            AppendLine(d, YPathEntry::kGoalLine, s.PointAt(Q.t), q);
        }
    }
    // Without this the next search would find nodes from a pool that has been reset since.
    for (int32_t l : touched)
        nodeTable[l] = nullptr;
    touched.clear();
    heap.Clear();
    P.pathIndex = d.pathCount;
}

// Call this after lowering the cost of m. A node still in the heap is moved to its new rank; one
// already popped passes the saving on to the neighbours that have a node, and from there onwards.
void YAiManager::RepositionNode(YPathNode* m)
{
    if (m->heapIndex >= 0) {
        heap.SiftDown(m->heapIndex);
        // heapIndex is read again because SiftDown may have moved the node.
        if (m->heapIndex >= 0)
            heap.SiftUp(m->heapIndex);
        return;
    }
    if (m->link < 0)
        return;
    const float scale = route.SpeedScale();
    const YRouteLink& L = route.Link(m->link);
    for (int32_t dir = 0; dir < 2; ++dir) {
        YRouteSegment* s = FirstOfChain(L, dir, route.SegmentCount());
        if (!s)
            continue;
        const YRouteLink* L2 = dir == 0 ? s->endLink : s->startLink;
        if (!L2)
            continue;
        YPathNode* K = nodeTable[route.IndexOf(L2)];
        if (!K)
            continue;
        const float c = Dist(L.point, s->PointAt(float(dir))) * scale + m->cost +
                        Dist(L2->point, s->PointAt(float(1 - dir))) * scale + s->cost;
        // Only a strictly lower cost is stored and passed on, which is what ends the recursion.
        if (c < K->cost) {
            K->cost = c;
            RepositionNode(K);
        }
    }
}

// Adds up the travelled share of each segment and stops at the first line with a flat 100. Half of
// a segment of cost 10, a whole one of cost 4 and then a line give 5 + 4 + 100 = 109; whatever
// follows the line is not counted. Gaps between entries are left out, and no entries give 0.
float YAiManager::PathCost(const YPathEntry* entries, int32_t n) const
{
    float sum = 0.0f;
    for (int32_t i = 0; i < n; ++i) {
        const YPathEntry& e = entries[i];
        if (e.IsLine())
            return sum + 100.0f;
        sum += std::fabs(e.tTo - e.tFrom) * const_cast<YRoute&>(route).Segment(e.kind).cost;
    }
    return sum;
}

// Walks forward along the plan from entry index at t until distance is used up, then writes the
// entry and t reached to out. If the plan ends first, or the start index is outside it, out keeps
// its old value.
void YAiManager::PlaceLookAhead(YAiDriver& d, int32_t index, float t, YAiLookAhead& out, float distance,
                                bool stopAtLegEnd)
{
    if (index < 0 || index >= d.pathCount)
        return;
    int32_t leg = 0;
    // A negative t lies in the gap before the entry: -1 is the end of the previous entry, 0 the
    // start of this one. GetRouteTargets reads it the same way.
    if (t < 0.0f) {
        if (index > 0) {
            const float gap = Dist(EntryEnd(d.path[index], false), EntryEnd(d.path[index - 1], true));
            const float cost = gap * -t;
            if (distance < cost) {
                out = {index, -((cost - distance) / cost)};
                return;
            }
            distance -= cost;
        }
        t = 0.0f;
    }
    YRoutePoint prev{};
    bool first = true;
    while (index < d.pathCount) {
        if (index >= d.places[leg].pathIndex) {
            if (leg == 1)
                return;
            leg = 1;
            if (d.legsPlanned < 2) {
                if (d.planGoalCount < 3)
                    return;
                LocateOnRoute(d.places[2]);
                PlanLeg(d, 1);
            }
        }
        const YPathEntry& e = d.path[index];
        // On a line t is the share of its length: 5 into a line of 20 gives 0.25.
        if (e.IsLine()) {
            if (d.planGoalCount < 2)
                return;
            if (distance < e.length) {
                out = {index, e.length > 0.0f ? distance / e.length : 0.0f};
                return;
            }
            distance -= e.length;
            prev = FromArray(e.end);
        } else {
            const YRouteSegment& s = route.Segment(e.kind);
            // Only the first entry resumes at the caller's t; later ones begin at their own tFrom
            // and first pay for the gap from the previous entry's end.
            float at = first ? t : e.tFrom;
            if (!first) {
                const float gap = Dist(s.PointAt(at), prev);
                if (distance < gap) {
                    // With a gap of 8 and 2 left to go, t becomes -0.75: three quarters of the gap
                    // are still ahead.
                    out = {index, -(1.0f - distance / gap)};
                    return;
                }
                distance -= gap;
            }
            // Advance moves at towards tTo and returns the distance it could not spend; anything
            // above 0 means the segment ended first.
            const float rest = s.Advance(at, e.tTo, distance);
            if (rest <= 0.0f) {
                out = {index, at};
                return;
            }
            distance = rest;
            prev = s.PointAt(e.tTo);
        }
        first = false;
        ++index;
        if (stopAtLegEnd && index >= d.places[0].pathIndex)
            return;
    }
}

// Turns the two look-ahead marks into points. The velocity comes from the second mark alone, and
// only the points have their height scaled back to level space.
bool YAiManager::GetRouteTargets(const YCar& car, float points[2][3], float velocity[3])
{
    YAiDriver* d = DriverOf(car);
    if (car.weight < 1.0f || !d || d->pathCount == 0 || d->lookAhead[0].index >= d->pathCount ||
        d->lookAhead[1].index >= d->pathCount || d->lookAhead[0].index < 0 || d->lookAhead[1].index < 0)
        return false;
    YRoutePoint pt[2];
    YRoutePoint vel{};
    for (int32_t i = 0; i < 2; ++i) {
        const int32_t index = d->lookAhead[i].index;
        const float t = d->lookAhead[i].t;
        const YPathEntry& e = d->path[index];
        if (e.IsLine()) {
            if (d->planGoalCount < 2)
                return false;
            const YRoutePoint a = FromArray(e.start), b = FromArray(e.end);
            pt[i] = Lerp(a, b, t < 0.0f ? 0.0f : t);
            if (i == 1 && e.length > 0.0f) {
                // Scales the line's whole vector to the route's top speed: for a length of 20 and
                // a top speed of 40, k is 2.
                const float k = route.MaxSpeed() / e.length;
                vel = {(b.x - a.x) * k, (b.y - a.y) * k, (b.z - a.z) * k};
            }
            continue;
        }
        const YRouteSegment& s = route.Segment(e.kind);
        if (t >= 0.0f || index == 0) {
            pt[i] = s.PointAt(t);
        } else {
            // In the gap the point lies -t of the way back from this segment's start to the
            // previous entry's end, so -0.25 is a quarter of the way back. The first entry has no
            // predecessor and takes the branch above.
            const YRoutePoint B = s.EndPoint(e.tFrom > 0.0f ? 1 : 0);
            const YRoutePoint A = EntryEnd(d->path[index - 1], true);
            pt[i] = Lerp(B, A, -t);
        }
        if (i == 1) {
            const float tt = t > 0.0f ? t : 0.0f;
            const float speed = s.speed.Evaluate(tt > 1.0f ? 1.0f : tt);
            YRoutePoint dir;
            // The direction of travel comes from two points 0.001 apart in t. Close to the end of
            // travel the pair is taken behind the mark instead, so that neither sample leaves
            // 0..1.
            if (e.tFrom < e.tTo)
                dir = tt < 0.995f ? Sub(s.PointAt(tt + 0.001f), pt[i]) : Sub(pt[i], s.PointAt(tt - 0.001f));
            else
                dir = tt > 0.005f ? Sub(s.PointAt(tt - 0.001f), pt[i]) : Sub(pt[i], s.PointAt(tt + 0.001f));
            const float l = Len(dir);
            // Two equal points give no direction, and the velocity then stays zero.
            if (l > 0.0f)
                vel = {dir.x / l * speed, dir.y / l * speed, dir.z / l * speed};
        }
    }
    for (int32_t i = 0; i < 2; ++i) {
        points[i][0] = pt[i].x;
        points[i][1] = pt[i].y;
        points[i][2] = pt[i].z * 0.2f;
    }
    ToArray(vel, velocity);
    return true;
}

// Moves the held car without physics: heldIndex and heldT remember its place on the plan, and each
// call advances them by one step's budget. Clearing planned makes later calls return false at once
// until it is set again.
bool YAiManager::StepHeldCar(const YCar& car, float position[3], float rotation[9])
{
    YAiDriver* dp = DriverOf(car);
    if (!dp || dp->planned == 0)
        return false;
    YAiDriver& d = *dp;
    // The step's budget in units of segment cost. With speedFactor 1 it is 0.005, which moves t by
    // 0.0025 on a segment of cost 2.
    float dd = d.speedFactor * 0.005f;
    const YRoutePoint c{car.state.pos[0], car.state.pos[1], car.state.pos[2] * 5.0f};
    YRoutePoint start = c, pose = c;
    bool firstVisited = true, found = false;
    // The guard bounds the walk, since one step may finish several entries or plan another leg.
    for (int32_t guard = 0; guard < 4 * YAiDriver::kMaxPath && !found; ++guard) {
        const int32_t legEnd = d.places[d.legsPlanned > 1 ? 1 : 0].pathIndex;
        if (d.heldIndex >= d.pathCount || d.heldIndex >= legEnd) {
            if (d.planGoalCount < 3 || d.legsPlanned >= 2) {
                d.planned = 0;
                return false;
            }
            // The second leg is planned only when the car gets to it. Its entries are appended at
            // the end of the path, where heldIndex already points; if none fitted, the plan is
            // over.
            LocateOnRoute(d.places[2]);
            PlanLeg(d, 1);
            if (d.heldIndex >= d.pathCount) {
                d.planned = 0;
                return false;
            }
            d.heldT = d.path[d.heldIndex].tFrom;
            continue;
        }
        const YPathEntry& e = d.path[d.heldIndex];
        if (e.IsLine()) {
            if (d.planGoalCount < 2)
                return false;
            YRoutePoint u = Sub(FromArray(e.end), c);
            float l = Len(u);
            // Nearly at the end of the line, the car heads for the third place instead, if there
            // is one. The distance checks also keep the division by l below away from zero.
            if (l < 0.5f) {
                if (d.planGoalCount < 3)
                    return false;
                u = Sub(YRoutePoint{d.places[2].x, d.places[2].y, d.places[2].z}, c);
                l = Len(u);
                if (l < 1.0f)
                    return false;
            }
            pose = {c.x + u.x / l * 5.0f * dd, c.y + u.y / l * 5.0f * dd, c.z + u.z / l * 5.0f * dd};
            start = c;
            found = true;
            break;
        }
        const YRouteSegment& s = route.Segment(e.kind);
        if (firstVisited) {
            firstVisited = false;
            const YRoutePoint p = s.PointAt(d.heldT);
            const YRoutePoint u = Sub(p, c);
            const float l = Len(u);
            // A car more than 0.5 off its place on the route first drives straight towards it.
            // heldT does not move meanwhile, so the place waits for the car.
            if (l > 0.5f) {
                pose = {c.x + u.x / l * 5.0f * dd, c.y + u.y / l * 5.0f * dd, c.z + u.z / l * 5.0f * dd};
                start = c;
                found = true;
                break;
            }
            start = p;
        }
        const bool forward = e.tTo >= e.tFrom;
        // t spans 0..1, so 2 passes the end of a segment without cost at once and avoids dividing
        // by zero.
        const float dt = s.cost > 0.0f ? dd / s.cost : 2.0f;
        d.heldT += forward ? dt : -dt;
        const float over = forward ? d.heldT - e.tTo : e.tTo - d.heldT;
        if (over <= 0.0f) {
            pose = s.PointAt(d.heldT);
            found = true;
            break;
        }
        // What overshoots the entry is carried into the next one. On a segment of cost 2, a heldT
        // of 1.03 against a tTo of 1 leaves 0.06 of the budget.
        dd = over * s.cost;
        ++d.heldIndex;
        d.heldT = d.heldIndex < d.pathCount ? d.path[d.heldIndex].tFrom : 0.0f;
    }
    if (!found)
        return false;
    position[0] = pose.x;
    position[1] = pose.y;
    position[2] = pose.z * 0.2f;
    float f[3] = {position[0] - start.x, position[1] - start.y, position[2] - start.z * 0.2f};
    // A climb is normalised with its height in route scale and then scaled back: (3, 0, 0.8)
    // becomes (3, 0, 4), then (0.6, 0, 0.8), and ends as (0.6, 0, 0.16). The forward vector is
    // therefore shorter than 1 uphill; level and downhill moves skip this.
    const bool rises = f[2] > 0.0f;
    if (rises)
        f[2] *= 5.0f;
    float l = std::sqrt(f[0] * f[0] + f[1] * f[1] + f[2] * f[2]);
    // Without movement there is no direction to derive, so the car keeps the forward column of its
    // present rotation.
    if (l < 1e-6f) {
        f[0] = car.state.rot[1];
        f[1] = car.state.rot[4];
        f[2] = car.state.rot[7];
        l = 1.0f;
    }
    for (float& x : f)
        x /= l;
    if (rises)
        f[2] *= 0.2f;
    // Right is forward turned a quarter in the ground plane: forward (0, 1) gives right (1, 0). A
    // forward vector without a horizontal part falls back to (1, 0).
    float r[2] = {f[1], -f[0]};
    const float rl = std::sqrt(r[0] * r[0] + r[1] * r[1]);
    if (rl > 0.0f) {
        r[0] /= rl;
        r[1] /= rl;
    } else {
        r[0] = 1.0f;
        r[1] = 0.0f;
    }
    // The columns are right, forward and up. Up stays vertical and right stays level, so the car
    // never rolls, and only the forward column carries the slope.
    const float rot[9] = {r[0], f[0], 0.0f, r[1], f[1], 0.0f, 0.0f, f[2], 1.0f};
    for (int i = 0; i < 9; ++i)
        rotation[i] = rot[i];
    return true;
}
