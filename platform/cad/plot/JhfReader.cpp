// The .jhf reader.
//
// Format of one glyph (a line, or several when a file wraps long glyphs at
// 72 columns: the pairs then go on at the start of the next line):
//
//   columns  meaning
//   1-5      glyph number; ignored (Debian's files often hold 12345 there)
//   6-8      number of letter pairs that follow, the bearing pair included
//   9-10     left and right bearing: letters whose distance from 'R' is the
//            x coordinate, so "JZ" is -8 and +8 about the glyph's centre
//   11-      the strokes: pairs of letters x, y (distance from 'R'; y grows
//            downwards); the pair " R" lifts the pen and starts a new stroke
//
// Lines stand for the characters from the space on, in order.
#include "platform/cad/plot/JhfReader.h"

#include "platform/cad/plot/HersheyUnicode.h"

#include <cerrno>
#include <charconv>
#include <cstring>
#include <fstream>
#include <sstream>

namespace cad::plot {

namespace {

constexpr int kFirstCode = 32;
constexpr int kLastCode = 126;

// The Roman grid, for fonts whose H gives no cap line.
constexpr double kDefaultCapTop = -12.0;
constexpr double kDefaultBaseline = 9.0;

struct RawGlyph {
    int left = 0;
    int right = 0;
    // Hershey coordinates: x about the centre, y downwards.
    std::vector<std::vector<std::pair<int, int>>> strokes;
};

// Splits the text into lines, dropping a carriage return before each line
// feed so that files copied through other systems read the same.
class LineSource {
public:
    explicit LineSource(std::string_view text) : m_text(text) {}

    bool next(std::string_view& line) {
        if (m_pos >= m_text.size())
            return false;
        std::size_t end = m_text.find('\n', m_pos);
        if (end == std::string_view::npos)
            end = m_text.size();
        line = m_text.substr(m_pos, end - m_pos);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        m_pos = end + 1;
        ++m_number;
        return true;
    }
    int number() const { return m_number; }

private:
    std::string_view m_text;
    std::size_t m_pos = 0;
    int m_number = 0;
};

bool validCoordinate(char c) {
    return c >= '!' && c <= '~';
}

std::string lineError(int line, const std::string& what) {
    return "line " + std::to_string(line) + ": " + what;
}

// Reads one glyph starting at `line`; continuation lines come from `lines`.
bool readGlyph(std::string_view line, LineSource& lines, RawGlyph& glyph, std::string& error) {
    const int first = lines.number();
    if (line.size() < 10) {
        error = lineError(first, "a glyph line needs at least 10 columns, found " +
                                     std::to_string(line.size()));
        return false;
    }
    std::string_view countField = line.substr(5, 3);
    while (!countField.empty() && countField.front() == ' ')
        countField.remove_prefix(1);
    int count = 0;
    auto [end, ec] =
        std::from_chars(countField.data(), countField.data() + countField.size(), count);
    if (ec != std::errc() || end != countField.data() + countField.size() || count < 1) {
        error =
            lineError(first, "expected the number of coordinate pairs in columns 6-8, found \"" +
                                 std::string(line.substr(5, 3)) + "\"");
        return false;
    }
    std::string pairs(line.substr(8));
    while (pairs.size() < static_cast<std::size_t>(2 * count)) {
        std::string_view more;
        if (!lines.next(more)) {
            error = lineError(first, "the file ends inside the glyph (" + std::to_string(count) +
                                         " pairs announced, " + std::to_string(pairs.size() / 2) +
                                         " found)");
            return false;
        }
        pairs.append(more);
    }
    if (pairs.size() > static_cast<std::size_t>(2 * count)) {
        error = lineError(lines.number(), "the glyph holds more than the " + std::to_string(count) +
                                              " pairs announced");
        return false;
    }
    if (!validCoordinate(pairs[0]) || !validCoordinate(pairs[1])) {
        error = lineError(first, "the bearings in columns 9-10 must be letters");
        return false;
    }
    glyph.left = pairs[0] - 'R';
    glyph.right = pairs[1] - 'R';
    if (glyph.right < glyph.left) {
        error = lineError(first, "the right bearing lies left of the left bearing");
        return false;
    }
    bool penUp = true;
    for (int i = 1; i < count; ++i) {
        char cx = pairs[2 * i];
        char cy = pairs[2 * i + 1];
        if (cx == ' ' && cy == 'R') {
            penUp = true;
            continue;
        }
        if (!validCoordinate(cx) || !validCoordinate(cy)) {
            error = lineError(first, "coordinate pair " + std::to_string(i + 1) + " (\"" +
                                         std::string{cx, cy} + "\") is not two letters");
            return false;
        }
        if (penUp)
            glyph.strokes.emplace_back();
        glyph.strokes.back().emplace_back(cx - 'R', cy - 'R');
        penUp = false;
    }
    return true;
}

// The glyph made smaller: `sy` up from the baseline, `sx` across.
Glyph scaled(const Glyph& g, double sy, double sx) {
    Glyph out;
    out.advance = g.advance * sx;
    std::uint32_t begin = 0;
    for (std::uint32_t end : g.strokeEnds) {
        for (std::uint32_t i = begin; i < end; ++i) {
            Point2 p{g.points[i].x * sx, g.points[i].y * sy};
            i == begin ? out.moveTo(p) : out.lineTo(p);
        }
        begin = end;
    }
    return out;
}

} // namespace

JhfResult parseJhf(std::string_view text, std::string name) {
    std::vector<RawGlyph> raw;
    LineSource lines(text);
    std::string_view line;
    std::string error;
    while (static_cast<int>(raw.size()) <= kLastCode - kFirstCode && lines.next(line)) {
        if (line.find_first_not_of(' ') == std::string_view::npos)
            continue;
        RawGlyph glyph;
        if (!readGlyph(line, lines, glyph, error))
            return {nullptr, error};
        raw.push_back(std::move(glyph));
    }
    if (raw.empty())
        return {nullptr, "the file holds no glyph"};

    double capTop = kDefaultCapTop;
    double baseline = kDefaultBaseline;
    auto rawOf = [&](char c) -> const RawGlyph* {
        std::size_t index = static_cast<std::size_t>(c - kFirstCode);
        return index < raw.size() ? &raw[index] : nullptr;
    };
    if (const RawGlyph* h = rawOf('H'); h && !h->strokes.empty()) {
        int top = 1000, foot = -1000;
        for (const auto& stroke : h->strokes) {
            for (auto [x, y] : stroke) {
                top = std::min(top, y);
                foot = std::max(foot, y);
            }
        }
        if (foot > top) {
            capTop = top;
            baseline = foot;
        }
    }
    const double cap = baseline - capTop;
    // Descenders: the deepest of the letters that have them.
    double depth = 0.0;
    for (char c : std::string_view("gjpqy")) {
        if (const RawGlyph* g = rawOf(c)) {
            for (const auto& stroke : g->strokes)
                for (auto [x, y] : stroke)
                    depth = std::max(depth, y - baseline);
        }
    }
    if (depth <= 0.0)
        depth = 7.0;

    std::unordered_map<char32_t, Glyph> glyphs;
    for (std::size_t i = 0; i < raw.size(); ++i) {
        const RawGlyph& r = raw[i];
        Glyph g;
        g.advance = (r.right - r.left) / cap;
        for (const auto& stroke : r.strokes) {
            bool first = true;
            for (auto [x, y] : stroke) {
                Point2 p{(x - r.left) / cap, (baseline - y) / cap};
                first ? g.moveTo(p) : g.lineTo(p);
                first = false;
            }
        }
        glyphs.emplace(static_cast<char32_t>(kFirstCode + i), std::move(g));
    }
    // The x-height, from the font's o (the same letter in every alphabet
    // here).
    double xHeight = 2.0 / 3.0;
    if (auto o = glyphs.find(U'o'); o != glyphs.end() && !o->second.ink.isEmpty())
        xHeight = o->second.ink.upperRight().y;
    for (const UnicodeLetter& letter : hersheyUnicodeLetters(name)) {
        auto at = glyphs.find(static_cast<char32_t>(letter.position));
        if (at == glyphs.end() || at->second.ink.isEmpty())
            continue;
        glyphs.try_emplace(letter.code, letter.fromCapital
                                            ? scaled(at->second, xHeight, xHeight + 0.15)
                                            : at->second);
    }
    return {std::make_shared<const StrokeFont>(std::move(name), std::move(glyphs), depth / cap),
            {}};
}

JhfResult readJhfFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        int err = errno;
        return {nullptr, path.string() + ": " + std::strerror(err ? err : ENOENT)};
    }
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad())
        return {nullptr, path.string() + ": read error"};
    JhfResult result = parseJhf(text.str(), path.stem().string());
    if (!result)
        result.error = path.string() + ": " + result.error;
    return result;
}

} // namespace cad::plot
