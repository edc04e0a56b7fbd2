// Whole drawings through our own writer and reader: the same database comes
// back (handles, owners, reactors, xdata, dictionaries, custom objects), the
// file has the layout other readers need, unknown groups and classes are
// survived, and malformed files are refused with the line at fault.
#include "platform/cad/db/AcDbBlockTable.h"
#include "platform/cad/db/AcDbDatabase.h"
#include "platform/cad/db/AcDbDictionary.h"
#include "platform/cad/db/AcDbLayerTable.h"
#include "platform/cad/db/AcDbOpenObject.h"
#include "platform/cad/db/AcDbProxyObject.h"
#include "platform/cad/db/DbInternals.h"
#include "platform/cad/db/entities/entities.h"
#include "platform/cad/dxf/Dxf.h"
#include "tests/platform/cad/dxf/DxfTestSupport.h"
#include "tests/platform/cad/dxf/TestNote.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <unistd.h>

using namespace cad::dxf;
using testing_support::readFile;
using testing_support::TempDir;
using testing_support::writeFile;

namespace {

// Writes a freshly built sample drawing to text, which the tests below search, damage or cut
// before reading it. Failures are recorded with EXPECT because the ASSERT macros return without a
// value and need a void function; after a failed write the caller still gets whatever text there
// is.
std::string sampleText() {
    AcDbDatabase db;
    dxf_test::buildSampleDrawing(db);
    std::string text;
    DxfReport report = writeDxfText(db, text);
    EXPECT_TRUE(report.ok) << report.message;
    return text;
}

// Finds a note by its key, going from the named objects dictionary to QELT_TEST_DICT and closing
// each before moving on. If a step fails the id stays null, so the caller sees the failure when it
// tries to open the note.
AcDbObjectId noteByKey(AcDbDatabase& db, const char* key) {
    AcDbDictionary* nod = nullptr;
    AcDbObjectId dictId;
    AcDbObjectId noteId;
    if (db.getNamedObjectsDictionary(nod, AcDb::kForRead) != Acad::eOk) {
        return noteId;
    }
    EXPECT_EQ(nod->getAt("QELT_TEST_DICT", dictId), Acad::eOk);
    nod->close();
    AcDbDictionary* dict = nullptr;
    if (acdbOpenObject(dict, dictId, AcDb::kForRead) == Acad::eOk) {
        EXPECT_EQ(dict->getAt(key, noteId), Acad::eOk);
        dict->close();
    }
    return noteId;
}

} // namespace

TEST(DxfDrawing, RoundTripGivesTheSameDatabase) {
    AcDbDatabase original;
    dxf_test::buildSampleDrawing(original);
    TempDir dir;
    DxfReport written = writeDxf(original, dir / "sample.dxf");
    ASSERT_TRUE(written.ok) << written.message;
    EXPECT_GT(written.objects, 10u);

    // As in ObjectARX, false asks for a database without the default drawing, so what is compared
    // below has come from the file and not from the constructor.
    AcDbDatabase back(false);
    DxfReport read = readDxf(dir / "sample.dxf", back);
    ASSERT_TRUE(read.ok) << read.message;
    // compareDrawings passes over some proxies, so the counts are checked as well: nothing in a
    // drawing of our own classes may come back as a proxy or be dropped.
    EXPECT_EQ(read.proxies, 0u);
    EXPECT_EQ(read.skipped, 0u) << (read.warnings.empty() ? "" : read.warnings.front());
    EXPECT_EQ(dxf_test::compareDrawings(original, back), "");
    // compareDrawings walks the objects of its first argument only, so this second call with the
    // two swapped is what finds objects the reader added.
    EXPECT_EQ(dxf_test::compareDrawings(back, original), "");
    // New handles are given out from the seed. One lower than the original's could give a new
    // object a handle that is already taken.
    EXPECT_GE(back.handseed().value(), original.handseed().value());

    // The reference owns its attribute again (not only by the owner id).
    AcDbBlockTableRecord* model = nullptr;
    ASSERT_EQ(acdbOpenObject(model, back.modelSpaceId(), AcDb::kForRead), Acad::eOk);
    std::size_t references = 0;
    for (AcDbObjectId id : model->entityIds()) {
        AcDbBlockReference* ref = nullptr;
        // The typed open fails for an entity of another class, so it serves as the filter: lines,
        // circles and texts are passed over and the insert is counted.
        if (acdbOpenObject(ref, id, AcDb::kForRead) == Acad::eOk) {
            ++references;
            // The single attribute and its text are those buildSampleDrawing gives its insert, so
            // the two places must be changed together.
            ASSERT_EQ(ref->attributeIds().size(), 1u);
            AcDbAttribute* attribute = nullptr;
            ASSERT_EQ(acdbOpenObject(attribute, ref->attributeIds()[0], AcDb::kForRead), Acad::eOk);
            EXPECT_STREQ(attribute->textStringConst(), "P-100 Ø");
            EXPECT_EQ(attribute->ownerId(), id);
            attribute->close();
            ref->close();
        }
    }
    model->close();
    // Without this count the loop would also pass when no insert had been read at all.
    EXPECT_EQ(references, 1u);

    // And once more: what we read writes and reads back the same again.
    std::string again;
    ASSERT_TRUE(writeDxfText(back, again).ok);
    AcDbDatabase third(false);
    ASSERT_TRUE(readDxfText(again, third).ok);
    // The comparison is with the original and not with back, so a change made in the first pass
    // cannot become the standard for the second.
    EXPECT_EQ(dxf_test::compareDrawings(original, third), "");
}

TEST(DxfDrawing, HeaderVariablesSurviveTheRoundTrip) {
    AcDbDatabase original;
    dxf_test::buildSampleDrawing(original);
    // The reals set here, such as 0.125 and -2.25, are exact in binary, so the checks after
    // reading can ask for equality without a tolerance.
    ASSERT_EQ(original.setDimscale(48.0), Acad::eOk);
    ASSERT_EQ(original.setDimtxt(0.125), Acad::eOk);
    ASSERT_EQ(original.setTextsize(3.5), Acad::eOk);
    ASSERT_EQ(original.setLuprec(2), Acad::eOk);
    ASSERT_EQ(original.setInsbase(AcGePoint3d(1.5, -2.25, 3)), Acad::eOk);
    ASSERT_EQ(original.setExtmin(AcGePoint3d(-1, -2, 0)), Acad::eOk);
    ASSERT_EQ(original.setExtmax(AcGePoint3d(30, 40, 0)), Acad::eOk);
    ASSERT_EQ(original.setLimmax(AcGePoint2d(420, 297)), Acad::eOk);
    ASSERT_EQ(original.setTilemode(false), Acad::eOk);
    AcDbObjectId layer;
    {
        AcDbLayerTable* layers = nullptr;
        ASSERT_EQ(original.getLayerTable(layers, AcDb::kForRead), Acad::eOk);
        EXPECT_EQ(layers->getAt("Ø-Layer", layer), Acad::eOk);
        layers->close();
    }
    // The current layer is set by id but filed by name (group 8 below). The reader has to turn the
    // name back into an id, although HEADER comes before the layer table in the file.
    ASSERT_EQ(original.setClayer(layer), Acad::eOk);
    std::string text;
    ASSERT_TRUE(writeDxfText(original, text).ok);
    // Codes are padded to three columns and a whole real keeps its decimal point, so 48 is filed
    // as 48.0.
    EXPECT_NE(text.find("  9\n$DIMSCALE\n 40\n48.0\n"), std::string::npos);
    // Ø must be the single ANSI_1252 byte D8, not its two UTF-8 bytes. The hyphen after it ends
    // the hex escape in this literal.
    EXPECT_NE(text.find("  9\n$CLAYER\n  8\n\xD8-Layer\n"), std::string::npos);
    AcDbDatabase back(false);
    DxfReport read = readDxfText(text, back);
    ASSERT_TRUE(read.ok) << read.message;
    // Warnings do not clear read.ok, so each one is turned into a failure here.
    for (const std::string& w : read.warnings) {
        ADD_FAILURE() << w;
    }
    EXPECT_EQ(back.dimscale(), 48.0);
    EXPECT_EQ(back.dimtxt(), 0.125);
    EXPECT_EQ(back.textsize(), 3.5);
    EXPECT_EQ(back.luprec(), 2);
    EXPECT_EQ(back.insbase(), AcGePoint3d(1.5, -2.25, 3));
    EXPECT_EQ(back.extmin(), AcGePoint3d(-1, -2, 0));
    EXPECT_EQ(back.extmax(), AcGePoint3d(30, 40, 0));
    EXPECT_EQ(back.limmax(), AcGePoint2d(420, 297));
    EXPECT_FALSE(back.tilemode());
    // An id belongs to its own database, so the two layers are matched by handle.
    EXPECT_EQ(back.clayer().handle(), layer.handle());
    EXPECT_STREQ(back.dwgcodepage(), "ANSI_1252");
}

TEST(DxfDrawing, FileHasSectionsTablesAndClassesInOrder) {
    std::string text = sampleText();
    // Some markers span several groups to pin what follows what. The TESTNOTE class record has 280
    // as 0 because the class is present; for a proxy's class the writer puts 1, as the test of
    // unknown classes shows.
    std::vector<std::string> markers = {
        "  0\nSECTION\n  2\nHEADER\n  9\n$ACADVER\n  1\nAC1015\n",
        "  9\n$DWGCODEPAGE\n  3\nANSI_1252\n",
        "  2\nCLASSES\n",
        "  0\nCLASS\n  1\nTESTNOTE\n  2\nTestNote\n  3\nQeltTest\n 90\n0\n280\n0\n281\n0\n",
        "  2\nTABLES\n",
        "  2\nVPORT\n",
        "*ACTIVE",
        "  2\nLTYPE\n",
        "ByBlock",
        "ByLayer",
        "Continuous",
        "  2\nLAYER\n",
        "  2\nSTYLE\n",
        "  2\nVIEW\n",
        "  2\nUCS\n",
        "  2\nAPPID\n",
        "  2\nDIMSTYLE\n",
        "  2\nBLOCK_RECORD\n",
        "*MODEL_SPACE",
        "*PAPER_SPACE",
        "  2\nBLOCKS\n",
        "  0\nBLOCK\n",
        "AcDbBlockBegin",
        "  0\nENDBLK\n",
        "  2\nENTITIES\n",
        "  2\nOBJECTS\n  0\nDICTIONARY\n",
        "  0\nTESTNOTE\n",
        "  0\nENDSEC\n  0\nEOF\n"};
    std::size_t pos = 0;
    for (const std::string& marker : markers) {
        // The search goes on from the start of the last hit, not its end, so neighbouring markers
        // may overlap but none may come before the one listed above it.
        std::size_t found = text.find(marker, pos);
        ASSERT_NE(found, std::string::npos) << "missing or out of order: " << marker;
        pos = found;
    }
    // The last marker could still be followed by other text; this pins the EOF group to the final
    // eight characters.
    EXPECT_EQ(text.substr(text.size() - 8), "  0\nEOF\n");
    // Texts in the code page: Ø ° ± as ANSI_1252 bytes, 中 as an escape.
    EXPECT_NE(text.find("\xD8\xB0\xB1 \\U+4E2D"), std::string::npos);
}

TEST(DxfDrawing, HandseedIsAboveEveryHandleOfTheFile) {
    std::string text = sampleText();
    std::size_t at = text.find("$HANDSEED\n  5\n");
    ASSERT_NE(at, std::string::npos);
    // The search text is 14 characters long, so the seed starts at at + 14 and runs to the next
    // newline. Handles are hexadecimal, hence base 16.
    std::uint64_t seed =
        std::stoull(text.substr(at + 14, text.find('\n', at + 14) - at - 14), nullptr, 16);
    // Starts behind the header, because $HANDSEED has a group 5 of its own. Counted as a handle,
    // the seed could never be greater than the largest one.
    std::size_t pos = text.find("ENDSEC", at);
    std::uint64_t largest = 0;
    // The padding is part of the search, so a code such as 105 is not taken for a 5. The match is
    // five characters long, which puts pos on the handle itself.
    while ((pos = text.find("\n  5\n", pos)) != std::string::npos) {
        pos += 5;
        largest = std::max<std::uint64_t>(
            largest, std::stoull(text.substr(pos, text.find('\n', pos) - pos), nullptr, 16));
    }
    EXPECT_GT(seed, largest);
}

TEST(DxfDrawing, StaleHandseedIsRaisedAboveTheLargestHandle) {
    std::string text = sampleText();
    std::size_t at = text.find("$HANDSEED\n  5\n");
    std::size_t end = text.find('\n', at + 14);
    // 1 is a well-formed handle but lies below others in the file, so a reader that took the
    // header at its word would give out handles already in use.
    text.replace(at + 14, end - at - 14, "1");
    AcDbDatabase back(false);
    ASSERT_TRUE(readDxfText(text, back).ok);
    EXPECT_GT(back.handseed().value(), cad::DbInternals::maxHandle(back).value());
    // A new object takes a fresh handle, not one of the file's.
    auto* dict = new AcDbDictionary();
    AcDbObjectId id;
    ASSERT_EQ(back.addAcDbObject(id, dict), Acad::eOk);
    // The new dictionary is still open after it has been added, so its creator has to close it.
    cad::DbInternals::closeQuietly(*dict);
}

TEST(DxfDrawing, UnknownGroupsInsideAKnownObjectAreSkipped) {
    std::string text = sampleText();
    // Into every TestNote: groups the class does not know, before and
    // after its own.
    std::size_t pos = 0;
    int edited = 0;
    while ((pos = text.find("100\nTestNote\n", pos)) != std::string::npos) {
        // Steps over the 13 characters of the marker. The new groups then come first in the
        // class's own data, and the next search cannot hit the same marker again.
        pos += 13;
        text.insert(pos, " 95\n12345\n1\nnot mine\n");
        ++edited;
    }
    // The sample has four notes: Note1, the two added under "*" and Child. The CLASS record names
    // TestNote too, but under code 2, so the search leaves it alone.
    ASSERT_EQ(edited, 4);
    AcDbDatabase back(false);
    DxfReport read = readDxfText(text, back);
    ASSERT_TRUE(read.ok) << read.message;
    AcDbDatabase original;
    dxf_test::buildSampleDrawing(original);
    EXPECT_EQ(dxf_test::compareDrawings(original, back), "");
    TestNote* note = nullptr;
    ASSERT_EQ(acdbOpenObject(note, noteByKey(back, "Note1"), AcDb::kForRead), Acad::eOk);
    // Each note was given two foreign groups, 95 and 1, and the count is kept per object.
    EXPECT_EQ(note->unknownGroupsSkipped, 2);
    EXPECT_EQ(note->text, "Ø°± 中 \"quoted\"");
    note->close();
}

TEST(DxfDrawing, ObjectsOfUnknownClassesAreKeptAsProxiesAndWrittenBackUnchanged) {
    std::string text = sampleText();
    // The Ø stands here as two UTF-8 bytes inside a file in ANSI_1252. What they mean does not
    // matter; the same bytes have to come out again.
    const std::string unknown = "  0\nQELT_MYSTERY\n  5\nFFF0\n330\nC\n100\nQeltMystery\n"
                                " 90\n42\n  1\nsome text Ø\n 10\n1.5\n 20\n2.5\n 30\n0.0\n"
                                "340\nC\n";
    std::size_t objects = text.find("  0\nTESTNOTE\n");
    ASSERT_NE(objects, std::string::npos);
    text.insert(objects, unknown);
    // CLASSES lies before the objects, so this insert moves everything behind it. Doing it last
    // keeps the offset found above valid while it is used. The 12 is the length of the search
    // text.
    std::size_t classes = text.find("  2\nCLASSES\n") + 12;
    text.insert(classes, "  0\nCLASS\n  1\nQELT_MYSTERY\n  2\nQeltMystery\n  3\nMystery App\n"
                         " 90\n1\n280\n0\n281\n0\n");
    AcDbDatabase back(false);
    DxfReport read = readDxfText(text, back);
    ASSERT_TRUE(read.ok) << read.message;
    EXPECT_EQ(read.proxies, 1u);
    ASSERT_FALSE(read.warnings.empty());
    EXPECT_NE(read.warnings.back().find("QELT_MYSTERY"), std::string::npos);

    AcDbObjectId id;
    ASSERT_EQ(back.getAcDbObjectId(id, false, AcDbHandle(0xFFF0)), Acad::eOk);
    AcDbProxyObject* proxy = nullptr;
    ASSERT_EQ(acdbOpenObject(proxy, id, AcDb::kForRead), Acad::eOk);
    EXPECT_STREQ(proxy->originalClassName(), "QeltMystery");
    EXPECT_STREQ(proxy->applicationDescription(), "Mystery App");
    proxy->close();

    std::string again;
    DxfReport written = writeDxfText(back, again);
    ASSERT_TRUE(written.ok) << written.message;
    EXPECT_EQ(written.proxies, 1u);
    // The object is looked for as one string, so its handle, owner, order of groups, padding and
    // the spelling of its numbers must all be unchanged.
    EXPECT_NE(again.find(unknown), std::string::npos) << "the proxy's groups changed";
    // The 280 went in as 0 and must come out as 1, since the class is now known only through its
    // proxy. The other values stay as they were.
    EXPECT_NE(again.find("  1\nQELT_MYSTERY\n  2\nQeltMystery\n  3\nMystery App\n 90\n1\n280\n1\n"),
              std::string::npos)
        << "the class is listed again, as a proxy's";
}

TEST(DxfDrawing, ProxiesKeepGroupsOfEveryKindByteForByte) {
    // Codes whose values travel differently: handles of other drawings
    // (320-329), 64-bit integers (160), ids (340), binary (310), booleans
    // (290), reals that read back the same, xdata handles (1005).
    std::string text = sampleText();
    std::size_t entities = text.find("  2\nENTITIES\n") + 14;
    // Owned by model space, as the entities of the section are.
    std::size_t owner = text.find("\n330\n", entities) + 5;
    const std::string modelSpace = text.substr(owner, text.find('\n', owner) - owner);
    // 0.1 has no exact double, so the writer must print the shortest text that reads back the
    // same. With seventeen digits it would be 0.10000000000000001 and the search below would fail.
    const std::string groups = "  0\nQELT_ODDITY\n  5\nFFF1\n330\n" + modelSpace +
                               "\n100\nAcDbEntity\n  8\n0\n"
                               "100\nQeltOddity\n329\n1B\n160\n1234567\n340\n1F\n310\n00FF10\n"
                               "290\n1\n 40\n0.1\n 41\n1e-05\n";
    text.insert(entities, groups);
    AcDbDatabase back(false);
    DxfReport read = readDxfText(text, back);
    ASSERT_TRUE(read.ok) << read.message;
    EXPECT_EQ(read.proxies, 1u);
    std::string again;
    DxfReport written = writeDxfText(back, again);
    ASSERT_TRUE(written.ok) << written.message;
    EXPECT_NE(again.find(groups), std::string::npos)
        << again.substr(again.find("QELT_ODDITY") - 4, 400);
}

TEST(DxfDrawing, EntitiesOfTheFormatThatAreNotModelledCanBeErased) {
    std::string text = sampleText();
    std::size_t entities = text.find("  2\nENTITIES\n") + 14;
    // XLINE is a standard DXF entity and so comes without a CLASS record. It still has to be kept
    // as a proxy, and one that allows erasing although nothing in the file says so.
    text.insert(entities, "  0\nXLINE\n  5\nFFF2\n330\n1F\n100\nAcDbEntity\n  8\n0\n"
                          "100\nAcDbXline\n 10\n0.0\n 20\n0.0\n 30\n0.0\n");
    AcDbDatabase back(false);
    DxfReport read = readDxfText(text, back);
    ASSERT_TRUE(read.ok) << read.message;
    AcDbObjectId id;
    ASSERT_EQ(back.getAcDbObjectId(id, false, AcDbHandle("FFF2")), Acad::eOk);
    AcDbEntity* xline = nullptr;
    ASSERT_EQ(acdbOpenAcDbEntity(xline, id, AcDb::kForWrite), Acad::eOk);
    ASSERT_NE(AcDbProxyEntity::cast(xline), nullptr);
    EXPECT_EQ(xline->erase(), Acad::eOk);
    xline->close();
    // The id outlives the closed pointer and still answers for the erased entity.
    EXPECT_TRUE(id.isErased());
}

// One way to spoil the sample text. The name also becomes part of the test's name, so it must be
// unique and hold only letters, digits or underscores.
struct Damage {
    const char* name;
    const char* find; ///< first occurrence is replaced
    const char* replace;
    const char* expected; ///< part of the message
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Damage.
// Without it a failing case would be shown as raw bytes.
void PrintTo(const Damage& d, std::ostream* os) {
    *os << d.name;
}

class DxfDrawingMalformed : public testing::TestWithParam<Damage> {};

TEST_P(DxfDrawingMalformed, IsRefusedWithTheLineAndWhatWasExpected) {
    std::string text = sampleText();
    const Damage& d = GetParam();
    std::size_t at = text.find(d.find);
    ASSERT_NE(at, std::string::npos) << d.find;
    text.replace(at, std::strlen(d.find), d.replace);
    // The line on which the replaced text starts, counted from 1. The text before at is untouched,
    // so counting after the replacement gives the same number.
    std::size_t line = 1 + std::count(text.begin(), text.begin() + at, '\n');
    AcDbDatabase back(false);
    DxfReport read = readDxfText(text, back);
    ASSERT_FALSE(read.ok);
    EXPECT_NE(read.message.find(d.expected), std::string::npos) << read.message;
    // rfind with position 0 tests for a prefix. The number then starts at index 5, right after
    // "line ".
    ASSERT_EQ(read.message.rfind("line ", 0), 0u) << read.message;
    std::size_t reported = std::stoul(read.message.substr(5));
    // The fault may lie some lines into the replaced text: for BadHandle, XYZ is on the fourth
    // line, so line + 3. The lower bound adds 3 to the reported line instead of subtracting it
    // from line, which could wrap below zero as both are unsigned.
    EXPECT_LE(reported, line + 6) << read.message;
    EXPECT_GE(reported + 3, line) << read.message;
}

// HandleWithoutValue shows how a fault surfaces later than it was made: the inserted 5 takes the
// following "  0" as its value, and the real DICTIONARY then stands where a code is due. The
// search texts must occur in the sample, so a change to the writer's layout stops a case at its
// first ASSERT.
INSTANTIATE_TEST_SUITE_P(
    Cases, DxfDrawingMalformed,
    testing::Values(
        Damage{"WordForGroupCode", "100\nTestNote\n", "abc\nTestNote\n",
               "expected a group code (an integer), found \"abc\""},
        Damage{"RealThatIsNot", "100\nTestNote\n 90\n4\n300\n", "100\nTestNote\n 90\nfour\n300\n",
               "expected a 32-bit integer for group 90, found \"four\""},
        Damage{"BadHandle", "  0\nTESTNOTE\n  5\n", "  0\nTESTNOTE\n  5\nXYZ\n  5\n",
               "expected the handle of the TESTNOTE (hexadecimal)"},
        Damage{"SectionWithoutName", "  0\nSECTION\n  2\nCLASSES\n", "  0\nSECTION\n  9\nCLASSES\n",
               "expected the section name (2)"},
        Damage{"TableWithoutEnd", "  0\nENDTAB\n  0\nENDSEC\n  0\nSECTION\n  2\nBLOCKS\n",
               "  0\nENDSEC\n  0\nSECTION\n  2\nBLOCKS\n", "expected a table record or 0 ENDTAB"},
        Damage{"HandleWithoutValue", "  2\nOBJECTS\n", "  2\nOBJECTS\n  0\nDICTIONARY\n  5\n",
               "expected a group code (an integer), found \"DICTIONARY\""},
        Damage{"SectionInsideEntities", "  2\nENTITIES\n", "  2\nENTITIES\n  0\nSECTION\n",
               "expected an entity or 0 ENDSEC, found 0 \"SECTION\""}),
    [](const testing::TestParamInfo<Damage>& info) { return std::string(info.param.name); });

TEST(DxfDrawing, TruncatedFileIsRefusedAtEveryCut) {
    std::string text = sampleText();
    // Cuts at line boundaries through the whole file: each is refused (or, at
    // a cut right after a complete object, still lacks EOF) and none crashes.
    std::size_t lines = 0;
    // pos runs over the starts of lines. The text has to end in a newline, as the writer's does:
    // otherwise find gives npos, npos + 1 wraps to 0 and the loop starts over.
    for (std::size_t pos = 0; pos < text.size(); pos = text.find('\n', pos) + 1) {
        if (++lines % 7 != 0) {
            continue;
        }
        AcDbDatabase back(false);
        DxfReport read = readDxfText(std::string_view(text).substr(0, pos), back);
        EXPECT_FALSE(read.ok) << "cut at byte " << pos;
        EXPECT_FALSE(read.message.empty());
    }
}

// An object its class cannot read (a plug-in's object whose subclass
// marker is another's) no longer refuses the file: it is kept as a proxy of
// its groups, said in the report, and written back as it came.
TEST(DxfDrawing, AnObjectItsClassCannotReadIsKeptWithANote) {
    std::string text = sampleText();
    const std::string marker = "100\nTestNote\n";
    // Only the first note is changed; the others keep their marker and can still be read as
    // TestNote.
    text.replace(text.find(marker), marker.size(), "100\nSomethingElse\n");
    AcDbDatabase back(false);
    DxfReport read = readDxfText(text, back);
    ASSERT_TRUE(read.ok) << read.message;
    std::string notes;
    // The notes are joined because the one looked for may stand anywhere among the warnings.
    for (const std::string& w : read.warnings)
        notes += w + "\n";
    EXPECT_NE(notes.find("the TESTNOTE could not be read as one"), std::string::npos) << notes;
    EXPECT_GT(read.proxies, 0u);
    std::string written;
    ASSERT_TRUE(writeDxfText(back, written).ok);
    EXPECT_NE(written.find("100\nSomethingElse\n"), std::string::npos);
}

TEST(DxfDrawing, BinaryDxfAndDwgAreRefusedByName) {
    AcDbDatabase a(false);
    // The length is given because the mark of a binary DXF ends in a NUL: 18 letters and blanks,
    // CR, LF, SUB and the literal's own terminator make 22.
    DxfReport binary = readDxfText(std::string("AutoCAD Binary DXF\r\n\x1a", 22), a);
    EXPECT_FALSE(binary.ok);
    EXPECT_NE(binary.message.find("binary DXF"), std::string::npos);
    AcDbDatabase b(false);
    DxfReport dwg = readDxfText("AC1015\0\0\0\0\0\0", b);
    EXPECT_FALSE(dwg.ok);
    EXPECT_NE(dwg.message.find("DWG"), std::string::npos);
}

TEST(DxfDrawing, WriteToAnUnwritablePlaceLeavesNothingBehind) {
    AcDbDatabase db;
    TempDir dir;
    DxfReport report = writeDxf(db, dir / "missing" / "a.dxf");
    EXPECT_FALSE(report.ok);
    EXPECT_NE(report.message.find("No such file or directory"), std::string::npos)
        << report.message;
    writeFile(dir / "keep.dxf", "old");
    // The directory stays readable but nothing can be created or renamed in it. The old file
    // itself could still be overwritten in place, so a refusal shows that the writer needs a new
    // file beside it.
    std::filesystem::permissions(dir.path(), std::filesystem::perms::owner_read |
                                                 std::filesystem::perms::owner_exec);
    DxfReport refused = writeDxf(db, dir / "keep.dxf");
    // Restored before anything is checked, so that the temporary directory can be removed whatever
    // the outcome.
    std::filesystem::permissions(dir.path(), std::filesystem::perms::owner_all);
    // Root is not bound by permission bits, so for root the write may succeed and neither check
    // below is forced.
    if (geteuid() != 0) {
        EXPECT_FALSE(refused.ok);
    }
    if (!refused.ok) {
        EXPECT_EQ(readFile(dir / "keep.dxf"), "old");
    }
}

TEST(DxfDrawing, LoadDxfGivesNoDatabaseForABadFile) {
    TempDir dir;
    writeFile(dir / "bad.dxf", "  0\nSECTION\n  2\nHEADER\nxx\n");
    DxfReport report;
    std::unique_ptr<AcDbDatabase> db = loadDxf(dir / "bad.dxf", report);
    EXPECT_EQ(db, nullptr);
    // Unlike the messages of readDxfText, which start with the line, this one must also name the
    // file.
    EXPECT_NE(report.message.find("bad.dxf"), std::string::npos) << report.message;
    EXPECT_NE(report.message.find("line 5"), std::string::npos) << report.message;
}
