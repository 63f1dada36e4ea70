#pragma once
// Stand-ins for the widget toolkit's operations that the application shell
// calls (widgets and the software mouse pointer), to be replaced by the 2D
// toolkit; not to be grown here.

#include <cstdint>

class YApp;

class YWidget {
public:
    virtual ~YWidget() = default;
    void SetBounds(int l, int t, int r, int b)
    {
        bounds[0] = l;
        bounds[1] = t;
        bounds[2] = r;
        bounds[3] = b;
    }
    void SetPos(float nx, float ny, int /*redraw*/)
    {
        x = nx;
        y = ny;
    }
    void MoveBy(float dx, float dy)
    {
        x = Clamp(x + dx, static_cast<float>(bounds[0]), static_cast<float>(bounds[2]));
        y = Clamp(y + dy, static_cast<float>(bounds[1]), static_cast<float>(bounds[3]));
    }
    int IsVisible() const { return visible; }
    void Hide() { visible = 0; }
    virtual void OnChar(uint32_t) {}
    virtual void OnKeyDown(uint32_t, uint32_t) {}
    void SetFocus(int) {}
    void Invalidate() {}
    virtual int IsKindOf(int) const { return 0; }

    float x = 0, y = 0;
    int bounds[4] = {0, 0, 0, 0};
    int visible = 1;

private:
    static float Clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }
};

class YMousePointer : public YWidget {
public:
    void SetPixmap(int32_t id) { pixmap = id; }
    void SetHotSpot(float hx, float hy)
    {
        hotX = hx;
        hotY = hy;
    }
    void SetFrame(int f) { frame = f < 0 ? 0 : (f > 2 ? 2 : f); }
    void GetOrigin(float* ox, float* oy) const
    {
        *ox = 0;
        *oy = 0;
    }
    void GetHotSpotPos(float* px, float* py) const
    {
        *px = x + hotX;
        *py = y + hotY;
    }
    void SetLeftButton(int s) { left = s; }
    void SetRightButton(int s) { right = s; }
    int IsButtonHeld() const { return left || right; }
    void MarkActivity() {}

    int32_t pixmap = 0;
    float hotX = 0, hotY = 0;
    int frame = 0;
    int left = 0, right = 0;
};

class YWinMousePointer : public YMousePointer {
public:
    explicit YWinMousePointer(YApp*) {}
    void TrackSystemCursor() {}
    void SetActive(int a) { active = a; }
    int active = 1;
};
