// Glyph lookup and the signs that CAD texts need beyond what the font data
// holds.
#include "platform/cad/plot/StrokeFont.h"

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

void Glyph::append(const Glyph& other) {
    std::uint32_t begin = 0;
    for (std::uint32_t end : other.strokeEnds) {
        for (std::uint32_t i = begin; i < end; ++i)
            i == begin ? moveTo(other.points[i]) : lineTo(other.points[i]);
        begin = end;
    }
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

bool StrokeFont::hasGlyph(char32_t code) const {
    if (code >= 32 && code <= 126)
        return m_ascii[code - 32] != nullptr;
    return m_glyphs.count(code) != 0;
}

const Glyph& StrokeFont::glyph(char32_t code) const {
    if (code >= 32 && code <= 126) {
        const Glyph* g = m_ascii[code - 32];
        return g ? *g : m_replacement;
    }
    auto it = m_glyphs.find(code);
    return it == m_glyphs.end() ? m_replacement : it->second;
}

} // namespace cad::plot
