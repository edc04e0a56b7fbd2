// A stroke font: glyphs made of polylines, measured in units of the font's
// cap height so that a text height (which in CAD is the height of the
// capital letters) scales them directly.
#pragma once

#include "platform/cad/plot/Box2.h"
#include "platform/cad/plot/Point2.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

namespace cad::plot {

/// One glyph in cap-height units: the pen starts at x 0 on the baseline
/// (y 0), capitals reach y 1, and the next glyph starts at `advance`.
/// A glyph of a stroke font is strokes drawn with the pen; a glyph of an
/// outline font is closed loops filled together by the non-zero winding
/// rule (a loop turning the other way is a hole); a glyph may hold both.
struct Glyph {
    double advance = 0.0;
    /// The points of all strokes, one stroke after the other.
    std::vector<Point2> points;
    /// For each stroke, the index one past its last point in `points`.
    std::vector<std::uint32_t> strokeEnds;
    /// The points of all filled loops, one loop after the other; a loop
    /// closes back to its first point.
    std::vector<Point2> loopPoints;
    /// For each loop, the index one past its last point in `loopPoints`.
    std::vector<std::uint32_t> loopEnds;
    /// The box of `points` and `loopPoints`; empty for a glyph without ink
    /// (a space).
    Box2 ink;

    /// Starts a new stroke at p.
    void moveTo(Point2 p);
    /// Continues the current stroke to p.
    void lineTo(Point2 p);
    /// Adds a closed loop to the filled outline; loops of fewer than three
    /// points are left out.
    void addLoop(std::span<const Point2> loop);
    /// Adds every stroke and loop of another glyph.
    void append(const Glyph& other);
    /// The points of loop i.
    std::span<const Point2> loop(std::size_t i) const {
        std::uint32_t begin = i == 0 ? 0 : loopEnds[i - 1];
        return {loopPoints.data() + begin, loopEnds[i] - begin};
    }
};

/// The code points that CAD texts write with control codes ("%%d", "%%p",
/// "%%c"); every font has glyphs for them, made from its metrics when its
/// data has none.
inline constexpr char32_t kDegreeSign = 0x00B0;
inline constexpr char32_t kPlusMinusSign = 0x00B1;
inline constexpr char32_t kDiameterSign = 0x2300;

class OutlineFont;
class StrokeFont;

/// Where a font finds the characters it lacks: stroke fonts first (their
/// own glyphs, in order), then an outline font.
struct FontFallbacks {
    std::vector<std::shared_ptr<const StrokeFont>> strokeFonts;
    std::shared_ptr<const OutlineFont> outline;
};

class StrokeFont {
public:
    /// A font with the given glyphs, keyed by code point. `descent` is the
    /// depth of the descenders below the baseline, in cap-height units.
    /// Adds the degree, plus/minus and diameter signs (and the slashed O,
    /// when the font has an O) where the glyphs lack them.
    StrokeFont(std::string name, std::unordered_map<char32_t, Glyph> glyphs, double descent);
    /// The glyphs and metrics of `base`, looking up what it lacks in
    /// `fallbacks`.
    StrokeFont(const StrokeFont& base, FontFallbacks fallbacks);
    // The ASCII index points into the glyph table, so a font stays where it
    // was made; fonts are shared by pointer.
    StrokeFont(const StrokeFont&) = delete;
    StrokeFont& operator=(const StrokeFont&) = delete;

    /// A font that draws every character as the replacement box; what texts
    /// are drawn with when no font data can be read at all.
    static std::shared_ptr<const StrokeFont> boxesOnly(std::string name);

    const std::string& name() const { return m_name; }
    double descent() const { return m_descent; }

    /// Whether the font's own data (not its fallbacks) has the code point.
    bool hasGlyph(char32_t code) const;
    /// The font's own glyph of a code point; null when it has none.
    const Glyph* ownGlyph(char32_t code) const;
    /// The glyph of a code point: the font's own, else the first fallback's
    /// that has it, else the replacement glyph (an open box of cap height).
    const Glyph& glyph(char32_t code) const;
    const Glyph& replacement() const { return m_replacement; }

private:
    void indexAscii();
    void addMissingSigns();
    /// Accented Latin letters (and the sharp s) the font lacks, made from
    /// its own base letters with marks drawn to its metrics, so "Größe
    /// naïve" plots as written and measures as it plots.
    void addAccentedLetters();

    std::string m_name;
    double m_descent;
    // Printable ASCII (32..126) is looked up by index, since it is nearly
    // every character a drawing holds; the rest by hash.
    std::vector<const Glyph*> m_ascii;
    std::unordered_map<char32_t, Glyph> m_glyphs;
    Glyph m_replacement;
    FontFallbacks m_fallbacks;
};

} // namespace cad::plot
