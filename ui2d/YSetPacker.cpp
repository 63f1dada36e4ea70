/*
 * Packs the added frames by a greedy loop. Pack keeps the items in m_todo and the free areas in
 * m_rects, both sorted largest first; each round scores the free rectangles for the front item,
 * opens a page if that helps, and lets Place put the item down. Place returns cut-off pieces to
 * m_todo and unused space to m_rects. The running areas m_remaining and m_freeCapacity decide how
 * large the next page would be. Call AddFrame for every frame before Pack; its results count only
 * when it returns true.
 */
#include "ui2d/YSetPacker.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace {

/// A bound on the packing steps, far above what the limits allow a Set.
constexpr int64_t kMaxSteps = 1000000;

}  // namespace

bool YSetPacker::ComparePackRects(int32_t w0, int32_t h0, int32_t w1, int32_t h1)
{
    // Orientation does not matter: 10x40 comes before 30x30 because 40 > 30, while 64x16 and 16x64
    // compare equal. Equal sizes give false both ways, as std::stable_sort requires.
    const int32_t l0 = std::max(w0, h0), s0 = std::min(w0, h0);
    const int32_t l1 = std::max(w1, h1), s1 = std::min(w1, h1);
    return l0 != l1 ? l0 > l1 : s0 > s1;
}

void YSetPacker::AddFrame(int32_t key, int32_t width, int32_t height)
{
    if (width <= 0 || height <= 0)
        return;
    Item it{0, 0, width, height};
    it.key = key;
    m_frames.push_back(it);
}

void YSetPacker::SortWork()
{
    // Reorders both lists, so indices into m_rects from before the call no longer hold.
    std::stable_sort(m_todo.begin(), m_todo.end(), [](const Item& a, const Item& b) {
        return ComparePackRects(a.Width(), a.Height(), b.Width(), b.Height());
    });
    std::stable_sort(m_rects.begin(), m_rects.end(), [](const Rect& a, const Rect& b) {
        return ComparePackRects(a.Width(), a.Height(), b.Width(), b.Height());
    });
}

bool YSetPacker::Pack(int32_t maxSide)
{
    m_todo.clear();
    m_rects.clear();
    m_placed.clear();
    m_pages.clear();
    m_snapshots.clear();
    if (int64_t(m_frames.size()) > kMaxItems)
        return false;
    if (m_frames.empty())
        return true;
    int64_t total = 0;
    int32_t largest = 0;
    for (const Item& f : m_frames) {
        if (f.Width() > kMaxSide || f.Height() > kMaxSide)
            return false;
        total += int64_t(f.Width()) * f.Height();
        largest = std::max(largest, std::max(f.Width(), f.Height()));
    }

    // First page: the power of two above the largest side, halved; as tall
    // as needed for twice the frames' area.
    int64_t w = 16, h = 16;
    // With a largest side of 100, w grows to 128 and is halved to 64. For a total area of 20000
    // the sides then double in turn from 64x16 to 128x128, where twice the page area first reaches
    // the total. A frame longer than the page is cut later.
    while (w <= largest)
        w *= 2;
    w /= 2;
    while (2 * w * h < total && !(w == maxSide && h == maxSide)) {
        if (h < w)
            h *= 2;
        else
            w *= 2;
        if (w > kMaxSide || h > kMaxSide)
            return false;
    }

    m_todo = m_frames;
    std::stable_sort(m_todo.begin(), m_todo.end(), [](const Item& a, const Item& b) {
        return ComparePackRects(a.Width(), a.Height(), b.Width(), b.Height());
    });
    // Describes the state before page 0 exists, with no rectangles and no capacity, because
    // OpenPage adds the page itself after restoring a snapshot.
    m_snapshots.push_back({m_todo, {}, 0, 0, total});
    m_pages.push_back({int32_t(w), int32_t(h)});
    m_rects.push_back({0, 0, int32_t(w), int32_t(h), 0});
    m_freeCapacity = w * h;
    m_remaining = total;
    m_firstPageArea = w * h;
    m_itemCount = int32_t(m_todo.size());

    for (int64_t step = 0; !m_todo.empty(); ++step) {
        if (step > kMaxSteps)
            return false;
        // Refers into m_todo, so it must not be used after OpenPage or Place, which change that
        // list.
        const Item& it = m_todo.front();
        const int64_t L = std::max(it.Width(), it.Height()), S = std::min(it.Width(), it.Height());

        // Sides are compared long to long and short to short. Excess is the item area left over,
        // waste the rectangle area left over: a 100x20 item on 64x64 overlaps by 1280, giving
        // excess 720 and waste 2816. A later rectangle wins if it holds a side the best one could
        // not, or has less excess, or equal excess and less waste.
        int32_t best = -1;
        int64_t bestFL = 0, bestFS = 0, bestExcess = 10000, bestWaste = 10000;
        for (size_t r = 0; r < m_rects.size(); ++r) {
            const Rect& fr = m_rects[r];
            const int64_t FL = std::max(fr.Width(), fr.Height()), FS = std::min(fr.Width(), fr.Height());
            const int64_t overlap = std::min(L, FL) * std::min(S, FS);
            const int64_t waste = FL * FS - overlap, excess = L * S - overlap;
            if (best < 0 || (L > bestFL && L <= FL) || (S > bestFS && S <= FS) || excess < bestExcess ||
                (excess == bestExcess && waste < bestWaste)) {
                best = int32_t(r);
                bestFL = FL;
                bestFS = FS;
                bestExcess = excess;
                bestWaste = waste;
            }
        }

        // The page that would open next.
        const int64_t needed = m_remaining - m_freeCapacity;
        // Needed is the area that the free space cannot take. For 3000 the page grows 16x16,
        // 32x16, 32x32, 64x32 and stops, as twice 2048 exceeds 3000. The first page's area bounds
        // the growth.
        int64_t nw = 16, nh = 16;
        if (needed > 512)
            while (nw * nh < m_firstPageArea && 2 * nw * nh < needed) {
                if (nw > nh)
                    nh *= 2;
                else
                    nw *= 2;
            }
        // A new page is worth opening only if it holds a side that the best rectangle cannot;
        // otherwise the item is cut to fit what is free.
        if (best < 0 || (bestFL < L && nw >= L) || (bestFS < S && nh >= S)) {
            bool restarted = false;
            if (!OpenPage(int32_t(nw), int32_t(nh), maxSide, &restarted))
                return false;
            // The restart replaced m_todo and m_rects, so the front item must be chosen and scored
            // afresh.
            if (restarted)
                continue;
            best = int32_t(m_rects.size()) - 1;
        }
        if (!Place(size_t(best)))
            return false;
    }
    return true;
}

bool YSetPacker::OpenPage(int32_t width, int32_t height, int32_t maxSide, bool* restarted)
{
    int64_t w = width, h = height;
    int64_t k = int64_t(m_pages.size()) - 1;
    int32_t passed = 0;
    // Each equal page at the end of the list is absorbed by doubling. After pages 64x64 and 64x32,
    // a new 64x32 becomes 64x64, matches again and ends as 128x64 in the place of the first one.
    while (k >= 0 && m_pages[size_t(k)].width == w && m_pages[size_t(k)].height == h && h < maxSide) {
        h *= 2;
        if (h > w)
            std::swap(w, h);
        ++passed;
        --k;
    }
    if (w > kMaxSide || h > kMaxSide)
        return false;
    const int32_t page = passed ? int32_t(k + 1) : int32_t(m_pages.size());
    if (passed) {
        // Pack again from the earliest page passed, on the larger page.
        const Snapshot snap = m_snapshots[size_t(page)];
        m_todo = snap.todo;
        m_rects = snap.rects;
        // Pieces are only ever appended to m_placed, so cutting it back to the old count undoes
        // the later placements.
        m_placed.resize(snap.placedCount);
        m_pages.resize(size_t(page) + 1);
        m_snapshots.resize(size_t(page) + 1);
        m_freeCapacity = snap.freeCapacity;
        m_remaining = snap.remaining;
        m_itemCount = int32_t(m_placed.size() + m_todo.size());
        *restarted = true;
    } else {
        if (int32_t(m_pages.size()) >= kMaxPages)
            return false;
        // Taken before the new page's area and rectangle are added below, so that a restart can
        // add a larger page instead.
        m_snapshots.push_back({m_todo, m_rects, m_placed.size(), m_freeCapacity, m_remaining});
        m_pages.emplace_back();
        *restarted = false;
    }
    if (int32_t(m_rects.size()) >= kMaxRects)
        return false;
    m_pages[size_t(page)] = {int32_t(w), int32_t(h)};
    m_freeCapacity += w * h;
    m_rects.push_back({0, 0, int32_t(w), int32_t(h), page});
    return true;
}

bool YSetPacker::Place(size_t ri)
{
    Item it = m_todo.front();
    const Rect r = m_rects[ri];
    const bool itemTurned = it.Width() < it.Height();
    const bool rectTurned = r.Width() < r.Height();
    const int64_t L = std::max(it.Width(), it.Height()), S = std::min(it.Width(), it.Height());
    const int64_t FL = std::max(r.Width(), r.Height()), FS = std::min(r.Width(), r.Height());

    // Cuts: the item keeps the first c pixels along a side; the rest is a
    // new item with no gap between the two.
    std::vector<Item> rests;
    auto cut = [&](bool inY, int32_t c) {
        Item rest = it;
        if (inY) {
            rest.y0 = it.y0 + c;
            it.y1 = it.y0 + c;
        } else {
            rest.x0 = it.x0 + c;
            it.x1 = it.x0 + c;
        }
        rests.push_back(rest);
    };
    auto cutLong = [&] { cut(itemTurned, int32_t(FL)); };  // the long side is the height when turned
    auto cutShort = [&] { cut(!itemTurned, int32_t(FS)); };
    // The first cut takes a strip along the item's whole other side, the second only along what is
    // left. A 100x50 item on 64x32 gives a = b = 1400, so the short side is cut first: the rests
    // are 100x18 and 36x32, and 64x32 is placed.
    if (L > FL && S > FS) {
        const int64_t a = std::llabs(S - 2 * FS) * L, b = std::llabs(L - 2 * FL) * S;
        if (b > a) {
            cutLong();
            cutShort();
        } else {
            cutShort();
            cutLong();
        }
    } else if (L > FL) {
        cutLong();
    } else if (S > FS) {
        cutShort();
    }
    if (m_itemCount + int32_t(rests.size()) > kMaxItems)
        return false;
    m_itemCount += int32_t(rests.size());

    const int64_t pl = std::min(L, FL), ps = std::min(S, FS);
    it.px = r.x0;
    it.py = r.y0;
    it.page = r.page;
    // Long side goes on long side, so the piece is turned when just one of the two is taller than
    // wide: a 20x50 piece takes 50x20 in a 64x32 rectangle.
    it.rotated = itemTurned != rectTurned ? 1 : 0;
    m_remaining -= pl * ps;
    m_freeCapacity -= pl * ps;

    // Splits of the rectangle: the rest begins 2 pixels after the piece.
    Rect cur = r;
    std::vector<Rect> newRects;
    auto split = [&](bool inY, int64_t full, int64_t used) {
        const int64_t other = inY ? cur.Width() : cur.Height();
        Rect rest = cur;
        if (inY) {
            rest.y0 = cur.y0 + int32_t(used) + 2;
            cur.y1 = cur.y0 + int32_t(used);
        } else {
            rest.x0 = cur.x0 + int32_t(used) + 2;
            cur.x1 = cur.x0 + int32_t(used);
        }
        const int64_t restSize = full - used - 2;
        if (restSize <= 1) {
            m_freeCapacity -= (full - used) * other;
            return;
        }
        // A thin rest is still offered as a free rectangle, but its whole area leaves the
        // capacity, so page sizing does not count on it. A wider rest loses only the 2-pixel gap.
        if (restSize <= (inY ? 8 : 16))
            m_freeCapacity -= (full - used) * other;
        else
            m_freeCapacity -= 2 * other;
        newRects.push_back(rest);
    };
    auto splitLong = [&] { split(rectTurned, FL, pl); };
    auto splitShort = [&] { split(!rectTurned, FS, ps); };
    if (FL > pl + 2 && FS > ps + 2) {
        // The first split gets the full cross length. For a 40x10 piece in 64x64, a is 2816 and b
        // 1024, so the short side goes first: the rests are 64x52 and 22x10.
        const int64_t a = std::llabs(2 * ps - FS) * FL, b = std::llabs(2 * pl - FL) * FS;
        if (b > a) {
            splitLong();
            splitShort();
        } else {
            splitShort();
            splitLong();
        }
    } else if (FL > pl + 2) {
        splitLong();
    } else if (FS > ps + 2) {
        splitShort();
    }
    if (m_rects.size() + newRects.size() > size_t(kMaxRects))
        return false;
    m_rects.insert(m_rects.end(), newRects.begin(), newRects.end());
    // Overwrites the used rectangle with the last one and drops the duplicate; SortWork restores
    // the order.
    m_rects[ri] = m_rects.back();
    m_rects.pop_back();

    m_placed.push_back(it);
    m_todo.erase(m_todo.begin());
    m_todo.insert(m_todo.end(), rests.begin(), rests.end());
    SortWork();
    return true;
}
