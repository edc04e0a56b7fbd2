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
    updateQuickEnd();
}

bool TagReader::nextLine(std::string_view& line) {
    if (m_pos >= m_text.size()) {
        return false;
    }
    const char* begin = m_text.data() + m_pos;
    std::size_t left = m_text.size() - m_pos;
    // Most values are a few characters long: a plain look at the first ones
    // finds their end sooner than a call of memchr does.
    std::size_t len = 0;
    const std::size_t shortLine = left < 24 ? left : 24;
    while (len < shortLine && begin[len] != '\n') {
        ++len;
    }
    const char* nl = len < shortLine ? begin + len : nullptr;
    if (nl == nullptr && len < left) {
        nl = static_cast<const char*>(std::memchr(begin + len, '\n', left - len));
        len = nl ? static_cast<std::size_t>(nl - begin) : left;
    }
    m_pos += nl ? len + 1 : len;
    if (len > 0 && begin[len - 1] == '\r') {
        --len;
    }
    line = std::string_view(begin, len);
    ++m_line;
    return true;
}

bool TagReader::nextSlow(Tag& tag) {
    if (m_pushedBack) {
        m_pushedBack = false;
        updateQuickEnd();
        tag = m_last;
        return true;
    }
    if (m_failed) {
        return false;
    }
    if (m_replayPos < m_replay.size()) {
        tag = m_replay[m_replayPos++];
        updateQuickEnd();
        m_last = tag;
        return true;
    }
    if (m_text.size() - m_pos >= kWindow && quickTag(tag)) {
        return true;
    }
    const std::uint32_t codeLineNumber = m_line;
    int code = 0;
    if (!quickCode(code) && !slowCode(code)) {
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

bool TagReader::quickCode(int& code) {
    // The usual code line ("  0", " 10", "330", blanks, an optional CR, LF)
    // is read in place, without a search for the line end.
    const char* text = m_text.data();
    const std::size_t size = m_text.size();
    std::size_t i = m_pos;
    while (i < size && (text[i] == ' ' || text[i] == '\t')) {
        ++i;
    }
    const std::size_t digitsBegin = i;
    int value = 0;
    while (i < size && i - digitsBegin < 5 && text[i] >= '0' && text[i] <= '9') {
        value = value * 10 + (text[i] - '0');
        ++i;
    }
    const std::size_t digits = i - digitsBegin;
    while (i < size && (text[i] == ' ' || text[i] == '\t')) {
        ++i;
    }
    if (i < size && text[i] == '\r') {
        ++i;
    }
    if (digits == 0 || digits > 4 || value > 1071 || i >= size || text[i] != '\n') {
        return false; // anything else takes the general path and its messages
    }
    m_pos = i + 1;
    ++m_line;
    code = value;
    return true;
}

bool TagReader::slowCode(int& code) {
    const std::uint32_t codeLineNumber = m_line;
    std::string_view codeLine;
    if (!nextLine(codeLine)) {
        return false;
    }
    const char* p = codeLine.data();
    const char* e = p + codeLine.size();
    while (p < e && (*p == ' ' || *p == '\t')) {
        ++p;
    }
    while (e > p && (e[-1] == ' ' || e[-1] == '\t')) {
        --e;
    }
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
    return true;
}

void TagReader::pushBack() {
    assert(!m_pushedBack && m_last.line != 0 && "pushBack needs a tag read just before");
    m_pushedBack = true;
    m_quickEnd = 0;
}

void TagReader::fail(std::uint32_t line, std::string message) {
    if (m_failed) {
        return;
    }
    m_failed = true;
    m_pushedBack = false;
    m_quickEnd = 0;
    m_error = DxfError{line, std::move(message)};
}

} // namespace cad::dxf
