// Draws what a drawing walk hands on onto a cairo surface: strokes of one
// fixed width with round ends, gathered into one path per colour.
#pragma once

#include "platform/cad/plot/PlotSink.h"

#include <cairo.h>

#include <memory>

namespace cad::plot {

/// How texts reach the surface.
enum class TextGlyphs {
    /// Every glyph's strokes and loops as paths (vector surfaces).
    AsPaths,
    /// On a raster surface, each glyph is drawn once per shape and eighth
    /// of a pixel of position into a coverage mask that every other use of
    /// it paints: the same pixels as its paths within antialiasing, in a
    /// fraction of the time texts take to stroke.
    Cached,
};

class CairoSink final : public PlotSink {
public:
    /// Draws on `cr` (not owned), mapping plan coordinates by `toDevice`,
    /// with strokes `lineWidth` device units wide.
    CairoSink(cairo_t* cr, const Affine2& toDevice, double lineWidth,
              TextGlyphs glyphs = TextGlyphs::AsPaths);
    ~CairoSink() override;
    CairoSink(const CairoSink&) = delete;
    CairoSink& operator=(const CairoSink&) = delete;

    /// Strokes what is gathered; done by the destructor too.
    void flush();

    void setColor(Rgb color) override;
    void polyline(std::span<const Point2> points, Closure closure) override;
    void arc(const Affine2& unitCircle, double start, double end) override;
    void bezier(std::span<const Point2> points) override;
    void fill(std::span<const Point2> polygon) override;
    void fillLoops(std::span<const std::span<const Point2>> loops) override;
    void text(const TextLayout& layout, const Affine2& toPlan) override;

private:
    /// Every point lands on finite device coordinates.
    bool reaches(std::span<const Point2> points) const;
    void moveTo(Point2 device);
    void lineTo(Point2 device);
    void grew();
    void glyphAsPaths(const TextLayout& layout, const PlacedGlyph& placed, const Affine2& m);
    void fillLayoutLoops(const TextLayout& layout, std::size_t begin, std::size_t end,
                         const Affine2& m);
    void addLayoutStroke(const TextLayout& layout, std::size_t i, const Affine2& m);

    struct GlyphCache;

    cairo_t* m_cr;
    Affine2 m_toDevice;
    Rgb m_color;
    bool m_colorSet = false;
    std::size_t m_pending = 0;
    double m_lineWidth;
    std::unique_ptr<GlyphCache> m_glyphCache;
};

} // namespace cad::plot
