// Writes groups in the form AutoCAD writes them: the group code right-aligned
// in three columns ("  0", " 10", "330"; four-digit codes as they are), then
// the value, each on a line of its own ending in LF. Texts arrive as UTF-8 and
// go out in the file's code page.
#pragma once

#include "platform/cad/dxf/CodePage.h"

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>

namespace cad::dxf {

namespace detail {

/// The code lines of every group code, "  0\n" ... "1071\n", each padded to
/// eight bytes so that one eight-byte copy writes any of them.
struct CodeLines {
    char text[1072][8];
    unsigned char length[1072];
};
extern const CodeLines kCodeLines;

} // namespace detail

class TagWriter {
public:
    /// Receives the written bytes in order; returns false when they could not
    /// be stored, which makes the writer fail.
    using Sink = std::function<bool(std::string_view)>;

    /// Without a sink everything stays in `buffer()`; with one, the buffer is
    /// handed over whenever it passes about a megabyte, and by `finish()`.
    explicit TagWriter(CodePage codePage = CodePage(), Sink sink = {});
    TagWriter(const TagWriter&) = delete;
    TagWriter& operator=(const TagWriter&) = delete;

    /// A text, converted from UTF-8 to the code page (see CodePage::encode).
    void writeString(int code, std::string_view utf8);
    /// A value already in the file's bytes, written unchanged (kept groups of
    /// proxies). Must not contain a line end.
    void writeRaw(int code, std::string_view bytes);
    /// The shortest form that reads back as the same double, cut to 16
    /// significant digits when it would need 17; integers get ".0" ("2.0").
    /// With `significantDigits` between 1 and 16, at most that many digits.
    /// NaN and infinities are written as 0.0, which every reader takes.
    void writeReal(int code, double value, int significantDigits = 0);
    void writeInteger(int code, std::int64_t value);
    /// Upper-case hexadecimal without leading zeros; 0 writes "0".
    void writeHandle(int code, std::uint64_t handle);
    /// Three groups: code, code + 10, code + 20.
    void writePoint(int code, double x, double y, double z);
    /// Two groups: code, code + 10.
    void writePoint2d(int code, double x, double y);

    /// Hands the rest of the buffer to the sink. False when the sink failed
    /// now or before.
    bool finish();
    bool failed() const { return m_failed; }

    const CodePage& codePage() const { return m_codePage; }
    void setCodePage(CodePage codePage) { m_codePage = codePage; }

    /// What has been written and not yet handed to a sink.
    std::string_view buffer() const { return {m_buffer.data(), m_used}; }
    /// Takes what `buffer()` shows, leaving the writer empty.
    std::string takeBuffer();
    /// Bytes written since construction, flushed or not.
    std::uint64_t bytesWritten() const { return m_flushed + m_used; }

private:
    /// Room for a code line, with the eight-byte copy's padding.
    static constexpr std::size_t kCodeRoom = 16;

    /// Where `n` more bytes can be written.
    char* room(std::size_t n) {
        if (m_buffer.size() - m_used < n) {
            grow(n);
        }
        return m_buffer.data() + m_used;
    }
    /// Ends a group that was written up to `end`.
    void commit(const char* end) {
        m_used = static_cast<std::size_t>(end - m_buffer.data());
        if (m_used >= m_flushAt) {
            flush();
        }
    }
    static char* putCode(char* p, int code) {
        if (code >= 0 && code < 1072) {
            std::memcpy(p, detail::kCodeLines.text[code], 8);
            return p + detail::kCodeLines.length[code];
        }
        return putOtherCode(p, code);
    }
    static char* putOtherCode(char* p, int code);
    void grow(std::size_t n);
    void flush();

    CodePage m_codePage;
    Sink m_sink;
    /// Sized to its capacity; the first m_used bytes are written.
    std::string m_buffer;
    std::size_t m_used = 0;
    std::size_t m_flushAt;
    std::uint64_t m_flushed = 0;
    bool m_failed = false;
    std::string m_encoded; ///< a text in the code page, when it differs
};

/// Appends the text TagWriter writes for a double (without a line end).
void formatReal(double value, std::string& out, int significantDigits = 0);
/// The same at `out`, which has room for kRealRoom bytes; answers the end.
char* formatReal(double value, char* out, int significantDigits = 0);
inline constexpr std::size_t kRealRoom = 32;

inline void TagWriter::writeReal(int c, double value, int significantDigits) {
    char* p = putCode(room(kCodeRoom + kRealRoom + 1), c);
    p = formatReal(value, p, significantDigits);
    *p++ = '\n';
    commit(p);
}

inline void TagWriter::writeInteger(int c, std::int64_t value) {
    char* p = putCode(room(kCodeRoom + 24), c);
    char digits[20];
    char* d = digits + sizeof digits;
    std::uint64_t v =
        value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
    do {
        *--d = static_cast<char>('0' + v % 10);
        v /= 10;
    } while (v != 0);
    if (value < 0) {
        *p++ = '-';
    }
    const std::size_t n = static_cast<std::size_t>(digits + sizeof digits - d);
    std::memcpy(p, d, n);
    p += n;
    *p++ = '\n';
    commit(p);
}

inline void TagWriter::writeHandle(int c, std::uint64_t handle) {
    char* p = putCode(room(kCodeRoom + 24), c);
    int nibbles = 1;
    while (nibbles < 16 && (handle >> (4 * nibbles)) != 0) {
        ++nibbles;
    }
    for (int i = nibbles - 1; i >= 0; --i) {
        *p++ = "0123456789ABCDEF"[(handle >> (4 * i)) & 0xF];
    }
    *p++ = '\n';
    commit(p);
}

inline void TagWriter::writePoint(int c, double x, double y, double z) {
    writeReal(c, x);
    writeReal(c + 10, y);
    writeReal(c + 20, z);
}

inline void TagWriter::writePoint2d(int c, double x, double y) {
    writeReal(c, x);
    writeReal(c + 10, y);
}

} // namespace cad::dxf
