// Single-line text layout: glyphs side by side at their advances, stretched
// by the width factor and sheared by the oblique angle.
#include "platform/cad/plot/TextLayout.h"

#include "platform/cad/plot/TextShaping.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace cad::plot {

namespace {

// Builds one line of text as flat point arrays, with exclusive end indices marking where each
// stroke and loop stops. Both constructors lead to layout, which shapes the characters if needed,
// moves a pen along the baseline and records for each glyph the range of strokes and loops it
// added. Decoration lines go into the same stroke arrays through addLine, and everything drawn
// widens the box.
constexpr double kMaxOblique = 85.0 * std::numbers::pi / 180.0;

// What stands for a character that a ligature before it has taken in.
const Glyph kNothing;

} // namespace

TextLayout::TextLayout(const StrokeFont& font, std::string_view text, const TextShape& shape) {
    std::vector<TextChar> chars = decodeText(text);
    layout(font, chars, shape);
}

TextLayout::TextLayout(const StrokeFont& font, std::span<const TextChar> chars,
                       const TextShape& shape) {
    layout(font, chars, shape);
}

void TextLayout::addLine(Point2 a, Point2 b) {
    m_points.push_back(a);
    m_points.push_back(b);
    m_strokeEnds.push_back(static_cast<std::uint32_t>(m_points.size()));
    m_box.add(a);
    m_box.add(b);
}

// Gives the mapping of `place` in layout as a matrix, so the two must change together. The pen
// here is already stretched, as in PlacedGlyph::penX: with height 10, width factor 0.5 and pen 2,
// sx is 5 and penX is 10.
Affine2 TextLayout::glyphToLayout(double penX) const {
    const double h = m_shape.height;
    const double sx = h * m_shape.widthFactor;
    // The clamp keeps the tangent bounded, as it grows without limit towards 90 degrees.
    const double shear = std::tan(std::clamp(m_shape.obliqueAngle, -kMaxOblique, kMaxOblique));
    return Affine2{sx, 0.0, h * shear, h, penX, 0.0};
}

void TextLayout::layout(const StrokeFont& font, std::span<const TextChar> chars,
                        const TextShape& shape) {
    m_shape = shape;
    const double h = shape.height;
    const double sx = h * shape.widthFactor;
    const double shear = std::tan(std::clamp(shape.obliqueAngle, -kMaxOblique, kMaxOblique));
    // Takes the pen in unstretched glyph units. The shear works on the final y, so points on the
    // baseline stay put and the width factor does not alter the slant.
    auto place = [&](double penX, Point2 p) {
        double y = p.y * h;
        return Point2{(penX + p.x) * sx + y * shear, y};
    };

    double pen = 0.0;
    // Start of the decorated run that is still open, per decoration.
    double underlineFrom = 0.0;
    double overlineFrom = 0.0;
    Decoration open = Decoration::None;
    // Compares the open decorations with those of the next character: a run that ends is drawn
    // from its start to the pen, and one that begins notes the pen. It has to run before the pen
    // moves past that character.
    auto closeRuns = [&](Decoration now) {
        if (has(open, Decoration::Underline) && !has(now, Decoration::Underline))
            addLine(place(underlineFrom, {0, -kUnderlineDepth}), place(pen, {0, -kUnderlineDepth}));
        if (has(open, Decoration::Overline) && !has(now, Decoration::Overline))
            addLine(place(overlineFrom, {0, 1 + kOverlineRise}),
                    place(pen, {0, 1 + kOverlineRise}));
        if (!has(open, Decoration::Underline) && has(now, Decoration::Underline))
            underlineFrom = pen;
        if (!has(open, Decoration::Overline) && has(now, Decoration::Overline))
            overlineFrom = pen;
        open = now;
    };

    // Hebrew and Arabic are reordered and joined; other texts are drawn as
    // they stand, without the copy.
    const bool shaping = needsShaping(chars);
    const std::vector<ShapedChar> shaped =
        shaping ? shapeForDisplay(chars) : std::vector<ShapedChar>{};
    const std::size_t count = shaping ? shaped.size() : chars.size();
    m_glyphs.reserve(count);
    for (std::size_t n = 0; n < count; ++n) {
        // Decoration travels with each character through reordering, so one underlined stretch of
        // the text may be drawn as several lines.
        const TextChar& c = shaping ? shaped[n].shown : chars[n];
        closeRuns(c.decoration);
        // Code 0 never reaches the font. kNothing has static lifetime, so the pointer stored in
        // the placed glyph stays valid.
        const Glyph& g = c.code == 0 ? kNothing : font.glyph(c.code);
        PlacedGlyph placed{shaping ? shaped[n].source : c.code, &g, pen * sx};
        // Read after closeRuns, so that decoration strokes just added fall outside the glyph's
        // range.
        placed.strokeBegin = static_cast<std::uint32_t>(m_strokeEnds.size());
        std::uint32_t begin = 0;
        for (std::uint32_t end : g.strokeEnds) {
            for (std::uint32_t i = begin; i < end; ++i) {
                Point2 p = place(pen, g.points[i]);
                m_points.push_back(p);
                m_box.add(p);
            }
            // Rebases the glyph's end index to the layout's array: with 7 points already stored,
            // glyph ends 2 and 5 become 9 and 12.
            m_strokeEnds.push_back(static_cast<std::uint32_t>(m_points.size()));
            begin = end;
        }
        placed.strokeEnd = static_cast<std::uint32_t>(m_strokeEnds.size());
        placed.loopBegin = static_cast<std::uint32_t>(m_loopEnds.size());
        begin = 0;
        for (std::uint32_t end : g.loopEnds) {
            for (std::uint32_t i = begin; i < end; ++i) {
                Point2 p = place(pen, g.loopPoints[i]);
                m_loopPoints.push_back(p);
                m_box.add(p);
            }
            m_loopEnds.push_back(static_cast<std::uint32_t>(m_loopPoints.size()));
            begin = end;
        }
        placed.loopEnd = static_cast<std::uint32_t>(m_loopEnds.size());
        m_glyphs.push_back(placed);
        pen += g.advance;
    }
    // Draws the runs still open at the end of the text, which no later character has closed.
    closeRuns(Decoration::None);
    m_advance = pen * sx;
    // Reached when nothing was drawn, as for blanks: a pen at 1.0 with height 10 and width factor
    // 1 gives a box from 0 to 10 on the baseline.
    if (m_box.isEmpty())
        m_box = Box2({0.0, 0.0}, {m_advance, 0.0});
}

} // namespace cad::plot
