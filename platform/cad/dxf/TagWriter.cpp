// The group writer: each group goes straight into one buffer that is sized
// ahead, flushed in large blocks.
#include "platform/cad/dxf/TagWriter.h"

#include <algorithm>
#include <cassert>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>

namespace cad::dxf {

namespace detail {

namespace {

constexpr CodeLines makeCodeLines() {
    CodeLines lines{};
    for (int code = 0; code < 1072; ++code) {
        char* line = lines.text[code];
        int at = 0;
        if (code < 10) {
            line[at++] = ' ';
            line[at++] = ' ';
        } else if (code < 100) {
            line[at++] = ' ';
        }
        char digits[4] = {};
        int n = 0;
        for (int v = code; n == 0 || v != 0; v /= 10) {
            digits[n++] = static_cast<char>('0' + v % 10);
        }
        while (n > 0) {
            line[at++] = digits[--n];
        }
        line[at++] = '\n';
        lines.length[code] = static_cast<unsigned char>(at);
    }
    return lines;
}

} // namespace

constexpr CodeLines kCodeLines = makeCodeLines();

} // namespace detail

namespace {

constexpr std::size_t kFlushSize = 1 << 20;

/// Powers of ten that doubles hold exactly.
constexpr double kPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                             1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

int significantDigitsOf(const char* begin, const char* end) {
    int digits = 0;
    bool leading = true;
    for (const char* p = begin; p < end && *p != 'e'; ++p) {
        if (*p >= '0' && *p <= '9') {
            if (leading && *p == '0') {
                continue;
            }
            leading = false;
            ++digits;
        }
    }
    return digits;
}

/// Most reals of a drawing that are not whole have a short decimal form
/// (12.5, 0.125, 2.75): `value` in fixed notation when it is not a whole
/// number, 0.001 <= |value| < 1e15, and some decimal of at most 15
/// significant digits reads back as exactly `value`; null otherwise.
///
/// Two decimals of 15 digits or fewer never read as the same double, so such
/// a decimal is the shortest form that reads back, the one a shortest
/// formatter gives; and in that range fixed notation is never longer than
/// scientific, so it is the notation std::to_chars picks.
char* shortDecimal(double value, char* out) {
    const double a = std::abs(value);
    if (!(a >= 1e-3 && a < 1e15)) {
        return nullptr;
    }
    int binaryExponent = 0;
    std::frexp(a, &binaryExponent);
    // floor(log10(a)) is this or one more: a lies in [2^(b-1), 2^b).
    int e = ((binaryExponent - 1) * 1233) >> 12;
    if (e < 14 && a >= (e + 1 >= 0 ? kPow10[e + 1] : 1.0 / kPow10[-(e + 1)])) {
        ++e;
    }
    // Scaled so that 15 significant digits are the integer part. Should e be
    // one too small the result has 16 digits and is refused below; one too
    // large, only decimals of 14 digits are found. Either way nothing wrong
    // is written: only the exact check decides.
    int k = 14 - e;
    if (k <= 0 || k > 22) {
        return nullptr;
    }
    const double scaled = a * kPow10[k];
    if (!(scaled < 1e15)) {
        return nullptr;
    }
    auto n = static_cast<std::int64_t>(scaled + 0.5);
    // n and 10^k are exact, the division is correctly rounded: equal means
    // the decimal n / 10^k reads back as exactly a.
    if (static_cast<double>(n) / kPow10[k] != a) {
        return nullptr;
    }
    // Short decimals end in many zeros at this scale: taken off in halving
    // steps (8 + 4 + 2 + 1 covers the 14 there can be).
    if (k >= 8 && n % 100000000 == 0) {
        n /= 100000000;
        k -= 8;
    }
    if (k >= 4 && n % 10000 == 0) {
        n /= 10000;
        k -= 4;
    }
    if (k >= 2 && n % 100 == 0) {
        n /= 100;
        k -= 2;
    }
    if (k >= 1 && n % 10 == 0) {
        n /= 10;
        k -= 1;
    }
    if (k <= 0) {
        return nullptr; // a whole number, written by the caller's rule
    }
    char digits[20];
    char* d = digits + sizeof digits;
    do {
        *--d = static_cast<char>('0' + n % 10);
        n /= 10;
    } while (n != 0);
    const int count = static_cast<int>(digits + sizeof digits - d);
    char* p = out;
    if (value < 0) {
        *p++ = '-';
    }
    if (count > k) {
        std::memcpy(p, d, static_cast<std::size_t>(count - k));
        p += count - k;
        *p++ = '.';
        std::memcpy(p, d + (count - k), static_cast<std::size_t>(k));
        p += k;
    } else {
        *p++ = '0';
        *p++ = '.';
        for (int z = count; z < k; ++z) {
            *p++ = '0';
        }
        std::memcpy(p, d, static_cast<std::size_t>(count));
        p += count;
    }
    return p;
}

/// True when CodePage::encode would give `bytes` back unchanged: printable
/// ASCII without a caret.
bool encodesAsItself(std::string_view bytes) {
    constexpr std::uint64_t kOnes = 0x0101010101010101ull;
    constexpr std::uint64_t kHighs = 0x8080808080808080ull;
    auto hasZeroByte = [](std::uint64_t x) { return ((x - kOnes) & ~x & kHighs) != 0; };
    std::size_t i = 0;
    for (; i + 8 <= bytes.size(); i += 8) {
        std::uint64_t w = 0;
        std::memcpy(&w, bytes.data() + i, 8);
        if ((w & kHighs) != 0 || ((w - kOnes * 0x20) & ~w & kHighs) != 0 ||
            hasZeroByte(w ^ (kOnes * '^'))) {
            return false;
        }
    }
    for (; i < bytes.size(); ++i) {
        const auto u = static_cast<unsigned char>(bytes[i]);
        if (u >= 0x80 || u < 0x20 || u == '^') {
            return false;
        }
    }
    return true;
}

} // namespace

char* formatReal(double value, char* out, int significantDigits) {
    // No DXF reader takes "nan" or "inf" for a real, ours neither; a
    // non-finite value is written as 0 so the file still loads.
    if (!std::isfinite(value)) {
        value = 0.0;
    }
    char* const limit = out + kRealRoom;
    char* end = nullptr;
    if (significantDigits == 0 && std::abs(value) < 1e15) {
        // Whole numbers are most of a drawing's reals (0.0, 1.0, angles,
        // sizes): written as integers, exactly and quickly. -0.0 keeps its
        // sign below.
        if (value == static_cast<double>(static_cast<std::int64_t>(value)) &&
            !(value == 0.0 && std::signbit(value))) {
            end = std::to_chars(out, limit, static_cast<std::int64_t>(value)).ptr;
            *end++ = '.';
            *end++ = '0';
            return end;
        }
        if (char* shortEnd = shortDecimal(value, out)) {
            return shortEnd;
        }
    }
    if (significantDigits >= 1 && significantDigits <= 16) {
        end = std::to_chars(out, limit, value, std::chars_format::general, significantDigits).ptr;
    } else {
        end = std::to_chars(out, limit, value).ptr;
        // 17 significant digits take at least 17 characters.
        if (end - out >= 17 && significantDigitsOf(out, end) > 16) {
            end = std::to_chars(out, limit, value, std::chars_format::general, 16).ptr;
        }
    }
    if (std::find_if(out, end, [](char c) { return c == '.' || c == 'e'; }) == end) {
        *end++ = '.';
        *end++ = '0';
    }
    return end;
}

void formatReal(double value, std::string& out, int significantDigits) {
    char buf[kRealRoom];
    out.append(buf, formatReal(value, buf, significantDigits));
}

TagWriter::TagWriter(CodePage codePage, Sink sink)
    : m_codePage(codePage), m_sink(std::move(sink)),
      m_flushAt(m_sink ? kFlushSize : std::numeric_limits<std::size_t>::max()) {
    m_buffer.resize(m_sink ? kFlushSize + 4096 : 4096);
}

char* TagWriter::putOtherCode(char* p, int code) {
    p = std::to_chars(p, p + kCodeRoom - 1, code).ptr;
    *p++ = '\n';
    return p;
}

void TagWriter::grow(std::size_t n) {
    if (m_sink) {
        flush();
    }
    if (m_buffer.size() - m_used < n) {
        m_buffer.resize(std::max(m_buffer.size() * 2, m_used + n));
    }
}

void TagWriter::flush() {
    if (m_used == 0) {
        return;
    }
    if (!m_failed && !m_sink(buffer())) {
        m_failed = true;
    }
    m_flushed += m_used;
    m_used = 0;
}

void TagWriter::writeString(int c, std::string_view utf8) {
    std::string_view bytes = utf8;
    if (!encodesAsItself(utf8)) {
        m_encoded.clear();
        m_codePage.encode(utf8, m_encoded);
        bytes = m_encoded;
    }
    char* p = putCode(room(kCodeRoom + bytes.size() + 1), c);
    if (!bytes.empty()) {
        std::memcpy(p, bytes.data(), bytes.size());
        p += bytes.size();
    }
    *p++ = '\n';
    commit(p);
}

void TagWriter::writeRaw(int c, std::string_view bytes) {
    assert(bytes.find('\n') == std::string_view::npos && "a raw value must stay on its line");
    char* p = putCode(room(kCodeRoom + bytes.size() + 1), c);
    if (!bytes.empty()) {
        std::memcpy(p, bytes.data(), bytes.size());
        p += bytes.size();
    }
    *p++ = '\n';
    commit(p);
}

std::string TagWriter::takeBuffer() {
    m_buffer.resize(m_used);
    std::string out = std::move(m_buffer);
    m_buffer = std::string();
    m_used = 0;
    return out;
}

bool TagWriter::finish() {
    if (m_sink) {
        flush();
    }
    return !m_failed;
}

} // namespace cad::dxf
