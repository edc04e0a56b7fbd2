// The DXF filer objects read themselves from while a DXF file is loaded: it
// hands the groups of one object to its dxfInFields as result buffers or
// straight into typed members, turns handles into ids of the database being
// filled (forward references included), and texts from the file's code page
// into UTF-8.
#pragma once

#include "platform/cad/db/AcDbDxfFiler.h"
#include "platform/cad/dxf/CodePage.h"
#include "platform/cad/dxf/Tag.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace cad::dxf {

class TagReader;

class DxfInputFiler : public AcDbDxfFiler {
public:
    /// Reads from `reader` into `db`; both must outlive the filer.
    DxfInputFiler(TagReader& reader, AcDbDatabase& db);
    ~DxfInputFiler() override;

    void setCodePage(CodePage codePage) { m_codePage = codePage; }
    const CodePage& codePage() const { return m_codePage; }

    /// When set, a 1001 group ends the object's data like a 0 group does, so
    /// that a class reading "until the end of its data" leaves the extended
    /// data to the frame that reads it after the fields.
    void setStopAtExtendedData(bool stop) { m_stopAtXData = stop; }

    /// Starts the next object: forgets a group pushed back by the last one
    /// and clears the status it left.
    void startObject() {
        m_pushedBack = false;
        m_haveLast = false;
        m_haveValue = false;
        resetFilerStatus();
    }

    AcDb::FilerType filerType() const override { return AcDb::kFileFiler; }
    AcDbDatabase* database() const override { return m_db; }

    /// One group. Points (10-18, 110-112, 210, 1010-1013) take their 20s and
    /// 30s along (a missing 30 gives z = 0). Codes of no known kind come as
    /// strings, so a class can skip them. A value that does not parse as its
    /// kind stops the reader with the line and what was expected there and
    /// answers eBadDxfSequence (also as the filer status). Two kinds of
    /// damage only drop their group, with a note: an integer out of the
    /// range of its code (a 1070 of 65540), and a reference (330-369) that
    /// is not a handle (a name, or nothing, as some writers put there).
    Acad::ErrorStatus readItem(resbuf* item) override;
    void pushBackItem() override;
    Adesk::Boolean atEOF() override;
    Adesk::Boolean atEndOfObject() override;
    /// Compares the marker as the file spells it, without making a text.
    Adesk::Boolean atSubclassData(const char* subClassName) override;

    // The typed readers take the value from the group as readItem parsed
    // it (the same checks, messages and dropped groups), without the result
    // buffer: a text is converted straight into the destination and a
    // reference is answered as its id, not as an entity name.
    Acad::ErrorStatus readGroupCode(int& code) override;
    Acad::ErrorStatus readDouble(double& value) override;
    Acad::ErrorStatus readPoint2d(AcGePoint2d& value) override;
    Acad::ErrorStatus readPoint3d(AcGePoint3d& value) override;
    Acad::ErrorStatus readVector3d(AcGeVector3d& value) override;
    Acad::ErrorStatus readInt16(Adesk::Int16& value) override;
    Acad::ErrorStatus readInt32(Adesk::Int32& value) override;
    Acad::ErrorStatus readString(std::string& value) override;
    Acad::ErrorStatus readObjectId(AcDbObjectId& value) override;
    Acad::ErrorStatus readHandle(AcDbHandle& value) override;

    /// The next group without its conversion, for the reader's framing (0,
    /// section names, CLASSES, header variables). False at the end or on an
    /// error.
    bool nextTag(Tag& tag);
    void pushBackTag();
    /// The UTF-8 form of a text value; valid until the next call.
    std::string_view text(std::string_view raw);
    /// The id for a handle text, made as a forward reference when no object
    /// has it yet; the null id for "0". False (and the reader stopped with a
    /// message naming `line`) when the text is not a handle.
    bool idForHandle(std::string_view raw, std::uint32_t line, AcDbObjectId& id);
    /// The same for a handle already read; false when the database cannot
    /// make an id for it.
    bool idForHandle(std::uint64_t handle, AcDbObjectId& id);
    /// The largest handle any group referred to or any object carried, so
    /// the reader can keep the handle seed above it.
    std::uint64_t largestHandleSeen() const { return m_largestHandle; }
    void noteHandle(std::uint64_t handle) {
        if (handle > m_largestHandle) {
            m_largestHandle = handle;
        }
    }

    TagReader& reader() { return m_reader; }

    /// What was dropped and why, one text per group ("line 12: ..."), in
    /// the order found; taken (and cleared) by the reader.
    std::vector<std::string> takeNotes() { return std::exchange(m_notes, {}); }
    bool hasNotes() const { return !m_notes.empty(); }
    /// While set, an integer out of range is dropped without a note (the
    /// entry count of a table, a hint other writers fill as they like).
    void setQuietRange(bool quiet) { m_quietRange = quiet; }

    /// How a group's value is read, by its code (0 to 1071).
    enum class ValueRead : std::uint8_t {
        kPoint,
        kReal,
        kPointAlone, ///< a real whose code is a point's (20-39, ...), read alone
        kShort,
        kLong,
        kEntityName,
        kBinary,
        kHandleText, ///< a handle that travels as text (5, 105, 320-329, 1005)
        kText,       ///< strings, and codes of no kind
    };

protected:
    /// A reading filer does not write: eNotApplicable.
    Acad::ErrorStatus writeGroup(const resbuf& item, int precision) override;

private:
    /// A group as read from the file, its value parsed by its kind.
    struct Group {
        int code = 0;
        ValueRead read = ValueRead::kText;
        double xyz[3] = {0.0, 0.0, 0.0}; ///< points and reals (the rest zero)
        std::int64_t integer = 0;        ///< shorts and longs, range checked
        AcDbObjectId id;                 ///< references
        std::string_view raw;            ///< texts as the file has them; handles trimmed
    };
    /// The next group (or the one pushed back) into *m_current. The parse
    /// goes to the other slot, so that a failed read leaves the group read
    /// before it in place, as pushBackItem expects.
    Acad::ErrorStatus readGroup();
    Acad::ErrorStatus fail(const Tag& tag, const char* expected);
    bool isEndOfData(const Tag& tag) const {
        return tag.code == 0 || (m_stopAtXData && tag.code == 1001);
    }

    TagReader& m_reader;
    AcDbDatabase* m_db;
    CodePage m_codePage;
    void note(const Tag& tag, const char* what);

    bool m_stopAtXData = true;
    bool m_quietRange = false;
    std::vector<std::string> m_notes;
    std::string m_text;    ///< the string of the last item
    std::string m_bytes;   ///< the binary data of the last item
    std::string m_scratch; ///< for text()
    Group m_groups[2];
    Group* m_current = &m_groups[0];
    bool m_haveLast = false;
    bool m_pushedBack = false;
    bool m_haveValue = false; ///< readGroupCode answered a group
    std::uint64_t m_largestHandle = 0;
    struct HandleSlot {
        std::uint64_t handle = 0;
        AcDbObjectId id;
    };
    static constexpr std::size_t kHandleCacheSize = 256;
    HandleSlot m_handleCache[kHandleCacheSize];
};

} // namespace cad::dxf
