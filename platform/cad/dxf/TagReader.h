// Splits an ASCII DXF text into groups. A group is two lines: the group code
// (an integer, blanks around it allowed) and its value. Lines end in LF or
// CR LF. Values are views into the text, so reading allocates nothing; the
// text must outlive every tag read from it.
#pragma once

#include "platform/cad/dxf/DxfError.h"
#include "platform/cad/dxf/Tag.h"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

namespace cad::dxf {

static_assert(std::endian::native == std::endian::little,
              "the tag reader finds line ends in words of little-endian bytes");

class TagReader {
public:
    /// Reads `text`; a UTF-8 byte order mark at its start is skipped.
    explicit TagReader(std::string_view text);

    /// Reads the next group into `tag`. Returns false at the end of the text
    /// and on malformed input; `failed()` tells which. A code line that is not
    /// an integer, or a code line with no value line after it, is malformed.
    /// After a failure every further call returns false.
    bool next(Tag& tag) {
        // The usual case, inline: a plain group well inside the text, and
        // nothing pushed back, replayed or failed (one test: m_quickEnd).
        if (m_pos < m_quickEnd && quickTag(tag)) {
            return true;
        }
        return nextSlow(tag);
    }

    /// Makes the next `next()` return the last tag read again (one group of
    /// look-ahead, as section and object boundaries need). Only valid right
    /// after a successful `next()`.
    void pushBack();

    /// Makes `tags` the groups the next calls of `next()` return, in order,
    /// before the rest of the text: the reader gives a class the groups of
    /// an object rearranged as it expects them. Their values must stay valid
    /// until they are read (views into the text, or static strings). The
    /// groups are taken out of `tags`, which is left empty with the storage
    /// of the groups given before, so one object after another reuses two
    /// buffers.
    void replay(std::vector<Tag>& tags) {
        m_replay.swap(tags);
        tags.clear();
        m_replayPos = 0;
        m_pushedBack = false;
        updateQuickEnd();
    }

    /// Where reading stands, to read an object's groups again from there.
    struct Mark {
        std::size_t pos = 0;
        std::uint32_t line = 0;
        std::size_t replayPos = 0;
        Tag last;
        bool pushedBack = false;
    };
    Mark mark() const { return {m_pos, m_line, m_replayPos, m_last, m_pushedBack}; }
    /// Back to `mark` (taken since the last replay, not after a failure).
    void rewind(const Mark& mark) {
        m_pos = mark.pos;
        m_line = mark.line;
        m_replayPos = mark.replayPos;
        m_last = mark.last;
        m_pushedBack = mark.pushedBack;
        updateQuickEnd();
    }

    bool failed() const { return m_failed; }
    /// True once the whole text has been read without a failure.
    bool atEnd() const {
        return !m_failed && !m_pushedBack && m_replayPos >= m_replay.size() &&
               m_pos >= m_text.size();
    }
    /// Why reading stopped; meaningful when `failed()`.
    const DxfError& error() const { return m_error; }

    /// Records a failure found above the tag layer (a value of the wrong kind)
    /// so that it stops reading like a malformed line does.
    void fail(std::uint32_t line, std::string message);

    /// The number of the line the next group code is expected on.
    std::uint32_t line() const { return m_line; }
    /// The line of the group code read last (0 before the first).
    std::uint32_t lastLine() const { return m_last.line; }
    /// Bytes consumed so far.
    std::size_t offset() const { return m_pos; }
    /// Bytes of the whole text.
    std::size_t size() const { return m_text.size(); }

private:
    /// The next line without its end; false at the end of the text.
    bool nextLine(std::string_view& line);
    /// Sets m_quickEnd from the state; called wherever that changes.
    void updateQuickEnd() {
        const bool quick = !m_pushedBack && m_replayPos >= m_replay.size() && !m_failed &&
                           m_text.size() >= kWindow;
        m_quickEnd = quick ? m_text.size() - kWindow + 1 : 0;
    }
    /// Bytes the quick path looks at: a group whose two lines fit in them
    /// (nearly every group) is read by quickTag.
    static constexpr std::size_t kWindow = 96;
    /// next() for everything but a plain group inside the text.
    bool nextSlow(Tag& tag);
    /// A plain group within kWindow bytes from here (which the text has),
    /// consumed and kept as the last group; false (nothing consumed) for
    /// anything else.
    bool quickTag(Tag& tag) {
        // A plain code line ("  0", " 10", "330", blanks, an optional CR,
        // LF) and its value line, read with one pointer and no test for the
        // end of the text. Anything else is left (nothing consumed) to the
        // general path.
        const char* p = m_text.data() + m_pos;
        const char* const limit = p + kWindow;
        while (p < limit && (*p == ' ' || *p == '\t')) {
            ++p;
        }
        // One to four digits, unrolled; the eight bytes looked at are
        // inside the window.
        if (limit - p < 8) {
            return false;
        }
        const auto digit = [](char c) { return static_cast<unsigned>(c) - '0'; };
        unsigned code = digit(p[0]);
        if (code > 9) {
            return false;
        }
        ++p;
        for (int more = 0; more < 3 && digit(*p) <= 9; ++more) {
            code = code * 10 + digit(*p);
            ++p;
        }
        if (digit(*p) <= 9) {
            return false; // five digits or more
        }
        while (p < limit && (*p == ' ' || *p == '\t')) {
            ++p;
        }
        if (p < limit && *p == '\r') {
            ++p;
        }
        if (code > 1071 || p >= limit || *p != '\n') {
            return false;
        }
        const char* const value = ++p;
        // The line end eight bytes at a time (the lowest byte that equals
        // LF is found exactly; bytes above it may be flagged falsely).
        constexpr std::uint64_t kOnes = 0x0101010101010101ull;
        constexpr std::uint64_t kHighs = 0x8080808080808080ull;
        for (;;) {
            if (limit - p < 8) {
                while (p < limit && *p != '\n') {
                    ++p;
                }
                if (p >= limit) {
                    return false;
                }
                break;
            }
            std::uint64_t word = 0;
            std::memcpy(&word, p, 8);
            const std::uint64_t x = word ^ (kOnes * '\n');
            const std::uint64_t found = (x - kOnes) & ~x & kHighs;
            if (found != 0) {
                p += std::countr_zero(found) / 8;
                break;
            }
            p += 8;
        }
        std::size_t length = static_cast<std::size_t>(p - value);
        if (length > 0 && value[length - 1] == '\r') {
            --length;
        }
        // Member by member, not `m_last = tag`: a copy of what was just
        // stored waits for the stores to drain.
        const std::string_view text(value, length);
        tag.code = static_cast<int>(code);
        tag.value = text;
        tag.line = m_line;
        m_last.code = static_cast<int>(code);
        m_last.value = text;
        m_last.line = m_line;
        m_line += 2;
        m_pos = static_cast<std::size_t>(p + 1 - m_text.data());
        return true;
    }
    /// The group code of a plain code line, consumed; false (nothing
    /// consumed) for any other line.
    bool quickCode(int& code);
    /// The group code of any code line, consumed; false at the end of the
    /// text and, after recording the failure, on a malformed line.
    bool slowCode(int& code);

    std::string_view m_text;
    std::size_t m_pos = 0;
    std::uint32_t m_line = 1;
    Tag m_last;
    bool m_pushedBack = false;
    bool m_failed = false;
    std::vector<Tag> m_replay;
    std::size_t m_replayPos = 0;
    /// Positions before it may be read by quickTag: kWindow bytes from the
    /// end of the text while nothing is pushed back or replayed and reading
    /// has not failed; 0 otherwise.
    std::size_t m_quickEnd = 0;
    DxfError m_error;
};

} // namespace cad::dxf
