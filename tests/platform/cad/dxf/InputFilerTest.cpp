// The input filer's typed readers against its result buffers: the same
// groups read either way give the same values, the same ends and the same
// refusals, and a value asked for in a kind its group does not have is
// refused without touching the destination.
#include "platform/cad/db/AcDbDatabase.h"
#include "platform/cad/dxf/DxfInputFiler.h"
#include "platform/cad/dxf/TagReader.h"
#include "platform/cad/ge/AcGePoint2d.h"
#include "platform/cad/ge/AcGePoint3d.h"
#include "platform/cad/ge/AcGeVector3d.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <ostream>
#include <string>
#include <string_view>

using namespace cad::dxf;

namespace {

/// A filer that has only readItem and its kin, as a plug-in's filer would:
/// its typed readers are the defaults, which read through readItem.
class ResbufOnlyFiler : public AcDbDxfFiler {
public:
    // The wrapper keeps only a reference, so the inner filer must outlive it, and both share one
    // reading position: a group read or pushed back through the wrapper is read or pushed back in
    // the inner filer.
    explicit ResbufOnlyFiler(DxfInputFiler& inner) : m_inner(inner) {}
    AcDb::FilerType filerType() const override { return m_inner.filerType(); }
    AcDbDatabase* database() const override { return m_inner.database(); }
    Acad::ErrorStatus readItem(resbuf* item) override { return m_inner.readItem(item); }
    void pushBackItem() override { m_inner.pushBackItem(); }
    Adesk::Boolean atEOF() override { return m_inner.atEOF(); }
    Adesk::Boolean atEndOfObject() override { return m_inner.atEndOfObject(); }

protected:
    // These tests only read, so every group offered for writing gets the same eNotApplicable.
    Acad::ErrorStatus writeGroup(const resbuf&, int) override { return Acad::eNotApplicable; }

private:
    DxfInputFiler& m_inner;
};

// Seventeen significant digits tell any two doubles apart, and the longest such text has 24
// characters, which fits the buffer. The table is best kept to reals that are exact in binary:
// 0.25 prints as "0.25", but 0.1 would print as 0.10000000000000001.
std::string number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.17g", value);
    return text;
}

/// Every value reader on the group read last, in one line: what each one
/// gave, or "-" where it refused.
std::string valuesOf(AcDbDxfFiler& filer) {
    // All nine readers run one after the other on the same group, so taking a value must neither
    // consume the group nor move on to the next. The order of the calls is the order of the names
    // in kNone and in the table's texts.
    std::string out;
    // A refused value shows as "-" whatever its variable holds, so the start values below never
    // reach the output of a correct refusal.
    const auto add = [&](const char* name, Acad::ErrorStatus es, const std::string& value) {
        out += std::string(" ") + name + "=" + (es == Acad::eOk ? value : "-");
    };
    double real = -1.0;
    Acad::ErrorStatus es = filer.readDouble(real);
    add("real", es, number(real));
    AcGePoint3d p3(-1, -1, -1);
    es = filer.readPoint3d(p3);
    add("p3", es, number(p3.x) + "," + number(p3.y) + "," + number(p3.z));
    AcGePoint2d p2(-1, -1);
    es = filer.readPoint2d(p2);
    add("p2", es, number(p2.x) + "," + number(p2.y));
    AcGeVector3d v(-1, -1, -1);
    es = filer.readVector3d(v);
    add("v", es, number(v.x) + "," + number(v.y) + "," + number(v.z));
    Adesk::Int16 i16 = -1;
    es = filer.readInt16(i16);
    add("i16", es, std::to_string(i16));
    Adesk::Int32 i32 = -1;
    es = filer.readInt32(i32);
    add("i32", es, std::to_string(i32));
    std::string text = "untouched";
    es = filer.readString(text);
    add("text", es, "\"" + text + "\"");
    AcDbObjectId id;
    es = filer.readObjectId(id);
    // A null reference gets a word of its own: group 340 with "0" gives "null", while group 330
    // with "1A" gives the handle in decimal, 26.
    add("id", es, id.isNull() ? "null" : std::to_string(id.handle().value()));
    // The start value differs from zero, so the "handle=0" expected of a blank group 5 can only
    // come from the reader having stored it.
    AcDbHandle handle(99);
    es = filer.readHandle(handle);
    add("handle", es, std::to_string(handle.value()));
    return out;
}

// Only the two expected ways of stopping have words; any other status appears as its number and so
// shows up in the failed comparison.
std::string statusName(Acad::ErrorStatus es) {
    switch (es) {
    case Acad::eEndOfObject:
        return "end of object";
    case Acad::eBadDxfSequence:
        return "bad sequence";
    default:
        return "status " + std::to_string(static_cast<int>(es));
    }
}

/// Reads groups with readGroupCode until it stops: each group's code and
/// values, then why it stopped, the reader's message and the notes.
std::string readAll(AcDbDxfFiler& filer, DxfInputFiler& inner, TagReader& reader) {
    std::string out;
    // The bound keeps a filer that never reports an end from hanging the test. The longest table
    // entry gives four groups, so 20 is ample.
    for (int guard = 0; guard < 20; ++guard) {
        int code = -1;
        const Acad::ErrorStatus es = filer.readGroupCode(code);
        if (es != Acad::eOk) {
            out += statusName(es);
            // Nothing to take once no group was read.
            out += valuesOf(filer) + "\n";
            break;
        }
        out += std::to_string(code) + ":" + valuesOf(filer) + "\n";
    }
    // The failure text is kept by the tag reader and the notes about dropped groups by the inner
    // filer, which is why both are passed beside the filer being read. A group dropped with a note
    // does not stop the loop, a failure does.
    if (reader.failed()) {
        out += reader.error().text() + "\n";
    }
    for (const std::string& note : inner.takeNotes()) {
        out += note + "\n";
    }
    return out;
}

struct GroupCase {
    const char* name;
    // A view carries its length, so a text may hold a zero byte. Such a case has to pass the
    // length explicitly, because a view made from a plain literal ends at the first zero.
    std::string_view groups; ///< one object's groups, followed by a 0 group
    const char* read;        ///< what readAll makes of them
};

// GoogleTest finds this overload by the argument's type and prints the case's name in its messages
// instead of the raw structure.
void PrintTo(const GroupCase& c, std::ostream* out) {
    *out << c.name;
}

// This is exactly what valuesOf gives when all nine readers refuse. The leading blank belongs to
// it, since each entry starts with one; "end of objectNONE" therefore becomes "end of object
// real=- ...".
const char* const kNone = " real=- p3=- p2=- v=- i16=- i32=- text=- id=- handle=-";

class TypedReaders : public testing::TestWithParam<GroupCase> {};

TEST_P(TypedReaders, GiveWhatTheResultBufferGivesAndRefuseOtherKinds) {
    const GroupCase& c = GetParam();
    std::string expected = c.read;
    // Each round replaces one placeholder and searches again from the start. The loop ends because
    // kNone does not itself contain "NONE".
    for (std::size_t at; (at = expected.find("NONE")) != std::string::npos;) {
        expected.replace(at, 4, kNone);
    }
    // References are made as forward references, as while a file is read.
    for (const bool throughResbufs : {false, true}) {
        SCOPED_TRACE(throughResbufs ? "through readItem" : "typed");
        // Database, reader and filers are built anew for each pass, as the first pass uses up the
        // groups and takes the notes.
        AcDbDatabase db(false);
        TagReader reader(c.groups);
        DxfInputFiler inner(reader, db);
        // fromName hands its result back through the second argument, so the variable needs some
        // value first. The ANSI page matters to the text case, where the byte D8 must come out as
        // the two UTF-8 bytes C3 98.
        CodePage ansi = CodePage::utf8();
        ASSERT_TRUE(CodePage::fromName("ANSI_1252", ansi));
        inner.setCodePage(ansi);
        ResbufOnlyFiler outer(inner);
        // Both arms of the conditional need a common type. Casting one to the base is enough, as
        // the other then converts to it.
        AcDbDxfFiler& filer = throughResbufs ? static_cast<AcDbDxfFiler&>(outer) : inner;
        EXPECT_EQ(readAll(filer, inner, reader), expected);
    }
}

const GroupCase kGroupCases[] = {
    {"PointWithItsThreeGroups", " 10\n1.5\n 20\n-2\n 30\n0.25\n  0\nX\n",
     "10: real=1.5 p3=1.5,-2,0.25 p2=1.5,-2 v=1.5,-2,0.25 i16=- i32=- text=- id=- handle=-\n"
     "end of objectNONE\n"},
    {"PointWithoutItsZ", " 11\n3\n 21\n4\n 40\n7\n  0\nX\n",
     "11: real=3 p3=3,4,0 p2=3,4 v=3,4,0 i16=- i32=- text=- id=- handle=-\n"
     "40: real=7 p3=- p2=- v=- i16=- i32=- text=- id=- handle=-\nend of objectNONE\n"},
    {"YBeforeXIsARealAlone", " 20\n4\n 10\n3\n  0\nX\n",
     "20: real=4 p3=4,0,0 p2=4,0 v=4,0,0 i16=- i32=- text=- id=- handle=-\n"
     "10: real=3 p3=3,0,0 p2=3,0 v=3,0,0 i16=- i32=- text=- id=- handle=-\nend of objectNONE\n"},
    {"ThicknessIsARealOfAPointCode", " 39\n0.5\n  0\nX\n",
     "39: real=0.5 p3=0.5,0,0 p2=0.5,0 v=0.5,0,0 i16=- i32=- text=- id=- handle=-\n"
     "end of objectNONE\n"},
    {"ShortsAndLongs", " 70\n65535\n 62\n-3\n 90\n100000\n1071\n-7\n  0\nX\n",
     "70: real=- p3=- p2=- v=- i16=-1 i32=-1 text=- id=- handle=-\n"
     "62: real=- p3=- p2=- v=- i16=-3 i32=-3 text=- id=- handle=-\n"
     "90: real=- p3=- p2=- v=- i16=-31072 i32=100000 text=- id=- handle=-\n"
     "1071: real=- p3=- p2=- v=- i16=-7 i32=-7 text=- id=- handle=-\nend of objectNONE\n"},
    {"AnIntegerOutOfRangeIsDropped", " 70\n65540\n 40\n2\n  0\nX\n",
     "40: real=2 p3=- p2=- v=- i16=- i32=- text=- id=- handle=-\nend of objectNONE\n"
     "line 1: the value \"65540\" of group 70 is out of the range of a 16-bit integer; the "
     "group was dropped\n"},
    {"TextsInTheCodePage",
     "  1\nNote \xD8"
     "12 ^J\\U+00B1 x\n  7\nSTANDARD\n999\n\n  0\nX\n",
     "1: real=- p3=- p2=- v=- i16=- i32=- text=\"Note \xC3\x98"
     "12 \n\xC2\xB1 x\" id=- "
     "handle=-\n"
     "7: real=- p3=- p2=- v=- i16=- i32=- text=\"STANDARD\" id=- handle=-\n"
     "999: real=- p3=- p2=- v=- i16=- i32=- text=\"\" id=- handle=-\nend of objectNONE\n"},
    {"ATextEndsAtAZeroByte", std::string_view("  1\nab\0cd\n  0\nX\n", 15),
     "1: real=- p3=- p2=- v=- i16=- i32=- text=\"ab\" id=- handle=-\nend of objectNONE\n"},
    {"HandlesAsText", "  5\n1A\n  5\n  \n1005\nff\n  0\nX\n",
     "5: real=- p3=- p2=- v=- i16=- i32=- text=\"1A\" id=- handle=26\n"
     "5: real=- p3=- p2=- v=- i16=- i32=- text=\"\" id=- handle=0\n"
     "1005: real=- p3=- p2=- v=- i16=- i32=- text=\"ff\" id=- handle=255\n"
     "end of objectNONE\n"},
    {"References", "330\n1A\n340\n0\n360\nLibreCAD\n341\n\n  0\nX\n",
     "330: real=- p3=- p2=- v=- i16=- i32=- text=- id=26 handle=-\n"
     "340: real=- p3=- p2=- v=- i16=- i32=- text=- id=null handle=-\nend of objectNONE\n"
     "line 5: the value \"LibreCAD\" of group 360 is not a handle; the group was dropped\n"},
    {"ARealThatIsNoNumberStopsTheReader", " 40\n2.5\n 41\nabc\n 42\n1\n  0\nX\n",
     "40: real=2.5 p3=- p2=- v=- i16=- i32=- text=- id=- handle=-\nbad sequenceNONE\n"
     "line 3: expected a real number for group 41, found \"abc\"\n"},
    {"AWrongZStopsTheReader", " 10\n1\n 20\n2\n 30\nz\n  0\nX\n",
     "bad sequenceNONE\nline 5: expected a real number for group 30, found \"z\"\n"},
    {"AnIntegerThatIsAReal", " 70\n1.0\n  0\nX\n",
     "bad sequenceNONE\nline 1: expected a 16-bit integer for group 70, found \"1.0\"\n"},
    {"ABadOwnHandle", "  5\nXYZ\n  0\nX\n",
     "bad sequenceNONE\nline 1: expected a handle (hexadecimal) for group 5, found \"XYZ\"\n"},
    {"TheDataEndsWithoutA0", " 40\n1\n",
     "40: real=1 p3=- p2=- v=- i16=- i32=- text=- id=- "
     "handle=-\nend of objectNONE\n"},
    {"ExtendedDataEndsTheFields", " 40\n1\n1001\nAPP\n  0\nX\n",
     "40: real=1 p3=- p2=- v=- i16=- i32=- text=- id=- handle=-\nend of objectNONE\n"},
};

// The name becomes part of the test's name, so each entry needs a unique one made of letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Groups, TypedReaders, testing::ValuesIn(kGroupCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TypedReaders, APushedBackGroupIsReadAgainByEitherWayWithItsPoint) {
    AcDbDatabase db(false);
    TagReader reader(" 10\n1\n 20\n2\n 30\n3\n  1\nabc\n  0\nX\n");
    DxfInputFiler filer(reader, db);
    int code = 0;
    ASSERT_EQ(filer.readGroupCode(code), Acad::eOk);
    AcGePoint3d p;
    ASSERT_EQ(filer.readPoint3d(p), Acad::eOk);
    // Pushing back returns the whole point and not just its last coordinate: the buffer read next
    // has code 10 and still holds the Z of 3.
    filer.pushBackItem();
    resbuf rb{};
    ASSERT_EQ(filer.readItem(&rb), Acad::eOk);
    EXPECT_EQ(rb.restype, 10);
    EXPECT_EQ(rb.resval.rpoint[2], 3.0);
    // A value is taken only from the group readGroupCode answered.
    EXPECT_EQ(filer.readPoint3d(p), Acad::eInvalidResBuf);
    filer.pushBackItem();
    ASSERT_EQ(filer.readGroupCode(code), Acad::eOk);
    EXPECT_EQ(code, 10);
    // The point is cleared first, so the values left by the earlier read cannot satisfy the
    // comparison below.
    p = AcGePoint3d();
    ASSERT_EQ(filer.readPoint3d(p), Acad::eOk);
    EXPECT_EQ(p, AcGePoint3d(1, 2, 3));
    ASSERT_EQ(filer.readGroupCode(code), Acad::eOk);
    EXPECT_EQ(code, 1);
    filer.pushBackItem();
    ASSERT_EQ(filer.readItem(&rb), Acad::eOk);
    EXPECT_STREQ(rb.resval.rstring, "abc");
    EXPECT_EQ(filer.readGroupCode(code), Acad::eEndOfObject);
}

TEST(TypedReaders, SubclassMarkersAreMatchedWholeEitherWay) {
    struct Marker {
        std::string_view groups;
        bool matches;
        int next; ///< the code read after the question; -1: the object's end
    };
    using namespace std::string_view_literals;
    // The decoded text must equal the class name in full, blanks included, and the code must be
    // 100. "\U+004C" is the letter L, so the escaped marker matches as well. The sv suffix keeps
    // the bytes after a zero in the text.
    const Marker markers[] = {
        {"100\nAcDbLine\n", true, 40},
        {"100\nAcDbLin\n", false, 100},
        {"100\nAcDbLineX\n", false, 100},
        {"100\nAcDbLine \n", false, 100},
        {"100\nAcDb\\U+004Cine\n", true, 40},
        // A result buffer's text ends at a zero byte.
        {"100\nAcDbLine\0X\n"sv, true, 40},
        {"100\nAcDbLi\0ne\n"sv, false, 100},
        {"  1\nAcDbLine\n", false, 1},
        {"  0\nLINE\n", false, -1},
    };
    for (const Marker& m : markers) {
        for (const bool throughResbufs : {false, true}) {
            SCOPED_TRACE(std::string(m.groups) + (throughResbufs ? " through readItem" : ""));
            AcDbDatabase db(false);
            // The added group 40 is what follows once a marker is consumed, and the 0 group closes
            // the object. In the case that starts with a 0 group the object has ended before 40 is
            // reached.
            const std::string text = std::string(m.groups) + " 40\n1\n  0\nX\n";
            TagReader reader(text);
            DxfInputFiler inner(reader, db);
            ResbufOnlyFiler outer(inner);
            AcDbDxfFiler& filer = throughResbufs ? static_cast<AcDbDxfFiler&>(outer) : inner;
            EXPECT_EQ(static_cast<bool>(filer.atSubclassData("AcDbLine")), m.matches);
            // Consumed when it matches, left to read when it does not.
            int code = -1;
            // The code starts at -1, the table's sign for the object's end, so the last check also
            // holds when reading stops without storing a code.
            const Acad::ErrorStatus es = filer.readGroupCode(code);
            EXPECT_EQ(es, m.next < 0 ? Acad::eEndOfObject : Acad::eOk);
            EXPECT_EQ(code, m.next);
        }
    }
}

} // namespace
