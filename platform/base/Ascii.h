// Letter case of ASCII text. Names in drawings, commands, keys and file
// names compare without regard to the case of A-Z only: bytes outside ASCII
// (UTF-8 sequences, code-page letters) are kept and compared exactly, whatever
// locale the process runs in.
#pragma once

#include <string>
#include <string_view>

namespace base {

constexpr char toLowerAscii(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

constexpr char toUpperAscii(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

std::string lowerAscii(std::string_view text);
std::string upperAscii(std::string_view text);

/// Equal when they differ only in the case of ASCII letters.
bool equalsCaseless(std::string_view a, std::string_view b);

/// Negative, zero or positive as a sorts before, with or after b when ASCII
/// letters are taken as lower case; other bytes compare as unsigned.
int compareCaseless(std::string_view a, std::string_view b);

} // namespace base
