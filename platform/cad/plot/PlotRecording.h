// What a drawing walk hands on, kept to be handed on again: a raster plot
// records its walk once, then draws the page in tiles on several threads,
// each tile given only what reaches it.
#pragma once

#include "platform/cad/plot/Box2.h"
#include "platform/cad/plot/PlotSink.h"

#include <cstdint>
#include <vector>

namespace cad::plot {

class PlotRecording final : public PlotSink {
public:
    /// `toDevice` and `lineWidth` are those of the sink it will be replayed
    /// into; they tell which part of the page each primitive may touch.
    PlotRecording(const Affine2& toDevice, double lineWidth);

    void setColor(Rgb color) override;
    void polyline(std::span<const Point2> points, Closure closure) override;
    void arc(const Affine2& unitCircle, double start, double end) override;
    void bezier(std::span<const Point2> points) override;
    void fill(std::span<const Point2> polygon) override;
    void fillLoops(std::span<const std::span<const Point2>> loops) override;
    void text(const TextLayout& layout, const Affine2& toPlan) override;

    /// Hands on, in order, every colour and every primitive whose ink may
    /// fall inside the device rectangle [x0, x1) x [y0, y1).
    void replay(PlotSink& sink, double x0, double y0, double x1, double y1) const;

    std::size_t size() const { return m_ops.size(); }

private:
    enum class Kind : std::uint8_t { Color, Polyline, Arc, Bezier, Fill, FillLoops, Text };
    struct Op {
        Kind kind = Kind::Color;
        Closure closure = Closure::Open;
        Rgb color;
        // Points (or, for FillLoops, loop sizes; for Text, the layout).
        std::uint32_t first = 0, count = 0;
        double start = 0.0, end = 0.0;
        Affine2 affine;
        // The device box the ink may reach; everywhere when not finite.
        double x0 = 0.0, y0 = 0.0, x1 = 0.0, y1 = 0.0;
    };

    std::uint32_t keep(std::span<const Point2> points);
    void reach(Op& op, std::span<const Point2> devicePoints) const;
    void push(Op op, std::span<const Point2> planPoints, const Affine2& map);

    Affine2 m_toDevice;
    double m_margin;
    std::vector<Op> m_ops;
    std::vector<Point2> m_points;
    std::vector<std::uint32_t> m_loopSizes;
    std::vector<TextLayout> m_texts;
};

} // namespace cad::plot
