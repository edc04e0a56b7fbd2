// Draws what a drawing walk hands on onto a cairo surface: strokes of one
// fixed width with round ends, gathered into one path per colour.
#pragma once

#include "platform/cad/plot/PlotSink.h"

#include <cairo.h>

#include <memory>
#include <optional>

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

/// The pixels under a sink's cairo context when it is an RGB24 image with
/// only a shift and a rectangular clip: glyph masks are then composited in
/// place, as cairo's OVER of the solid colour through the mask computes
/// them, without a cairo call per glyph (a page of stamps has hundreds of
/// thousands). `data` is the pixel of user point (originX, originY).
struct DirectPixels {
    unsigned char* data = nullptr;
    int stride = 0;
    int originX = 0, originY = 0;
    int width = 0, height = 0;
    /// The clip in user space; masks not wholly inside it and inside the
    /// image go through cairo.
    double clipLeft = 0, clipTop = 0, clipRight = 0, clipBottom = 0;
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
    /// Composites cached glyph masks straight into these pixels (see
    /// DirectPixels); they must be the context's target.
    void compositeGlyphsInto(const DirectPixels& pixels);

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
    std::optional<DirectPixels> m_direct;
    /// The inner whole-pixel box of the direct clip, in user space.
    int m_directLeft = 0, m_directTop = 0, m_directRight = 0, m_directBottom = 0;
};

} // namespace cad::plot
