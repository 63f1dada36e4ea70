#pragma once
// YSetPacker: places the frames of a Set on a few power-of-two texture
// pages for the canvas (YCanvas::LoadSet in draw mode 2).
//
// Every frame is one item (its whole colour image); items are placed
// longest side first into free rectangles, turned by a quarter turn where
// that fits better, and cut into pieces where they do not fit. Pieces keep
// a 2-pixel gap to each other so that each can repeat its border one pixel
// outwards. A page that fills up opens a new one; runs of equal small
// pages are merged by packing again from the first of them on a page of
// twice the height.
//
// Limits: 2000 items, 2000 free rectangles, 1000 pages, page sides up to
// 32767; a Set that needs more is refused (Pack answers false). Main
// thread only; one packer per call.

#include <cstddef>
#include <cstdint>
#include <vector>

class YSetPacker {
public:
    static constexpr int32_t kMaxItems = 2000;
    static constexpr int32_t kMaxRects = 2000;
    static constexpr int32_t kMaxPages = 1000;
    static constexpr int32_t kMaxSide = 32767;

    /// One piece of a frame: its rectangle in the frame's colour image (end
    /// exclusive) and where it lies on its page.
    struct Item {
        int32_t x0, y0, x1, y1;
        int32_t px = 0, py = 0;  ///< placed corner on the page
        int32_t key = 0;         ///< the frame (colour image number - 1)
        int32_t page = -1;
        int32_t rotated = 0;  ///< lies on the page turned by a quarter turn
        int32_t Width() const { return x1 - x0; }
        int32_t Height() const { return y1 - y0; }
        /// The size it takes on its page.
        int32_t PageWidth() const { return rotated ? Height() : Width(); }
        int32_t PageHeight() const { return rotated ? Width() : Height(); }
    };
    struct Page {
        int32_t width = 0, height = 0;
    };

    /// Adds the frame with key `key` and the given size (empty frames are
    /// left out).
    void AddFrame(int32_t key, int32_t width, int32_t height);
    /// Packs every frame added; maxTextureSide is the renderer's largest
    /// texture side. false when the Set exceeds the limits.
    bool Pack(int32_t maxTextureSide);

    /// The placed pieces (after Pack), in no particular order.
    const std::vector<Item>& Pieces() const { return m_placed; }
    const std::vector<Page>& Pages() const { return m_pages; }

    /// Longer side descending, then shorter side descending.
    static bool ComparePackRects(int32_t w0, int32_t h0, int32_t w1, int32_t h1);

private:
    struct Rect {
        int32_t x0, y0, x1, y1;
        int32_t page;
        int32_t Width() const { return x1 - x0; }
        int32_t Height() const { return y1 - y0; }
    };
    struct Snapshot {
        std::vector<Item> todo;
        std::vector<Rect> rects;
        size_t placedCount = 0;
        int64_t freeCapacity = 0;
        int64_t remaining = 0;
    };

    bool OpenPage(int32_t width, int32_t height, int32_t maxSide, bool* restarted);
    bool Place(size_t rectIndex);
    void SortWork();

    std::vector<Item> m_frames;
    std::vector<Item> m_todo;   ///< items still to place, the current one first
    std::vector<Rect> m_rects;  ///< free rectangles of every open page
    std::vector<Item> m_placed;
    std::vector<Page> m_pages;
    std::vector<Snapshot> m_snapshots;  ///< one per page, taken when it opened
    int64_t m_freeCapacity = 0;
    int64_t m_remaining = 0;
    int64_t m_firstPageArea = 0;
    int32_t m_itemCount = 0;  ///< items that exist (placed or to place)
};
