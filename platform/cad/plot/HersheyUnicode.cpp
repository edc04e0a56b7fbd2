// The tables were read off the glyphs themselves: each font drawn position by
// position and every letter named by eye; the letters cyrillic.jhf shares
// with cyrilc_1 are the same strokes in both files.
#include "platform/cad/plot/HersheyUnicode.h"

#include <array>

namespace cad::plot {

namespace {

// A..Z and a..z hold the Cyrillic alphabet from А to Щ in order, which in
// Unicode runs without a gap; the six letters after Щ are not in the font.
constexpr std::array<UnicodeLetter, 52> makeCyrilC1() {
    std::array<UnicodeLetter, 52> out{};
    for (int i = 0; i < 26; ++i) {
        out[i] = {static_cast<char32_t>(0x0410 + i), static_cast<char>('A' + i)};
        out[26 + i] = {static_cast<char32_t>(0x0430 + i), static_cast<char>('a' + i)};
    }
    return out;
}
constexpr std::array<UnicodeLetter, 52> kCyrilC1 = makeCyrilC1();

// A phonetic layout: letters at the Latin letter they sound like, the rest
// on punctuation. Its E is an И without the breve, so it stands for no
// letter (Й comes from cyrilc_1); its c is the capital Э again, so the small
// э is made from it.
constexpr UnicodeLetter kCyrillic[] = {
    {U'А', 'A'}, {U'Б', 'B'}, {U'Э', 'C'}, {U'Д', 'D'}, {U'Ф', 'F'}, {U'Г', 'G'},       {U'Ж', 'H'},
    {U'И', 'I'}, {U'Ч', 'J'}, {U'К', 'K'}, {U'Л', 'L'}, {U'М', 'M'}, {U'Н', 'N'},       {U'О', 'O'},
    {U'П', 'P'}, {U'Ш', 'Q'}, {U'Р', 'R'}, {U'С', 'S'}, {U'Т', 'T'}, {U'Ю', 'U'},       {U'В', 'V'},
    {U'Щ', 'W'}, {U'Х', 'X'}, {U'У', 'Y'}, {U'З', 'Z'}, {U'Е', '['}, {U'Ъ', ']'},       {U'Я', '^'},
    {U'Ь', '_'}, {U'Ц', '`'}, {U'Ы', '$'}, {U'а', 'a'}, {U'б', 'b'}, {U'э', 'C', true}, {U'д', 'd'},
    {U'й', 'e'}, {U'ф', 'f'}, {U'г', 'g'}, {U'ж', 'h'}, {U'и', 'i'}, {U'ч', 'j'},       {U'к', 'k'},
    {U'л', 'l'}, {U'м', 'm'}, {U'н', 'n'}, {U'о', 'o'}, {U'п', 'p'}, {U'ш', 'q'},       {U'р', 'r'},
    {U'с', 's'}, {U'т', 't'}, {U'ю', 'u'}, {U'в', 'v'}, {U'щ', 'w'}, {U'х', 'x'},       {U'у', 'y'},
    {U'з', 'z'}, {U'е', '{'}, {U'ъ', '|'}, {U'я', '}'}, {U'ь', '~'}, {U'ц', '%'},       {U'ы', '&'},
};

// greeks and greekc: A..X and a..x hold the 24 letters in alphabetical
// order (Y and Z are blank). The small theta is drawn in its open form.
constexpr UnicodeLetter kGreekAlphabetical[] = {
    {U'Α', 'A'},
    {U'Β', 'B'},
    {U'Γ', 'C'},
    {U'Δ', 'D'},
    {U'Ε', 'E'},
    {U'Ζ', 'F'},
    {U'Η', 'G'},
    {U'Θ', 'H'},
    {U'Ι', 'I'},
    {U'Κ', 'J'},
    {U'Λ', 'K'},
    {U'Μ', 'L'},
    {U'Ν', 'M'},
    {U'Ξ', 'N'},
    {U'Ο', 'O'},
    {U'Π', 'P'},
    {U'Ρ', 'Q'},
    {U'Σ', 'R'},
    {U'Τ', 'S'},
    {U'Υ', 'T'},
    {U'Φ', 'U'},
    {U'Χ', 'V'},
    {U'Ψ', 'W'},
    {U'Ω', 'X'},
    {U'α', 'a'},
    {U'β', 'b'},
    {U'γ', 'c'},
    {U'δ', 'd'},
    {U'ε', 'e'},
    {U'ζ', 'f'},
    {U'η', 'g'},
    {U'θ', 'h'},
    {U'ϑ', 'h'},
    {U'ι', 'i'},
    {U'κ', 'j'},
    {U'λ', 'k'},
    {U'μ', 'l'},
    {U'ν', 'm'},
    {U'ξ', 'n'},
    {U'ο', 'o'},
    {U'π', 'p'},
    {U'ρ', 'q'},
    {U'σ', 'r'},
    {U'τ', 's'},
    {U'υ', 't'},
    {U'φ', 'u'},
    {U'χ', 'v'},
    {U'ψ', 'w'},
    {U'ω', 'x'},
    // The signs that are Greek letters: micro, ohm, increment.
    {0x00B5, 'l'},
    {0x2126, 'X'},
    {0x2206, 'D'},
};

// greek: the layout of symbol fonts, letters at the Latin letter they
// sound like (J, V, j and v hold signs, not letters).
constexpr UnicodeLetter kGreekSymbol[] = {
    {U'Α', 'A'},   {U'Β', 'B'},   {U'Χ', 'C'},   {U'Δ', 'D'}, {U'Ε', 'E'}, {U'Φ', 'F'}, {U'Γ', 'G'},
    {U'Η', 'H'},   {U'Ι', 'I'},   {U'Κ', 'K'},   {U'Λ', 'L'}, {U'Μ', 'M'}, {U'Ν', 'N'}, {U'Ο', 'O'},
    {U'Π', 'P'},   {U'Θ', 'Q'},   {U'Ρ', 'R'},   {U'Σ', 'S'}, {U'Τ', 'T'}, {U'Υ', 'U'}, {U'Ω', 'W'},
    {U'Ξ', 'X'},   {U'Ψ', 'Y'},   {U'Ζ', 'Z'},   {U'α', 'a'}, {U'β', 'b'}, {U'χ', 'c'}, {U'δ', 'd'},
    {U'ε', 'e'},   {U'φ', 'f'},   {U'γ', 'g'},   {U'η', 'h'}, {U'ι', 'i'}, {U'κ', 'k'}, {U'λ', 'l'},
    {U'μ', 'm'},   {U'ν', 'n'},   {U'ο', 'o'},   {U'π', 'p'}, {U'θ', 'q'}, {U'ϑ', 'q'}, {U'ρ', 'r'},
    {U'σ', 's'},   {U'τ', 't'},   {U'υ', 'u'},   {U'ω', 'w'}, {U'ξ', 'x'}, {U'ψ', 'y'}, {U'ζ', 'z'},
    {0x00B5, 'm'}, {0x2126, 'W'}, {0x2206, 'D'},
};

} // namespace

std::span<const UnicodeLetter> hersheyUnicodeLetters(std::string_view stem) {
    if (stem == "cyrilc_1")
        return kCyrilC1;
    if (stem == "cyrillic")
        return kCyrillic;
    if (stem == "greeks" || stem == "greekc")
        return kGreekAlphabetical;
    if (stem == "greek")
        return kGreekSymbol;
    return {};
}

} // namespace cad::plot
