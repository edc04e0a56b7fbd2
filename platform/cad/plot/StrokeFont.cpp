// Glyph lookup and the signs that CAD texts need beyond what the font data
// holds.
#include "platform/cad/plot/StrokeFont.h"

#include "platform/cad/plot/OutlineFont.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace cad::plot {

void Glyph::moveTo(Point2 p) {
    points.push_back(p);
    strokeEnds.push_back(static_cast<std::uint32_t>(points.size()));
    ink.add(p);
}

void Glyph::lineTo(Point2 p) {
    if (strokeEnds.empty()) {
        moveTo(p);
        return;
    }
    points.push_back(p);
    strokeEnds.back() = static_cast<std::uint32_t>(points.size());
    ink.add(p);
}

void Glyph::addLoop(std::span<const Point2> loop) {
    if (loop.size() < 3)
        return;
    for (Point2 p : loop) {
        loopPoints.push_back(p);
        ink.add(p);
    }
    loopEnds.push_back(static_cast<std::uint32_t>(loopPoints.size()));
}

void Glyph::append(const Glyph& other) {
    std::uint32_t begin = 0;
    for (std::uint32_t end : other.strokeEnds) {
        for (std::uint32_t i = begin; i < end; ++i)
            i == begin ? moveTo(other.points[i]) : lineTo(other.points[i]);
        begin = end;
    }
    for (std::size_t i = 0; i < other.loopEnds.size(); ++i)
        addLoop(other.loop(i));
    advance = std::max(advance, other.advance);
}

namespace {

void addCircle(Glyph& g, Point2 center, double radius) {
    constexpr int kSegments = 24;
    for (int i = 0; i <= kSegments; ++i) {
        double a = 2.0 * std::numbers::pi * i / kSegments;
        Point2 p{center.x + radius * std::cos(a), center.y + radius * std::sin(a)};
        i == 0 ? g.moveTo(p) : g.lineTo(p);
    }
}

Glyph makeReplacement() {
    Glyph g;
    g.advance = 0.8;
    g.moveTo({0.1, 0.0});
    g.lineTo({0.7, 0.0});
    g.lineTo({0.7, 1.0});
    g.lineTo({0.1, 1.0});
    g.lineTo({0.1, 0.0});
    return g;
}

Glyph makeDegree() {
    Glyph g;
    g.advance = 0.6;
    addCircle(g, {0.3, 0.82}, 0.18);
    return g;
}

Glyph makePlusMinus() {
    Glyph g;
    g.advance = 0.9;
    g.moveTo({0.45, 0.25});
    g.lineTo({0.45, 0.95});
    g.moveTo({0.1, 0.6});
    g.lineTo({0.8, 0.6});
    g.moveTo({0.1, 0.0});
    g.lineTo({0.8, 0.0});
    return g;
}

Glyph makeDiameter() {
    Glyph g;
    g.advance = 1.0;
    addCircle(g, {0.5, 0.5}, 0.4);
    g.moveTo({0.05, -0.05});
    g.lineTo({0.95, 1.05});
    return g;
}

// A letter with a stroke through it, corner to corner of its ink.
Glyph slashed(const Glyph& letter) {
    Glyph g;
    g.append(letter);
    Point2 ll = letter.ink.lowerLeft();
    Point2 ur = letter.ink.upperRight();
    g.moveTo({ll.x - 0.05, ll.y - 0.05});
    g.lineTo({ur.x + 0.05, ur.y + 0.05});
    g.advance = letter.advance;
    return g;
}

} // namespace

StrokeFont::StrokeFont(std::string name, std::unordered_map<char32_t, Glyph> glyphs, double descent)
    : m_name(std::move(name)), m_descent(descent), m_glyphs(std::move(glyphs)),
      m_replacement(makeReplacement()) {
    addMissingSigns();
    addAccentedLetters();
    indexAscii();
}

StrokeFont::StrokeFont(const StrokeFont& base, FontFallbacks fallbacks)
    : m_name(base.m_name), m_descent(base.m_descent), m_glyphs(base.m_glyphs),
      m_replacement(base.m_replacement), m_fallbacks(std::move(fallbacks)) {
    indexAscii();
}

void StrokeFont::indexAscii() {
    m_ascii.assign(95, nullptr);
    for (const auto& [code, glyph] : m_glyphs) {
        if (code >= 32 && code <= 126)
            m_ascii[code - 32] = &glyph;
    }
}

std::shared_ptr<const StrokeFont> StrokeFont::boxesOnly(std::string name) {
    std::unordered_map<char32_t, Glyph> glyphs;
    Glyph space;
    space.advance = 0.6;
    glyphs.emplace(U' ', space);
    return std::make_shared<const StrokeFont>(std::move(name), std::move(glyphs), 1.0 / 3.0);
}

void StrokeFont::addMissingSigns() {
    m_glyphs.try_emplace(kDegreeSign, makeDegree());
    m_glyphs.try_emplace(kPlusMinusSign, makePlusMinus());
    m_glyphs.try_emplace(kDiameterSign, makeDiameter());
    // A slashed O is how many drawings write a diameter; make it from the
    // font's own O so it matches the letters around it.
    auto capitalO = m_glyphs.find(U'O');
    if (capitalO != m_glyphs.end() && !capitalO->second.ink.isEmpty())
        m_glyphs.try_emplace(0x00D8, slashed(capitalO->second));
    auto smallO = m_glyphs.find(U'o');
    if (smallO != m_glyphs.end() && !smallO->second.ink.isEmpty())
        m_glyphs.try_emplace(0x00F8, slashed(smallO->second));
}

namespace {

enum class Mark { Acute, Grave, Circumflex, Diaeresis, Tilde, Ring, Cedilla, Caron, Breve };

struct Accented {
    char32_t code;
    char32_t base;
    Mark mark;
};

// The letters of the Latin-1 supplement and the common ones of Latin
// Extended-A that are a base letter with one mark.
constexpr Accented kAccented[] = {
    {0xC0, U'A', Mark::Grave},
    {0xC1, U'A', Mark::Acute},
    {0xC2, U'A', Mark::Circumflex},
    {0xC3, U'A', Mark::Tilde},
    {0xC4, U'A', Mark::Diaeresis},
    {0xC5, U'A', Mark::Ring},
    {0xC7, U'C', Mark::Cedilla},
    {0xC8, U'E', Mark::Grave},
    {0xC9, U'E', Mark::Acute},
    {0xCA, U'E', Mark::Circumflex},
    {0xCB, U'E', Mark::Diaeresis},
    {0xCC, U'I', Mark::Grave},
    {0xCD, U'I', Mark::Acute},
    {0xCE, U'I', Mark::Circumflex},
    {0xCF, U'I', Mark::Diaeresis},
    {0xD1, U'N', Mark::Tilde},
    {0xD2, U'O', Mark::Grave},
    {0xD3, U'O', Mark::Acute},
    {0xD4, U'O', Mark::Circumflex},
    {0xD5, U'O', Mark::Tilde},
    {0xD6, U'O', Mark::Diaeresis},
    {0xD9, U'U', Mark::Grave},
    {0xDA, U'U', Mark::Acute},
    {0xDB, U'U', Mark::Circumflex},
    {0xDC, U'U', Mark::Diaeresis},
    {0xDD, U'Y', Mark::Acute},
    {0xE0, U'a', Mark::Grave},
    {0xE1, U'a', Mark::Acute},
    {0xE2, U'a', Mark::Circumflex},
    {0xE3, U'a', Mark::Tilde},
    {0xE4, U'a', Mark::Diaeresis},
    {0xE5, U'a', Mark::Ring},
    {0xE7, U'c', Mark::Cedilla},
    {0xE8, U'e', Mark::Grave},
    {0xE9, U'e', Mark::Acute},
    {0xEA, U'e', Mark::Circumflex},
    {0xEB, U'e', Mark::Diaeresis},
    {0xEC, U'i', Mark::Grave},
    {0xED, U'i', Mark::Acute},
    {0xEE, U'i', Mark::Circumflex},
    {0xEF, U'i', Mark::Diaeresis},
    {0xF1, U'n', Mark::Tilde},
    {0xF2, U'o', Mark::Grave},
    {0xF3, U'o', Mark::Acute},
    {0xF4, U'o', Mark::Circumflex},
    {0xF5, U'o', Mark::Tilde},
    {0xF6, U'o', Mark::Diaeresis},
    {0xF9, U'u', Mark::Grave},
    {0xFA, U'u', Mark::Acute},
    {0xFB, U'u', Mark::Circumflex},
    {0xFC, U'u', Mark::Diaeresis},
    {0xFD, U'y', Mark::Acute},
    {0xFF, U'y', Mark::Diaeresis},
    {0x010C, U'C', Mark::Caron},
    {0x010D, U'c', Mark::Caron},
    {0x0160, U'S', Mark::Caron},
    {0x0161, U's', Mark::Caron},
    {0x017D, U'Z', Mark::Caron},
    {0x017E, U'z', Mark::Caron},
    {0x0158, U'R', Mark::Caron},
    {0x0159, U'r', Mark::Caron},
    {0x011A, U'E', Mark::Caron},
    {0x011B, U'e', Mark::Caron},
    // Cyrillic yo and the Greek small letters with tonos or dialytika, in
    // fonts that carry those alphabets.
    {0x0401, 0x0415, Mark::Diaeresis},
    {0x0451, 0x0435, Mark::Diaeresis},
    {0x0419, 0x0418, Mark::Breve},
    {0x0439, 0x0438, Mark::Breve},
    {0x03AC, 0x03B1, Mark::Acute},
    {0x03AD, 0x03B5, Mark::Acute},
    {0x03AE, 0x03B7, Mark::Acute},
    {0x03AF, 0x03B9, Mark::Acute},
    {0x03CC, 0x03BF, Mark::Acute},
    {0x03CD, 0x03C5, Mark::Acute},
    {0x03CE, 0x03C9, Mark::Acute},
    {0x03CA, 0x03B9, Mark::Diaeresis},
    {0x03CB, 0x03C5, Mark::Diaeresis},
};

/// The base glyph with the mark above its ink (below the baseline for a
/// cedilla), centred on it; marks are a fifth of a cap high.
Glyph withMark(const Glyph& base, Mark mark) {
    Glyph g = base;
    const double cx = base.ink.center().x;
    const double top = base.ink.upperRight().y + 0.12;
    auto stroke = [&](std::initializer_list<Point2> points) {
        bool first = true;
        for (Point2 p : points) {
            if (first)
                g.moveTo({cx + p.x, top + p.y});
            else
                g.lineTo({cx + p.x, top + p.y});
            first = false;
        }
    };
    switch (mark) {
    case Mark::Acute:
        stroke({{-0.07, 0.0}, {0.09, 0.2}});
        break;
    case Mark::Grave:
        stroke({{0.07, 0.0}, {-0.09, 0.2}});
        break;
    case Mark::Circumflex:
        stroke({{-0.14, 0.0}, {0.0, 0.18}, {0.14, 0.0}});
        break;
    case Mark::Caron:
        stroke({{-0.14, 0.18}, {0.0, 0.0}, {0.14, 0.18}});
        break;
    case Mark::Breve:
        stroke({{-0.15, 0.17},
                {-0.11, 0.07},
                {-0.05, 0.02},
                {0.05, 0.02},
                {0.11, 0.07},
                {0.15, 0.17}});
        break;
    case Mark::Diaeresis:
        stroke({{-0.12, 0.06}, {-0.12, 0.1}});
        stroke({{0.12, 0.06}, {0.12, 0.1}});
        break;
    case Mark::Tilde:
        stroke({{-0.17, 0.03}, {-0.09, 0.12}, {0.09, 0.04}, {0.17, 0.13}});
        break;
    case Mark::Ring:
        stroke({{0.0, 0.0},
                {0.07, 0.03},
                {0.1, 0.1},
                {0.07, 0.17},
                {0.0, 0.2},
                {-0.07, 0.17},
                {-0.1, 0.1},
                {-0.07, 0.03},
                {0.0, 0.0}});
        break;
    case Mark::Cedilla: {
        const double drop = top - base.ink.lowerLeft().y;
        stroke({{0.0, -drop},
                {0.0, -drop - 0.1},
                {0.08, -drop - 0.15},
                {0.0, -drop - 0.24},
                {-0.07, -drop - 0.22}});
        break;
    }
    }
    return g;
}

/// A sharp s to the font's metrics: a stem with two bowls on the right,
/// as wide as an o, rising to cap height.
Glyph sharpS(const Glyph& o) {
    Glyph g;
    const double left = o.ink.isEmpty() ? 0.1 : o.ink.lowerLeft().x;
    const double w = o.ink.isEmpty() ? 0.5 : o.ink.width();
    auto at = [&](double x, double y) { return Point2{left + x * w, y}; };
    g.moveTo(at(0.0, 0.0));
    for (Point2 p : {at(0.0, 0.72), at(0.12, 0.93), at(0.4, 1.0), at(0.7, 0.93), at(0.8, 0.78),
                     at(0.7, 0.62), at(0.45, 0.56), at(0.85, 0.45), at(1.0, 0.27), at(0.9, 0.08),
                     at(0.6, 0.0), at(0.35, 0.04)})
        g.lineTo(p);
    g.advance = o.advance;
    return g;
}

/// A digit at 0.6 of its size, raised so that its top stays where it was.
Glyph superscript(const Glyph& digit) {
    constexpr double kScale = 0.6;
    const double rise = digit.ink.upperRight().y * (1.0 - kScale);
    Glyph g;
    g.advance = digit.advance * kScale;
    std::uint32_t begin = 0;
    for (std::uint32_t end : digit.strokeEnds) {
        for (std::uint32_t k = begin; k < end; ++k) {
            Point2 p{digit.points[k].x * kScale, digit.points[k].y * kScale + rise};
            k == begin ? g.moveTo(p) : g.lineTo(p);
        }
        begin = end;
    }
    return g;
}

/// The glyph without its strokes that stand clear of the baseline: an i
/// without its dot, for the mark to take its place.
Glyph dotless(const Glyph& g) {
    Glyph out;
    out.advance = g.advance;
    std::uint32_t begin = 0;
    for (std::uint32_t end : g.strokeEnds) {
        double low = 1e300;
        for (std::uint32_t k = begin; k < end; ++k)
            low = std::min(low, g.points[k].y);
        if (low < 0.3) {
            for (std::uint32_t k = begin; k < end; ++k)
                k == begin ? out.moveTo(g.points[k]) : out.lineTo(g.points[k]);
        }
        begin = end;
    }
    return out.ink.isEmpty() ? g : out;
}

} // namespace

void StrokeFont::addAccentedLetters() {
    for (const Accented& a : kAccented) {
        auto base = m_glyphs.find(a.base);
        if (base == m_glyphs.end() || base->second.ink.isEmpty())
            continue;
        const Glyph& letter = base->second;
        m_glyphs.try_emplace(a.code, withMark(a.base == U'i' ? dotless(letter) : letter, a.mark));
    }
    auto smallO = m_glyphs.find(U'o');
    if (smallO != m_glyphs.end())
        m_glyphs.try_emplace(0xDF, sharpS(smallO->second));
    // Superscript digits (m², m³) are the font's digits made smaller with
    // their tops on the cap line.
    constexpr char32_t kSuperscripts[] = {0x2070, 0x00B9, 0x00B2, 0x00B3, 0x2074,
                                          0x2075, 0x2076, 0x2077, 0x2078, 0x2079};
    for (char32_t d = 0; d < 10; ++d) {
        auto digit = m_glyphs.find(U'0' + d);
        if (digit != m_glyphs.end() && !digit->second.ink.isEmpty())
            m_glyphs.try_emplace(kSuperscripts[d], superscript(digit->second));
    }
}

bool StrokeFont::hasGlyph(char32_t code) const {
    if (code >= 32 && code <= 126)
        return m_ascii[code - 32] != nullptr;
    return m_glyphs.count(code) != 0;
}

const Glyph* StrokeFont::ownGlyph(char32_t code) const {
    if (code >= 32 && code <= 126)
        return m_ascii[code - 32];
    auto it = m_glyphs.find(code);
    return it == m_glyphs.end() ? nullptr : &it->second;
}

const Glyph& StrokeFont::glyph(char32_t code) const {
    if (const Glyph* own = ownGlyph(code))
        return *own;
    for (const auto& font : m_fallbacks.strokeFonts) {
        if (const Glyph* g = font ? font->ownGlyph(code) : nullptr)
            return *g;
    }
    // Control characters would only find the outline font's empty glyph.
    if (m_fallbacks.outline && code >= 32) {
        if (const Glyph* g = m_fallbacks.outline->glyph(code))
            return *g;
    }
    return m_replacement;
}

} // namespace cad::plot
