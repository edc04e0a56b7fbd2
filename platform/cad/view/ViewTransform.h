// Where the world lands on the screen: a plan view given by the world point
// at the centre of the widget and the world height it shows, over a widget
// of a size in pixels. Pixels grow right and down, the world right and up.
#pragma once

#include "platform/cad/plot/Box2.h"
#include "platform/cad/plot/Point2.h"

namespace cad::view {

using plot::Box2;
using plot::Point2;

class ViewTransform {
public:
    ViewTransform() = default;
    /// A height that is not a positive finite number is taken as 1; a size
    /// below one pixel as one pixel.
    ViewTransform(Point2 center, double height, int widthPx, int heightPx);

    Point2 center() const { return m_center; }
    /// The world height the widget shows.
    double height() const { return m_height; }
    /// The world width it shows (the height times the widget's aspect).
    double width() const { return m_unitsPerPixel * m_widthPx; }
    int widthPx() const { return m_widthPx; }
    int heightPx() const { return m_heightPx; }
    double unitsPerPixel() const { return m_unitsPerPixel; }

    Point2 toPixel(Point2 world) const {
        return {(world.x - m_center.x) * m_pixelsPerUnit + m_widthPx * 0.5,
                m_heightPx * 0.5 - (world.y - m_center.y) * m_pixelsPerUnit};
    }
    Point2 toWorld(Point2 pixel) const {
        return {m_center.x + (pixel.x - m_widthPx * 0.5) * m_unitsPerPixel,
                m_center.y + (m_heightPx * 0.5 - pixel.y) * m_unitsPerPixel};
    }
    /// The world box the widget shows.
    Box2 visibleBox() const;

    /// The view that shows `box` whole and centred, with a margin of
    /// `margin` (a fraction of the box) round it; an empty box changes
    /// nothing, a box of no size keeps the height.
    ViewTransform fitting(const Box2& box, double margin = 0.05) const;
    /// The view zoomed by `factor` (2 shows half the height) keeping the
    /// world point `fixed` where it is on the screen.
    ViewTransform zoomedAbout(Point2 fixed, double factor) const;
    /// The view moved so that the world shifts by `delta` on the screen: a
    /// positive x delta moves the drawing right (the centre left).
    ViewTransform panned(Point2 worldDelta) const;
    ViewTransform resized(int widthPx, int heightPx) const;

    friend bool operator==(const ViewTransform& a, const ViewTransform& b) {
        return a.m_center == b.m_center && a.m_height == b.m_height && a.m_widthPx == b.m_widthPx &&
               a.m_heightPx == b.m_heightPx;
    }

private:
    Point2 m_center{0.0, 0.0};
    double m_height = 1.0;
    int m_widthPx = 1;
    int m_heightPx = 1;
    double m_unitsPerPixel = 1.0;
    double m_pixelsPerUnit = 1.0;
};

} // namespace cad::view
