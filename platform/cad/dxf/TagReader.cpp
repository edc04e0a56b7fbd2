// The group splitter: memchr for line ends, from_chars for group codes.
#include "platform/cad/dxf/TagReader.h"

#include "platform/cad/dxf/TagValue.h"

#include <cassert>
#include <charconv>
#include <cstring>

namespace cad::dxf {

TagReader::TagReader(std::string_view text) : m_text(text) {
    if (m_text.size() >= 3 && m_text.substr(0, 3) == "\xEF\xBB\xBF") {
        m_pos = 3;
    }
}

bool TagReader::nextLine(std::string_view& line) {
    if (m_pos >= m_text.size()) {
        return false;
    }
    const char* begin = m_text.data() + m_pos;
    std::size_t left = m_text.size() - m_pos;
    const void* nl = std::memchr(begin, '\n', left);
    std::size_t len = nl ? static_cast<std::size_t>(static_cast<const char*>(nl) - begin) : left;
    m_pos += nl ? len + 1 : len;
    if (len > 0 && begin[len - 1] == '\r') {
        --len;
    }
    line = std::string_view(begin, len);
    ++m_line;
    return true;
}

bool TagReader::next(Tag& tag) {
    if (m_pushedBack) {
        m_pushedBack = false;
        tag = m_last;
        return true;
    }
    if (m_failed) {
        return false;
    }
    std::string_view codeLine;
    std::uint32_t codeLineNumber = m_line;
    if (!nextLine(codeLine)) {
        return false;
    }
    // Fast path for the usual right-aligned code ("  0", " 10", "330").
    const char* p = codeLine.data();
    const char* e = p + codeLine.size();
    while (p < e && (*p == ' ' || *p == '\t')) {
        ++p;
    }
    while (e > p && (e[-1] == ' ' || e[-1] == '\t')) {
        --e;
    }
    int code = 0;
    auto [end, ec] = std::from_chars(p, e, code);
    if (p == e || ec != std::errc() || end != e) {
        fail(codeLineNumber,
             "expected a group code (an integer), found " + quoteForMessage(codeLine));
        return false;
    }
    // Negative codes are the application's (entity names, xdata markers in
    // result buffers), never a file's; nothing above 1071 is defined.
    if (code < 0 || code > 1071) {
        fail(codeLineNumber,
             "expected a group code from 0 to 1071, found " + quoteForMessage(codeLine));
        return false;
    }
    std::string_view value;
    if (!nextLine(value)) {
        fail(codeLineNumber, "expected the value of group " + std::to_string(code) +
                                 " on the next line, found the end of the file");
        return false;
    }
    tag.code = code;
    tag.value = value;
    tag.line = codeLineNumber;
    m_last = tag;
    return true;
}

void TagReader::pushBack() {
    assert(!m_pushedBack && m_last.line != 0 && "pushBack needs a tag read just before");
    m_pushedBack = true;
}

void TagReader::fail(std::uint32_t line, std::string message) {
    if (m_failed) {
        return;
    }
    m_failed = true;
    m_pushedBack = false;
    m_error = DxfError{line, std::move(message)};
}

} // namespace cad::dxf
