// What the drawing walk hands on: coloured strokes and fills in the plan
// view of the plotted space. One implementation measures them, the other
// draws them with cairo.
#pragma once

#include "platform/cad/plot/Affine2.h"
#include "platform/cad/plot/ColorIndex.h"
#include "platform/cad/plot/Point2.h"
#include "platform/cad/plot/TextLayout.h"

#include <span>

namespace cad::plot {

enum class Closure { Open, Closed };

/// A primitive with a coordinate that is not a finite number (from broken
/// drawing data, or overflowing on the way to the paper) is dropped whole
/// by both sinks, so it can neither poison the extents nor stop a plot.
class PlotSink {
public:
    virtual ~PlotSink() = default;

    /// The colour of what follows.
    virtual void setColor(Rgb color) = 0;
    /// A polyline through the points; a single point draws a dot.
    virtual void polyline(std::span<const Point2> points, Closure closure) = 0;
    /// The arc of the unit circle from angle `start` counter-clockwise to
    /// `end` (radians, end > start), mapped by `unitCircle`: a circular or,
    /// seen at a slant, elliptical arc.
    virtual void arc(const Affine2& unitCircle, double start, double end) = 0;
    /// Cubic Bezier segments: the first point, then three points per
    /// segment (two controls and the end).
    virtual void bezier(std::span<const Point2> points) = 0;
    /// A filled polygon (arrow heads).
    virtual void fill(std::span<const Point2> polygon) = 0;
    /// Closed loops filled together by the even-odd rule, so a loop inside
    /// another is a hole (solid hatches); not outlined.
    virtual void fillLoops(std::span<const std::span<const Point2>> loops) = 0;
    /// A text line (its strokes and filled outline glyphs), mapped from the
    /// line's own coordinates.
    virtual void text(const TextLayout& layout, const Affine2& toPlan) = 0;
};

} // namespace cad::plot
