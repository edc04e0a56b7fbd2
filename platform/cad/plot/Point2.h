// A point or vector in a plane: the coordinates that glyph strokes, text
// layouts and the page are computed in before they meet the drawing's own
// three-dimensional geometry.
#pragma once

#include <cmath>

namespace cad::plot {

struct Point2 {
    double x = 0.0;
    double y = 0.0;

    friend Point2 operator+(Point2 a, Point2 b) { return {a.x + b.x, a.y + b.y}; }
    friend Point2 operator-(Point2 a, Point2 b) { return {a.x - b.x, a.y - b.y}; }
    friend Point2 operator*(Point2 a, double s) { return {a.x * s, a.y * s}; }
    friend bool operator==(Point2 a, Point2 b) = default;
};

inline bool isFinite(Point2 p) {
    return std::isfinite(p.x) && std::isfinite(p.y);
}

} // namespace cad::plot
