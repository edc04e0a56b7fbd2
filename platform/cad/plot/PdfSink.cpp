// The PDF file, written directly.
//
// The page content is one Flate-compressed stream. Its coordinates are PDF
// user space (points, y upwards), written with at most three decimals
// (a thousandth of a point). What one colour draws is gathered: strokes into
// one path, stroked once, and texts into one text object after it (a text
// object may not interrupt a path, and the order of what one opaque colour
// paints does not show).
//
// Texts: a glyph seen under the linear map M (from the glyph's own
// cap-height units to the page) is drawn as a glyph of a Type 3 font. M is
// split as M = c Q U, with Q a rotation (or a mirror), c the cap height on
// the page and U = [stretch slant; 0 1] the glyph's own shape. The font's
// glyphs are drawn in U; Q and c are the text matrix and font size. Since
// c Q maps circles to circles, a pen of width lineWidth / c in the glyph
// procedure is a round pen of lineWidth on the page whatever the text's
// size and angle, so each font is keyed by (stretch, slant, lineWidth / c).
#include "platform/cad/plot/PdfSink.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <deque>
#include <numbers>
#include <unordered_map>
#include <vector>
#include <zlib.h>

namespace cad::plot {

namespace {

// Glyph space units per cap height (the font matrix scales them back).
constexpr double kGlyphUnits = 1000.0;
// Beyond this the page is far away; cairo's fixed-point paths stop there too.
constexpr double kFarAway = 1e7;
// Texts smaller than this on the page (points) are drawn as paths.
constexpr double kSmallestFontSize = 1e-4;
// The largest distance (points) between an arc and its Bezier segments.
constexpr double kArcTolerance = 0.005;
constexpr std::size_t kCodesPerFont = 256;

constexpr double kScale[] = {1.0, 10.0, 100.0, 1e3, 1e4, 1e5, 1e6};

// Appends v with at most `decimals` digits after the point and no trailing
// zeros: "12.5", "-0.001", "3".
void putNumber(std::string& out, double v, int decimals) {
    if (!(v > -kFarAway))
        v = -kFarAway;
    else if (!(v < kFarAway))
        v = kFarAway;
    double scaled = v * kScale[decimals];
    auto n = static_cast<std::int64_t>(scaled < 0 ? scaled - 0.5 : scaled + 0.5);
    char buf[32];
    char* end = buf + sizeof buf;
    char* p = end;
    const bool negative = n < 0;
    std::uint64_t u = negative ? static_cast<std::uint64_t>(-n) : static_cast<std::uint64_t>(n);
    int d = decimals;
    while (d > 0 && u % 10 == 0) {
        u /= 10;
        --d;
    }
    if (d > 0) {
        for (int i = 0; i < d; ++i) {
            *--p = static_cast<char>('0' + u % 10);
            u /= 10;
        }
        *--p = '.';
    }
    do {
        *--p = static_cast<char>('0' + u % 10);
        u /= 10;
    } while (u != 0);
    if (negative)
        *--p = '-';
    out.append(p, static_cast<std::size_t>(end - p));
}

void putInt(std::string& out, std::uint64_t v) {
    char buf[24];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, r.ptr);
}

void putPoint(std::string& out, Point2 p, const char* op) {
    putNumber(out, p.x, 3);
    out += ' ';
    putNumber(out, p.y, 3);
    out += op;
}

// Rounds to six significant digits, so that texts whose shapes differ only
// by rounding noise share a font.
double quantized(double v) {
    if (std::fabs(v) < 1e-9)
        return 0.0;
    double scale = std::pow(10.0, 5 - std::floor(std::log10(std::fabs(v))));
    return std::round(v * scale) / scale;
}

struct FontKey {
    double stretch = 1.0;
    double slant = 0.0;
    double pen = 0.0;
    bool operator==(const FontKey&) const = default;
};

struct FontKeyHash {
    std::size_t operator()(const FontKey& k) const {
        std::hash<double> h;
        return h(k.stretch) ^ (h(k.slant) * 31) ^ (h(k.pen) * 1000003);
    }
};

// A character as a font's code stands for it: the glyph drawn and the text
// it copies as (the replacement box stands for every character it replaces).
struct GlyphUse {
    const Glyph* glyph = nullptr;
    char32_t code = 0;
    bool operator==(const GlyphUse&) const = default;
};

struct GlyphUseHash {
    std::size_t operator()(const GlyphUse& g) const {
        return std::hash<const void*>()(g.glyph) ^ (static_cast<std::size_t>(g.code) * 2654435761u);
    }
};

struct Type3Glyph {
    std::string procedure;
    double width = 0.0;
    char32_t unicode = 0;
};

struct Type3Font {
    FontKey key;
    std::vector<Type3Glyph> glyphs; // by code
    std::unordered_map<GlyphUse, std::uint8_t, GlyphUseHash> codes;
    Box2 box;
};

Point2 inGlyphSpace(const FontKey& key, Point2 p) {
    return {kGlyphUnits * (key.stretch * p.x + key.slant * p.y), kGlyphUnits * p.y};
}

// The glyph procedure: its advance and box (d1: the glyph takes the colour
// of the text, so viewers may cache it), strokes with the font's pen, then
// the filled loops.
Type3Glyph describe(const Glyph& glyph, char32_t unicode, const FontKey& key, Box2& fontBox) {
    Type3Glyph out;
    out.unicode = unicode;
    out.width = kGlyphUnits * key.stretch * glyph.advance;
    std::string& s = out.procedure;
    putNumber(s, out.width, 2);
    s += " 0 ";
    Box2 box;
    if (!glyph.ink.isEmpty()) {
        Point2 lo = glyph.ink.lowerLeft(), hi = glyph.ink.upperRight();
        for (Point2 p : {lo, hi, Point2{lo.x, hi.y}, Point2{hi.x, lo.y}})
            box.add(inGlyphSpace(key, p));
        const double half = glyph.strokeEnds.empty() ? 0.0 : kGlyphUnits * key.pen / 2;
        box = Box2(box.lowerLeft() - Point2{half, half}, box.upperRight() + Point2{half, half});
    } else {
        box = Box2({0, 0}, {0, 0});
    }
    // Viewers check every glyph's box against the font's.
    fontBox.add(Box2({std::floor(box.lowerLeft().x), std::floor(box.lowerLeft().y)},
                     {std::ceil(box.upperRight().x), std::ceil(box.upperRight().y)}));
    putNumber(s, std::floor(box.lowerLeft().x), 0);
    s += ' ';
    putNumber(s, std::floor(box.lowerLeft().y), 0);
    s += ' ';
    putNumber(s, std::ceil(box.upperRight().x), 0);
    s += ' ';
    putNumber(s, std::ceil(box.upperRight().y), 0);
    s += " d1\n";
    auto put = [&](Point2 p, const char* op) {
        // A tenth of a glyph unit is 1/10000 of the cap height.
        Point2 g = inGlyphSpace(key, p);
        putNumber(s, g.x, 1);
        s += ' ';
        putNumber(s, g.y, 1);
        s += op;
    };
    if (!glyph.strokeEnds.empty()) {
        putNumber(s, kGlyphUnits * key.pen, 3);
        s += " w 1 J 1 j\n";
        std::uint32_t begin = 0;
        for (std::uint32_t end : glyph.strokeEnds) {
            put(glyph.points[begin], " m\n");
            if (end - begin == 1)
                put(glyph.points[begin], " l\n");
            for (std::uint32_t i = begin + 1; i < end; ++i)
                put(glyph.points[i], " l\n");
            begin = end;
        }
        s += "S\n";
    }
    if (!glyph.loopEnds.empty()) {
        std::uint32_t begin = 0;
        for (std::uint32_t end : glyph.loopEnds) {
            put(glyph.loopPoints[begin], " m\n");
            for (std::uint32_t i = begin + 1; i < end; ++i)
                put(glyph.loopPoints[i], " l\n");
            s += "h\n";
            begin = end;
        }
        s += "f\n";
    }
    return out;
}

void putHex(std::string& out, unsigned v, int digits) {
    static const char kHex[] = "0123456789ABCDEF";
    for (int i = digits - 1; i >= 0; --i)
        out += kHex[(v >> (4 * i)) & 0xF];
}

// UTF-16BE of a code point, as hex digits.
void putUtf16(std::string& out, char32_t c) {
    if (c >= 0x10000 && c <= 0x10FFFF) {
        char32_t v = c - 0x10000;
        putHex(out, 0xD800 + (v >> 10), 4);
        putHex(out, 0xDC00 + (v & 0x3FF), 4);
        return;
    }
    if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
        c = 0xFFFD;
    putHex(out, static_cast<unsigned>(c), 4);
}

std::string toUnicodeMap(const Type3Font& font) {
    std::string s = "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
                    "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
                    "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
                    "1 begincodespacerange\n<00> <FF>\nendcodespacerange\n";
    // At most 100 entries to a block.
    for (std::size_t first = 0; first < font.glyphs.size(); first += 100) {
        std::size_t last = std::min(font.glyphs.size(), first + 100);
        putInt(s, last - first);
        s += " beginbfchar\n";
        for (std::size_t code = first; code < last; ++code) {
            s += '<';
            putHex(s, static_cast<unsigned>(code), 2);
            s += "> <";
            putUtf16(s, font.glyphs[code].unicode);
            s += ">\n";
        }
        s += "endbfchar\n";
    }
    s += "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
    return s;
}

// Buffers the file's bytes on their way to the sink and counts them for the
// cross-reference table.
class FileOut {
public:
    explicit FileOut(const ByteSink& sink) : m_sink(sink) { m_buffer.reserve(kBuffer); }

    std::string& buffer() { return m_buffer; }
    std::uint64_t offset() const { return m_flushed + m_buffer.size(); }
    void append(std::string_view s) {
        if (m_buffer.size() + s.size() > kBuffer)
            flush();
        if (s.size() > kBuffer) {
            m_ok = m_ok && m_sink(s.data(), s.size());
            m_flushed += s.size();
            return;
        }
        m_buffer.append(s);
    }
    bool flush() {
        if (!m_buffer.empty()) {
            m_ok = m_ok && m_sink(m_buffer.data(), m_buffer.size());
            m_flushed += m_buffer.size();
            m_buffer.clear();
        }
        return m_ok;
    }

private:
    static constexpr std::size_t kBuffer = 1 << 16;
    const ByteSink& m_sink;
    std::string m_buffer;
    std::uint64_t m_flushed = 0;
    bool m_ok = true;
};

bool deflateFast(std::string_view in, std::string& out) {
    z_stream z{};
    if (deflateInit(&z, 1) != Z_OK)
        return false;
    out.resize(deflateBound(&z, static_cast<uLong>(in.size())));
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    std::size_t inLeft = in.size();
    std::size_t outLeft = out.size();
    int rc = Z_OK;
    // zlib counts in 32 bits; a larger stream goes through in pieces.
    constexpr std::size_t kPiece = 1u << 30;
    while (rc == Z_OK) {
        z.avail_in = static_cast<uInt>(std::min(inLeft, kPiece));
        z.avail_out = static_cast<uInt>(std::min(outLeft, kPiece));
        const uInt inBefore = z.avail_in, outBefore = z.avail_out;
        rc = deflate(&z, inLeft <= kPiece ? Z_FINISH : Z_NO_FLUSH);
        inLeft -= inBefore - z.avail_in;
        outLeft -= outBefore - z.avail_out;
        if (rc == Z_BUF_ERROR && outLeft > 0)
            rc = Z_OK;
    }
    out.resize(out.size() - outLeft);
    deflateEnd(&z);
    return rc == Z_STREAM_END;
}

} // namespace

class PdfSink::Impl {
public:
    Impl(const PdfPage& page, const Affine2& toDevice, double lineWidth);

    void setColor(Rgb color);
    void polyline(std::span<const Point2> points, Closure closure);
    void arc(const Affine2& unitCircle, double start, double end);
    void bezier(std::span<const Point2> points);
    void fill(std::span<const Point2> polygon);
    void fillLoops(std::span<const std::span<const Point2>> loops);
    void text(const TextLayout& layout, const Affine2& toPlan);
    bool write(const ByteSink& sink, std::string& error);
    std::size_t fontCount() const { return m_fonts.size(); }

private:
    bool reaches(std::span<const Point2> points) const {
        for (Point2 p : points) {
            if (!isFinite(m_toPdf.apply(p)))
                return false;
        }
        return true;
    }
    void flush();
    void textAsPaths(const TextLayout& layout, const Affine2& m);
    /// The font and code that show `use` in `chain`, the font chain of
    /// `key` (a font is added to it when none has room).
    std::pair<std::size_t, std::uint8_t> codeIn(std::vector<std::size_t>& chain, const FontKey& key,
                                                GlyphUse use);

    PdfPage m_page;
    Affine2 m_toPdf;
    double m_lineWidth;
    Rgb m_color;
    bool m_colorSet = false;
    std::string m_content;
    // What the current colour strokes, and the texts it shows.
    std::string m_path;
    std::string m_texts;
    std::deque<Type3Font> m_fonts;
    // Per key, its fonts in the order they were opened; the last has room.
    std::unordered_map<FontKey, std::vector<std::size_t>, FontKeyHash> m_chains;
};

PdfSink::Impl::Impl(const PdfPage& page, const Affine2& toDevice, double lineWidth)
    : m_page(page), m_lineWidth(lineWidth) {
    Affine2 flip{1.0, 0.0, 0.0, -1.0, 0.0, page.heightPt};
    m_toPdf = flip * toDevice;
    std::string& s = m_content;
    s.reserve(1 << 16);
    // The paper is white, as cairo paints it.
    s += "q\n1 1 1 rg\n0 0 ";
    putNumber(s, page.widthPt, 3);
    s += ' ';
    putNumber(s, page.heightPt, 3);
    s += " re\nf\n";
    const double left = page.clipTopLeft.x;
    const double right = std::max(left, page.clipBottomRight.x);
    const double top = page.clipTopLeft.y;
    const double bottom = std::max(top, page.clipBottomRight.y);
    putNumber(s, left, 3);
    s += ' ';
    putNumber(s, page.heightPt - bottom, 3);
    s += ' ';
    putNumber(s, right - left, 3);
    s += ' ';
    putNumber(s, bottom - top, 3);
    s += " re\nW n\n";
    putNumber(s, lineWidth, 3);
    s += " w 1 J 1 j\n0 g 0 G\n";
}

void PdfSink::Impl::flush() {
    if (!m_path.empty()) {
        m_content += m_path;
        m_content += "S\n";
        m_path.clear();
    }
    if (!m_texts.empty()) {
        m_content += "BT\n";
        m_content += m_texts;
        m_content += "ET\n";
        m_texts.clear();
    }
}

void PdfSink::Impl::setColor(Rgb color) {
    if (m_colorSet && color == m_color)
        return;
    flush();
    m_color = color;
    m_colorSet = true;
    std::string rgb;
    for (unsigned char v : {color.r, color.g, color.b}) {
        putNumber(rgb, v / 255.0, 4);
        rgb += ' ';
    }
    m_content += rgb;
    m_content += "RG ";
    m_content += rgb;
    m_content += "rg\n";
}

void PdfSink::Impl::polyline(std::span<const Point2> points, Closure closure) {
    if (points.empty() || !reaches(points))
        return;
    Point2 first = m_toPdf.apply(points[0]);
    putPoint(m_path, first, " m\n");
    if (points.size() == 1) {
        // A round cap on a zero-length segment is a dot.
        putPoint(m_path, first, " l\n");
        return;
    }
    for (std::size_t i = 1; i < points.size(); ++i)
        putPoint(m_path, m_toPdf.apply(points[i]), " l\n");
    if (closure == Closure::Closed)
        m_path += "h\n";
}

void PdfSink::Impl::arc(const Affine2& unitCircle, double start, double end) {
    Affine2 m = m_toPdf * unitCircle;
    if (!m.isFinite() || !std::isfinite(start) || !std::isfinite(end))
        return;
    if (end < start)
        end = start + std::fmod(end - start, 2 * std::numbers::pi) + 2 * std::numbers::pi;
    double scale = std::sqrt(std::fabs(m.det()));
    double size = std::max(std::hypot(m.xx, m.yx), std::hypot(m.xy, m.yy));
    if (!(scale > 1e-9 * size) || !std::isfinite(scale)) {
        // Seen edge on the arc is a line.
        constexpr int kSteps = 64;
        for (int i = 0; i <= kSteps; ++i) {
            double t = start + (end - start) * i / kSteps;
            putPoint(m_path, m.apply({std::cos(t), std::sin(t)}), i == 0 ? " m\n" : " l\n");
        }
        return;
    }
    // A quarter-turn Bezier strays by 2.7e-4 of the radius, and the error
    // goes with the sixth power of the angle.
    double step = std::numbers::pi / 2;
    if (size * 2.7e-4 > kArcTolerance)
        step *= std::pow(kArcTolerance / (size * 2.7e-4), 1.0 / 6.0);
    // More than a few turns draw nothing new.
    const double span = std::min(end - start, 4 * std::numbers::pi);
    const int segments = std::max(1, static_cast<int>(std::ceil(span / step)));
    const double angle = span / segments;
    const double k = 4.0 / 3.0 * std::tan(angle / 4);
    double t0 = start;
    Point2 p0{std::cos(t0), std::sin(t0)};
    putPoint(m_path, m.apply(p0), " m\n");
    for (int i = 1; i <= segments; ++i) {
        double t1 = start + angle * i;
        Point2 p1{std::cos(t1), std::sin(t1)};
        Point2 c1 = m.apply(p0 + Point2{-p0.y, p0.x} * k);
        Point2 c2 = m.apply(p1 - Point2{-p1.y, p1.x} * k);
        putPoint(m_path, c1, " ");
        putPoint(m_path, c2, " ");
        putPoint(m_path, m.apply(p1), " c\n");
        p0 = p1;
    }
}

void PdfSink::Impl::bezier(std::span<const Point2> points) {
    if (points.size() < 4 || !reaches(points))
        return;
    putPoint(m_path, m_toPdf.apply(points[0]), " m\n");
    for (std::size_t i = 1; i + 2 < points.size(); i += 3) {
        putPoint(m_path, m_toPdf.apply(points[i]), " ");
        putPoint(m_path, m_toPdf.apply(points[i + 1]), " ");
        putPoint(m_path, m_toPdf.apply(points[i + 2]), " c\n");
    }
}

void PdfSink::Impl::fill(std::span<const Point2> polygon) {
    if (polygon.size() < 3 || !reaches(polygon))
        return;
    flush();
    putPoint(m_content, m_toPdf.apply(polygon[0]), " m\n");
    for (std::size_t i = 1; i < polygon.size(); ++i)
        putPoint(m_content, m_toPdf.apply(polygon[i]), " l\n");
    // Filled and outlined, so a small arrow head is not thinner than a line.
    m_content += "b\n";
}

void PdfSink::Impl::fillLoops(std::span<const std::span<const Point2>> loops) {
    flush();
    bool any = false;
    for (std::span<const Point2> loop : loops) {
        if (loop.size() < 3 || !reaches(loop))
            continue;
        putPoint(m_content, m_toPdf.apply(loop[0]), " m\n");
        for (std::size_t i = 1; i < loop.size(); ++i)
            putPoint(m_content, m_toPdf.apply(loop[i]), " l\n");
        m_content += "h\n";
        any = true;
    }
    if (any)
        m_content += "f*\n";
}

void PdfSink::Impl::textAsPaths(const TextLayout& layout, const Affine2& m) {
    for (std::size_t i = 0; i < layout.strokeCount(); ++i) {
        std::span<const Point2> stroke = layout.stroke(i);
        Point2 first = m.apply(stroke[0]);
        putPoint(m_path, first, " m\n");
        if (stroke.size() == 1)
            putPoint(m_path, first, " l\n");
        for (std::size_t k = 1; k < stroke.size(); ++k)
            putPoint(m_path, m.apply(stroke[k]), " l\n");
    }
    if (layout.loopCount() == 0)
        return;
    std::string loops;
    for (std::size_t i = 0; i < layout.loopCount(); ++i) {
        std::span<const Point2> loop = layout.loop(i);
        putPoint(loops, m.apply(loop[0]), " m\n");
        for (std::size_t k = 1; k < loop.size(); ++k)
            putPoint(loops, m.apply(loop[k]), " l\n");
        loops += "h\n";
    }
    flush();
    m_content += loops;
    m_content += "f\n";
}

std::pair<std::size_t, std::uint8_t> PdfSink::Impl::codeIn(std::vector<std::size_t>& chain,
                                                           const FontKey& key, GlyphUse use) {
    for (std::size_t index : chain) {
        auto found = m_fonts[index].codes.find(use);
        if (found != m_fonts[index].codes.end())
            return {index, found->second};
    }
    if (chain.empty() || m_fonts[chain.back()].glyphs.size() == kCodesPerFont) {
        chain.push_back(m_fonts.size());
        m_fonts.emplace_back().key = key;
    }
    Type3Font& font = m_fonts[chain.back()];
    auto code = static_cast<std::uint8_t>(font.glyphs.size());
    font.glyphs.push_back(describe(*use.glyph, use.code, key, font.box));
    font.codes.emplace(use, code);
    return {chain.back(), code};
}

void PdfSink::Impl::text(const TextLayout& layout, const Affine2& toPlan) {
    Affine2 m = m_toPdf * toPlan;
    Box2 box = layout.box();
    Point2 corners[] = {m.apply(box.lowerLeft()), m.apply(box.upperRight()),
                        m.apply({box.lowerLeft().x, box.upperRight().y}),
                        m.apply({box.upperRight().x, box.lowerLeft().y})};
    if (!m.isFinite() || !isFinite(corners[0]) || !isFinite(corners[1]) || !isFinite(corners[2]) ||
        !isFinite(corners[3]))
        return;

    // M = c Q U (see the top of this file).
    const Affine2 g = m * layout.glyphToLayout(0.0);
    const Point2 m0{g.xx, g.yx};
    const Point2 m1{g.xy, g.yy};
    const double a = std::hypot(m0.x, m0.y);
    Point2 q0 = a > 0 ? m0 * (1 / a) : Point2{1, 0};
    Point2 q1{-q0.y, q0.x};
    double c = m1.x * q1.x + m1.y * q1.y;
    if (c < 0) {
        q1 = q1 * -1.0;
        c = -c;
    }
    const double b = m1.x * q0.x + m1.y * q0.y;
    if (!(a > kSmallestFontSize) || !(c > kSmallestFontSize) || !std::isfinite(a / c) ||
        !std::isfinite(b / c)) {
        // Seen edge on or too small for a font size: the glyphs' own strokes.
        textAsPaths(layout, m);
        return;
    }
    const FontKey key{quantized(a / c), quantized(b / c), quantized(m_lineWidth / c)};

    // Underlines and overlines are the strokes of no glyph.
    std::span<const PlacedGlyph> glyphs = layout.glyphs();
    std::size_t next = 0;
    auto decoration = [&](std::size_t i) {
        std::span<const Point2> stroke = layout.stroke(i);
        putPoint(m_path, m.apply(stroke[0]), " m\n");
        for (std::size_t k = 1; k < stroke.size(); ++k)
            putPoint(m_path, m.apply(stroke[k]), " l\n");
    };
    for (const PlacedGlyph& placed : glyphs) {
        for (; next < placed.strokeBegin; ++next)
            decoration(next);
        next = std::max<std::size_t>(next, placed.strokeEnd);
    }
    for (; next < layout.strokeCount(); ++next)
        decoration(next);

    // Every glyph of a text has the text's font key: its chain of fonts is
    // looked up once (references into the map stay valid as it grows).
    std::vector<std::size_t>* chain = nullptr;
    std::size_t runFont = SIZE_MAX;
    // A run's codes, two hex digits each, go into the string in pieces
    // rather than a character at a time (most of what a text costs per
    // glyph was appending single characters).
    char pending[128];
    std::size_t pendingSize = 0;
    auto flushPending = [&] {
        m_texts.append(pending, pendingSize);
        pendingSize = 0;
    };
    static const char kHexDigits[] = "0123456789ABCDEF";
    for (const PlacedGlyph& placed : glyphs) {
        if (placed.glyph == nullptr)
            continue;
        if (chain == nullptr)
            chain = &m_chains[key];
        auto [font, code] = codeIn(*chain, key, {placed.glyph, placed.code});
        if (font != runFont) {
            flushPending();
            if (runFont != SIZE_MAX)
                m_texts += ">Tj\n";
            runFont = font;
            std::string& s = m_texts;
            s += "/F";
            putInt(s, font + 1);
            s += ' ';
            putNumber(s, c, 4);
            s += " Tf ";
            for (double v : {q0.x, q0.y, q1.x, q1.y}) {
                putNumber(s, v, 6);
                s += ' ';
            }
            putPoint(s, m.apply({placed.penX, 0.0}), " Tm <");
        }
        if (pendingSize + 2 > sizeof pending)
            flushPending();
        pending[pendingSize++] = kHexDigits[(code >> 4) & 0xF];
        pending[pendingSize++] = kHexDigits[code & 0xF];
    }
    flushPending();
    if (runFont != SIZE_MAX)
        m_texts += ">Tj\n";
}

bool PdfSink::Impl::write(const ByteSink& sink, std::string& error) {
    flush();
    m_content += "Q\n";
    std::string stream;
    if (!deflateFast(m_content, stream)) {
        error = "compression failed";
        return false;
    }
    std::string().swap(m_content);

    FileOut out(sink);
    std::vector<std::uint64_t> offsets; // of objects 1, 2, ...
    std::string head;
    auto begin = [&](std::size_t number) {
        if (offsets.size() < number)
            offsets.resize(number);
        offsets[number - 1] = out.offset();
        head.clear();
        putInt(head, number);
        head += " 0 obj\n";
        out.append(head);
    };
    auto putStream = [&](std::string_view dictionary, std::string_view data) {
        head.clear();
        head += "<< /Length ";
        putInt(head, data.size());
        head += dictionary;
        head += " >>\nstream\n";
        out.append(head);
        out.append(data);
        out.append("\nendstream\nendobj\n");
    };

    // Glyph procedures and maps are compressed too where that saves bytes.
    std::string packed;
    auto putSmallStream = [&](std::string_view data) {
        if (deflateFast(data, packed) && packed.size() + 20 < data.size())
            putStream(" /Filter /FlateDecode", packed);
        else
            putStream("", data);
    };

    out.append("%PDF-1.4\n%\xE2\xE3\xCF\xD3\n");
    // Objects: 1 catalog, 2 page tree, 3 page, 4 content, then per font its
    // dictionary, its ToUnicode map and its glyph procedures.
    std::vector<std::size_t> fontObject(m_fonts.size());
    std::size_t nextObject = 5;
    for (std::size_t i = 0; i < m_fonts.size(); ++i) {
        fontObject[i] = nextObject;
        nextObject += 2 + m_fonts[i].glyphs.size();
    }
    begin(1);
    out.append("<< /Type /Catalog /Pages 2 0 R >>\nendobj\n");
    begin(2);
    out.append("<< /Type /Pages /Kids [ 3 0 R ] /Count 1 >>\nendobj\n");
    begin(3);
    std::string page = "<< /Type /Page /Parent 2 0 R /MediaBox [ 0 0 ";
    putNumber(page, m_page.widthPt, 3);
    page += ' ';
    putNumber(page, m_page.heightPt, 3);
    page += " ] /Contents 4 0 R /Resources << /Font <<";
    for (std::size_t i = 0; i < m_fonts.size(); ++i) {
        page += " /F";
        putInt(page, i + 1);
        page += ' ';
        putInt(page, fontObject[i]);
        page += " 0 R";
    }
    page += " >> >> >>\nendobj\n";
    out.append(page);
    begin(4);
    putStream(" /Filter /FlateDecode", stream);
    std::string().swap(stream);

    for (std::size_t i = 0; i < m_fonts.size(); ++i) {
        const Type3Font& font = m_fonts[i];
        const std::size_t first = fontObject[i];
        begin(first);
        std::string s = "<< /Type /Font /Subtype /Type3 /FontBBox [ ";
        Box2 box = font.box.isEmpty() ? Box2({0, 0}, {0, 0}) : font.box;
        for (double v : {std::floor(box.lowerLeft().x), std::floor(box.lowerLeft().y),
                         std::ceil(box.upperRight().x), std::ceil(box.upperRight().y)}) {
            putNumber(s, v, 0);
            s += ' ';
        }
        s += "] /FontMatrix [ 0.001 0 0 0.001 0 0 ]\n/CharProcs <<";
        for (std::size_t code = 0; code < font.glyphs.size(); ++code) {
            s += " /g";
            putInt(s, code);
            s += ' ';
            putInt(s, first + 2 + code);
            s += " 0 R";
        }
        s += " >>\n/Encoding << /Type /Encoding /Differences [ 0";
        for (std::size_t code = 0; code < font.glyphs.size(); ++code) {
            s += " /g";
            putInt(s, code);
        }
        s += " ] >>\n/FirstChar 0 /LastChar ";
        putInt(s, font.glyphs.size() - 1);
        s += " /Widths [";
        for (const Type3Glyph& glyph : font.glyphs) {
            s += ' ';
            putNumber(s, glyph.width, 2);
        }
        s += " ]\n/ToUnicode ";
        putInt(s, first + 1);
        s += " 0 R /Resources << >> >>\nendobj\n";
        out.append(s);
        begin(first + 1);
        putSmallStream(toUnicodeMap(font));
        for (std::size_t code = 0; code < font.glyphs.size(); ++code) {
            begin(first + 2 + code);
            putSmallStream(font.glyphs[code].procedure);
        }
    }

    const std::uint64_t xref = out.offset();
    std::string table = "xref\n0 ";
    putInt(table, offsets.size() + 1);
    table += "\n0000000000 65535 f \n";
    for (std::uint64_t offset : offsets) {
        char entry[32];
        std::snprintf(entry, sizeof entry, "%010llu 00000 n \n",
                      static_cast<unsigned long long>(offset));
        table += entry;
    }
    table += "trailer\n<< /Size ";
    putInt(table, offsets.size() + 1);
    table += " /Root 1 0 R >>\nstartxref\n";
    putInt(table, xref);
    table += "\n%%EOF\n";
    out.append(table);
    if (!out.flush()) {
        error = "write failed";
        return false;
    }
    return true;
}

PdfSink::PdfSink(const PdfPage& page, const Affine2& toDevice, double lineWidth)
    : m_impl(std::make_unique<Impl>(page, toDevice, lineWidth)) {}
PdfSink::~PdfSink() = default;

void PdfSink::setColor(Rgb color) {
    m_impl->setColor(color);
}
void PdfSink::polyline(std::span<const Point2> points, Closure closure) {
    m_impl->polyline(points, closure);
}
void PdfSink::arc(const Affine2& unitCircle, double start, double end) {
    m_impl->arc(unitCircle, start, end);
}
void PdfSink::bezier(std::span<const Point2> points) {
    m_impl->bezier(points);
}
void PdfSink::fill(std::span<const Point2> polygon) {
    m_impl->fill(polygon);
}
void PdfSink::fillLoops(std::span<const std::span<const Point2>> loops) {
    m_impl->fillLoops(loops);
}
void PdfSink::text(const TextLayout& layout, const Affine2& toPlan) {
    m_impl->text(layout, toPlan);
}
bool PdfSink::write(const ByteSink& sink, std::string& error) {
    return m_impl->write(sink, error);
}
std::size_t PdfSink::fontCount() const {
    return m_impl->fontCount();
}

} // namespace cad::plot
