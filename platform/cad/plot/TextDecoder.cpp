// Text string decoding.
#include "platform/cad/plot/TextDecoder.h"

#include "platform/cad/plot/StrokeFont.h"

namespace cad::plot {

namespace {

// Turns the bytes of a text string into code points, each paired with the decoration in force
// where it stands. decodeText scans once from left to right, trying a "%%" code first and a "\U+"
// escape next, and leaves everything else to decodeUtf8, which advances the same position. Each
// step consumes at least one byte, so the scan also ends on malformed input.
constexpr char32_t kReplacementChar = 0xFFFD;

int hexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

// The caller must pass a position inside the text, as the lead byte is read unchecked. A failure
// consumes the lead byte alone, so a good character after a broken sequence survives: C3 41 gives
// U+FFFD, then 'A'.
char32_t decodeUtf8(std::string_view text, std::size_t& pos) {
    auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    unsigned char lead = byte(pos);
    if (lead < 0x80) {
        ++pos;
        return lead;
    }
    // Sequence length, payload bits of the lead byte, and the smallest code
    // that needs this length (longer forms are refused as overlong).
    struct Form {
        unsigned char mask, value, payload;
        int length;
        char32_t minimum;
    };
    constexpr Form kForms[] = {
        {0xE0, 0xC0, 0x1F, 2, 0x80},
        {0xF0, 0xE0, 0x0F, 3, 0x800},
        {0xF8, 0xF0, 0x07, 4, 0x10000},
    };
    // The three patterns exclude each other, so at most one matches. Stray continuation bytes (80
    // to BF) and F8 to FF match none.
    const Form* form = nullptr;
    for (const Form& f : kForms) {
        if ((lead & f.mask) == f.value)
            form = &f;
    }
    if (!form) {
        ++pos;
        return kReplacementChar;
    }
    const int length = form->length;
    char32_t code = lead & form->payload;
    const char32_t minimum = form->minimum;
    if (pos + length > text.size()) {
        ++pos;
        return kReplacementChar;
    }
    for (int i = 1; i < length; ++i) {
        unsigned char next = byte(pos + i);
        if ((next & 0xC0) != 0x80) {
            ++pos;
            return kReplacementChar;
        }
        // Each continuation byte adds six bits: E2 82 AC goes 0x2, 0x82, 0x20AC.
        code = (code << 6) | (next & 0x3F);
    }
    // Well-formed bits can still be no character: C0 80 yields 0, below the two-byte minimum of
    // 0x80, and surrogates are refused too.
    if (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
        ++pos;
        return kReplacementChar;
    }
    pos += length;
    return code;
}

std::vector<TextChar> decodeText(std::string_view text) {
    std::vector<TextChar> out;
    out.reserve(text.size());
    Decoration decoration = Decoration::None;
    std::size_t pos = 0;
    while (pos < text.size()) {
        // The third character must exist before it is read; a "%%" that ends the text falls
        // through and shows as two percent signs.
        if (text.compare(pos, 2, "%%") == 0 && pos + 2 < text.size()) {
            char c = text[pos + 2];
            char lower = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
            char32_t sign = 0;
            switch (lower) {
            case 'd':
                sign = kDegreeSign;
                break;
            case 'p':
                sign = kPlusMinusSign;
                break;
            case 'c':
                sign = kDiameterSign;
                break;
            case '%':
                sign = U'%';
                break;
            default:
                break;
            }
            if (sign != 0) {
                out.push_back({sign, decoration});
                pos += 3;
                continue;
            }
            if (lower == 'u' || lower == 'o') {
                // A toggle: the same code switches the line on and off again, and no character is
                // put out for it.
                decoration =
                    decoration ^ (lower == 'u' ? Decoration::Underline : Decoration::Overline);
                pos += 3;
                continue;
            }
            if (c >= '0' && c <= '9') {
                std::size_t end = pos + 2;
                char32_t code = 0;
                // Stops after three digits, so "%%0651" is character 65 followed by a plain '1'.
                while (end < text.size() && end < pos + 5 && text[end] >= '0' && text[end] <= '9')
                    code = code * 10 + static_cast<char32_t>(text[end++] - '0');
                out.push_back({code, decoration});
                pos = end;
                continue;
            }
        }
        // With fewer than four hex digits the escape is not taken, and its backslash is decoded as
        // an ordinary character.
        if (text.compare(pos, 3, "\\U+") == 0 && pos + 7 <= text.size()) {
            char32_t code = 0;
            bool valid = true;
            for (std::size_t i = pos + 3; i < pos + 7; ++i) {
                int v = hexValue(text[i]);
                valid = valid && v >= 0;
                code = code * 16 + static_cast<char32_t>(v < 0 ? 0 : v);
            }
            if (valid) {
                out.push_back({code, decoration});
                pos += 7;
                continue;
            }
        }
        out.push_back({decodeUtf8(text, pos), decoration});
    }
    return out;
}

} // namespace cad::plot
