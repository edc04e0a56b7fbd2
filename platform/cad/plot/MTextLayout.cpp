// Multiline text contents and their layout.
#include "platform/cad/plot/MTextLayout.h"

#include "platform/cad/plot/TextShaping.h"

#include <string>

namespace cad::plot {

namespace {

// A run of characters with the decoration that the \L and \O switches add.
void appendDecoded(std::vector<TextChar>& out, std::string_view plain, Decoration extra) {
    for (TextChar c : decodeText(plain)) {
        c.decoration = c.decoration | extra;
        out.push_back(c);
    }
}

// Non-breaking blanks travel as this private code point until wrapping is
// done, then show as blanks.
constexpr char32_t kNoBreakSpace = 0x00A0;

// Chinese, Japanese and Korean are written without blanks between words;
// a line may break before and after each of their characters.
bool breaksAround(char32_t c) {
    return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7AF) ||
           (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFF00 && c <= 0xFFEF) ||
           (c >= 0x20000 && c <= 0x3FFFF);
}

bool isAsciiDigit(char32_t c) {
    return c >= U'0' && c <= U'9';
}

} // namespace

std::vector<std::vector<TextChar>> parseMTextContents(std::string_view s) {
    std::vector<std::vector<TextChar>> paragraphs(1);
    std::string plain;
    Decoration decoration = Decoration::None;
    auto flush = [&] {
        appendDecoded(paragraphs.back(), plain, decoration);
        plain.clear();
    };
    std::size_t i = 0;
    while (i < s.size()) {
        char c = s[i];
        if (c == '{' || c == '}') {
            ++i;
            continue;
        }
        if (c != '\\' || i + 1 >= s.size()) {
            plain += c;
            ++i;
            continue;
        }
        char code = s[i + 1];
        switch (code) {
        case 'P':
            flush();
            paragraphs.emplace_back();
            i += 2;
            break;
        case '~':
            flush();
            paragraphs.back().push_back({kNoBreakSpace, decoration});
            i += 2;
            break;
        case '\\':
        case '{':
        case '}':
            plain += code;
            i += 2;
            break;
        case 'L':
        case 'l':
        case 'O':
        case 'o': {
            flush();
            Decoration flag =
                (code == 'L' || code == 'l') ? Decoration::Underline : Decoration::Overline;
            bool on = code == 'L' || code == 'O';
            if (has(decoration, flag) != on)
                decoration = decoration ^ flag;
            i += 2;
            break;
        }
        case 'K':
        case 'k':
        case 'N':
        case 'X':
            i += 2;
            break;
        case 'S': {
            std::size_t end = s.find(';', i + 2);
            std::string_view stack =
                s.substr(i + 2, (end == std::string_view::npos ? s.size() : end) - (i + 2));
            // On one line "3\S1/2;" would read "31/2"; a blank that does not
            // break keeps the whole number apart from its fraction.
            const bool afterDigit =
                plain.empty()
                    ? !paragraphs.back().empty() && isAsciiDigit(paragraphs.back().back().code)
                    : isAsciiDigit(static_cast<unsigned char>(plain.back()));
            if (afterDigit && !stack.empty() &&
                isAsciiDigit(static_cast<unsigned char>(stack[0]))) {
                flush();
                paragraphs.back().push_back({kNoBreakSpace, decoration});
            }
            for (char ch : stack)
                plain += (ch == '^' || ch == '#') ? '/' : ch;
            i = end == std::string_view::npos ? s.size() : end + 1;
            break;
        }
        case 'A':
        case 'C':
        case 'c':
        case 'F':
        case 'f':
        case 'H':
        case 'Q':
        case 'T':
        case 'W':
        case 'p': {
            std::size_t end = s.find(';', i + 2);
            i = end == std::string_view::npos ? s.size() : end + 1;
            break;
        }
        case 'U':
            // "\U+XXXX" is decoded with the plain text.
            plain += "\\U";
            i += 2;
            break;
        default:
            // An unknown code shows as written, so nothing silently vanishes.
            plain += '\\';
            plain += code;
            i += 2;
            break;
        }
    }
    flush();
    return paragraphs;
}

MTextLayout::MTextLayout(const StrokeFont& font, std::string_view contents,
                         const MTextShape& shape) {
    const TextShape& ts = shape.text;
    const double unit = ts.height * ts.widthFactor;
    auto glyphOf = [&](const TextChar& c) -> const Glyph& {
        return font.glyph(c.code == kNoBreakSpace ? U' ' : c.code);
    };
    auto advanceOf = [&](const TextChar& c) { return glyphOf(c).advance * unit; };

    // Break each paragraph into lines at blanks where it outgrows the width.
    std::vector<std::vector<TextChar>> lines;
    for (std::vector<TextChar>& paragraph : parseMTextContents(contents)) {
        if (shape.width <= 0.0) {
            lines.push_back(std::move(paragraph));
            continue;
        }
        // Joined Arabic letters are narrower than the letters alone, so a
        // paragraph that is shaped measures its words as drawn.
        const bool shaped = needsShaping(paragraph);
        std::vector<TextChar> line;
        double lineWidth = 0.0;
        std::size_t i = 0;
        while (i < paragraph.size()) {
            // A word is measured to the right end of its last glyph's ink:
            // the space a glyph leaves after its strokes is not on the
            // paper, and the writers whose files give the width do not
            // count it either.
            std::size_t wordEnd = i;
            double wordWidth = 0.0;
            double wordInk = 0.0;
            while (wordEnd < paragraph.size() && paragraph[wordEnd].code != U' ') {
                const bool alone = breaksAround(paragraph[wordEnd].code);
                if (alone && wordEnd > i)
                    break;
                const Glyph& g = glyphOf(paragraph[wordEnd++]);
                wordInk = wordWidth + (g.ink.isEmpty() ? g.advance : g.ink.upperRight().x) * unit;
                wordWidth += g.advance * unit;
                if (alone)
                    break;
            }
            if (shaped && wordEnd > i) {
                std::vector<TextChar> word(paragraph.begin() + i, paragraph.begin() + wordEnd);
                for (TextChar& c : word) {
                    if (c.code == kNoBreakSpace)
                        c.code = U' ';
                }
                TextLayout drawn(font, word, ts);
                wordWidth = drawn.advance();
                wordInk = drawn.box().isEmpty() ? wordWidth : drawn.box().upperRight().x;
            }
            std::size_t blanksEnd = wordEnd;
            double blanksWidth = 0.0;
            while (blanksEnd < paragraph.size() && paragraph[blanksEnd].code == U' ')
                blanksWidth += advanceOf(paragraph[blanksEnd++]);
            if (!line.empty() && lineWidth + wordInk > shape.width) {
                while (!line.empty() && line.back().code == U' ')
                    line.pop_back();
                lines.push_back(std::move(line));
                line.clear();
                lineWidth = 0.0;
            }
            line.insert(line.end(), paragraph.begin() + i, paragraph.begin() + blanksEnd);
            lineWidth += wordWidth + blanksWidth;
            i = blanksEnd;
        }
        while (!line.empty() && line.back().code == U' ')
            line.pop_back();
        lines.push_back(std::move(line));
    }
    for (auto& line : lines) {
        for (TextChar& c : line) {
            if (c.code == kNoBreakSpace)
                c.code = U' ';
        }
    }

    const double spacing = kMTextLineSpacing * ts.height * shape.lineSpacingFactor;
    m_blockHeight = ts.height + spacing * static_cast<double>(lines.size() - 1);

    int attachment = static_cast<int>(shape.attachment);
    if (attachment < 1 || attachment > 9)
        attachment = 1;
    const int column = (attachment - 1) % 3; // 0 left, 1 centre, 2 right
    const int row = (attachment - 1) / 3;    // 0 top, 1 middle, 2 bottom
    // Baseline of the first line below the insertion point.
    double firstBaseline = -ts.height;
    if (row == 1)
        firstBaseline = m_blockHeight / 2 - ts.height;
    else if (row == 2)
        firstBaseline = m_blockHeight - ts.height;

    m_lines.reserve(lines.size());
    for (std::size_t n = 0; n < lines.size(); ++n) {
        TextLayout layout(font, lines[n], ts);
        const Box2& box = layout.box();
        double x = 0.0;
        if (column == 1)
            x = -(box.lowerLeft().x + box.upperRight().x) / 2;
        else if (column == 2)
            x = -box.upperRight().x;
        Point2 origin{x, firstBaseline - spacing * static_cast<double>(n)};
        if (!lines[n].empty()) {
            m_box.add(box.lowerLeft() + origin);
            m_box.add(box.upperRight() + origin);
        }
        m_lines.push_back({std::move(layout), origin});
    }
}

} // namespace cad::plot
