// Conversion of DXF texts between their file code page and UTF-8.
#include "platform/cad/dxf/CodePage.h"

#include "platform/cad/dxf/CodePageTables.h"

#include <charconv>
#include <cstdint>
#include <cstring>

namespace cad::dxf {

namespace {

const detail::CodePageTable* tableFor(int number) {
    for (std::size_t i = 0; i < detail::kCodePageTableCount; ++i) {
        if (detail::kCodePageTables[i].number == number) {
            return &detail::kCodePageTables[i];
        }
    }
    return nullptr;
}

char asciiUpper(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

bool equalsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (asciiUpper(a[i]) != asciiUpper(b[i])) {
            return false;
        }
    }
    return true;
}

void appendUtf8(char32_t cp, std::string& out) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

/// Reads one UTF-8 sequence at `i`; returns its length, 0 when the bytes there
/// are not valid UTF-8 (overlong forms and surrogates included).
std::size_t readUtf8(std::string_view s, std::size_t i, char32_t& cp) {
    auto b = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    unsigned char c = b(i);
    std::size_t n = c < 0x80           ? 1
                    : (c >> 5) == 0x6  ? 2
                    : (c >> 4) == 0xE  ? 3
                    : (c >> 3) == 0x1E ? 4
                                       : 0;
    if (n == 0 || i + n > s.size()) {
        return 0;
    }
    if (n == 1) {
        cp = c;
        return 1;
    }
    char32_t v = c & (0x7F >> n);
    for (std::size_t k = 1; k < n; ++k) {
        if ((b(i + k) & 0xC0) != 0x80) {
            return 0;
        }
        v = (v << 6) | (b(i + k) & 0x3F);
    }
    static const char32_t kMin[5] = {0, 0, 0x80, 0x800, 0x10000};
    if (v < kMin[n] || v > 0x10FFFF || (v >= 0xD800 && v <= 0xDFFF)) {
        return 0;
    }
    cp = v;
    return n;
}

bool parseHex4(std::string_view s, std::size_t i, char32_t& v) {
    if (i + 4 > s.size()) {
        return false;
    }
    unsigned value = 0;
    auto [end, ec] = std::from_chars(s.data() + i, s.data() + i + 4, value, 16);
    if (ec != std::errc() || end != s.data() + i + 4) {
        return false;
    }
    v = value;
    return true;
}

bool isCaretTarget(char c) {
    return (c >= '@' && c <= '_') || c == ' ';
}

/// For every code page, the byte of each code point below 0x100 that it
/// has (0 when it has none): most characters of drawings (Ø ° ±) are there,
/// so writing them needs no search.
struct LatinBytes {
    unsigned char byte[16][256] = {};
    LatinBytes() {
        for (std::size_t t = 0; t < detail::kCodePageTableCount && t < 16; ++t) {
            for (int k = 127; k >= 0; --k) {
                char16_t cp = detail::kCodePageTables[t].upper[k];
                if (cp < 0x100) {
                    byte[t][cp] = static_cast<unsigned char>(0x80 + k);
                }
            }
        }
    }
};

const LatinBytes& latinBytes() {
    static const LatinBytes bytes;
    return bytes;
}

void appendEscape(char32_t unit, std::string& out) {
    static const char kHex[] = "0123456789ABCDEF";
    out.append("\\U+");
    out.push_back(kHex[(unit >> 12) & 0xF]);
    out.push_back(kHex[(unit >> 8) & 0xF]);
    out.push_back(kHex[(unit >> 4) & 0xF]);
    out.push_back(kHex[unit & 0xF]);
}

} // namespace

CodePage::CodePage() : m_table(tableFor(1252)) {}

CodePage CodePage::utf8() {
    return CodePage(nullptr);
}

bool CodePage::fromName(std::string_view name, CodePage& out) {
    while (!name.empty() && name.front() == ' ') {
        name.remove_prefix(1);
    }
    while (!name.empty() && name.back() == ' ') {
        name.remove_suffix(1);
    }
    if (equalsNoCase(name, "UTF-8") || equalsNoCase(name, "UTF8")) {
        out = utf8();
        return true;
    }
    if (name.size() > 5 && equalsNoCase(name.substr(0, 5), "ANSI_")) {
        int number = 0;
        std::string_view digits = name.substr(5);
        auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
        if (ec == std::errc() && end == digits.data() + digits.size()) {
            if (const detail::CodePageTable* table = tableFor(number)) {
                out = CodePage(table);
                return true;
            }
        }
    }
    return false;
}

std::string CodePage::name() const {
    return m_table ? "ANSI_" + std::to_string(m_table->number) : std::string("UTF-8");
}

bool CodePage::isPlain(std::string_view bytes) {
    // Eight bytes at a time: every string read or written passes here. A
    // word with a byte from 0x80, below 0x20, '\\' or '^' is not plain.
    // Without a high bit set, each test below is exact for "some byte is";
    // '\\' (0x5C) and '^' (0x5E) are the only bytes that OR 0x02 makes 0x5E.
    constexpr std::uint64_t kOnes = 0x0101010101010101ull;
    constexpr std::uint64_t kHighs = 0x8080808080808080ull;
    const auto bad = [](std::uint64_t w) {
        const std::uint64_t control = (w - kOnes * 0x20) & ~w;
        const std::uint64_t x = (w | kOnes * 0x02) ^ (kOnes * 0x5E);
        const std::uint64_t special = (x - kOnes) & ~x;
        return ((w | control | special) & kHighs) != 0;
    };
    const char* const p = bytes.data();
    const std::size_t n = bytes.size();
    if (n >= 8) {
        std::uint64_t w = 0;
        std::size_t i = 0;
        for (; i + 8 <= n; i += 8) {
            std::memcpy(&w, p + i, 8);
            if (bad(w)) {
                return false;
            }
        }
        // The last bytes as the last eight, overlapping what was checked.
        if (i < n) {
            std::memcpy(&w, p + n - 8, 8);
            return !bad(w);
        }
        return true;
    }
    for (std::size_t i = 0; i < n; ++i) {
        const auto u = static_cast<unsigned char>(p[i]);
        if (u >= 0x80 || u < 0x20 || u == '\\' || u == '^') {
            return false;
        }
    }
    return true;
}

void CodePage::decode(std::string_view s, std::string& out) const {
    out.reserve(out.size() + s.size());
    char32_t pendingHigh = 0; // a high surrogate from an escape, waiting for its pair
    auto flushPending = [&] {
        if (pendingHigh) {
            appendUtf8(0xFFFD, out);
            pendingHigh = 0;
        }
    };
    for (std::size_t i = 0; i < s.size();) {
        char c = s[i];
        auto u = static_cast<unsigned char>(c);
        char32_t unit = 0;
        if (c == '\\' && i + 7 <= s.size() && (s[i + 1] == 'U' || s[i + 1] == 'u') &&
            s[i + 2] == '+' && parseHex4(s, i + 3, unit)) {
            i += 7;
            if (unit >= 0xD800 && unit <= 0xDBFF) {
                flushPending();
                pendingHigh = unit;
            } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
                if (pendingHigh) {
                    appendUtf8(0x10000 + ((pendingHigh - 0xD800) << 10) + (unit - 0xDC00), out);
                    pendingHigh = 0;
                } else {
                    appendUtf8(0xFFFD, out);
                }
            } else {
                flushPending();
                appendUtf8(unit, out);
            }
            continue;
        }
        flushPending();
        if (u < 0x80 && c != '\\' && c != '^') {
            // Texts with a character to convert are mostly ASCII around it:
            // a run of bytes that stay as they are goes over in one piece.
            std::size_t end = i + 1;
            while (end < s.size()) {
                const auto v = static_cast<unsigned char>(s[end]);
                if (v >= 0x80 || v == '\\' || v == '^') {
                    break;
                }
                ++end;
            }
            out.append(s.data() + i, end - i);
            i = end;
            continue;
        }
        if (c == '^' && i + 1 < s.size() && isCaretTarget(s[i + 1])) {
            out.push_back(s[i + 1] == ' ' ? '^' : static_cast<char>(s[i + 1] - '@'));
            i += 2;
        } else if (u < 0x80) {
            out.push_back(c);
            ++i;
        } else if (m_table) {
            appendUtf8(m_table->upper[u - 0x80], out);
            ++i;
        } else {
            char32_t cp = 0;
            std::size_t n = readUtf8(s, i, cp);
            if (n == 0) {
                out.push_back(c);
                ++i;
            } else {
                out.append(s.substr(i, n));
                i += n;
            }
        }
    }
    flushPending();
}

void CodePage::encode(std::string_view s, std::string& out) const {
    out.reserve(out.size() + s.size());
    for (std::size_t i = 0; i < s.size();) {
        auto u = static_cast<unsigned char>(s[i]);
        if (u >= 0x20 && u < 0x80 && u != '^') {
            // Texts with a character to convert are mostly ASCII around it:
            // a run of printable ASCII goes over in one piece.
            std::size_t end = i + 1;
            while (end < s.size()) {
                const auto v = static_cast<unsigned char>(s[end]);
                if (v < 0x20 || v >= 0x80 || v == '^') {
                    break;
                }
                ++end;
            }
            out.append(s.data() + i, end - i);
            i = end;
            continue;
        }
        if (u < 0x80) {
            if (u < 0x20) {
                out.push_back('^');
                out.push_back(static_cast<char>(u + '@'));
            } else if (u == '^' && i + 1 < s.size() && isCaretTarget(s[i + 1])) {
                out.append("^ ");
            } else {
                out.push_back(static_cast<char>(u));
            }
            ++i;
            continue;
        }
        char32_t cp = 0;
        std::size_t n = readUtf8(s, i, cp);
        if (n == 0) {
            // Not UTF-8: a byte that came in raw. Keep it when it means
            // something in the target, so bad input does not grow worse.
            out.push_back(m_table ? static_cast<char>(u) : '?');
            ++i;
            continue;
        }
        i += n;
        if (!m_table) {
            out.append(s.substr(i - n, n));
            continue;
        }
        bool found = false;
        const std::size_t index = static_cast<std::size_t>(m_table - detail::kCodePageTables);
        if (cp < 0x100 && index < 16) {
            if (unsigned char b = latinBytes().byte[index][cp]) {
                out.push_back(static_cast<char>(b));
                found = true;
            }
        } else if (cp < 0x10000) {
            for (int k = 0; k < 128; ++k) {
                if (m_table->upper[k] == cp) {
                    out.push_back(static_cast<char>(0x80 + k));
                    found = true;
                    break;
                }
            }
        }
        if (!found) {
            if (cp >= 0x10000) {
                appendEscape(0xD800 + ((cp - 0x10000) >> 10), out);
                appendEscape(0xDC00 + ((cp - 0x10000) & 0x3FF), out);
            } else {
                appendEscape(cp, out);
            }
        }
    }
}

} // namespace cad::dxf
