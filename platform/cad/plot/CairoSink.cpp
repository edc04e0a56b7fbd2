// Cairo drawing of plot primitives.
#include "platform/cad/plot/CairoSink.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <unordered_map>

namespace cad::plot {

namespace {

// Long paths slow cairo's stroker down more than extra stroke calls do.
constexpr std::size_t kSegmentsPerStroke = 4096;

// Glyph masks: positions within a pixel kept apart (a glyph lands at most
// 1/16 pixel from where its paths would), the largest mask worth keeping,
// and what all masks may hold.
constexpr int kPhases = 8;
constexpr int kMaxMaskSide = 256;
constexpr std::size_t kMaxMaskBytes = std::size_t{64} << 20;
// A glyph's linear map is told apart to 1/1024 pixel per cap height.
constexpr double kMatrixSteps = 1024.0;

// Glyphs are told apart by address, so a glyph has to stay in place and unchanged while the cache
// lives; another one at the same address would get the old mask. The pen width is not part of the
// key, which holds only because a sink keeps one width for its whole life.
struct MaskKey {
    const Glyph* glyph = nullptr;
    std::int64_t xx = 0, yx = 0, xy = 0, yy = 0;
    // Eighths of a pixel, 0 to 8 inclusive. Rounding can reach 8, which draws the mask a whole
    // pixel further on and so still lands in the right place.
    int phaseX = 0, phaseY = 0;
    bool operator==(const MaskKey&) const = default;
};

struct MaskKeyHash {
    std::size_t operator()(const MaskKey& k) const {
        std::size_t h = std::hash<const void*>()(k.glyph);
        // The phases stay below 31, so the combined number differs for each pair of them. Other
        // collisions cost only time, since operator== compares the fields in full.
        for (std::int64_t v : {k.xx, k.yx, k.xy, k.yy, std::int64_t{k.phaseX * 31 + k.phaseY}})
            h = h * 1000003u ^ std::hash<std::int64_t>()(v);
        return h;
    }
};

// A glyph's coverage, to be painted with its top left corner `dx`, `dy`
// pixels from the whole pixel its origin falls in; no surface: the glyph is
// too large to keep and is drawn as paths.
struct Mask {
    // Owned by the GlyphCache that holds the mask and destroyed with it; `data` points into it and
    // lives no longer.
    cairo_surface_t* surface = nullptr;
    int dx = 0, dy = 0;
    /// The coverage bytes of the surface, rows `stride` apart.
    const unsigned char* data = nullptr;
    int width = 0, height = 0, stride = 0;
};

/// a * b / 255 rounded as pixman rounds it.
inline std::uint32_t mulUn8(std::uint32_t a, std::uint32_t b) {
    // Divides by 255 without a division. For 200 * 100, t is 20128, t >> 8 is 78, and (78 + 20128)
    // >> 8 gives 78, the rounded value of 78.43.
    const std::uint32_t t = a * b + 0x80;
    return ((t >> 8) + t) >> 8;
}

/// OVER of an opaque colour through the mask onto x8r8g8b8 pixels, channel
/// by channel as pixman's solid-through-a8 path does.
void compositeOver(const Mask& mask, unsigned char* target, int stride, std::uint32_t rgb) {
    const std::uint32_t solid = 0xff000000u | rgb;
    for (int y = 0; y < mask.height; ++y) {
        const unsigned char* coverage = mask.data + static_cast<std::ptrdiff_t>(y) * mask.stride;
        // Cairo keeps RGB24 pixels as native-endian 32-bit words, so colours can be handled as
        // whole numbers whatever the byte order. There is no clipping here: the caller must have
        // checked that the whole mask lies inside the target.
        auto* row =
            reinterpret_cast<std::uint32_t*>(target + static_cast<std::ptrdiff_t>(y) * stride);
        for (int x = 0; x < mask.width; ++x) {
            const std::uint32_t m = coverage[x];
            if (m == 0)
                continue;
            if (m == 0xff) {
                row[x] = solid;
                continue;
            }
            const std::uint32_t d = row[x];
            // Black through a coverage of 128 onto white keeps 127 parts of the white, so each
            // colour channel becomes mulUn8(255, 127) = 127.
            const std::uint32_t keep = 0xff - m;
            std::uint32_t out = 0;
            for (int shift = 0; shift < 32; shift += 8) {
                const std::uint32_t v =
                    mulUn8((solid >> shift) & 0xff, m) + mulUn8((d >> shift) & 0xff, keep);
                out |= std::min<std::uint32_t>(v, 0xff) << shift;
            }
            row[x] = out;
        }
    }
}

} // namespace

// Masks are made on demand and stay until the sink is destroyed; none is evicted. Copying is
// disabled because two caches would destroy the same surfaces.
struct CairoSink::GlyphCache {
    std::unordered_map<MaskKey, Mask, MaskKeyHash> masks;
    std::size_t bytes = 0;

    GlyphCache() = default;
    GlyphCache(const GlyphCache&) = delete;
    GlyphCache& operator=(const GlyphCache&) = delete;
    ~GlyphCache() {
        for (auto& [key, mask] : masks) {
            if (mask.surface != nullptr)
                cairo_surface_destroy(mask.surface);
        }
    }

    /// The mask of the key's glyph under its quantised map, drawn with the
    /// strokes' width, caps and joins; made on first use.
    const Mask& mask(const MaskKey& key, double lineWidth);
};

// The returned reference stays valid while further masks are added, because an unordered_map does
// not move its elements when it rehashes.
const Mask& CairoSink::GlyphCache::mask(const MaskKey& key, double lineWidth) {
    auto found = masks.find(key);
    if (found != masks.end())
        return found->second;
    // The entry goes into the map before anything is drawn. Each early return below therefore
    // leaves an entry without a surface, and later uses of the same key learn at once that there
    // is no mask instead of trying again.
    Mask& mask = masks[key];
    const Glyph& glyph = *key.glyph;
    if (glyph.ink.isEmpty())
        return mask;
    // Built from the rounded key and not from the caller's exact map, so the mask does not depend
    // on which of the texts sharing the key came first. A phaseX of 3 shifts the glyph by 0.375
    // pixel.
    const Affine2 linear{key.xx / kMatrixSteps,
                         key.yx / kMatrixSteps,
                         key.xy / kMatrixSteps,
                         key.yy / kMatrixSteps,
                         static_cast<double>(key.phaseX) / kPhases,
                         static_cast<double>(key.phaseY) / kPhases};
    Box2 box;
    Point2 lo = glyph.ink.lowerLeft(), hi = glyph.ink.upperRight();
    // All four corners are needed, since under a rotated or slanted map any of them can become the
    // outermost.
    for (Point2 p : {lo, hi, Point2{lo.x, hi.y}, Point2{hi.x, lo.y}})
        box.add(linear.apply(p));
    // Half the pen beyond the ink, and a pixel for the antialiased edge.
    const double margin = lineWidth / 2 + 1;
    // With a pen of 2 the margin is 2: ink from 0.3 to 6.2 gives left = floor(-1.7) = -2 and width
    // = ceil(8.2) + 2 = 11 pixels.
    const double left = std::floor(box.lowerLeft().x - margin);
    const double top = std::floor(box.lowerLeft().y - margin);
    const double width = std::ceil(box.upperRight().x + margin) - left;
    const double height = std::ceil(box.upperRight().y + margin) - top;
    // Written as a negation so that a NaN size is refused as well, and placed before the casts to
    // int, which need values in range. The byte limit is tested before the new mask is counted, so
    // the total can pass it by one mask.
    if (!(width <= kMaxMaskSide && height <= kMaxMaskSide) || bytes > kMaxMaskBytes)
        return mask;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_A8, static_cast<int>(width),
                                                          static_cast<int>(height));
    // Cairo reports failure through the status of the surface it returns, not through a null
    // pointer, and that surface still has to be released.
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return mask;
    }
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgba(cr, 0, 0, 0, 1);
    auto at = [&](Point2 p) {
        Point2 d = linear.apply(p);
        return Point2{d.x - left, d.y - top};
    };
    // loopEnds holds exclusive end offsets into loopPoints: ends of 4 and 9 mean points 0..3 and
    // 4..8. The loops share one path and one fill, so under the winding rule an inner loop running
    // the other way leaves a hole.
    if (!glyph.loopEnds.empty()) {
        std::uint32_t begin = 0;
        for (std::uint32_t end : glyph.loopEnds) {
            Point2 first = at(glyph.loopPoints[begin]);
            cairo_move_to(cr, first.x, first.y);
            for (std::uint32_t i = begin + 1; i < end; ++i) {
                Point2 p = at(glyph.loopPoints[i]);
                cairo_line_to(cr, p.x, p.y);
            }
            cairo_close_path(cr);
            begin = end;
        }
        cairo_fill(cr);
    }
    if (!glyph.strokeEnds.empty()) {
        // The mask's context has no scale, so the width is in device pixels and the pen stays
        // round however the glyph itself is stretched or slanted.
        cairo_set_line_width(cr, lineWidth);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        std::uint32_t begin = 0;
        for (std::uint32_t end : glyph.strokeEnds) {
            Point2 first = at(glyph.points[begin]);
            cairo_move_to(cr, first.x, first.y);
            if (end - begin == 1)
                cairo_line_to(cr, first.x, first.y);
            for (std::uint32_t i = begin + 1; i < end; ++i) {
                Point2 p = at(glyph.points[i]);
                cairo_line_to(cr, p.x, p.y);
            }
            begin = end;
        }
        cairo_stroke(cr);
    }
    cairo_destroy(cr);
    // The bytes are read directly from here on, so cairo must have finished its drawing first.
    cairo_surface_flush(surface);
    mask.surface = surface;
    // The phase is already part of `linear`, so these offsets count from the whole pixel of the
    // glyph's origin and are negative when the mask starts left of or above it.
    mask.dx = static_cast<int>(left);
    mask.dy = static_cast<int>(top);
    mask.data = cairo_image_surface_get_data(surface);
    mask.width = cairo_image_surface_get_width(surface);
    mask.height = cairo_image_surface_get_height(surface);
    mask.stride = cairo_image_surface_get_stride(surface);
    bytes += static_cast<std::size_t>(cairo_image_surface_get_stride(surface)) *
             static_cast<std::size_t>(height);
    return mask;
}

// Called before the first point goes onto the path, so a shape with a bad point is left out whole
// and leaves no partial path behind.
bool CairoSink::reaches(std::span<const Point2> points) const {
    for (Point2 p : points) {
        if (!isFinite(m_toDevice.apply(p)))
            return false;
    }
    return true;
}

CairoSink::CairoSink(cairo_t* cr, const Affine2& toDevice, double lineWidth, TextGlyphs glyphs)
    : m_cr(cr), m_toDevice(toDevice), m_lineWidth(lineWidth) {
    if (glyphs == TextGlyphs::Cached)
        m_glyphCache = std::make_unique<GlyphCache>();
    cairo_set_line_width(m_cr, lineWidth);
    cairo_set_line_cap(m_cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(m_cr, CAIRO_LINE_JOIN_ROUND);
    // The colour until setColor is called; text() falls back to the same black for direct pixels
    // while m_colorSet is false.
    cairo_set_source_rgb(m_cr, 0, 0, 0);
}

// The context must outlive the sink, as the last strokes are drawn here. Cairo has to be told
// about pixels that were written without it, or it may go on using what it knew of the surface
// before.
CairoSink::~CairoSink() {
    flush();
    if (m_direct)
        cairo_surface_mark_dirty(cairo_get_target(m_cr));
}

// An empty or NaN clip leaves m_direct unset, and glyph masks then go on through cairo.
void CairoSink::compositeGlyphsInto(const DirectPixels& pixels) {
    if (pixels.data == nullptr || !(pixels.clipLeft <= pixels.clipRight) ||
        !(pixels.clipTop <= pixels.clipBottom))
        return;
    // Converting a double outside int's range is undefined, so huge clip bounds are cut to a
    // billion first.
    auto whole = [](double v) { return static_cast<int>(std::clamp(v, -1e9, 1e9)); };
    // Rounded inward, so that pixels the clip covers only in part are left to cairo: a clip from
    // 10.4 to 99.7 gives 11 to 99, the right end exclusive.
    m_directLeft = std::max(pixels.originX, whole(std::ceil(pixels.clipLeft)));
    m_directTop = std::max(pixels.originY, whole(std::ceil(pixels.clipTop)));
    m_directRight = std::min(pixels.originX + pixels.width, whole(std::floor(pixels.clipRight)));
    m_directBottom = std::min(pixels.originY + pixels.height, whole(std::floor(pixels.clipBottom)));
    cairo_surface_flush(cairo_get_target(m_cr));
    m_direct = pixels;
}

void CairoSink::flush() {
    if (m_pending == 0)
        return;
    cairo_stroke(m_cr);
    m_pending = 0;
}

void CairoSink::grew() {
    if (++m_pending >= kSegmentsPerStroke)
        flush();
}

void CairoSink::moveTo(Point2 p) {
    cairo_move_to(m_cr, p.x, p.y);
}

void CairoSink::lineTo(Point2 p) {
    cairo_line_to(m_cr, p.x, p.y);
    grew();
}

void CairoSink::setColor(Rgb color) {
    // m_color starts out as black, so without m_colorSet a first call with black would be taken
    // for a repeat.
    if (m_colorSet && color == m_color)
        return;
    // Cairo applies the source colour when it strokes, not when the path is built, so the gathered
    // strokes must be drawn before the colour changes.
    flush();
    m_color = color;
    m_colorSet = true;
    cairo_set_source_rgb(m_cr, color.r / 255.0, color.g / 255.0, color.b / 255.0);
}

void CairoSink::polyline(std::span<const Point2> points, Closure closure) {
    if (points.empty() || !reaches(points))
        return;
    Point2 first = m_toDevice.apply(points[0]);
    moveTo(first);
    if (points.size() == 1) {
        // A round cap on a zero-length segment is a dot.
        lineTo(first);
        return;
    }
    for (std::size_t i = 1; i < points.size(); ++i)
        lineTo(m_toDevice.apply(points[i]));
    if (closure == Closure::Closed)
        cairo_close_path(m_cr);
}

void CairoSink::arc(const Affine2& unitCircle, double start, double end) {
    Affine2 m = m_toDevice * unitCircle;
    // A matrix that is not finite would put cairo in an error state for good.
    if (!m.isFinite() || !std::isfinite(start) || !std::isfinite(end))
        return;
    double scale = std::sqrt(std::fabs(m.det()));
    // The longer of the two mapped axes. Comparing against it makes the flatness test independent
    // of the drawing's scale: axes of 5 and 0 give scale 0 and size 5, so the arc counts as flat.
    // The negated test sends NaN the same way.
    double size = std::max(std::hypot(m.xx, m.yx), std::hypot(m.xy, m.yy));
    if (!(scale > 1e-9 * size) || !std::isfinite(scale)) {
        // Seen edge on the arc is a line; cairo cannot take the flat matrix.
        constexpr int kSteps = 64;
        for (int i = 0; i <= kSteps; ++i) {
            double t = start + (end - start) * i / kSteps;
            Point2 p = m.apply({std::cos(t), std::sin(t)});
            i == 0 ? moveTo(p) : lineTo(p);
        }
        return;
    }
    // Without this cairo_arc would join the arc to the end of the previous stroke with a straight
    // line.
    cairo_new_sub_path(m_cr);
    // The map shapes only the path. It is undone before the stroke is drawn, so the pen keeps its
    // width and does not become elliptical along with the arc; the path itself survives the
    // restore.
    cairo_save(m_cr);
    cairo_matrix_t matrix{m.xx, m.yx, m.xy, m.yy, m.x0, m.y0};
    cairo_transform(m_cr, &matrix);
    cairo_arc(m_cr, 0.0, 0.0, 1.0, start, end);
    cairo_restore(m_cr);
    // An arc is a few Bezier segments per quarter turn.
    m_pending += 1 + static_cast<std::size_t>((end - start) / (std::numbers::pi / 2));
    grew();
}

void CairoSink::bezier(std::span<const Point2> points) {
    if (points.empty() || !reaches(points))
        return;
    moveTo(m_toDevice.apply(points[0]));
    // After the start point each curve takes two control points and an end point, so 7 points make
    // two curves. Points left over that do not complete a triple are ignored.
    for (std::size_t i = 1; i + 2 < points.size(); i += 3) {
        Point2 a = m_toDevice.apply(points[i]);
        Point2 b = m_toDevice.apply(points[i + 1]);
        Point2 c = m_toDevice.apply(points[i + 2]);
        cairo_curve_to(m_cr, a.x, a.y, b.x, b.y, c.x, c.y);
        grew();
    }
}

void CairoSink::fill(std::span<const Point2> polygon) {
    if (polygon.size() < 3 || !reaches(polygon))
        return;
    // The gathered strokes sit in the same cairo path and would otherwise be filled along with the
    // polygon.
    flush();
    Point2 first = m_toDevice.apply(polygon[0]);
    cairo_move_to(m_cr, first.x, first.y);
    for (std::size_t i = 1; i < polygon.size(); ++i) {
        Point2 p = m_toDevice.apply(polygon[i]);
        cairo_line_to(m_cr, p.x, p.y);
    }
    cairo_close_path(m_cr);
    // Filled and outlined, so a small arrow head is not thinner than a line.
    cairo_fill_preserve(m_cr);
    cairo_stroke(m_cr);
}

void CairoSink::fillLoops(std::span<const std::span<const Point2>> loops) {
    flush();
    bool any = false;
    for (std::span<const Point2> loop : loops) {
        // Loops are judged one by one: a bad or degenerate one is dropped and the others are still
        // filled.
        if (loop.size() < 3 || !reaches(loop))
            continue;
        Point2 first = m_toDevice.apply(loop[0]);
        cairo_move_to(m_cr, first.x, first.y);
        for (std::size_t i = 1; i < loop.size(); ++i) {
            Point2 p = m_toDevice.apply(loop[i]);
            cairo_line_to(m_cr, p.x, p.y);
        }
        cairo_close_path(m_cr);
        any = true;
    }
    if (!any)
        return;
    // Even-odd makes a loop inside another a hole whichever way either runs: a point within both
    // is enclosed twice and stays blank. The winding rule is put back because the other fills on
    // this context count on it.
    cairo_set_fill_rule(m_cr, CAIRO_FILL_RULE_EVEN_ODD);
    cairo_fill(m_cr);
    cairo_set_fill_rule(m_cr, CAIRO_FILL_RULE_WINDING);
}

void CairoSink::text(const TextLayout& layout, const Affine2& toPlan) {
    Affine2 m = m_toDevice * toPlan;
    // The map is affine, so testing the four corners of the extents stands in for testing each
    // point of the text.
    Box2 box = layout.box();
    Point2 corners[] = {m.apply(box.lowerLeft()), m.apply(box.upperRight()),
                        m.apply({box.lowerLeft().x, box.upperRight().y}),
                        m.apply({box.upperRight().x, box.lowerLeft().y})};
    if (!m.isFinite() || !isFinite(corners[0]) || !isFinite(corners[1]) || !isFinite(corners[2]) ||
        !isFinite(corners[3]))
        return;
    if (m_glyphCache == nullptr) {
        if (layout.loopCount() > 0)
            fillLayoutLoops(layout, 0, layout.loopCount(), m);
        for (std::size_t i = 0; i < layout.strokeCount(); ++i)
            addLayoutStroke(layout, i, m);
        return;
    }

    // Underlines and overlines are the strokes of no glyph.
    auto strokeOf = [&](std::size_t i) { addLayoutStroke(layout, i, m); };
    // Walks the gaps between the glyphs' stroke ranges, which must come in ascending order. With 7
    // strokes and glyphs holding [0, 3) and [4, 6), strokes 3 and 6 are drawn here.
    std::size_t next = 0;
    for (const PlacedGlyph& placed : layout.glyphs()) {
        for (; next < placed.strokeBegin; ++next)
            strokeOf(next);
        next = std::max<std::size_t>(next, placed.strokeEnd);
    }
    for (; next < layout.strokeCount(); ++next)
        strokeOf(next);

    // Only the linear part is used, and it is shared by all glyphs of the layout; each glyph's
    // position enters through its phase below. A factor of 12.3456 is keyed as 12642.
    const Affine2 g = m * layout.glyphToLayout(0.0);
    MaskKey key;
    key.xx = std::llround(g.xx * kMatrixSteps);
    key.yx = std::llround(g.yx * kMatrixSteps);
    key.xy = std::llround(g.xy * kMatrixSteps);
    key.yy = std::llround(g.yy * kMatrixSteps);
    for (const PlacedGlyph& placed : layout.glyphs()) {
        if (placed.glyph == nullptr || placed.glyph->ink.isEmpty())
            continue;
        const Point2 origin = m.apply({placed.penX, 0.0});
        // floor keeps the fraction non-negative left of zero too: -0.3 gives pixel -1 and phase 6,
        // which lands at -0.25. An origin of 100.95 gives pixel 100 and phase 8, which lands at
        // 101.
        double px = std::floor(origin.x), py = std::floor(origin.y);
        key.glyph = placed.glyph;
        key.phaseX = static_cast<int>(std::lround((origin.x - px) * kPhases));
        key.phaseY = static_cast<int>(std::lround((origin.y - py) * kPhases));
        const Mask& mask = m_glyphCache->mask(key, m_lineWidth);
        // Far off the surface, or too large to keep: as paths.
        if (mask.surface == nullptr || !(std::fabs(px) < 1e7 && std::fabs(py) < 1e7)) {
            glyphAsPaths(layout, placed, m);
            continue;
        }
        if (m_direct && mask.data != nullptr) {
            const auto left = static_cast<long long>(px) + mask.dx;
            const auto top = static_cast<long long>(py) + mask.dy;
            // The mask must fit entirely, because compositeOver writes every row and column it
            // covers; one that crosses the edge is left to cairo, which clips it.
            if (left >= m_directLeft && top >= m_directTop && left + mask.width <= m_directRight &&
                top + mask.height <= m_directBottom) {
                const std::uint32_t rgb = (static_cast<std::uint32_t>(m_color.r) << 16) |
                                          (static_cast<std::uint32_t>(m_color.g) << 8) |
                                          static_cast<std::uint32_t>(m_color.b);
                // The inner box never starts before the image's origin, so both offsets are
                // non-negative. A pixel takes 4 bytes.
                compositeOver(mask,
                              m_direct->data + (top - m_direct->originY) * m_direct->stride +
                                  (left - m_direct->originX) * 4,
                              m_direct->stride, m_colorSet ? rgb : 0);
                continue;
            }
        }
        // Paints with the current source and leaves the path alone, so gathered strokes can wait.
        // They have the same opaque colour, so it does not matter that they are drawn after the
        // glyph.
        cairo_mask_surface(m_cr, mask.surface, px + mask.dx, py + mask.dy);
    }
}

// Uses the exact map rather than the rounded one. The loops are painted at once, while the strokes
// join the gathered path.
void CairoSink::glyphAsPaths(const TextLayout& layout, const PlacedGlyph& placed,
                             const Affine2& m) {
    if (placed.loopEnd > placed.loopBegin)
        fillLayoutLoops(layout, placed.loopBegin, placed.loopEnd, m);
    for (std::size_t i = placed.strokeBegin; i < placed.strokeEnd; ++i)
        addLayoutStroke(layout, i, m);
}

// Outline glyphs are filled at once, apart from the strokes gathered so far.
void CairoSink::fillLayoutLoops(const TextLayout& layout, std::size_t begin, std::size_t end,
                                const Affine2& m) {
    flush();
    for (std::size_t i = begin; i < end; ++i) {
        std::span<const Point2> loop = layout.loop(i);
        // Relies on the layout having no empty loops, just as addLayoutStroke relies on each
        // stroke having a point.
        Point2 first = m.apply(loop[0]);
        cairo_move_to(m_cr, first.x, first.y);
        for (std::size_t k = 1; k < loop.size(); ++k) {
            Point2 p = m.apply(loop[k]);
            cairo_line_to(m_cr, p.x, p.y);
        }
        cairo_close_path(m_cr);
    }
    // One fill for all the loops, under the winding rule, so that loops of opposite direction can
    // cut holes in each other.
    cairo_fill(m_cr);
}

// A stroke of one point is a dot: a line to itself, drawn with round caps.
void CairoSink::addLayoutStroke(const TextLayout& layout, std::size_t i, const Affine2& m) {
    std::span<const Point2> stroke = layout.stroke(i);
    Point2 first = m.apply(stroke[0]);
    moveTo(first);
    if (stroke.size() == 1)
        lineTo(first);
    for (std::size_t k = 1; k < stroke.size(); ++k)
        lineTo(m.apply(stroke[k]));
}

} // namespace cad::plot
