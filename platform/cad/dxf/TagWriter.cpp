// The group writer: to_chars into one growing buffer, flushed in large blocks.
#include "platform/cad/dxf/TagWriter.h"

#include <cassert>
#include <charconv>
#include <cmath>
#include <cstdint>

namespace cad::dxf {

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

} // namespace

void formatReal(double value, std::string& out, int significantDigits) {
    // No DXF reader takes "nan" or "inf" for a real, ours neither; a
    // non-finite value is written as 0 so the file still loads.
    if (!std::isfinite(value)) {
        value = 0.0;
    }
    char buf[64];
    char* end = nullptr;
    // Whole numbers are most of a drawing's reals (0.0, 1.0, angles, sizes):
    // written as integers, exactly and quickly. -0.0 keeps its sign below.
    if (significantDigits == 0 && std::abs(value) < 1e15 &&
        value == static_cast<double>(static_cast<std::int64_t>(value)) &&
        !(value == 0.0 && std::signbit(value))) {
        end = std::to_chars(buf, buf + sizeof buf, static_cast<std::int64_t>(value)).ptr;
        out.append(buf, end);
        out.append(".0");
        return;
    }
    if (significantDigits >= 1 && significantDigits <= 16) {
        end = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general,
                            significantDigits)
                  .ptr;
    } else {
        end = std::to_chars(buf, buf + sizeof buf, value).ptr;
        // 17 significant digits take at least 17 characters.
        if (end - buf >= 17 && significantDigitsOf(buf, end) > 16) {
            end = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, 16).ptr;
        }
    }
    out.append(buf, end);
    bool hasPointOrExponent = false;
    for (char* p = buf; p < end; ++p) {
        if (*p == '.' || *p == 'e') {
            hasPointOrExponent = true;
            break;
        }
    }
    if (!hasPointOrExponent) {
        out.append(".0");
    }
}

TagWriter::TagWriter(CodePage codePage, Sink sink) : m_codePage(codePage), m_sink(std::move(sink)) {
    m_buffer.reserve(m_sink ? kFlushSize + 4096 : 4096);
}

namespace {

/// The code lines of every group code, made once: "  0\n" ... "1071\n".
struct CodeLines {
    char text[1072][6];
    unsigned char length[1072];
    CodeLines() {
        for (int code = 0; code < 1072; ++code) {
            char* p = text[code];
            if (code < 10) {
                *p++ = ' ';
                *p++ = ' ';
            } else if (code < 100) {
                *p++ = ' ';
            }
            p = std::to_chars(p, text[code] + 5, code).ptr;
            *p++ = '\n';
            length[code] = static_cast<unsigned char>(p - text[code]);
        }
    }
};

const CodeLines& codeLines() {
    static const CodeLines lines;
    return lines;
}

} // namespace

void TagWriter::code(int code) {
    if (code >= 0 && code < 1072) {
        const CodeLines& lines = codeLines();
        m_buffer.append(lines.text[code], lines.length[code]);
        return;
    }
    char buf[16];
    char* p = std::to_chars(buf, buf + sizeof buf - 1, code).ptr;
    *p++ = '\n';
    m_buffer.append(buf, p);
}

void TagWriter::writeString(int c, std::string_view utf8) {
    code(c);
    if (CodePage::isPlain(utf8)) {
        m_buffer.append(utf8);
    } else {
        m_codePage.encode(utf8, m_buffer);
    }
    m_buffer.push_back('\n');
    maybeFlush();
}

void TagWriter::writeRaw(int c, std::string_view bytes) {
    assert(bytes.find('\n') == std::string_view::npos && "a raw value must stay on its line");
    code(c);
    m_buffer.append(bytes);
    m_buffer.push_back('\n');
    maybeFlush();
}

void TagWriter::writeReal(int c, double value, int significantDigits) {
    code(c);
    formatReal(value, m_buffer, significantDigits);
    m_buffer.push_back('\n');
    maybeFlush();
}

void TagWriter::writeInteger(int c, std::int64_t value) {
    code(c);
    char buf[24];
    char* end = std::to_chars(buf, buf + sizeof buf, value).ptr;
    *end++ = '\n';
    m_buffer.append(buf, end);
    maybeFlush();
}

void TagWriter::writeHandle(int c, std::uint64_t handle) {
    code(c);
    char buf[24];
    char* end = std::to_chars(buf, buf + sizeof buf, handle, 16).ptr;
    for (char* p = buf; p < end; ++p) {
        if (*p >= 'a' && *p <= 'f') {
            *p = static_cast<char>(*p - 'a' + 'A');
        }
    }
    *end++ = '\n';
    m_buffer.append(buf, end);
    maybeFlush();
}

void TagWriter::writePoint(int c, double x, double y, double z) {
    writeReal(c, x);
    writeReal(c + 10, y);
    writeReal(c + 20, z);
}

void TagWriter::writePoint2d(int c, double x, double y) {
    writeReal(c, x);
    writeReal(c + 10, y);
}

void TagWriter::maybeFlush() {
    if (m_sink && m_buffer.size() >= kFlushSize) {
        if (!m_failed && !m_sink(m_buffer)) {
            m_failed = true;
        }
        m_flushed += m_buffer.size();
        m_buffer.clear();
    }
}

bool TagWriter::finish() {
    if (m_sink && !m_buffer.empty()) {
        if (!m_failed && !m_sink(m_buffer)) {
            m_failed = true;
        }
        m_flushed += m_buffer.size();
        m_buffer.clear();
    }
    return !m_failed;
}

} // namespace cad::dxf
