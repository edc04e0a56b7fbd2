// Strokes are written in the units of the Roman simplex grid: 21 to the cap
// height, x from the glyph's left edge, as Hershey's own data is.
#include "platform/cad/plot/SimplexCyrillic.h"

#include <initializer_list>
#include <unordered_map>

namespace cad::plot {

namespace {

constexpr double kGrid = 21.0;

using Stroke = std::initializer_list<Point2>;

Glyph drawn(double advance, std::initializer_list<Stroke> strokes) {
    Glyph g;
    g.advance = advance / kGrid;
    for (const Stroke& s : strokes) {
        bool first = true;
        for (Point2 p : s) {
            Point2 q{p.x / kGrid, p.y / kGrid};
            first ? g.moveTo(q) : g.lineTo(q);
            first = false;
        }
    }
    return g;
}

// Every point of the glyph mapped by f.
template <class F>
Glyph mapped(const Glyph& g, F f) {
    Glyph out;
    out.advance = g.advance;
    std::uint32_t begin = 0;
    for (std::uint32_t end : g.strokeEnds) {
        for (std::uint32_t i = begin; i < end; ++i)
            i == begin ? out.moveTo(f(g.points[i])) : out.lineTo(f(g.points[i]));
        begin = end;
    }
    return out;
}

// Mirrored left to right within its ink.
Glyph mirrored(const Glyph& g) {
    const double sum = g.ink.lowerLeft().x + g.ink.upperRight().x;
    return mapped(g, [&](Point2 p) { return Point2{sum - p.x, p.y}; });
}

// Turned upside down within its ink.
Glyph turned(const Glyph& g) {
    const double sum = g.ink.lowerLeft().y + g.ink.upperRight().y;
    return mapped(g, [&](Point2 p) { return Point2{p.x, sum - p.y}; });
}

Glyph shifted(const Glyph& g, double dx) {
    Glyph out = mapped(g, [&](Point2 p) { return Point2{p.x + dx, p.y}; });
    out.advance = g.advance + dx;
    return out;
}

void add(Glyph& g, std::initializer_list<Stroke> strokes) {
    g.append(drawn(0.0, strokes));
}

// A capital at the x-height: a bit narrower, all strokes kept.
Glyph small(const Glyph& capital, double xHeight) {
    constexpr double kNarrow = 0.85;
    Glyph out = mapped(capital, [&](Point2 p) { return Point2{p.x * kNarrow, p.y * xHeight}; });
    out.advance = capital.advance * kNarrow;
    return out;
}

} // namespace

std::shared_ptr<const StrokeFont> makeSimplexCyrillic(const StrokeFont& roman,
                                                      const StrokeFont& greek) {
    std::unordered_map<char32_t, Glyph> g;
    auto latin = [&](char32_t c) { return roman.glyph(c); };
    const double xHeight = roman.glyph(U'o').ink.upperRight().y;

    // The letters Cyrillic shares with Latin and Greek.
    const std::pair<char32_t, char32_t> fromLatin[] = {
        {U'А', U'A'}, {U'В', U'B'}, {U'Е', U'E'}, {U'К', U'K'}, {U'М', U'M'}, {U'Н', U'H'},
        {U'О', U'O'}, {U'Р', U'P'}, {U'С', U'C'}, {U'Т', U'T'}, {U'Х', U'X'}, {U'а', U'a'},
        {U'е', U'e'}, {U'о', U'o'}, {U'р', U'p'}, {U'с', U'c'}, {U'у', U'y'}, {U'х', U'x'},
    };
    for (auto [cyrillic, l] : fromLatin)
        g.emplace(cyrillic, latin(l));
    // greeks holds Γ, Λ, Π and Φ at C, K, P and U.
    const std::pair<char32_t, char32_t> fromGreek[] = {
        {U'Г', U'C'}, {U'Л', U'K'}, {U'П', U'P'}, {U'Ф', U'U'}};
    for (auto [cyrillic, position] : fromGreek) {
        if (const Glyph* own = greek.ownGlyph(position))
            g.emplace(cyrillic, *own);
    }

    g.emplace(U'И', mirrored(latin(U'N')));
    g.emplace(U'Я', mirrored(latin(U'R')));
    Glyph e = mirrored(latin(U'C'));
    add(e, {{{8, 11}, {17, 11}}});
    g.emplace(U'Э', e);
    // Ь is a P with its bowl at the foot.
    Glyph soft = turned(latin(U'P'));
    g.emplace(U'Ь', soft);
    Glyph be = soft;
    add(be, {{{4, 21}, {17, 21}}});
    g.emplace(U'Б', be);
    Glyph hard = shifted(soft, 3.0 / kGrid);
    add(hard, {{{1, 21}, {7, 21}}});
    g.emplace(U'Ъ', hard);
    Glyph yeru = soft;
    add(yeru, {{{22, 21}, {22, 0}}});
    yeru.advance = 26 / kGrid;
    g.emplace(U'Ы', yeru);

    g.emplace(U'Д', drawn(21, {{{16, 0}, {16, 21}, {8, 21}, {7, 15}, {6, 8}, {4, 2}, {3, 0}},
                               {{1, -4}, {1, 0}, {19, 0}, {19, -4}}}));
    g.emplace(U'Ж', drawn(24, {{{12, 21}, {12, 0}},
                               {{3, 21}, {12, 11}, {3, 0}},
                               {{21, 21}, {12, 11}, {21, 0}}}));
    g.emplace(U'З', drawn(20, {{{3, 18},
                                {5, 20},
                                {8, 21},
                                {12, 21},
                                {15, 20},
                                {16, 19},
                                {17, 17},
                                {17, 15},
                                {16, 13},
                                {15, 12},
                                {12, 11},
                                {8, 11}},
                               {{12, 11},
                                {15, 10},
                                {16, 9},
                                {17, 7},
                                {17, 4},
                                {16, 2},
                                {15, 1},
                                {12, 0},
                                {8, 0},
                                {5, 1},
                                {3, 3}}}));
    g.emplace(U'У', drawn(22, {{{3, 21}, {11, 8}}, {{19, 21}, {11, 8}, {8, 2}, {6, 0.5}, {4, 0}}}));
    g.emplace(U'Ц',
              drawn(22, {{{4, 21}, {4, 0}, {17, 0}}, {{17, 21}, {17, 0}, {20, 0}, {20, -4}}}));
    g.emplace(U'Ч',
              drawn(21, {{{4, 21}, {4, 14}, {5, 11}, {6, 10}, {9, 9}, {12, 9}, {15, 10}, {17, 12}},
                         {{17, 21}, {17, 0}}}));
    g.emplace(U'Ш',
              drawn(28, {{{4, 21}, {4, 0}, {24, 0}}, {{14, 21}, {14, 0}}, {{24, 21}, {24, 0}}}));
    g.emplace(U'Щ', drawn(29, {{{4, 21}, {4, 0}, {24, 0}},
                               {{14, 21}, {14, 0}},
                               {{24, 21}, {24, 0}, {27, 0}, {27, -4}}}));
    // Ю: a stem and a bar joined to a narrower O.
    Glyph yu = drawn(0, {{{4, 21}, {4, 0}}, {{4, 11}, {8, 11}}});
    const Glyph& o = latin(U'O');
    const double oLeft = o.ink.lowerLeft().x;
    yu.append(mapped(o, [&](Point2 p) { return Point2{8.0 / kGrid + (p.x - oLeft) * 0.8, p.y}; }));
    yu.advance = 8.0 / kGrid + o.advance * 0.8;
    g.emplace(U'Ю', yu);

    // Small letters: most are their capitals at the x-height.
    for (char32_t c = U'Б'; c <= U'Я'; ++c) {
        const char32_t lower = c + 0x20;
        if (g.count(lower) || !g.count(c))
            continue;
        g.emplace(lower, small(g.at(c), xHeight));
    }
    // б is an o with a stem rising from its left side to a flag on the cap
    // line; ф a stem through a wide o.
    const Glyph& smallO = latin(U'o');
    Glyph smallBe = smallO;
    const double left = smallO.ink.lowerLeft().x * kGrid;
    const double right = smallO.ink.upperRight().x * kGrid;
    const double middle = smallO.ink.center().y * kGrid;
    add(smallBe, {{{left, middle},
                   {left, middle + 5},
                   {left + 1, middle + 9},
                   {left + 3, middle + 12},
                   {left + 6, middle + 13.5},
                   {right, 21}}});
    g[U'б'] = smallBe;
    const double mid = smallO.ink.center().x;
    Glyph ef = mapped(smallO, [&](Point2 p) { return Point2{mid + (p.x - mid) * 1.3, p.y}; });
    ef = shifted(ef, smallO.ink.width() * 0.15);
    ef.advance = smallO.advance + smallO.ink.width() * 0.3;
    const double stem = ef.ink.center().x * kGrid;
    add(ef, {{{stem, 21}, {stem, -7}}});
    g[U'ф'] = ef;

    // Ukrainian, Belarusian and Macedonian letters that are Latin ones, Є
    // as a C with a bar, Ґ as a Г with its end turned up (Ї and ї are made
    // with a diaeresis from І and і).
    const std::pair<char32_t, char32_t> moreLatin[] = {{0x0406, U'I'}, {0x0456, U'i'},
                                                       {0x0408, U'J'}, {0x0458, U'j'},
                                                       {0x0405, U'S'}, {0x0455, U's'}};
    for (auto [cyrillic, l] : moreLatin)
        g.emplace(cyrillic, latin(l));
    for (auto [cyrillic, l] :
         {std::pair{char32_t{0x0404}, U'C'}, std::pair{char32_t{0x0454}, U'c'}}) {
        Glyph ye = latin(l);
        const double y = ye.ink.center().y * kGrid;
        const double x = ye.ink.lowerLeft().x * kGrid;
        add(ye, {{{x, y}, {x + ye.ink.width() * kGrid * 0.6, y}}});
        g.emplace(cyrillic, ye);
    }
    for (char32_t capital : {char32_t{0x0413}, char32_t{0x0433}}) {
        Glyph ghe = g.at(capital);
        const Point2 corner = ghe.ink.upperRight();
        add(ghe,
            {{{corner.x * kGrid, corner.y * kGrid}, {corner.x * kGrid, corner.y * kGrid + 4}}});
        g.emplace(capital == 0x0413 ? char32_t{0x0490} : char32_t{0x0491}, ghe);
    }

    Glyph space;
    space.advance = latin(U' ').advance;
    g.emplace(U' ', space);
    return std::make_shared<const StrokeFont>("cyrillic simplex", std::move(g), roman.descent());
}

} // namespace cad::plot
