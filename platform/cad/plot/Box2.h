// An axis-aligned box in a plane that grows to hold the points it is given;
// the extents of glyphs, texts and whole drawings.
#pragma once

#include "platform/cad/plot/Point2.h"

#include <algorithm>

namespace cad::plot {

class Box2 {
public:
    /// An empty box: it holds no point, and its corners are meaningless until
    /// the first point is added.
    Box2() = default;
    Box2(Point2 lowerLeft, Point2 upperRight)
        : m_min(lowerLeft), m_max(upperRight), m_empty(false) {}

    bool isEmpty() const { return m_empty; }
    Point2 lowerLeft() const { return m_min; }
    Point2 upperRight() const { return m_max; }
    double width() const { return m_empty ? 0.0 : m_max.x - m_min.x; }
    double height() const { return m_empty ? 0.0 : m_max.y - m_min.y; }
    Point2 center() const { return (m_min + m_max) * 0.5; }

    void add(Point2 p) {
        if (m_empty) {
            m_min = m_max = p;
            m_empty = false;
            return;
        }
        m_min = {std::min(m_min.x, p.x), std::min(m_min.y, p.y)};
        m_max = {std::max(m_max.x, p.x), std::max(m_max.y, p.y)};
    }
    void add(const Box2& other) {
        if (!other.m_empty) {
            add(other.m_min);
            add(other.m_max);
        }
    }

private:
    Point2 m_min;
    Point2 m_max;
    bool m_empty = true;
};

} // namespace cad::plot
