// A reduced form of the bidirectional algorithm, for a single left-to-right
// line without embeddings or overrides, and Arabic joining through the
// presentation forms that outline fonts carry.
#include "platform/cad/plot/TextShaping.h"

#include <algorithm>

namespace cad::plot {

namespace {

enum class Joining { None, Right, Dual, Causing, Transparent };

// Joining of the letters U+0621..U+064A, in Unicode order; 'x' marks the
// code points between U+063A and U+0641 that hold no letter with forms.
constexpr char kJoining[] = "URRRRDRDRDDDDDRRRRDDDDDDDDxxxxxCDDDDDDDRRD";
constexpr char32_t kFirstLetter = 0x0621;
constexpr char32_t kFormsStart = 0xFE80;

bool isMark(char32_t c) {
    return (c >= 0x0300 && c <= 0x036F) || (c >= 0x0591 && c <= 0x05BD) || c == 0x05BF ||
           c == 0x05C1 || c == 0x05C2 || c == 0x05C4 || c == 0x05C5 || c == 0x05C7 ||
           (c >= 0x0610 && c <= 0x061A) || (c >= 0x064B && c <= 0x065F) || c == 0x0670 ||
           (c >= 0x06D6 && c <= 0x06DC) || (c >= 0x06DF && c <= 0x06E4) || c == 0x06E7 ||
           c == 0x06E8 || (c >= 0x06EA && c <= 0x06ED);
}

bool isDigit(char32_t c) {
    return (c >= U'0' && c <= U'9') || (c >= 0x0660 && c <= 0x0669) || (c >= 0x06F0 && c <= 0x06F9);
}

bool isRightToLeft(char32_t c) {
    if (isDigit(c) || isMark(c))
        return false;
    return (c >= 0x0590 && c <= 0x08FF) || (c >= 0xFB1D && c <= 0xFDFF) ||
           (c >= 0xFE70 && c <= 0xFEFF);
}

// Blanks, punctuation and signs take the direction of their surroundings.
bool isNeutral(char32_t c) {
    if (c < 0x80)
        return !((c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z') || isDigit(c));
    return (c >= 0x00A0 && c <= 0x00BF) || c == 0x00D7 || c == 0x00F7 ||
           (c >= 0x2000 && c <= 0x2BFF);
}

// A separator inside a number ("1.5", "1,000", "10:30", "1/2").
bool isNumberSeparator(char32_t c) {
    return c == U'.' || c == U',' || c == U':' || c == U'/';
}

Joining joiningOf(char32_t c) {
    if (isMark(c))
        return Joining::Transparent;
    if (c == 0x0640)
        return Joining::Causing;
    if (c < kFirstLetter || c > 0x064A)
        return Joining::None;
    switch (kJoining[c - kFirstLetter]) {
    case 'R':
        return Joining::Right;
    case 'D':
        return Joining::Dual;
    case 'C':
        return Joining::Causing;
    default:
        return Joining::None;
    }
}

// The first presentation form (the isolated one) of a letter that has
// forms: the forms follow the letters' order, one for a letter that does not
// join, two (isolated, final) for one that joins on its right, four
// (isolated, final, initial, medial) for one that joins on both sides.
char32_t isolatedForm(char32_t letter) {
    char32_t form = kFormsStart;
    for (char32_t c = kFirstLetter; c < letter; ++c) {
        switch (kJoining[c - kFirstLetter]) {
        case 'U':
            form += 1;
            break;
        case 'R':
            form += 2;
            break;
        case 'D':
            form += 4;
            break;
        default:
            break;
        }
    }
    return form;
}

bool hasForms(char32_t c) {
    if (c < kFirstLetter || c > 0x064A)
        return false;
    char j = kJoining[c - kFirstLetter];
    return j == 'U' || j == 'R' || j == 'D';
}

// The lam-alef ligature of an alef, isolated; the final form follows it.
char32_t lamAlef(char32_t alef) {
    switch (alef) {
    case 0x0622:
        return 0xFEF5;
    case 0x0623:
        return 0xFEF7;
    case 0x0625:
        return 0xFEF9;
    case 0x0627:
        return 0xFEFB;
    default:
        return 0;
    }
}

void joinArabic(std::vector<ShapedChar>& out) {
    auto neighbour = [&](std::size_t i, int step) -> const ShapedChar* {
        for (std::size_t k = i; step < 0 ? k-- > 0 : ++k < out.size();) {
            if (joiningOf(out[k].source) != Joining::Transparent)
                return &out[k];
        }
        return nullptr;
    };
    for (std::size_t i = 0; i < out.size(); ++i) {
        const char32_t c = out[i].source;
        if (!hasForms(c))
            continue;
        const Joining j = joiningOf(c);
        const ShapedChar* prev = neighbour(i, -1);
        const ShapedChar* next = neighbour(i, +1);
        const Joining pj = prev ? joiningOf(prev->source) : Joining::None;
        const Joining nj = next ? joiningOf(next->source) : Joining::None;
        const bool joinsPrev = (j == Joining::Right || j == Joining::Dual) &&
                               (pj == Joining::Dual || pj == Joining::Causing);
        const bool joinsNext = j == Joining::Dual && (nj == Joining::Right || nj == Joining::Dual ||
                                                      nj == Joining::Causing);
        if (c == 0x0644 && i + 1 < out.size() && lamAlef(out[i + 1].source) != 0) {
            out[i].shown.code = lamAlef(out[i + 1].source) + (joinsPrev ? 1 : 0);
            out[i + 1].shown.code = 0;
            ++i;
            continue;
        }
        int form = 0;
        if (joinsPrev && joinsNext)
            form = 3;
        else if (joinsNext)
            form = 2;
        else if (joinsPrev)
            form = 1;
        out[i].shown.code = isolatedForm(c) + static_cast<char32_t>(form);
    }
}

char32_t mirrored(char32_t c) {
    switch (c) {
    case U'(':
        return U')';
    case U')':
        return U'(';
    case U'[':
        return U']';
    case U']':
        return U'[';
    case U'{':
        return U'}';
    case U'}':
        return U'{';
    case U'<':
        return U'>';
    case U'>':
        return U'<';
    case 0x00AB:
        return 0x00BB;
    case 0x00BB:
        return 0x00AB;
    default:
        return c;
    }
}

enum class Direction { Left, Right, Number, Neutral };

Direction directionOf(char32_t c) {
    if (isRightToLeft(c))
        return Direction::Right;
    if (isDigit(c))
        return Direction::Number;
    if (isNeutral(c))
        return Direction::Neutral;
    return Direction::Left;
}

// Reverses the right-to-left runs in place.
void reorder(std::vector<ShapedChar>& out) {
    // Units: a character with its combining marks, or a whole number.
    struct Unit {
        std::size_t begin, end;
        Direction direction;
    };
    std::vector<Unit> units;
    for (std::size_t i = 0; i < out.size();) {
        std::size_t end = i + 1;
        const Direction d = directionOf(out[i].source);
        if (d == Direction::Number) {
            while (end < out.size() && (isDigit(out[end].source) ||
                                        (isNumberSeparator(out[end].source) &&
                                         end + 1 < out.size() && isDigit(out[end + 1].source))))
                ++end;
        }
        while (end < out.size() && isMark(out[end].source))
            ++end;
        units.push_back({i, end, d});
        i = end;
    }
    std::vector<ShapedChar> reordered;
    reordered.reserve(out.size());
    for (std::size_t u = 0; u < units.size();) {
        if (units[u].direction != Direction::Right) {
            for (std::size_t k = units[u].begin; k < units[u].end; ++k)
                reordered.push_back(out[k]);
            ++u;
            continue;
        }
        // The run reaches the last right-to-left letter or number before
        // the next left-to-right letter.
        std::size_t last = u;
        for (std::size_t v = u + 1; v < units.size(); ++v) {
            if (units[v].direction == Direction::Left)
                break;
            if (units[v].direction != Direction::Neutral)
                last = v;
        }
        for (std::size_t v = last + 1; v-- > u;) {
            for (std::size_t k = units[v].begin; k < units[v].end; ++k) {
                ShapedChar c = out[k];
                if (units[v].direction == Direction::Neutral)
                    c.shown.code = mirrored(c.shown.code);
                reordered.push_back(c);
            }
        }
        u = last + 1;
    }
    out = std::move(reordered);
}

} // namespace

bool needsShaping(std::span<const TextChar> chars) {
    return std::any_of(chars.begin(), chars.end(), [](const TextChar& c) {
        return (c.code >= 0x0590 && c.code <= 0x08FF) || (c.code >= 0xFB1D && c.code <= 0xFEFF);
    });
}

std::vector<ShapedChar> shapeForDisplay(std::span<const TextChar> chars) {
    std::vector<ShapedChar> out;
    out.reserve(chars.size());
    for (const TextChar& c : chars)
        out.push_back({c, c.code});
    if (!needsShaping(chars))
        return out;
    joinArabic(out);
    reorder(out);
    return out;
}

} // namespace cad::plot
