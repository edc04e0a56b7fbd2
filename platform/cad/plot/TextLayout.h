// What one line of text is made of, in the text's own coordinates: the
// insertion point at the origin, the baseline along x. Glyphs of stroke
// fonts are strokes; glyphs of outline fonts are filled loops.
#pragma once

#include "platform/cad/plot/Affine2.h"
#include "platform/cad/plot/Box2.h"
#include "platform/cad/plot/StrokeFont.h"
#include "platform/cad/plot/TextDecoder.h"

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace cad::plot {

/// How glyphs are sized and slanted.
struct TextShape {
    /// Height of the capitals, in drawing units.
    double height = 1.0;
    /// Horizontal stretch of every glyph (1 is the font's own width).
    double widthFactor = 1.0;
    /// Slant from the vertical in radians; positive leans to the right.
    /// Held to +-85 degrees, the steepest a text can lean.
    double obliqueAngle = 0.0;
};

/// Underline and overline sit this far below the baseline and above the cap
/// line, in text heights.
inline constexpr double kUnderlineDepth = 0.2;
inline constexpr double kOverlineRise = 0.2;

/// One character of the line as placed: which glyph, where, and which of
/// the layout's strokes and loops are its own. Underlines and overlines are
/// strokes of no glyph.
struct PlacedGlyph {
    /// The character as decoded.
    char32_t code = 0;
    /// The glyph drawn (the replacement box for a character no font has);
    /// glyphs live as long as their fonts, so the pointer tells glyphs apart.
    const Glyph* glyph = nullptr;
    /// Where the pen stood, on the baseline in layout units.
    double penX = 0.0;
    std::uint32_t strokeBegin = 0, strokeEnd = 0;
    std::uint32_t loopBegin = 0, loopEnd = 0;
};

class TextLayout {
public:
    /// Lays out a text string (decoded with `decodeText`).
    TextLayout(const StrokeFont& font, std::string_view text, const TextShape& shape);
    /// Lays out characters that were decoded already.
    TextLayout(const StrokeFont& font, std::span<const TextChar> chars, const TextShape& shape);

    /// The box of every stroke and loop drawn, underlines included. A text
    /// that draws nothing has the box from the origin to its advance on the
    /// baseline, so an empty string gives the empty box at the origin.
    const Box2& box() const { return m_box; }
    /// Where the pen stands after the last character.
    double advance() const { return m_advance; }

    std::size_t strokeCount() const { return m_strokeEnds.size(); }
    /// The points of stroke i; each stroke has at least one point.
    std::span<const Point2> stroke(std::size_t i) const {
        std::uint32_t begin = i == 0 ? 0 : m_strokeEnds[i - 1];
        return {m_points.data() + begin, m_strokeEnds[i] - begin};
    }

    /// The filled loops of outline glyphs: all of a layout's loops fill
    /// together by the non-zero winding rule. Each loop has at least three
    /// points and closes back to its first.
    std::size_t loopCount() const { return m_loopEnds.size(); }
    std::span<const Point2> loop(std::size_t i) const {
        std::uint32_t begin = i == 0 ? 0 : m_loopEnds[i - 1];
        return {m_loopPoints.data() + begin, m_loopEnds[i] - begin};
    }

    /// One per decoded character, in drawing order from left to right: the
    /// text's order, except that right-to-left runs (Hebrew, Arabic) are
    /// reversed (`TextShaping.h`). An Arabic letter's glyph is its joined
    /// form; an alef that a lam-alef ligature took in has a glyph without
    /// ink or advance.
    std::span<const PlacedGlyph> glyphs() const { return m_glyphs; }
    const TextShape& shape() const { return m_shape; }
    /// Maps a glyph's own cap-height units (`Glyph::points`,
    /// `Glyph::loopPoints`) to layout coordinates for a glyph placed with
    /// its pen at `penX`: the stretch, the slant and the shift of the pen.
    Affine2 glyphToLayout(double penX) const;

private:
    void layout(const StrokeFont& font, std::span<const TextChar> chars, const TextShape& shape);
    void addLine(Point2 a, Point2 b);

    std::vector<Point2> m_points;
    std::vector<std::uint32_t> m_strokeEnds;
    std::vector<Point2> m_loopPoints;
    std::vector<std::uint32_t> m_loopEnds;
    std::vector<PlacedGlyph> m_glyphs;
    TextShape m_shape;
    Box2 m_box;
    double m_advance = 0.0;
};

} // namespace cad::plot
