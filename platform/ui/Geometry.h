// Points, sizes and rectangles in pixels, and rectangles in dialog units.
// Pixel rectangles are half-open: right and bottom lie just outside.
#pragma once

namespace ui {

struct Point {
    int x = 0;
    int y = 0;
    friend constexpr bool operator==(Point, Point) = default;
};

struct Size {
    int width = 0;
    int height = 0;
    friend constexpr bool operator==(Size, Size) = default;
};

/// A pixel rectangle. `right` and `bottom` are one past the last pixel, so an
/// empty rectangle has right <= left or bottom <= top.
struct Rect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    static constexpr Rect fromSize(int x, int y, int width, int height) {
        return {x, y, x + width, y + height};
    }
    constexpr int width() const { return right - left; }
    constexpr int height() const { return bottom - top; }
    constexpr Size size() const { return {width(), height()}; }
    constexpr bool isEmpty() const { return right <= left || bottom <= top; }
    constexpr bool contains(Point p) const {
        return p.x >= left && p.x < right && p.y >= top && p.y < bottom;
    }
    constexpr Point centre() const { return {left + width() / 2, top + height() / 2}; }
    /// The rectangle moved by (dx, dy).
    constexpr Rect translated(int dx, int dy) const {
        return {left + dx, top + dy, right + dx, bottom + dy};
    }
    /// The rectangle grown by dx on the left and right and dy on the top and
    /// bottom; negative values shrink it.
    constexpr Rect inflated(int dx, int dy) const {
        return {left - dx, top - dy, right + dx, bottom + dy};
    }
    friend constexpr bool operator==(Rect, Rect) = default;
};

/// A place in dialog units as a template states it: x, y, width, height.
struct DialogRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    friend constexpr bool operator==(DialogRect, DialogRect) = default;
};

} // namespace ui
