// The group writer: each group goes straight into one buffer that is sized
// ahead, flushed in large blocks.
#include "platform/cad/dxf/TagWriter.h"

#include <algorithm>
#include <bit>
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

using Wide = unsigned __int128;

/// 10^0 .. 10^19, all that 64 bits hold.
constexpr std::uint64_t kTens[] = {1ull,
                                   10ull,
                                   100ull,
                                   1000ull,
                                   10000ull,
                                   100000ull,
                                   1000000ull,
                                   10000000ull,
                                   100000000ull,
                                   1000000000ull,
                                   10000000000ull,
                                   100000000000ull,
                                   1000000000000ull,
                                   10000000000000ull,
                                   100000000000000ull,
                                   1000000000000000ull,
                                   10000000000000000ull,
                                   100000000000000000ull,
                                   1000000000000000000ull,
                                   10000000000000000000ull};

constexpr char kDigitPairs[] = "00010203040506070809101112131415161718192021222324"
                               "25262728293031323334353637383940414243444546474849"
                               "50515253545556575859606162636465666768697071727374"
                               "75767778798081828384858687888990919293949596979899";

/// The `count` last decimal digits of n, ending before `end`, two at a time.
void putDigits(char* end, std::uint64_t n, int count) {
    for (; count >= 2; count -= 2) {
        end -= 2;
        std::memcpy(end, kDigitPairs + 2 * (n % 100), 2);
        n /= 100;
    }
    if (count == 1) {
        *--end = static_cast<char>('0' + n % 10);
    }
}

/// Writes n / 10^k in fixed notation without the zeros n ends in; a whole
/// number gets ".0".
char* writeFixed(char* p, bool negative, std::uint64_t n, int k) {
    // Short decimals end in many zeros at the scale of 15 or 16 digits:
    // taken off in halving steps, the last one as often as needed (16 zeros
    // when rounding carried to 10^16).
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
    while (k >= 1 && n % 10 == 0) {
        n /= 10;
        k -= 1;
    }
    int count = 1;
    while (count < 20 && n >= kTens[count]) {
        ++count;
    }
    if (negative) {
        *p++ = '-';
    }
    // The digits go straight to their places: the integer part, then the
    // fraction after the point (and after the zeros of a small value).
    if (k <= 0) {
        putDigits(p + count, n, count);
        p += count;
        *p++ = '.';
        *p++ = '0';
    } else if (count > k) {
        putDigits(p + count + 1, n % kTens[k], k);
        putDigits(p + (count - k), n / kTens[k], count - k);
        p[count - k] = '.';
        p += count + 1;
    } else {
        *p++ = '0';
        *p++ = '.';
        for (int z = count; z < k; ++z) {
            *p++ = '0';
        }
        putDigits(p + count, n, count);
        p += count;
    }
    return p;
}

/// The text of a real that is not a whole number, 0.001 <= |value| < 1e15,
/// worked out exactly in integers: the nearest decimal of 15 significant
/// digits when it reads back as the value; else the nearest of 16 digits,
/// which either reads back (the shortest form has 16 digits then) or is the
/// value cut to 16 digits (it needs 17), rounded half to even as
/// std::to_chars rounds. Null outside that range and for a power of two
/// (its lower neighbour is nearer than its upper), left to std::to_chars.
///
/// Why this is the shortest form: two decimals of 15 digits or fewer never
/// read as the same double, and the decimals that read back as the value
/// lie in an interval centred on it, so the nearest decimal of a length is
/// in it when any of that length is. In this range fixed notation is never
/// longer than scientific, so it is the notation std::to_chars picks.
char* exactDecimal(double value, char* out) {
    const double a = std::abs(value);
    if (!(a >= 1e-3 && a < 1e15)) {
        return nullptr;
    }
    const auto bits = std::bit_cast<std::uint64_t>(a);
    const std::uint64_t m = (bits & ((std::uint64_t(1) << 52) - 1)) | (std::uint64_t(1) << 52);
    if (m == std::uint64_t(1) << 52) {
        return nullptr;
    }
    // a = m / 2^s, s from 3 (a < 2^50) to 62 (a > 2^-10).
    const int s = 1075 - static_cast<int>(bits >> 52);
    const Wide fraction = (Wide(1) << s) - 1;
    const Wide half = Wide(1) << (s - 1);
    // floor(log10 a) is this or one more: a lies in [2^(s'-1), 2^s').
    int e = ((52 - s) * 1233) >> 12;
    for (int digits = 15; digits <= 16; ++digits) {
        // a * 10^k has `digits` digits before the point.
        int k = 0;
        Wide scaled = 0;
        std::uint64_t n = 0;
        for (int tries = 0;; ++tries) {
            k = digits - 1 - e;
            if (k < 0 || k > 19 || tries > 3) {
                return nullptr;
            }
            scaled = Wide(m) * kTens[k];
            n = static_cast<std::uint64_t>(scaled >> s);
            if (n >= kTens[digits]) {
                ++e;
            } else if (n < kTens[digits - 1]) {
                --e;
            } else {
                break;
            }
        }
        const Wide rest = scaled & fraction;
        if (rest > half || (rest == half && (n & 1) != 0)) {
            ++n; // may reach 10^digits: the decimal is then 10^(e + 1)
        }
        // n / 10^k reads back as a when it lies within half a step of a's
        // neighbours, the ends included for an even mantissa.
        const Wide at = Wide(n) << (s + 1);
        const Wide low = Wide(2 * m - 1) * kTens[k];
        const Wide high = Wide(2 * m + 1) * kTens[k];
        const bool even = (m & 1) == 0;
        const bool readsBack = even ? (at >= low && at <= high) : (at > low && at < high);
        if (readsBack || digits == 16) {
            return writeFixed(out, value < 0, n, k);
        }
    }
    return nullptr;
}

/// Copies `bytes` to `to` (which has room for eight bytes more) and answers
/// whether CodePage::encode would give them back unchanged: printable ASCII
/// without a caret. Copied and tested eight bytes at a time, the last word
/// overlapping the one before; on false the copy is to be written over.
bool copiedAsItself(char* to, std::string_view bytes) {
    constexpr std::uint64_t kOnes = 0x0101010101010101ull;
    constexpr std::uint64_t kHighs = 0x8080808080808080ull;
    auto hasZeroByte = [](std::uint64_t x) { return ((x - kOnes) & ~x & kHighs) != 0; };
    // Exact for "some byte is" once no high bit is set.
    auto plain = [&](std::uint64_t w) {
        return (w & kHighs) == 0 && ((w - kOnes * 0x20) & ~w & kHighs) == 0 &&
               !hasZeroByte(w ^ (kOnes * '^'));
    };
    const std::size_t n = bytes.size();
    if (n < 8) {
        for (std::size_t i = 0; i < n; ++i) {
            const auto u = static_cast<unsigned char>(bytes[i]);
            if (u >= 0x80 || u < 0x20 || u == '^') {
                return false;
            }
            to[i] = bytes[i];
        }
        return true;
    }
    std::uint64_t w = 0;
    for (std::size_t i = 0; i + 8 <= n; i += 8) {
        std::memcpy(&w, bytes.data() + i, 8);
        std::memcpy(to + i, &w, 8);
        if (!plain(w)) {
            return false;
        }
    }
    std::memcpy(&w, bytes.data() + n - 8, 8);
    std::memcpy(to + n - 8, &w, 8);
    return plain(w);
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
        if (char* exactEnd = exactDecimal(value, out)) {
            return exactEnd;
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
    char* p = putCode(room(kCodeRoom + utf8.size() + 1 + 8), c);
    if (copiedAsItself(p, utf8)) {
        p += utf8.size();
    } else {
        m_encoded.clear();
        m_codePage.encode(utf8, m_encoded);
        p = putCode(room(kCodeRoom + m_encoded.size() + 1), c);
        if (!m_encoded.empty()) {
            std::memcpy(p, m_encoded.data(), m_encoded.size());
            p += m_encoded.size();
        }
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
