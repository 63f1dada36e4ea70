#pragma once
// YResourceList: the graphics Sets and fonts one application state needs.
// The state records them at set-up, loads them all on entry (LoadAll) and
// releases them all on exit (ReleaseAll); the destructor releases whatever
// is still recorded. Main thread only.

#include <cstdint>
#include <vector>

class YCanvas;

class YResourceList {
public:
    explicit YResourceList(YCanvas* canvas);
    virtual ~YResourceList();
    YResourceList(const YResourceList&) = delete;
    YResourceList& operator=(const YResourceList&) = delete;

    /// Records Set n; answers its index.
    int32_t AddSet(int32_t n);
    /// Records font n; with makeCurrent it becomes the font selected after
    /// loading. Answers its index.
    int32_t AddFont(int32_t n, int32_t makeCurrent);
    /// Loads every entry in recording order (fonts with LoadFont(n, 1, 0),
    /// Sets with LoadSet(n, 0, 1)), going on past failures, then selects
    /// the current font. 1 when every entry loaded (an empty list too).
    int32_t LoadAll();
    /// Releases and forgets every entry; newCapacity is kept for the
    /// list's shape (-1: unchanged).
    void ReleaseAll(int32_t newCapacity);

    int32_t Count() const { return static_cast<int32_t>(m_entries.size()); }

private:
    struct Entry {
        YCanvas* canvas;
        int32_t number;
        int32_t isFont;  ///< 0 a Set, 1 a font
    };
    std::vector<Entry> m_entries;
    int32_t m_currentFont = 0;  ///< font selected after loading, 0 none
    YCanvas* m_canvas;
};
