// The native file's filer: the bytes a real takes in each of its forms
// (files written before must read, and a drawing saved again must give the
// same bytes), and xdata of every kind through the native file and the
// in-process filers.
#include "platform/cad/db/persist/FileDwgFiler.h"

#include "platform/cad/db/FiledItem.h"
#include "platform/cad/db/db.h"
#include "platform/cad/db/entities/entities.h"
#include "platform/cad/ge/AcGePoint3d.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

using testing_support::TempDir;

namespace {

using Bytes = std::vector<std::uint8_t>;

// Compares the filer's output with bytes assembled by hand, then gives that output to a second
// filer and compares the values again. One table of reals drives both the scalar and the point
// test, so a row added there is tried in both. The expected payloads are the host's own in-memory
// bytes of a float or double, copied here. The xdata test goes another way: one list is attached
// to a text and compared with what a clone holds, then with what a saved and reloaded drawing
// holds.
Bytes bytesOf(const void* p, std::size_t n) {
    const auto* b = static_cast<const std::uint8_t*>(p);
    return Bytes(b, b + n);
}

Bytes doubleBytes(double v) {
    return bytesOf(&v, 8);
}

Bytes floatBytes(float v) {
    return bytesOf(&v, 4);
}

// A quiet NaN with 0x1234 in its lowest mantissa bits. A trip through float would drop those bits,
// so the payload shows whether the double was kept whole; memcpy sets the pattern without any
// conversion.
double nanWithPayload() {
    const std::uint64_t bits = 0x7FF8'0000'0000'1234ULL;
    double v;
    std::memcpy(&v, &bits, 8);
    return v;
}

struct RealCase {
    const char* name;
    double value;
    unsigned form; ///< 0 zero, 1 one, 2 float, 3 double
    // Empty for forms 0 and 1, whose value the form alone tells; four bytes for form 2, eight for
    // form 3.
    Bytes payload;
};

// The rows sit at the borders between forms. Negative zero compares equal to 0.0 but must take the
// float form, or its sign is lost. 0.5 survives a trip through float, 0.1 does not and needs the
// double. Infinity would survive it too, yet is expected as a double.
std::vector<RealCase> realCases() {
    const float tinyFloat = std::numeric_limits<float>::denorm_min();
    return {
        {"zero", 0.0, 0, {}},
        {"one", 1.0, 1, {}},
        {"negative zero", -0.0, 2, floatBytes(-0.0f)},
        {"minus one", -1.0, 2, floatBytes(-1.0f)},
        {"a half", 0.5, 2, floatBytes(0.5f)},
        {"largest float", FLT_MAX, 2, floatBytes(FLT_MAX)},
        {"smallest float", static_cast<double>(tinyFloat), 2, floatBytes(tinyFloat)},
        {"a tenth", 0.1, 3, doubleBytes(0.1)},
        {"beyond float", 1e300, 3, doubleBytes(1e300)},
        {"smallest double", std::numeric_limits<double>::denorm_min(), 3,
         doubleBytes(std::numeric_limits<double>::denorm_min())},
        {"infinity", std::numeric_limits<double>::infinity(), 3,
         doubleBytes(std::numeric_limits<double>::infinity())},
        {"NaN", nanWithPayload(), 3, doubleBytes(nanWithPayload())},
    };
}

// The type fills the low five bits and the form the two above them, so form 3 adds 0x60. A type of
// 32 or more would run into the form.
std::uint8_t tagOf(cad::DwgItemType type, unsigned form) {
    return static_cast<std::uint8_t>(static_cast<unsigned>(type) | (form << 5));
}

Bytes written(const cad::persist::FileDwgFiler& filer) {
    return Bytes(filer.data(), filer.data() + filer.size());
}

TEST(FileDwgFilerTest, EachRealIsWrittenInItsFormAndReadBackBitForBit) {
    AcDbDatabase db(false);
    for (const RealCase& c : realCases()) {
        SCOPED_TRACE(c.name);
        cad::persist::FileDwgFiler out(&db, nullptr, 0);
        ASSERT_EQ(out.writeDouble(c.value), Acad::eOk);
        Bytes expected{tagOf(cad::DwgItemType::kDouble, c.form)};
        expected.insert(expected.end(), c.payload.begin(), c.payload.end());
        EXPECT_EQ(written(out), expected);

        const std::vector<AcDbObjectId> ids;
        cad::persist::FileDwgFiler in(&db, &ids);
        in.setInput(out.data(), out.data() + out.size());
        // No row holds 42.0, so a read that reports success without storing a value is caught.
        double back = 42.0;
        ASSERT_EQ(in.readDouble(&back), Acad::eOk);
        // Compared as bytes because == would reject a NaN that came back intact and accept 0.0 in
        // place of -0.0.
        EXPECT_EQ(doubleBytes(back), doubleBytes(c.value));
        EXPECT_EQ(in.inputPosition(), in.inputEnd());
    }
}

TEST(FileDwgFilerTest, APointNamesTheFormOfEachCoordinateAndReadsBack) {
    AcDbDatabase db(false);
    const std::vector<RealCase> cases = realCases();
    // Every form in every place: three cases at a time, turning.
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const RealCase& x = cases[i];
        // With twelve rows, the offsets 5 and 9 give each coordinate every row once. At i = 0 the
        // point is zero, largest float, smallest double.
        const RealCase& y = cases[(i + 5) % cases.size()];
        const RealCase& z = cases[(i + 9) % cases.size()];
        SCOPED_TRACE(std::string(x.name) + ", " + y.name + ", " + z.name);
        cad::persist::FileDwgFiler out(&db, nullptr, 0);
        const AcGePoint3d point(x.value, y.value, z.value);
        ASSERT_EQ(out.writePoint3d(point), Acad::eOk);
        // A point's tag keeps its form bits at 0, and a second byte holds two bits per coordinate,
        // x lowest. For forms 0, 2 and 3 that byte is 0 | 8 | 48 = 0x38, followed by 0 + 4 + 8
        // payload bytes.
        Bytes expected{tagOf(cad::DwgItemType::kPoint3d, 0),
                       static_cast<std::uint8_t>(x.form | y.form << 2 | z.form << 4)};
        for (const RealCase* c : {&x, &y, &z})
            expected.insert(expected.end(), c->payload.begin(), c->payload.end());
        EXPECT_EQ(written(out), expected);

        const std::vector<AcDbObjectId> ids;
        cad::persist::FileDwgFiler in(&db, &ids);
        in.setInput(out.data(), out.data() + out.size());
        AcGePoint3d back;
        ASSERT_EQ(in.readPoint3d(&back), Acad::eOk);
        EXPECT_EQ(doubleBytes(back.x), doubleBytes(point.x));
        EXPECT_EQ(doubleBytes(back.y), doubleBytes(point.y));
        EXPECT_EQ(doubleBytes(back.z), doubleBytes(point.z));
    }
}

/// Xdata with an item of every kind xdata holds.
resbuf* everyKindOfXData() {
    // The temporary vector lives until the end of this statement, so its pointer is good just for
    // the call. 70000 does not fit in 16 bits, which shows a long filed as a short.
    resbuf* list = acutBuildList(1001, "QELT_PRG", 1000, "P-17", 1002, "{", 1003, "0", 1005, "1F",
                                 1010, std::vector<double>{1.5, -2.0, 0.1}.data(), 1040, 0.1, 1041,
                                 1e300, 1070, -3, 1071, 70000, 1002, "}", 0);
    // A binary chunk with a zero byte inside, after the application name.
    resbuf* binary = acutNewRb(1004);
    // Code that took the chunk for a C string would stop after its first byte.
    static const char kChunk[] = {'\x01', '\x00', '\x7F', '\xFF'};
    binary->resval.rbinary.clen = sizeof kChunk;
    binary->resval.rbinary.buf = new char[sizeof kChunk];
    std::memcpy(binary->resval.rbinary.buf, kChunk, sizeof kChunk);
    // The new node takes over the rest of the list before the head points to it; the other way
    // round the rest would be lost. The application name stays first.
    binary->rbnext = list->rbnext;
    list->rbnext = binary;
    return list;
}

// Walks both lists in step. The types must match before a value is read, since the type decides
// which member of resval is valid. A failed ASSERT leaves this function but not the calling test.
void expectSameXData(const resbuf* a, const resbuf* b) {
    for (; a != nullptr && b != nullptr; a = a->rbnext, b = b->rbnext) {
        ASSERT_EQ(a->restype, b->restype);
        switch (acutResbufKind(a->restype)) {
        case ResbufKind::kString:
            EXPECT_STREQ(a->resval.rstring, b->resval.rstring) << a->restype;
            break;
        case ResbufKind::kBinary:
            // Equal lengths are required first, or memcmp could read past the shorter buffer.
            ASSERT_EQ(a->resval.rbinary.clen, b->resval.rbinary.clen);
            EXPECT_EQ(std::memcmp(a->resval.rbinary.buf, b->resval.rbinary.buf,
                                  static_cast<std::size_t>(a->resval.rbinary.clen)),
                      0);
            break;
        case ResbufKind::kPoint:
            for (int k = 0; k < 3; ++k)
                EXPECT_EQ(a->resval.rpoint[k], b->resval.rpoint[k]) << a->restype;
            break;
        case ResbufKind::kReal:
            EXPECT_EQ(a->resval.rreal, b->resval.rreal) << a->restype;
            break;
        case ResbufKind::kShort:
            EXPECT_EQ(a->resval.rint, b->resval.rint) << a->restype;
            break;
        case ResbufKind::kLong:
            EXPECT_EQ(a->resval.rlong, b->resval.rlong) << a->restype;
            break;
        default:
            break;
        }
    }
    // The loop stops at the end of the shorter list, so a missing or extra item shows up here as a
    // pointer that is not null.
    EXPECT_EQ(a, nullptr);
    EXPECT_EQ(b, nullptr);
}

TEST(FileDwgFilerTest, XDataOfEveryKindComesBackFromTheFileAndFromACopy) {
    TempDir dir;
    const auto path = dir.path() / "xdata.dwg";
    // Kept until the end of the test, because it is compared both with the clone and with the
    // reloaded text.
    resbuf* expected = everyKindOfXData();
    {
        AcDbDatabase db;
        AcDbRegAppTable* apps = nullptr;
        ASSERT_EQ(db.getSymbolTable(apps, AcDb::kForWrite), Acad::eOk);
        auto* app = new AcDbRegAppTableRecord();
        EXPECT_EQ(app->setName("QELT_PRG"), Acad::eOk);
        EXPECT_EQ(apps->add(app), Acad::eOk);
        app->close();
        apps->close();
        AcDbBlockTableRecord* model = nullptr;
        ASSERT_EQ(acdbOpenObject(model, db.modelSpaceId(), AcDb::kForWrite), Acad::eOk);
        auto* text = new AcDbText(AcGePoint3d(1, 2, 0), "X");
        EXPECT_EQ(model->appendAcDbEntity(text), Acad::eOk);
        model->close();
        ASSERT_EQ(text->setXData(expected), Acad::eOk);
        // A copy goes through the in-process filer.
        std::unique_ptr<AcDbObject> copy(static_cast<AcDbObject*>(text->clone()));
        text->close();
        ASSERT_NE(copy, nullptr);
        resbuf* copied = copy->xData("QELT_PRG");
        expectSameXData(expected, copied);
        acutRelRb(copied);
        ASSERT_EQ(db.saveAs(path.c_str()), Acad::eOk) << db.lastFileError();
    }
    AcDbDatabase db(false);
    ASSERT_EQ(db.readDwgFile(path.c_str()), Acad::eOk) << db.lastFileError();
    AcDbBlockTableRecord* model = nullptr;
    ASSERT_EQ(acdbOpenObject(model, db.modelSpaceId(), AcDb::kForRead), Acad::eOk);
    AcDbBlockTableRecordIterator* it = nullptr;
    ASSERT_EQ(model->newIterator(it), Acad::eOk);
    AcDbEntity* entity = nullptr;
    // The text is the one entity appended to model space, so the iterator's first position is the
    // one wanted.
    ASSERT_EQ(it->getEntity(entity, AcDb::kForRead), Acad::eOk);
    resbuf* read = entity->xData("QELT_PRG");
    expectSameXData(expected, read);
    acutRelRb(read);
    entity->close();
    delete it;
    model->close();
    acutRelRb(expected);
}

} // namespace
