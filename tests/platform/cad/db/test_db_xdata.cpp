// Extended data: registered application names only, sections replaced per
// application, and the chain filed through both filers.
#include "platform/cad/db/MemoryDwgFiler.h"
#include "platform/cad/db/MemoryDxfFiler.h"
#include "platform/cad/db/XDataBuilder.h"
#include "platform/cad/db/db.h"
#include "tests/platform/cad/db/TestEntity.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

/// The chain as "code=value" texts, for comparing.
std::vector<std::string> describe(const resbuf* rb) {
    std::vector<std::string> out;
    for (; rb != nullptr; rb = rb->rbnext) {
        // snprintf cuts a longer text to fit. After "1000=" there is room for 154 characters, so
        // strings that differ beyond that would compare as equal.
        char buf[160];
        // The switch goes by the kind of value, not by the code, since several codes share one
        // kind: 1040 and 1041 are both reals.
        switch (acutResbufKind(rb->restype)) {
        case ResbufKind::kString:
            std::snprintf(buf, sizeof(buf), "%d=%s", rb->restype, rb->resval.rstring);
            break;
        case ResbufKind::kShort:
            std::snprintf(buf, sizeof(buf), "%d=%d", rb->restype, rb->resval.rint);
            break;
        case ResbufKind::kLong:
            std::snprintf(buf, sizeof(buf), "%d=%d", rb->restype, rb->resval.rlong);
            break;
        case ResbufKind::kReal:
            std::snprintf(buf, sizeof(buf), "%d=%f", rb->restype, rb->resval.rreal);
            break;
        case ResbufKind::kPoint:
            // X and Z are printed and Y is left out, so the point 1, 2, 3 under code 1010 reads
            // "1010=1.000000,3.000000".
            std::snprintf(buf, sizeof(buf), "%d=%f,%f", rb->restype, rb->resval.rpoint[0],
                          rb->resval.rpoint[2]);
            break;
        default:
            // A buffer of another kind still gives an entry with its code, so the list stays as
            // long as the chain.
            std::snprintf(buf, sizeof(buf), "%d=?", rb->restype);
        }
        out.emplace_back(buf);
    }
    return out;
}

// Gives each test its own drawing with one entity and two registered applications. The helpers
// open and close the entity on each call, so what get() returns has been stored in the object
// between two openings.
class XDataTest : public testing::Test {
protected:
    void SetUp() override {
        m_id = appendTestEntity(&m_db);
        ASSERT_EQ(acdbRegApp(&m_db, "QELT_PRG"), Acad::eOk);
        ASSERT_EQ(acdbRegApp(&m_db, "QELT_SIZ"), Acad::eOk);
    }
    // Takes over the chain and releases it whether it was accepted or refused, so a caller can
    // pass acutBuildList() directly. The open is checked with EXPECT because ASSERT cannot be used
    // in a function that returns a value.
    Acad::ErrorStatus set(resbuf* chain) {
        TestEntity* ent = nullptr;
        EXPECT_EQ(acdbOpenObject(ent, m_id, AcDb::kForWrite), Acad::eOk);
        Acad::ErrorStatus es = ent->setXData(chain);
        ent->close();
        acutRelRb(chain);
        return es;
    }
    std::vector<std::string> get(const char* app) {
        TestEntity* ent = nullptr;
        EXPECT_EQ(acdbOpenObject(ent, m_id, AcDb::kForRead), Acad::eOk);
        // xData() returns a chain of the caller's own, which is why it can be read after the
        // entity is closed and has to be released. A null app asks for all the sections; without
        // xdata the chain is null and the list empty.
        resbuf* rb = ent->xData(app);
        ent->close();
        std::vector<std::string> out = describe(rb);
        acutRelRb(rb);
        return out;
    }
    AcDbDatabase m_db;
    AcDbObjectId m_id;
};

using Strings = std::vector<std::string>;

TEST_F(XDataTest, OnlyRegisteredApplicationsAndNothingChangesOnRefusal) {
    EXPECT_EQ(set(acutBuildList(1001, "QELT_PRG", 1000, "P1", 0)), Acad::eOk);
    // The first section is valid by itself, but the second names an unregistered application. The
    // chain is refused as a whole, so "P1" stays and "P2" is not stored.
    EXPECT_EQ(set(acutBuildList(1001, "QELT_PRG", 1000, "P2", 1001, "NOT_REGISTERED", 1070, 1, 0)),
              Acad::eRegappIdNotFound);
    EXPECT_EQ(get("QELT_PRG"), (Strings{"1001=QELT_PRG", "1000=P1"}));
    EXPECT_TRUE(get("NOT_REGISTERED").empty());
    ASSERT_EQ(acdbRegApp(&m_db, "NOT_REGISTERED"), Acad::eOk);
    EXPECT_EQ(acdbRegApp(&m_db, "not_registered"), Acad::eOk) << "already there, any case";
    EXPECT_EQ(set(acutBuildList(1001, "NOT_REGISTERED", 1070, 1, 0)), Acad::eOk);
}

TEST_F(XDataTest, SectionsAreReplacedPerApplicationAndRemovedWhenEmpty) {
    ads_point pt = {1.0, 2.0, 3.0};
    // 70000 does not fit in 16 bits, so it goes under the long code 1071 rather than the short
    // code 1070.
    EXPECT_EQ(set(acutBuildList(1001, "QELT_PRG", 1000, "P1", 1071, 70000, 1001, "QELT_SIZ", 1040,
                                0.5, 1010, pt, 0)),
              Acad::eOk);
    EXPECT_EQ(get(nullptr), (Strings{"1001=QELT_PRG", "1000=P1", "1071=70000", "1001=QELT_SIZ",
                                     "1040=0.500000", "1010=1.000000,3.000000"}));
    // The name is given in lower case, yet the section reads back as "QELT_PRG". Only this
    // application's section is replaced; the three entries of QELT_SIZ stay.
    EXPECT_EQ(set(acutBuildList(1001, "qelt_prg", 1000, "P9", 0)), Acad::eOk);
    EXPECT_EQ(get("QELT_PRG"), (Strings{"1001=QELT_PRG", "1000=P9"}))
        << "names compare without case; the section keeps its place";
    EXPECT_EQ(get("QELT_SIZ").size(), 3u);
    // An application name with nothing after it deletes that section; no bare 1001 entry remains.
    EXPECT_EQ(set(acutBuildList(1001, "QELT_SIZ", 0)), Acad::eOk);
    EXPECT_TRUE(get("QELT_SIZ").empty());
    EXPECT_EQ(get(nullptr), (Strings{"1001=QELT_PRG", "1000=P9"}));
}

TEST_F(XDataTest, MalformedChainsAreRefused) {
    // Three ways to break the form: data before any application name, a code that is not an xdata
    // code, and an empty application name.
    EXPECT_EQ(set(acutBuildList(1000, "no app first", 0)), Acad::eInvalidResBuf);
    EXPECT_EQ(set(acutBuildList(1001, "QELT_PRG", 40, 1.0, 0)), Acad::eInvalidResBuf);
    EXPECT_EQ(set(acutBuildList(1001, "", 0)), Acad::eInvalidResBuf);
    std::string big(300, 'x');
    resbuf* chain = acutBuildList(1001, "QELT_PRG", 0);
    resbuf* tail = chain;
    // Adds 100 strings of 300 bytes one node at a time. Their 30000 bytes of text alone exceed the
    // size limit. The nodes hang on the chain, so set() releases them with it.
    for (int i = 0; i < 100; ++i) {
        tail->rbnext = acutBuildList(1000, big.c_str(), 0);
        tail = tail->rbnext;
    }
    EXPECT_EQ(set(chain), Acad::eXdataSizeExceeded);
    // All four chains were refused, so the entity still has no xdata at all.
    EXPECT_TRUE(get(nullptr).empty());
}

TEST_F(XDataTest, XDataTravelsThroughBothFilers) {
    ASSERT_EQ(
        set(acutBuildList(1001, "QELT_PRG", 1000, "P1", 1070, 7, 1001, "QELT_SIZ", 1041, 2.5, 0)),
        Acad::eOk);
    const Strings expected = get(nullptr);
    TestEntity* ent = nullptr;
    ASSERT_EQ(acdbOpenObject(ent, m_id, AcDb::kForRead), Acad::eOk);
    // The filer is both the target and the source: dwgInFields() below reads back what
    // dwgOutFields() wrote. The DXF filer is used the same way with dxfOut() and dxfIn().
    cad::MemoryDwgFiler dwg(&m_db, AcDb::kCopyFiler);
    ASSERT_EQ(ent->dwgOutFields(&dwg), Acad::eOk);
    cad::MemoryDxfFiler dxf(&m_db);
    ASSERT_EQ(ent->dxfOut(&dxf), Acad::eOk);
    ent->close();
    // 1041 is the code of the last value set above, so no group follows the xdata.
    EXPECT_EQ(dxf.items().back().code, 1041) << "xdata ends the object's DXF groups";

    // This entity and fromDxf are not added to a database, so they live on the stack and need no
    // close().
    TestEntity fromDwg;
    ASSERT_EQ(fromDwg.dwgInFields(&dwg), Acad::eOk);
    resbuf* rb = fromDwg.xData();
    EXPECT_EQ(describe(rb), expected);
    acutRelRb(rb);

    TestEntity fromDxf;
    ASSERT_EQ(fromDxf.dxfIn(&dxf), Acad::eOk);
    rb = fromDxf.xData();
    EXPECT_EQ(describe(rb), expected);
    acutRelRb(rb);
}

} // namespace

TEST_F(XDataTest, TheReadersBuilderKeepsWhatSetXDataKeepsOfTheSameChain) {
    // A file's xdata goes to a new object through XDataBuilder instead of
    // setXData: same status, same xdata, for the usual chain and for each
    // it hands back to setXData.
    ads_point pt = {1.0, 2.0, 3.0};
    const std::string big(300, 'x');
    // The text names the case in failure messages. The chain is read twice, by setXData and by the
    // builder, and is released inside the loop.
    struct Case {
        const char* what;
        resbuf* chain;
    };
    resbuf* tooBig = acutBuildList(1001, "QELT_PRG", 0);
    resbuf* tail = tooBig;
    // 60 strings of 300 bytes make 18000 bytes of text, enough to pass the size limit.
    for (int i = 0; i < 60; ++i) {
        tail->rbnext = acutBuildList(1000, big.c_str(), 0);
        tail = tail->rbnext;
    }
    const Case cases[] = {
        {"every kind",
         acutBuildList(1001, "QELT_PRG", 1000, "P1", 1002, "{", 1040, 0.5, 1070, 7, 1071, 70000,
                       1010, pt, 1002, "}", 1001, "QELT_SIZ", 1041, 2.5, 0)},
        {"the same application twice: the later section replaces the earlier",
         acutBuildList(1001, "QELT_PRG", 1000, "P1", 1001, "qelt_prg", 1000, "P2", 0)},
        {"a section without items is left out",
         acutBuildList(1001, "QELT_SIZ", 1001, "QELT_PRG", 1070, 3, 0)},
        {"an empty later section removes the earlier",
         acutBuildList(1001, "QELT_PRG", 1000, "P1", 1001, "QELT_SIZ", 1070, 1, 1001, "QELT_PRG",
                       0)},
        {"an application alone", acutBuildList(1001, "QELT_PRG", 0)},
        {"no application first", acutBuildList(1000, "no app first", 0)},
        {"an empty application name", acutBuildList(1001, "", 0)},
        {"above the size limit", tooBig},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Two fresh entities per case, so that xdata kept from one chain cannot affect the result
        // of the next.
        const AcDbObjectId bySet = appendTestEntity(&m_db);
        const AcDbObjectId byBuilder = appendTestEntity(&m_db);
        TestEntity* ent = nullptr;
        ASSERT_EQ(acdbOpenObject(ent, bySet, AcDb::kForWrite), Acad::eOk);
        // The expected status is whatever setXData returns, not a value in the table, so the
        // builder is held to setXData's behaviour even if that changes.
        const Acad::ErrorStatus expected = ent->setXData(c.chain);
        ent->close();
        cad::XDataBuilder builder;
        for (const resbuf* rb = c.chain; rb != nullptr; rb = rb->rbnext)
            builder.add(*rb);
        // The chain is released before giveTo(), so the builder cannot depend on the caller's
        // buffers or strings any more.
        acutRelRb(c.chain);
        ASSERT_EQ(acdbOpenObject(ent, byBuilder, AcDb::kForWrite), Acad::eOk);
        EXPECT_EQ(builder.giveTo(*ent), expected);
        ent->close();
        EXPECT_TRUE(builder.empty()) << "given, the builder is ready for the next object";
        // get() reads the entity that m_id names, so m_id is pointed at each of the two in turn.
        // For a refused chain both lists are empty.
        m_id = bySet;
        const Strings kept = get(nullptr);
        m_id = byBuilder;
        EXPECT_EQ(get(nullptr), kept);
    }
}
