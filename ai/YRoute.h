#pragma once
// YRoute: the route graph of the current level (read from its ".ro1" file,
// ai/YRouteFormat.h), its grid, its speed range and the query that locates
// a point on it. Held by the AI manager; main thread only.
//
// A file is taken whole or not at all: every count is bounded by the file's
// size, every index must be -1 or below its count, every track's keys must
// lie inside the blob, and at least one segment is needed. A refused or
// missing file logs one line and leaves the route empty (no segments), on
// which nothing is ever located.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "ai/YRouteFormat.h"
#include "ai/YRouteGrid.h"
#include "ai/YRoutePlace.h"
#include "ai/YRouteSegment.h"

class YRoute {
public:
    /// The file's name: "<aiDir>route_<level>_<variant>[l].ro1", "l" for a lap race.
    static std::string FileName(std::string_view aiDir, int32_t level, int32_t variant, bool lapRace);

    YRoute() = default;
    YRoute(const YRoute&) = delete;
    YRoute& operator=(const YRoute&) = delete;

    /// Reads the file; false (one log line, empty route) when it is missing
    /// or refused.
    bool Load(const std::string& path);
    /// Takes a whole file's bytes; name is for the log line.
    bool Parse(const uint8_t* data, size_t size, std::string_view name);
    /// Frees everything: counts 0.
    void Empty();

    /// Fills place.located and place.t: the hint link when there is one,
    /// else the nearest point of the route, found ring by ring.
    void LocateOnRoute(YRoutePlace& place);

    /// The route link of an item at itemPoint (level space): the nearest
    /// link whose point, height times 0.2, the item contains and that lies
    /// nearer than 10 units; -1 when there is none.
    int32_t ItemLink(const YRoutePoint& itemPoint, const std::function<bool(const YRoutePoint&)>& contains) const;

    bool IsEmpty() const { return segments.empty(); }
    int32_t SegmentCount() const { return static_cast<int32_t>(segments.size()); }
    int32_t LinkCount() const { return static_cast<int32_t>(links.size()); }
    YRouteSegment& Segment(int32_t i) { return segments[i]; }
    YRouteLink& Link(int32_t i) { return links[i]; }
    int32_t IndexOf(const YRouteSegment* s) const { return static_cast<int32_t>(s - segments.data()); }
    int32_t IndexOf(const YRouteLink* l) const { return static_cast<int32_t>(l - links.data()); }
    const routefile::Header& FileHeader() const { return header; }
    YRouteGrid& Grid() { return grid; }
    float MaxSpeed() const { return maxSpeed; }
    float SpeedScale() const { return speedScale; }

    /// Largest file read (bytes); a larger one is refused unread.
    static constexpr size_t kMaxFileSize = 64u << 20;

private:
    bool Refuse(std::string_view name, const char* what);
    void BuildGrid();
    void ComputeSpeed();

    routefile::Header header;
    std::vector<uint8_t> blob;
    std::vector<YRouteSegment> segments;
    std::vector<YRouteLink> links;
    std::vector<uint8_t> segmentExtras;  ///< 24 bytes a segment, kept, not used
    std::vector<uint8_t> linkExtras;     ///< 24 bytes a link, kept, not used
    YRouteGrid grid;
    float maxSpeed = 0.0f;
    float speedScale = 0.0f;
};
