// Glyph lookup and the signs that CAD texts need beyond what the font data
// holds.
#include "platform/cad/plot/StrokeFont.h"

#include "platform/cad/plot/OutlineFont.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace cad::plot {

// Builds glyphs from pen strokes and filled loops, completes a font's table with characters
// composed from the glyphs it already has, and answers lookups by code point. When a font is made
// from glyph data, the CAD signs go in first, then the accented letters, the sharp s and the
// superscripts, and the ASCII index is built last. Insertions use try_emplace, so a glyph that
// came with the data wins over a composed one. A lookup tries the font's own table, then the own
// glyphs of the fallback stroke fonts, then the outline font, and ends at the replacement box.
void Glyph::moveTo(Point2 p) {
    points.push_back(p);
    strokeEnds.push_back(static_cast<std::uint32_t>(points.size()));
    ink.add(p);
}

// The last entry of strokeEnds is the open end of the current stroke, so adding a point moves that
// entry instead of adding one. Move, line, line, move leaves strokeEnds as {3, 4}: points 0 to 2
// are the first stroke and point 3 starts the second. With no stroke yet, the point starts one,
// because there is no entry to move.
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
    // Fewer than three points enclose no area; returning before anything is stored keeps
    // loopPoints, loopEnds and ink in step.
    if (loop.size() < 3)
        return;
    for (Point2 p : loop) {
        loopPoints.push_back(p);
        ink.add(p);
    }
    loopEnds.push_back(static_cast<std::uint32_t>(loopPoints.size()));
}

// Replays the other glyph through moveTo, lineTo and addLoop instead of joining the vectors,
// because its end indices count from its own first point and would be wrong here. The other glyph
// must not be this one, since its vectors are read while this glyph's grow.
void Glyph::append(const Glyph& other) {
    std::uint32_t begin = 0;
    for (std::uint32_t end : other.strokeEnds) {
        // The first point of each stroke goes through moveTo; with lineTo the pen would draw a
        // line from the end of the previous stroke.
        for (std::uint32_t i = begin; i < end; ++i)
            i == begin ? moveTo(other.points[i]) : lineTo(other.points[i]);
        begin = end;
    }
    for (std::size_t i = 0; i < other.loopEnds.size(); ++i)
        addLoop(other.loop(i));
    // The glyphs are laid over each other, not side by side, so the wider advance holds for both.
    advance = std::max(advance, other.advance);
}

namespace {

void addCircle(Glyph& g, Point2 center, double radius) {
    constexpr int kSegments = 24;
    // The loop runs to kSegments inclusive, giving 25 points at 15 degree steps. The last one
    // falls on the first again, which closes the circle, since strokes are not closed by
    // themselves.
    for (int i = 0; i <= kSegments; ++i) {
        double a = 2.0 * std::numbers::pi * i / kSegments;
        Point2 p{center.x + radius * std::cos(a), center.y + radius * std::sin(a)};
        i == 0 ? g.moveTo(p) : g.lineTo(p);
    }
}

// An upright box 0.6 wide and one cap high, with 0.1 of space on either side. The fifth point
// repeats the first to draw the left edge.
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
    // Centre 0.82 plus radius 0.18 puts the top of the ring at 1.0, level with the capitals.
    addCircle(g, {0.3, 0.82}, 0.18);
    return g;
}

// The upright runs from 0.25 to 0.95, so the bar at 0.6 crosses it in the middle. Both arms are
// 0.7 long, and the minus lies on the baseline.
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
    // The letter must have ink, because the slash is placed from the corners of its box; the
    // callers check this. The 0.05 added at each end lets the slash show outside the letter, while
    // the advance stays the letter's own.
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
    // The index comes last so that it is taken from the finished table.
    addMissingSigns();
    addAccentedLetters();
    indexAscii();
}

// The glyphs composed for `base` are copied with its table, so they are not made again. The index
// has to be rebuilt, because the pointers in the base's index lead into the base's own table and
// would dangle once that font is gone. Fallbacks of `base` are not taken over; the ones given here
// are the only ones used.
StrokeFont::StrokeFont(const StrokeFont& base, FontFallbacks fallbacks)
    : m_name(base.m_name), m_descent(base.m_descent), m_glyphs(base.m_glyphs),
      m_replacement(base.m_replacement), m_fallbacks(std::move(fallbacks)) {
    indexAscii();
}

void StrokeFont::indexAscii() {
    // 95 is the number of codes from 32 to 126, so 'A' (65) sits at index 33. Codes without a
    // glyph stay null, which is how ownGlyph and hasGlyph tell that they are missing.
    m_ascii.assign(95, nullptr);
    // An unordered_map keeps its elements in place when it rehashes, so these pointers hold until
    // an entry is erased or the table is destroyed.
    for (const auto& [code, glyph] : m_glyphs) {
        if (code >= 32 && code <= 126)
            m_ascii[code - 32] = &glyph;
    }
}

std::shared_ptr<const StrokeFont> StrokeFont::boxesOnly(std::string name) {
    std::unordered_map<char32_t, Glyph> glyphs;
    // The space needs a glyph of its own, without ink, or the gaps between words would be drawn as
    // boxes too. The constructor still adds the degree, plus/minus and diameter signs, which are
    // drawn from fixed coordinates and need no letters.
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
    // A blank O has no corners to run a slash between, so nothing is made from it.
    if (capitalO != m_glyphs.end() && !capitalO->second.ink.isEmpty())
        m_glyphs.try_emplace(0x00D8, slashed(capitalO->second));
    // Looked up only after the insertions above, since an insertion may rehash the table and
    // invalidate iterators.
    auto smallO = m_glyphs.find(U'o');
    if (smallO != m_glyphs.end() && !smallO->second.ink.isEmpty())
        m_glyphs.try_emplace(0x00F8, slashed(smallO->second));
}

namespace {

// Each value selects one case in withMark, which holds the shape and the place of the mark; a new
// value needs a case there as well.
enum class Mark {
    Acute,
    Grave,
    Circumflex,
    Diaeresis,
    Tilde,
    Ring,
    Cedilla,
    Caron,
    Breve,
    Macron,
    DotAbove,
    DoubleAcute,
    Ogonek,
    CommaBelow,
    // A caron by an ascender (ď ľ ť) is a small stroke beside its top.
    CaronBeside,
    // Ł ł: a slash through the stem on the left; Đ: a bar through it;
    // đ: a bar through the ascender on the right.
    SlashLeft,
    BarLeft,
    BarRight,
    // No mark: the dotless i.
    None,
};

// One recipe: `code` is the letter to make, `base` the glyph it starts from. In the table below no
// base is itself a made letter, so the order of the entries does not matter.
struct Accented {
    char32_t code;
    char32_t base;
    Mark mark;
};

// The letters of the Latin-1 supplement and Latin Extended-A (and the few
// of other blocks listed at the end) that are a base letter with one mark;
// the first block is Latin-1 and the common ones of Latin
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
    {0x0407, 0x0406, Mark::Diaeresis},
    {0x0457, 0x0456, Mark::Diaeresis},
    // The rest of Latin Extended-A that is a letter with a mark, and the
    // Romanian commas.
    {0x0100, U'A', Mark::Macron},
    {0x0101, U'a', Mark::Macron},
    {0x0102, U'A', Mark::Breve},
    {0x0103, U'a', Mark::Breve},
    {0x0104, U'A', Mark::Ogonek},
    {0x0105, U'a', Mark::Ogonek},
    {0x0106, U'C', Mark::Acute},
    {0x0107, U'c', Mark::Acute},
    {0x0108, U'C', Mark::Circumflex},
    {0x0109, U'c', Mark::Circumflex},
    {0x010A, U'C', Mark::DotAbove},
    {0x010B, U'c', Mark::DotAbove},
    {0x010E, U'D', Mark::Caron},
    {0x010F, U'd', Mark::CaronBeside},
    {0x0110, U'D', Mark::BarLeft},
    {0x0111, U'd', Mark::BarRight},
    {0x0112, U'E', Mark::Macron},
    {0x0113, U'e', Mark::Macron},
    {0x0114, U'E', Mark::Breve},
    {0x0115, U'e', Mark::Breve},
    {0x0116, U'E', Mark::DotAbove},
    {0x0117, U'e', Mark::DotAbove},
    {0x0118, U'E', Mark::Ogonek},
    {0x0119, U'e', Mark::Ogonek},
    {0x011C, U'G', Mark::Circumflex},
    {0x011D, U'g', Mark::Circumflex},
    {0x011E, U'G', Mark::Breve},
    {0x011F, U'g', Mark::Breve},
    {0x0120, U'G', Mark::DotAbove},
    {0x0121, U'g', Mark::DotAbove},
    {0x0122, U'G', Mark::CommaBelow},
    {0x0124, U'H', Mark::Circumflex},
    {0x0125, U'h', Mark::Circumflex},
    {0x0128, U'I', Mark::Tilde},
    {0x0129, U'i', Mark::Tilde},
    {0x012A, U'I', Mark::Macron},
    {0x012B, U'i', Mark::Macron},
    {0x012C, U'I', Mark::Breve},
    {0x012D, U'i', Mark::Breve},
    {0x012E, U'I', Mark::Ogonek},
    {0x012F, U'i', Mark::Ogonek},
    {0x0130, U'I', Mark::DotAbove},
    {0x0131, U'i', Mark::None},
    {0x0134, U'J', Mark::Circumflex},
    {0x0135, U'j', Mark::Circumflex},
    {0x0136, U'K', Mark::CommaBelow},
    {0x0137, U'k', Mark::CommaBelow},
    {0x0139, U'L', Mark::Acute},
    {0x013A, U'l', Mark::Acute},
    {0x013B, U'L', Mark::CommaBelow},
    {0x013C, U'l', Mark::CommaBelow},
    {0x013D, U'L', Mark::CaronBeside},
    {0x013E, U'l', Mark::CaronBeside},
    {0x0141, U'L', Mark::SlashLeft},
    {0x0142, U'l', Mark::SlashLeft},
    {0x0143, U'N', Mark::Acute},
    {0x0144, U'n', Mark::Acute},
    {0x0145, U'N', Mark::CommaBelow},
    {0x0146, U'n', Mark::CommaBelow},
    {0x0147, U'N', Mark::Caron},
    {0x0148, U'n', Mark::Caron},
    {0x014C, U'O', Mark::Macron},
    {0x014D, U'o', Mark::Macron},
    {0x014E, U'O', Mark::Breve},
    {0x014F, U'o', Mark::Breve},
    {0x0150, U'O', Mark::DoubleAcute},
    {0x0151, U'o', Mark::DoubleAcute},
    {0x0154, U'R', Mark::Acute},
    {0x0155, U'r', Mark::Acute},
    {0x0156, U'R', Mark::CommaBelow},
    {0x0157, U'r', Mark::CommaBelow},
    {0x015A, U'S', Mark::Acute},
    {0x015B, U's', Mark::Acute},
    {0x015C, U'S', Mark::Circumflex},
    {0x015D, U's', Mark::Circumflex},
    {0x015E, U'S', Mark::Cedilla},
    {0x015F, U's', Mark::Cedilla},
    {0x0162, U'T', Mark::Cedilla},
    {0x0163, U't', Mark::Cedilla},
    {0x0164, U'T', Mark::Caron},
    {0x0165, U't', Mark::CaronBeside},
    {0x0168, U'U', Mark::Tilde},
    {0x0169, U'u', Mark::Tilde},
    {0x016A, U'U', Mark::Macron},
    {0x016B, U'u', Mark::Macron},
    {0x016C, U'U', Mark::Breve},
    {0x016D, U'u', Mark::Breve},
    {0x016E, U'U', Mark::Ring},
    {0x016F, U'u', Mark::Ring},
    {0x0170, U'U', Mark::DoubleAcute},
    {0x0171, U'u', Mark::DoubleAcute},
    {0x0172, U'U', Mark::Ogonek},
    {0x0173, U'u', Mark::Ogonek},
    {0x0174, U'W', Mark::Circumflex},
    {0x0175, U'w', Mark::Circumflex},
    {0x0176, U'Y', Mark::Circumflex},
    {0x0177, U'y', Mark::Circumflex},
    {0x0178, U'Y', Mark::Diaeresis},
    {0x0179, U'Z', Mark::Acute},
    {0x017A, U'z', Mark::Acute},
    {0x017B, U'Z', Mark::DotAbove},
    {0x017C, U'z', Mark::DotAbove},
    {0x0218, U'S', Mark::CommaBelow},
    {0x0219, U's', Mark::CommaBelow},
    {0x021A, U'T', Mark::CommaBelow},
    {0x021B, U't', Mark::CommaBelow},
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
    // Strokes are added to the copy, whose ink grows with them; positions are measured on `base`,
    // whose ink stays as it was. Except for CaronBeside the advance is unchanged, so an accented
    // letter takes the same width as its base.
    Glyph g = base;
    const double cx = base.ink.center().x;
    // Marks above start 0.12 over the ink: for a capital reaching 1.0 that is 1.12, and an acute
    // then ends at 1.32. A small letter has a lower top, so its mark sits lower too.
    const double top = base.ink.upperRight().y + 0.12;
    // Points are given relative to (cx, top), and each call makes one separate stroke. Marks
    // placed elsewhere have to subtract cx or top from the position they want, as the later cases
    // do.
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
        // The dots are upright strokes 0.04 long, drawn as two calls so that no line joins them.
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
        // The distance from `top` down to the bottom of the ink, so a y of -drop lands on that
        // bottom edge. For ink from 0 to 1, top and drop are both 1.12; the hook starts at 0 and
        // reaches down to -0.24.
        const double drop = top - base.ink.lowerLeft().y;
        stroke({{0.0, -drop},
                {0.0, -drop - 0.1},
                {0.08, -drop - 0.15},
                {0.0, -drop - 0.24},
                {-0.07, -drop - 0.22}});
        break;
    }
    case Mark::Macron:
        stroke({{-0.14, 0.08}, {0.14, 0.08}});
        break;
    case Mark::DotAbove:
        stroke({{0.0, 0.06}, {0.0, 0.1}});
        break;
    case Mark::DoubleAcute:
        stroke({{-0.15, 0.0}, {-0.05, 0.2}});
        stroke({{0.03, 0.0}, {0.13, 0.2}});
        break;
    case Mark::Ogonek: {
        // Starts 0.08 inside the right edge of the ink, at its bottom. With ink from x 0.1 to 0.7,
        // cx is 0.4 and dx is 0.22, which stroke turns back into x 0.62.
        const double dx = base.ink.upperRight().x - 0.08 - cx;
        const double dy = base.ink.lowerLeft().y - top;
        stroke({{dx, dy}, {dx - 0.07, dy - 0.1}, {dx - 0.04, dy - 0.2}, {dx + 0.05, dy - 0.23}});
        break;
    }
    case Mark::CommaBelow: {
        const double dy = base.ink.lowerLeft().y - top;
        // Unlike the cedilla and the ogonek, the comma does not touch the letter: it starts 0.08
        // below the ink and ends 0.26 below it.
        stroke({{0.02, dy - 0.08}, {0.02, dy - 0.16}, {-0.04, dy - 0.26}});
        break;
    }
    case Mark::CaronBeside: {
        const double dx = base.ink.upperRight().x + 0.08 - cx;
        const double dy = base.ink.upperRight().y - top;
        // Runs from the top of the ink down by 0.2, leaning from 0.11 to 0.06 right of the
        // letter's edge.
        stroke({{dx + 0.03, dy}, {dx - 0.02, dy - 0.2}});
        // The stroke stands outside the letter's ink, so the advance grows to keep the next letter
        // clear of it.
        g.advance += 0.1;
        break;
    }
    case Mark::SlashLeft: {
        const double dx = base.ink.lowerLeft().x - cx;
        // Subtracting `top` cancels what stroke adds, so these heights count from the baseline:
        // the slash rises from 0.3 to 0.6, whatever the height of the letter. It starts 0.1 left
        // of the ink and ends 0.22 inside it.
        stroke({{dx - 0.1, 0.3 - top}, {dx + 0.22, 0.6 - top}});
        break;
    }
    case Mark::BarLeft: {
        const double dx = base.ink.lowerLeft().x - cx;
        // A level bar at half cap height, from 0.1 left of the ink to 0.25 inside it.
        stroke({{dx - 0.1, 0.5 - top}, {dx + 0.25, 0.5 - top}});
        break;
    }
    case Mark::BarRight: {
        const double dx = base.ink.upperRight().x - cx;
        // The bar hangs from the top of the ink, 0.17 below it, so it crosses the ascender above
        // the bowl. It reaches 0.25 inwards from the right edge and 0.08 beyond it.
        const double y = base.ink.upperRight().y - 0.17 - top;
        stroke({{dx - 0.25, y}, {dx + 0.08, y}});
        break;
    }
    case Mark::None:
        break;
    }
    return g;
}

/// A sharp s to the font's metrics: a stem with two bowls on the right,
/// as wide as an o, rising to cap height.
Glyph sharpS(const Glyph& o) {
    Glyph g;
    // The o supplies only the left edge and the width; when it has no ink, 0.1 and 0.5 stand in,
    // so the caller need not check for that.
    const double left = o.ink.isEmpty() ? 0.1 : o.ink.lowerLeft().x;
    const double w = o.ink.isEmpty() ? 0.5 : o.ink.width();
    // x is a fraction of the o's width, y is in cap heights. With left 0.1 and width 0.5, at(0.85,
    // 0.45) is the point (0.525, 0.45).
    auto at = [&](double x, double y) { return Point2{left + x * w, y}; };
    // A single stroke: up the stem, over the top, in to the waist at 0.56 and round the lower
    // bowl, ending just short of the stem.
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
    // Scaling about the baseline lowers the top to 0.6 of its height, and the rise gives back the
    // other 0.4. A digit reaching 1.0 gets a rise of 0.4, so its top is 0.6 + 0.4 = 1.0 and its
    // foot stands at 0.4. The digit must have ink, which the caller checks.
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
        // Starts above any real coordinate, so the first point of the stroke always replaces it.
        double low = 1e300;
        for (std::uint32_t k = begin; k < end; ++k)
            low = std::min(low, g.points[k].y);
        // A stroke is judged by its lowest point: a stem that reaches the baseline, or goes below
        // it as in a j, is kept whole, while a dot lying entirely at 0.3 or higher is left out.
        if (low < 0.3) {
            for (std::uint32_t k = begin; k < end; ++k)
                k == begin ? out.moveTo(g.points[k]) : out.lineTo(g.points[k]);
        }
        begin = end;
    }
    // If no stroke comes near the baseline, the glyph is returned unchanged rather than blank, so
    // the mark still has ink to be placed on.
    return out.ink.isEmpty() ? g : out;
}

} // namespace

// Goes through the recipes and makes what the font can supply: a letter whose base is missing or
// blank is skipped, and the lookup falls through to the fallbacks for it.
void StrokeFont::addAccentedLetters() {
    for (const Accented& a : kAccented) {
        auto base = m_glyphs.find(a.base);
        if (base == m_glyphs.end() || base->second.ink.isEmpty())
            continue;
        const Glyph& letter = base->second;
        // An i or j loses its dot to the mark above it; the ogonek of į
        // leaves it.
        const bool dropDot = (a.base == U'i' || a.base == U'j' || a.base == 0x0456) &&
                             a.mark != Mark::Ogonek && a.mark != Mark::CommaBelow;
        // The dot is taken off before withMark measures the letter. That lowers the top of the
        // ink, so the mark takes the place of the dot instead of sitting above it. For the dotless
        // i, Mark::None leaves the stripped letter as the result.
        m_glyphs.try_emplace(a.code, withMark(dropDot ? dotless(letter) : letter, a.mark));
    }
    auto smallO = m_glyphs.find(U'o');
    if (smallO != m_glyphs.end())
        m_glyphs.try_emplace(0xDF, sharpS(smallO->second));
    // Superscript digits (m², m³) are the font's digits made smaller with
    // their tops on the cap line.
    constexpr char32_t kSuperscripts[] = {0x2070, 0x00B9, 0x00B2, 0x00B3, 0x2074,
                                          0x2075, 0x2076, 0x2077, 0x2078, 0x2079};
    // The digit value also indexes kSuperscripts: d = 2 takes the glyph of '2' and stores it under
    // 0x00B2. The order of that array must therefore stay 0 to 9.
    for (char32_t d = 0; d < 10; ++d) {
        auto digit = m_glyphs.find(U'0' + d);
        if (digit != m_glyphs.end() && !digit->second.ink.isEmpty())
            m_glyphs.try_emplace(kSuperscripts[d], superscript(digit->second));
    }
}

// Glyphs composed by the constructor count as the font's own, so this is true for the degree,
// plus/minus and diameter signs in every font.
bool StrokeFont::hasGlyph(char32_t code) const {
    if (code >= 32 && code <= 126)
        return m_ascii[code - 32] != nullptr;
    return m_glyphs.count(code) != 0;
}

// The pointer leads into this font's table, so it must not be kept longer than the font. Fallbacks
// are not consulted here, which glyph relies on when it asks each fallback font in turn.
const Glyph* StrokeFont::ownGlyph(char32_t code) const {
    if (code >= 32 && code <= 126)
        return m_ascii[code - 32];
    auto it = m_glyphs.find(code);
    return it == m_glyphs.end() ? nullptr : &it->second;
}

// Always yields a glyph, so callers need no check for a missing one. A fallback font is asked
// through ownGlyph, not glyph: its own fallbacks are not followed, and its replacement box cannot
// hide a later font that has the character.
const Glyph& StrokeFont::glyph(char32_t code) const {
    if (const Glyph* own = ownGlyph(code))
        return *own;
    for (const auto& font : m_fallbacks.strokeFonts) {
        // A null entry in the fallback list is passed over like a font that lacks the character.
        if (const Glyph* g = font ? font->ownGlyph(code) : nullptr)
            return *g;
    }
    // Control characters would only find the outline font's empty glyph.
    if (m_fallbacks.outline && code >= 32) {
        if (const Glyph* g = m_fallbacks.outline->glyph(code))
            return *g;
    }
    // Reached also by control characters that no stroke font has, since the outline font is not
    // asked for codes below 32.
    return m_replacement;
}

} // namespace cad::plot
