// Splits an ASCII DXF text into groups. A group is two lines: the group code
// (an integer, blanks around it allowed) and its value. Lines end in LF or
// CR LF. Values are views into the text, so reading allocates nothing; the
// text must outlive every tag read from it.
#pragma once

#include "platform/cad/dxf/DxfError.h"
#include "platform/cad/dxf/Tag.h"

#include <cstddef>
#include <string_view>
#include <vector>

namespace cad::dxf {

class TagReader {
public:
    /// Reads `text`; a UTF-8 byte order mark at its start is skipped.
    explicit TagReader(std::string_view text);

    /// Reads the next group into `tag`. Returns false at the end of the text
    /// and on malformed input; `failed()` tells which. A code line that is not
    /// an integer, or a code line with no value line after it, is malformed.
    /// After a failure every further call returns false.
    bool next(Tag& tag);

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
    /// Bytes the quick path looks at: a group whose two lines fit in them
    /// (nearly every group) is read by quickTag.
    static constexpr std::size_t kWindow = 96;
    /// A plain group within kWindow bytes from here (which the text has),
    /// consumed; false (nothing consumed) for anything else.
    bool quickTag(Tag& tag);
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
    DxfError m_error;
};

} // namespace cad::dxf
