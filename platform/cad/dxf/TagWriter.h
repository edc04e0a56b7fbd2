// Writes groups in the form AutoCAD writes them: the group code right-aligned
// in three columns ("  0", " 10", "330"; four-digit codes as they are), then
// the value, each on a line of its own ending in LF. Texts arrive as UTF-8 and
// go out in the file's code page.
#pragma once

#include "platform/cad/dxf/CodePage.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace cad::dxf {

class TagWriter {
public:
    /// Receives the written bytes in order; returns false when they could not
    /// be stored, which makes the writer fail.
    using Sink = std::function<bool(std::string_view)>;

    /// Without a sink everything stays in `buffer()`; with one, the buffer is
    /// handed over whenever it passes about a megabyte, and by `finish()`.
    explicit TagWriter(CodePage codePage = CodePage(), Sink sink = {});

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
    const std::string& buffer() const { return m_buffer; }
    /// Bytes written since construction, flushed or not.
    std::uint64_t bytesWritten() const { return m_flushed + m_buffer.size(); }

private:
    void code(int code);
    void maybeFlush();

    CodePage m_codePage;
    Sink m_sink;
    std::string m_buffer;
    std::uint64_t m_flushed = 0;
    bool m_failed = false;
};

/// Appends the text TagWriter writes for a double (without a line end).
void formatReal(double value, std::string& out, int significantDigits = 0);

} // namespace cad::dxf
