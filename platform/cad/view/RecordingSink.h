// The plot sink the view records with: what the drawing walk hands on for
// one entity goes into the display list as ops and points, and its box is
// measured as the plot measures extents.
#pragma once

#include "platform/cad/plot/ExtentsSink.h"
#include "platform/cad/plot/PlotSink.h"
#include "platform/cad/view/DisplayList.h"

namespace cad::view {

class RecordingSink final : public plot::PlotSink {
public:
    explicit RecordingSink(DisplayList& list) : m_list(list) {}

    /// Starts recording an entity; the previous one must have ended.
    void begin(AcDbObjectId id);
    /// Ends it: the display list holds its record (none when it drew nothing).
    void end();

    void setColor(Rgb color) override;
    void polyline(std::span<const Point2> points, plot::Closure closure) override;
    void arc(const plot::Affine2& unitCircle, double start, double end) override;
    /// Flattened here, 16 chords a segment: a leader's curve is small.
    void bezier(std::span<const Point2> points) override;
    void fill(std::span<const Point2> polygon) override;
    void fillLoops(std::span<const std::span<const Point2>> loops) override;
    void text(const plot::TextLayout& layout, const plot::Affine2& toPlan) override;

private:
    DisplayList& m_list;
    plot::ExtentsSink m_extents;
    Rgb m_color;
};

} // namespace cad::view
