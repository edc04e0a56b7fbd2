// Files as other writers and damage leave them: what can be kept opens, with
// a note of what was dropped or renamed, and writes back as a file that
// reads again without those notes; what cannot be read is refused with the
// line (never with a crash: the sanitizers watch these).
#include "platform/cad/db/AcDbBlockTable.h"
#include "platform/cad/db/AcDbDatabase.h"
#include "platform/cad/db/AcDbDictionary.h"
#include "platform/cad/db/AcDbLayerTable.h"
#include "platform/cad/db/AcDbOpenObject.h"
#include "platform/cad/db/AcDbProxyObject.h"
#include "platform/cad/db/AcDbReactors.h"
#include "platform/cad/db/DbInternals.h"
#include "platform/cad/db/SymbolNames.h"
#include "platform/cad/dxf/Dxf.h"
#include "platform/cad/rx/AcRxClass.h"
#include "tests/platform/cad/dxf/DxfTestSupport.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

using namespace cad::dxf;

namespace {

/// A small R2000 drawing the way LibreCAD-like writers lay it out: one
/// linetype, layer "0" and "WALLS", a DIMSTYLE, model space with a line
/// that carries xdata.
const char* const kForeign =
    "  0\nSECTION\n  2\nHEADER\n  9\n$ACADVER\n  1\nAC1015\n  9\n$HANDSEED\n  5\n100\n"
    "  9\n$CLAYER\n  8\nWALLS\n  0\nENDSEC\n"
    "  0\nSECTION\n  2\nTABLES\n"
    "  0\nTABLE\n  2\nLTYPE\n  5\n5\n330\n0\n100\nAcDbSymbolTable\n 70\n1\n"
    "  0\nLTYPE\n  5\n14\n330\n5\n100\nAcDbSymbolTableRecord\n100\nAcDbLinetypeTableRecord\n"
    "  2\nCONTINUOUS\n 70\n0\n  3\nSolid line\n 72\n65\n 73\n0\n 40\n0.0\n  0\nENDTAB\n"
    "  0\nTABLE\n  2\nLAYER\n  5\n2\n330\n0\n100\nAcDbSymbolTable\n 70\n2\n"
    "  0\nLAYER\n  5\n10\n330\n2\n100\nAcDbSymbolTableRecord\n100\nAcDbLayerTableRecord\n"
    "  2\n0\n 70\n0\n 62\n7\n  6\nCONTINUOUS\n"
    "  0\nLAYER\n  5\n11\n330\n2\n100\nAcDbSymbolTableRecord\n100\nAcDbLayerTableRecord\n"
    "  2\nWALLS\n 70\n0\n 62\n1\n  6\nCONTINUOUS\n  0\nENDTAB\n"
    "  0\nTABLE\n  2\nAPPID\n  5\n9\n330\n0\n100\nAcDbSymbolTable\n 70\n1\n"
    "  0\nAPPID\n  5\n12\n330\n9\n100\nAcDbSymbolTableRecord\n100\nAcDbRegAppTableRecord\n"
    "  2\nACAD\n 70\n0\n"
    "  0\nAPPID\n  5\n13\n330\n9\n100\nAcDbSymbolTableRecord\n100\nAcDbRegAppTableRecord\n"
    "  2\nQELT_PRG\n 70\n0\n  0\nENDTAB\n"
    "  0\nTABLE\n  2\nDIMSTYLE\n  5\nA\n330\n0\n100\nAcDbSymbolTable\n 70\n1\n"
    "  0\nDIMSTYLE\n105\n15\n330\nA\n100\nAcDbSymbolTableRecord\n100\nAcDbDimStyleTableRecord\n"
    "  2\nStandard\n 70\n0\n 40\n1.0\n  0\nENDTAB\n"
    "  0\nTABLE\n  2\nBLOCK_RECORD\n  5\n1\n330\n0\n100\nAcDbSymbolTable\n 70\n1\n"
    "  0\nBLOCK_RECORD\n  5\n1F\n330\n1\n100\nAcDbSymbolTableRecord\n100\nAcDbBlockTableRecord\n"
    "  2\n*Model_Space\n  0\nENDTAB\n"
    "  0\nENDSEC\n"
    "  0\nSECTION\n  2\nBLOCKS\n"
    "  0\nBLOCK\n  5\n20\n330\n1F\n100\nAcDbEntity\n  8\n0\n100\nAcDbBlockBegin\n"
    "  2\n*Model_Space\n 70\n0\n 10\n0.0\n 20\n0.0\n 30\n0.0\n  3\n*Model_Space\n  1\n\n"
    "  0\nENDBLK\n  5\n21\n330\n1F\n100\nAcDbEntity\n  8\n0\n100\nAcDbBlockEnd\n"
    "  0\nENDSEC\n"
    "  0\nSECTION\n  2\nENTITIES\n"
    "  0\nLINE\n  5\n30\n330\n1F\n100\nAcDbEntity\n  8\nWALLS\n100\nAcDbLine\n"
    " 10\n0.0\n 20\n0.0\n 30\n0.0\n 11\n10.0\n 21\n5.0\n 31\n0.0\n"
    "1001\nQELT_PRG\n1000\nkept\n1070\n3\n"
    "  0\nENDSEC\n"
    "  0\nSECTION\n  2\nOBJECTS\n"
    "  0\nDICTIONARY\n  5\nC\n330\n0\n100\nAcDbDictionary\n  0\nENDSEC\n"
    "  0\nEOF\n";

/// One way another writer or damage changes the drawing: the first
/// occurrence of `find` becomes `replace`.
struct Variant {
    // Becomes the suffix of the test's name, so it must be unique among the cases and made of
    // letters and digits.
    const char* name;
    // Must occur in the fixture. It is made long enough that its first occurrence is the intended
    // one: "  2\nWALLS\n" passes over the $CLAYER value, which follows group 8, and meets the
    // layer record.
    const char* find;
    const char* replace;
    /// Part of a note the report must hold (null: no note is asked for).
    const char* note;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the case's name in
// failures instead of the bytes of the struct.
void PrintTo(const Variant& v, std::ostream* os) {
    *os << v.name;
}

// Works on a copy of the fixture, so each case starts from the same drawing and carries one
// change.
std::string variantText(const Variant& v) {
    std::string text = kForeign;
    std::size_t at = text.find(v.find);
    // A non-fatal check, because ASSERT_NE cannot be used in a function that returns a value. When
    // the pattern is missing the failure names it, and the text goes back unchanged.
    EXPECT_NE(at, std::string::npos) << v.find;
    if (at != std::string::npos) {
        text.replace(at, std::strlen(v.find), v.replace);
    }
    return text;
}

// Plain, case-sensitive substring search. Tests pass just the telling part of a note, so the words
// around it can change without breaking them. An empty list gives false.
bool anyContains(const std::vector<std::string>& lines, const char* part) {
    for (const std::string& line : lines) {
        if (line.find(part) != std::string::npos) {
            return true;
        }
    }
    return false;
}

// Used for failure messages, so that a failed check shows the notes the reader really gave.
std::string joined(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& line : lines) {
        out += line + "\n";
    }
    return out;
}

// Counts the ids the model space record lists. A missing record gives 0, so a comparison with 1
// fails with a readable count instead of following a null pointer.
std::size_t modelSpaceCount(const AcDbDatabase& db) {
    const auto* model = AcDbBlockTableRecord::cast(cad::DbInternals::peek(db.modelSpaceId()));
    return model ? model->entityIds().size() : 0;
}

/// Every modelled table's names valid and unique.
std::string nameFaults(const AcDbDatabase& db) {
    // Stays empty when the checked tables have no fault, which lets callers compare with "" and
    // see the offending names in the failure. A table id that does not lead to a symbol table adds
    // nothing to the text.
    std::string out;
    cad::DbInternals::RootIds roots = cad::DbInternals::rootIds(db);
    for (AcDbObjectId tableId :
         {roots.layerTable, roots.textStyleTable, roots.regAppTable, roots.blockTable}) {
        const auto* table = AcDbSymbolTable::cast(cad::DbInternals::peek(tableId));
        if (!table) {
            continue;
        }
        // The same rule that repairs names while reading is not trusted by its notes alone: the
        // finished tables are checked again, one line of output for each fault found.
        for (const cad::SymbolRecordRepair& r : cad::checkSymbolTableNames(*table)) {
            out += "\"" + r.repair.oldName + "\" " + cad::describeSymbolNameFault(r.repair.fault) +
                   "\n";
        }
    }
    return out;
}

class DamagedFileKept : public testing::TestWithParam<Variant> {};

} // namespace

// The baseline for the cases below: the untouched fixture gives no notes and one entity, so
// whatever a changed copy reports comes from its change.
TEST(DamagedFiles, FixtureOpensWithoutNotes) {
    AcDbDatabase db(false);
    DxfReport read = readDxfText(kForeign, db);
    ASSERT_TRUE(read.ok) << read.message;
    EXPECT_TRUE(read.warnings.empty()) << joined(read.warnings);
    EXPECT_EQ(modelSpaceCount(db), 1u);
}

// Takes one changed fixture through the whole round: read with the expected note, look at the
// repaired database, add an object, write, and read the result. The added dictionary is part of
// what is written, so the second read also covers a handle handed out after the repair.
TEST_P(DamagedFileKept, OpensWithANoteAndWritesBackCleanly) {
    const Variant& v = GetParam();
    AcDbDatabase db(false);
    DxfReport read = readDxfText(variantText(v), db);
    ASSERT_TRUE(read.ok) << read.message;
    if (v.note) {
        EXPECT_TRUE(anyContains(read.warnings, v.note)) << joined(read.warnings);
    }
    // The damage in these cases sits in names, handles, counts or single groups, and none of it
    // may cost the drawing its one entity. That holds for the cases that damage the LINE's own
    // handle too.
    EXPECT_EQ(modelSpaceCount(db), 1u) << "the line is kept";
    EXPECT_EQ(nameFaults(db), "");
    // Group 5 of $HANDSEED may have been unusable, as in HandseedAtTheEnd. The database must still
    // end up with a seed from which it can hand out handles.
    EXPECT_NE(db.handseed().value(), 0u);
    // A new object gets a handle of its own, never 0 or one in use.
    auto* dict = new AcDbDictionary();
    AcDbObjectId id;
    ASSERT_EQ(db.addAcDbObject(id, dict), Acad::eOk);
    EXPECT_FALSE(id.handle().isNull());
    // 0x30, the line's handle, is the highest one written on an object in the fixture, so a larger
    // value cannot meet any of the handles that came from the file.
    EXPECT_GT(id.handle().value(), 0x30u);
    // Once added, the dictionary belongs to the database, so it is closed here and not deleted.
    cad::DbInternals::closeQuietly(*dict);

    std::string written;
    DxfReport out = writeDxfText(db, written);
    ASSERT_TRUE(out.ok) << out.message;
    AcDbDatabase again(false);
    DxfReport reread = readDxfText(written, again);
    ASSERT_TRUE(reread.ok) << reread.message;
    // Repairs must live in the database and not just in the report. A layer renamed "0$1" is
    // written under that name, so nothing is left to rename or drop when the output is read.
    EXPECT_TRUE(reread.warnings.empty()) << joined(reread.warnings);
    EXPECT_EQ(modelSpaceCount(again), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DamagedFileKept,
    testing::Values(
        Variant{"SecondLayerZero", "  2\nWALLS\n 70\n0\n 62\n1\n", "  2\n0\n 70\n0\n 62\n1\n",
                "the LAYER \"0\" has the name of another record; it was renamed \"0$1\""},
        Variant{"LayerNamedInOtherCase", "  2\nWALLS\n 70\n0\n 62\n1\n",
                "  2\nWalls\n 70\n0\n 62\n1\n", nullptr},
        Variant{"EmptyLayerName", "  2\nWALLS\n 70\n0\n 62\n1\n", "  2\n\n 70\n0\n 62\n1\n",
                "line 89: the LAYER \"\" is empty; it was renamed \"UNNAMED\""},
        Variant{"LayerNameWithSlash", "  2\nWALLS\n 70\n0\n 62\n1\n", "  2\nA/B\n 70\n0\n 62\n1\n",
                "renamed \"A_B\""},
        Variant{"XdataIntegerOutOfRange", "1070\n3\n", "1070\n65540\n",
                "the value \"65540\" of group 1070 is out of the range of a 16-bit integer"},
        Variant{"TableCountPast16Bits",
                "  2\nLAYER\n  5\n2\n330\n0\n100\nAcDbSymbolTable\n 70\n2\n",
                "  2\nLAYER\n  5\n2\n330\n0\n100\nAcDbSymbolTable\n 70\n200002\n", nullptr},
        Variant{"DimstyleStyleByName", "  2\nStandard\n 70\n0\n 40\n1.0\n",
                "  2\nStandard\n 70\n0\n 40\n1.0\n340\nStandard\n341\n\n",
                "the value \"Standard\" of group 340 is not a handle"},
        Variant{"EmptyOwnHandle", "  0\nLINE\n  5\n30\n", "  0\nLINE\n  5\n\n", nullptr},
        Variant{"BlockOwnerByName", "  0\nBLOCK\n  5\n20\n330\n1F\n",
                "  0\nBLOCK\n  5\n20\n330\n*Model_Space\n", nullptr},
        Variant{"DuplicateHandle", "  0\nLINE\n  5\n30\n", "  0\nLINE\n  5\n11\n",
                "the LINE has the handle 11 of another object; it was given a new one"},
        Variant{"DuplicateHandleInKeptTable", "  0\nDIMSTYLE\n105\n15\n",
                "  0\nDIMSTYLE\n105\n10\n", "the DIMSTYLE has the handle 10 of another object"},
        Variant{"HandseedAtTheEnd", "$HANDSEED\n  5\n100\n", "$HANDSEED\n  5\nFFFFFFFFFFFFFFFF\n",
                "$HANDSEED FFFFFFFFFFFFFFFF leaves no room for new objects"}),
    [](const testing::TestParamInfo<Variant>& info) { return std::string(info.param.name); });

TEST(DamagedFiles, RecordOfAKeptTableWithABadHandleIsRefusedByItsName) {
    // The record is thrown away before the message that names its type is
    // made (the sanitizers catch a message built from the freed record).
    std::string text = kForeign;
    // The leading group 0 picks the LTYPE record. The table's own heading has LTYPE after group 2
    // and is passed over.
    std::size_t at = text.find("  0\nLTYPE\n  5\n14\n");
    ASSERT_NE(at, std::string::npos);
    // 17 is the length of the searched text: 4 for "  0\n", 6 for "LTYPE\n", 4 for "  5\n" and 3
    // for "14\n". XYZ has no hexadecimal digit in it, so no handle can be taken from its beginning
    // either.
    text.replace(at, 17, "  0\nLTYPE\n  5\nXYZ\n");
    AcDbDatabase db(false);
    DxfReport read = readDxfText(text, db);
    ASSERT_FALSE(read.ok);
    // The message must name the record's type, which is known only from the record that failed.
    EXPECT_NE(read.message.find("expected the handle of the LTYPE (hexadecimal)"),
              std::string::npos)
        << read.message;
}

// The counterpart of the HandseedAtTheEnd case. A seed at the top of the range is merely a header
// value and can be replaced with a note, but here an object really holds the highest 64-bit
// handle, so no larger one is left and the file is refused.
TEST(DamagedFiles, HandlesThatLeaveNoRoomAreRefused) {
    std::string text = kForeign;
    std::size_t at = text.find("  0\nLINE\n  5\n30\n");
    ASSERT_NE(at, std::string::npos);
    // 16 is the length of the searched text, 4 + 5 + 4 + 3 characters, so exactly the line's type
    // and handle groups are exchanged.
    text.replace(at, 16, "  0\nLINE\n  5\nFFFFFFFFFFFFFFFF\n");
    AcDbDatabase db(false);
    DxfReport read = readDxfText(text, db);
    ASSERT_FALSE(read.ok);
    EXPECT_NE(read.message.find("leaves no room for new objects"), std::string::npos)
        << read.message;
}

// Walks over the end of the handle range: the last value can still be given out once, and the next
// request must fail instead of wrapping round to 0.
TEST(DamagedFiles, ADatabaseOutOfHandlesRefusesNewObjects) {
    AcDbDatabase db;
    ASSERT_EQ(db.setHandseed(AcDbHandle(0xFFFFFFFFFFFFFFFFull)), Acad::eOk);
    auto* last = new AcDbDictionary();
    AcDbObjectId lastId;
    ASSERT_EQ(db.addAcDbObject(lastId, last), Acad::eOk);
    // The seed is the next handle to be given, so the first object gets the seed's own value, 2^64
    // - 1.
    EXPECT_EQ(lastId.handle().value(), 0xFFFFFFFFFFFFFFFFull);
    cad::DbInternals::closeQuietly(*last);
    // A refused object stays with the caller. The unique_ptr frees it, whereas the accepted
    // dictionary above was handed over to the database.
    auto beyond = std::make_unique<AcDbDictionary>();
    AcDbObjectId beyondId;
    EXPECT_EQ(db.addAcDbObject(beyondId, beyond.get()), Acad::eNullHandle);
    // The id must stay null on failure, so that a caller who looks at it cannot mistake it for an
    // object in the database.
    EXPECT_TRUE(beyondId.isNull());
}

// An object its class cannot read (here: a subclass marker of another
// spelling) is kept as a proxy of its groups with a note, not refused, and
// written back as it came; the first dictionary, the drawing's root, is
// the one object that cannot be kept so.
TEST(DamagedFiles, AnObjectItsClassCannotReadIsKeptAsItCame) {
    struct Case {
        const char* name;
        const char* object; ///< after the root dictionary, which lists it as "K"
    };
    // Both objects have the handle 40 and name the root dictionary C as their owner, which lets
    // one piece of code below place and find them. Their subclass markers, AcDbGroupEx and
    // AcDbDict, are not the ones their classes read.
    const Case cases[] = {
        {"GROUP", "  0\nGROUP\n  5\n40\n330\nC\n100\nAcDbGroupEx\n300\nnote\n"
                  " 70\n0\n 71\n1\n340\n30\n"},
        {"DICTIONARY", "  0\nDICTIONARY\n  5\n40\n330\nC\n100\nAcDbDict\n281\n1\n"},
    };
    for (const Case& c : cases) {
        std::string text = kForeign;
        // The empty root dictionary followed at once by the end of its section. This stands at one
        // place in the fixture, at the end of OBJECTS.
        const std::string root = "100\nAcDbDictionary\n  0\nENDSEC\n";
        // Gives the root an entry K that points to handle 40 and puts the object right behind it,
        // so the object is reachable from the root and its owner agrees with the entry.
        text.replace(text.find(root), root.size(),
                     "100\nAcDbDictionary\n  3\nK\n350\n40\n" + std::string(c.object) +
                         "  0\nENDSEC\n");
        AcDbDatabase db(false);
        DxfReport read = readDxfText(text, db);
        ASSERT_TRUE(read.ok) << c.name << ": " << read.message;
        // Two notes are asked for: this one says which type failed, the next one what was done
        // with the object.
        EXPECT_TRUE(anyContains(
            read.warnings, (std::string("the ") + c.name + " could not be read as one").c_str()))
            << joined(read.warnings);
        EXPECT_TRUE(anyContains(read.warnings, "kept unchanged as an object")) << c.name;
        EXPECT_EQ(modelSpaceCount(db), 1u) << c.name;
        AcDbObjectId kept;
        // The proxy must keep the handle from the file, or the entry K in the root dictionary
        // would lead nowhere.
        ASSERT_EQ(db.getAcDbObjectId(kept, false, AcDbHandle(0x40)), Acad::eOk) << c.name;
        EXPECT_NE(AcDbProxyObject::cast(cad::DbInternals::peek(kept)), nullptr) << c.name;

        std::string written;
        ASSERT_TRUE(writeDxfText(db, written).ok) << c.name;
        // The comparison is made on the exact characters, so the spacing of the group codes, such
        // as " 70", and the order of the groups count as well as the values.
        std::string object = c.object;
        // As it came, from its marker on (the writer frames handle and owner).
        object = object.substr(object.find("100\n"));
        EXPECT_NE(written.find(object), std::string::npos) << c.name << "\n" << written;
        AcDbDatabase again(false);
        DxfReport reread = readDxfText(written, again);
        ASSERT_TRUE(reread.ok) << c.name << ": " << reread.message;
        // Here the note is expected again on the second read, unlike in the DamagedFileKept cases:
        // the object is written with its unknown marker and so becomes a proxy once more.
        EXPECT_TRUE(anyContains(reread.warnings, "kept unchanged as an object")) << c.name;
    }
    // The root: nothing to build the drawing on, so the file is refused,
    // saying where.
    std::string text = kForeign;
    // Handle C and owner 0 single out the root, and just its marker is changed. The same spelling
    // AcDbDict was kept as a proxy when it stood on a child dictionary above.
    const std::string root = "  5\nC\n330\n0\n100\nAcDbDictionary\n";
    text.replace(text.find(root), root.size(), "  5\nC\n330\n0\n100\nAcDbDict\n");
    AcDbDatabase db(false);
    DxfReport read = readDxfText(text, db);
    EXPECT_FALSE(read.ok);
    EXPECT_NE(read.message.find("DICTIONARY"), std::string::npos) << read.message;
}

// Keeps a badly damaged file from flooding the report: after a number of single notes the
// remaining dropped groups are summed up in one line.
TEST(DamagedFiles, ManyDroppedGroupsAreCountedNotListed) {
    std::string text = kForeign;
    std::string many;
    for (int i = 0; i < 50; ++i) {
        // 99999 lies above 65535, so it fits 16 bits neither with nor without a sign and the group
        // is dropped.
        many += "1070\n99999\n";
    }
    // The groups go in before the line's own 1070 group, so they belong to the extended data of
    // QELT_PRG, which is registered.
    std::size_t at = text.find("1070\n3\n");
    text.insert(at, many);
    AcDbDatabase db(false);
    DxfReport read = readDxfText(text, db);
    ASSERT_TRUE(read.ok) << read.message;
    // 50 groups are dropped and the closing note counts 30 of them, which leaves 20 listed singly.
    // With the closing note that makes 21, and the limit of 25 leaves a little room for others.
    EXPECT_LT(read.warnings.size(), 25u);
    EXPECT_TRUE(anyContains(read.warnings, "and 30 more groups were dropped"))
        << joined(read.warnings);
}

namespace {

/// A file as an older or simpler writer lays it out, and what must come of
/// it: the entities of model space in order, each as "TYPE/layer/colour".
struct OtherWriter {
    // Serves as the suffix of the test's name, as in Variant.
    const char* name;
    const char* text;
    // Items are separated by one space and their order matters. Colour 256 means "by layer" and is
    // what an entity without a group 62 must have.
    const char* entities;
    const char* note; ///< part of a note the report must hold, or null
};

void PrintTo(const OtherWriter& w, std::ostream* os) {
    *os << w.name;
}

// Describes model space as one string, so a single comparison covers number, order, type, layer
// and colour. Whatever cannot be resolved leaves a visible mark ("no model space", "unreadable",
// "?", "(owner?)") that no expected text contains, and the failure then shows where it went wrong.
std::string modelSpaceEntities(const AcDbDatabase& db) {
    std::string out;
    const auto* model = AcDbBlockTableRecord::cast(cad::DbInternals::peek(db.modelSpaceId()));
    if (!model) {
        return "no model space";
    }
    for (AcDbObjectId id : model->entityIds()) {
        AcDbEntity* entity = nullptr;
        // Opens through the public interface instead of peeking, which also proves that the entity
        // can be opened. An entity that fails here was not opened, so the loop may go on without
        // closing it.
        if (acdbOpenAcDbEntity(entity, id, AcDb::kForRead) != Acad::eOk) {
            out += " unreadable";
            continue;
        }
        const auto* proxy = AcDbProxyEntity::cast(entity);
        // The name is reached through the layer's record. A layer named by an entity but absent
        // from the file's tables must therefore have been given a record, or "?" appears.
        const auto* layer = AcDbSymbolTableRecord::cast(cad::DbInternals::peek(entity->layerId()));
        out += std::string(out.empty() ? "" : " ") +
               // A kind kept as a proxy now may be modelled later: the type
               // is what counts.
               (proxy ? proxy->proxyData().dxfName : std::string(entity->isA()->dxfName())) + "/" +
               (layer ? layer->nameRef() : "?") + "/" + std::to_string(entity->colorIndex());
        // Being listed by model space is not enough: the entity's own owner id must point back to
        // it, even where the file names no owner or a wrong one.
        if (entity->ownerId() != db.modelSpaceId()) {
            out += "(owner?)";
        }
        // Each successful open needs its close, or the later write and reread would meet entities
        // that are still open.
        entity->close();
    }
    return out;
}

class OtherWriters : public testing::TestWithParam<OtherWriter> {};

// Just an ENTITIES section: no header, tables or handles. The layer WALLS is known solely from the
// line that uses it, the ARC leaves out its Z, and its colour comes after its geometry.
const char* const kR12Entities =
    "  0\nSECTION\n  2\nENTITIES\n"
    "  0\nLINE\n  8\nWALLS\n 62\n1\n 10\n0.0\n 20\n0.0\n 30\n0.0\n 11\n10.0\n 21\n0.0\n 31\n0.0\n"
    "  0\nCIRCLE\n  8\n0\n 10\n5.0\n 20\n5.0\n 30\n0.0\n 40\n2.5\n"
    "  0\nARC\n  8\n0\n 10\n5.0\n 20\n5.0\n 40\n2.0\n 50\n0.0\n 51\n90.0\n 62\n3\n"
    "  0\nTEXT\n  8\n0\n 10\n1.0\n 20\n1.0\n 40\n2.5\n  1\nR12 text\n 72\n1\n 11\n3.0\n 21\n1.0\n "
    "73\n2\n"
    "  0\nENDSEC\n  0\nEOF\n";

// Blocks without BLOCK_RECORDs and without the blocks of the layouts. The ATTRIB up to SEQEND
// belongs to the INSERT, which announces it with 66 = 1, so it must not show up as an entity of
// model space. GHOST is a layer missing from the LAYER table.
const char* const kR12Blocks =
    "  0\nSECTION\n  2\nHEADER\n  9\n$ACADVER\n  1\nAC1009\n  9\n$CLAYER\n  8\nWALLS\n  0\nENDSEC\n"
    "  0\nSECTION\n  2\nTABLES\n"
    "  0\nTABLE\n  2\nLAYER\n 70\n2\n"
    "  0\nLAYER\n  2\n0\n 70\n0\n 62\n7\n  6\nCONTINUOUS\n"
    "  0\nLAYER\n  2\nWALLS\n 70\n0\n 62\n5\n  6\nCONTINUOUS\n  0\nENDTAB\n"
    "  0\nTABLE\n  2\nSTYLE\n 70\n1\n"
    "  0\nSTYLE\n  2\nSTANDARD\n 70\n0\n 40\n0.0\n 41\n1.0\n 50\n0.0\n 71\n0\n 42\n2.5\n  3\ntxt\n"
    "  4\n\n  0\nENDTAB\n  0\nENDSEC\n"
    "  0\nSECTION\n  2\nBLOCKS\n"
    "  0\nBLOCK\n  8\n0\n  2\nDOOR\n 70\n2\n 10\n0.0\n 20\n0.0\n 30\n0.0\n"
    "  0\nLINE\n  8\n0\n 10\n0.0\n 20\n0.0\n 30\n0.0\n 11\n1.0\n 21\n2.0\n 31\n0.0\n"
    "  0\nATTDEF\n  8\n0\n 10\n0.0\n 20\n0.0\n 30\n0.0\n 40\n1.0\n  1\n\n  3\nDoor number\n"
    "  2\nNUMBER\n 70\n0\n  0\nENDBLK\n  8\n0\n"
    "  0\nENDSEC\n"
    "  0\nSECTION\n  2\nENTITIES\n"
    "  0\nINSERT\n  8\nWALLS\n 66\n1\n  2\nDOOR\n 10\n4.0\n 20\n4.0\n 30\n0.0\n"
    "  0\nATTRIB\n  8\nWALLS\n 10\n4.0\n 20\n4.0\n 30\n0.0\n 40\n1.0\n  1\nD-12\n  2\nNUMBER\n"
    " 70\n0\n  0\nSEQEND\n  8\nWALLS\n"
    "  0\nLINE\n  8\nGHOST\n 10\n0.0\n 20\n0.0\n 11\n1.0\n 21\n1.0\n"
    "  0\nENDSEC\n  0\nEOF\n";

/// dxflib (QCAD) files: the common groups before "100 AcDbEntity", or after
/// the entity's own marker; no owners.
const char* const kDxflib =
    "999\ndxflib 2.2.0.0\n"
    "  0\nSECTION\n  2\nHEADER\n  9\n$ACADVER\n  1\nAC1015\n  9\n$HANDSEED\n  5\nFFFF\n  "
    "0\nENDSEC\n"
    "  9\n$INSUNITS\n 70\n4\n"
    "  0\nSECTION\n  2\nTABLES\n"
    "  0\nTABLE\n  2\nLAYER\n  5\n2\n100\nAcDbSymbolTable\n 70\n1\n"
    "  0\nLAYER\n  5\n10\n100\nAcDbSymbolTableRecord\n100\nAcDbLayerTableRecord\n  2\n0\n 70\n0\n"
    " 62\n7\n  6\nCONTINUOUS\n  0\nENDTAB\n"
    "  0\nTABLE\n  2\nBLOCK_RECORD\n  5\n1\n100\nAcDbSymbolTable\n 70\n1\n"
    "  0\nBLOCK_RECORD\n  5\n1F\n100\nAcDbSymbolTableRecord\n100\nAcDbBlockTableRecord\n"
    "  2\n*Model_Space\n  0\nENDTAB\n  0\nENDSEC\n"
    "  0\nSECTION\n  2\nBLOCKS\n"
    "  0\nBLOCK\n  5\n20\n100\nAcDbEntity\n  8\n0\n100\nAcDbBlockBegin\n  2\n*Model_Space\n"
    " 70\n0\n 10\n0.0\n 20\n0.0\n 30\n0.0\n  3\n*Model_Space\n  1\n\n"
    "  0\nENDBLK\n  5\n21\n100\nAcDbEntity\n  8\n0\n100\nAcDbBlockEnd\n  0\nENDSEC\n"
    "  0\nSECTION\n  2\nENTITIES\n"
    "  0\nLINE\n  5\n43\n100\nAcDbEntity\n100\nAcDbLine\n  8\n0\n 62\n4\n370\n-1\n  6\nCONTINUOUS\n"
    " 10\n0.0\n 20\n0.0\n 30\n0.0\n 11\n0.0\n 21\n5.0\n 31\n0.0\n"
    "  0\nHATCH\n  5\n44\n  8\n0\n 62\n2\n370\n-1\n  6\nCONTINUOUS\n100\nAcDbEntity\n"
    "100\nAcDbHatch\n 10\n0.0\n 20\n0.0\n 30\n0.0\n210\n0.0\n220\n0.0\n230\n1.0\n  2\nSOLID\n"
    " 70\n1\n 71\n0\n 91\n1\n 92\n1\n 93\n3\n 72\n1\n 10\n0.0\n 20\n0.0\n 11\n1.0\n 21\n0.0\n"
    " 72\n1\n 10\n1.0\n 20\n0.0\n 11\n1.0\n 21\n1.0\n 72\n1\n 10\n1.0\n 20\n1.0\n 11\n0.0\n"
    " 21\n0.0\n 97\n0\n 75\n0\n 76\n1\n 98\n0\n"
    "  0\nENDSEC\n  0\nEOF\n";

/// Entities naming as owner an entity that keeps none: a line, themselves.
const char* const kOwnedByALineOrItself =
    "  0\nSECTION\n  2\nENTITIES\n"
    "  0\nLINE\n  5\nA1\n  8\n0\n 10\n0.0\n 20\n0.0\n 30\n0.0\n 11\n1.0\n 21\n0.0\n 31\n0.0\n"
    "  0\nTEXT\n  5\nA2\n330\nA1\n  8\n0\n 10\n1.0\n 20\n1.0\n 40\n2.5\n  1\nowned by the line\n"
    "  0\nTEXT\n  5\nA3\n330\nA3\n  8\n0\n 10\n2.0\n 20\n2.0\n 40\n2.5\n  1\nowned by itself\n"
    "  0\nENDSEC\n  0\nEOF\n";

/// Older dxflib (LibreCAD's library parts and its empty template): the header
/// ends after $HANDSEED, the other variables follow and end it a second time.
const char* const kDxflibSecondHeaderEnd =
    "999\ndxflib 2.0.0.0\n"
    "  0\nSECTION\n  2\nHEADER\n  9\n$ACADVER\n  1\nAC1015\n  9\n$HANDSEED\n  5\nFFFF\n"
    "  0\nENDSEC\n"
    "  9\n$INSUNITS\n 70\n4\n  9\n$DIMASZ\n 40\n3.0\n"
    "  0\nENDSEC\n"
    "  0\nSECTION\n  2\nENTITIES\n"
    "  0\nLINE\n100\nAcDbEntity\n100\nAcDbLine\n  8\n0\n 62\n4\n"
    " 10\n0.0\n 20\n0.0\n 30\n0.0\n 11\n0.0\n 21\n5.0\n 31\n0.0\n"
    "  0\nENDSEC\n  0\nEOF\n";

} // namespace

// The first ENDSEC closes the header early and the second closes nothing that is open. The reader
// has to take the variables between them and still find the ENTITIES section behind.
TEST(OtherWritersHeader, VariablesAfterAnEarlyEndOfTheHeaderAreRead) {
    AcDbDatabase db(false);
    DxfReport read = readDxfText(kDxflibSecondHeaderEnd, db);
    ASSERT_TRUE(read.ok) << read.message;
    EXPECT_EQ(modelSpaceEntities(db), "LINE/0/4");
    // $DIMASZ stands after the first ENDSEC, so the value 3.0 shows that the stray variables
    // reached the database and were not merely passed over.
    EXPECT_DOUBLE_EQ(db.dimasz(), 3.0);
}

// Reads the foreign layout, compares model space, writes it, and demands the same description from
// the second read. Where ezdxf is installed, it then judges the written file independently of this
// reader.
TEST_P(OtherWriters, OpenWithTheirEntitiesAndWriteBackAsR2000) {
    const OtherWriter& w = GetParam();
    AcDbDatabase db(false);
    DxfReport read = readDxfText(w.text, db);
    ASSERT_TRUE(read.ok) << read.message;
    EXPECT_EQ(modelSpaceEntities(db), w.entities) << joined(read.warnings);
    if (w.note) {
        EXPECT_TRUE(anyContains(read.warnings, w.note)) << joined(read.warnings);
    }
    EXPECT_EQ(nameFaults(db), "");
    std::string written;
    DxfReport out = writeDxfText(db, written);
    ASSERT_TRUE(out.ok) << out.message;
    AcDbDatabase again(false);
    DxfReport reread = readDxfText(written, again);
    ASSERT_TRUE(reread.ok) << reread.message;
    // Compared with the expected text and not with the first result, so both reads are held to the
    // same fixed answer.
    EXPECT_EQ(modelSpaceEntities(again), w.entities);
    // No AcDbLayout marker may directly follow an owner handle of 0.
    EXPECT_EQ(written.find("\n330\n0\n100\nAcDbLayout"), std::string::npos);

    // A plain return and not GTEST_SKIP: the checks above have run and their result should stand
    // as a pass.
    if (!dxf_test::haveEzdxf()) {
        return;
    }
    testing_support::TempDir dir;
    testing_support::writeFile(dir / "out.dxf", written);
    int status = -1;
    std::string audit =
        dxf_test::runPython("import sys, ezdxf\n"
                            "doc = ezdxf.readfile(sys.argv[1])\n"
                            "a = doc.audit()\n"
                            "print(len(a.errors), '|'.join(str(e.message) for e in a.errors))\n",
                            (dir / "out.dxf").string(), status);
    EXPECT_EQ(status, 0) << audit;
    // The script prints the number of errors, a space and the messages. Testing two characters
    // separates "0 " from any other count, and the messages appear in the failure.
    EXPECT_EQ(audit.substr(0, 2), "0 ") << audit;
}

// In the dxflib case the LINE has layer and colour after its AcDbLine marker and the HATCH has
// them before AcDbEntity, and both must be understood. In OwnedByALineOrItself the two texts name
// a line and themselves as owners; they move to model space, and the note says that the named
// owner keeps no entities.
INSTANTIATE_TEST_SUITE_P(
    Cases, OtherWriters,
    testing::Values(OtherWriter{"R12EntitiesOnly", kR12Entities,
                                "LINE/WALLS/1 CIRCLE/0/256 ARC/0/3 TEXT/0/256", nullptr},
                    OtherWriter{"R12BlocksWithoutRecords", kR12Blocks,
                                "INSERT/WALLS/256 LINE/GHOST/256", nullptr},
                    OtherWriter{"DxflibCommonGroupsAroundTheMarkers", kDxflib, "LINE/0/4 HATCH/0/2",
                                nullptr},
                    OtherWriter{"OwnedByALineOrItself", kOwnedByALineOrItself,
                                "LINE/0/256 TEXT/0/256 TEXT/0/256", "which keeps no entities"}),
    [](const testing::TestParamInfo<OtherWriter>& info) { return std::string(info.param.name); });

namespace {

/// An entity's xdata as "code=value" items joined by "|": points as x,y,z,
/// binary data in hexadecimal.
std::string xdataText(const AcDbObject& obj) {
    std::string out;
    // Without an application name the call returns the data of all applications. The chain is the
    // caller's and is released at the end of this function.
    resbuf* chain = obj.xData();
    for (const resbuf* rb = chain; rb; rb = rb->rbnext) {
        // Room for 95 characters and the closing zero; longer values are cut by snprintf, so test
        // data should stay shorter than that.
        char buf[96] = "";
        // The kind follows from the group code, and it decides which member of the union may be
        // read.
        switch (acutResbufKind(rb->restype)) {
        case ResbufKind::kString:
            std::snprintf(buf, sizeof buf, "%s", rb->resval.rstring);
            break;
        case ResbufKind::kBinary:
            // Two digits for each byte and a closing zero must fit into the 96 characters, so at
            // most 47 bytes are shown.
            for (short i = 0; i < rb->resval.rbinary.clen && 2 * i + 2 < 96; ++i) {
                // The cast to unsigned char keeps a byte such as 0xDE from being sign-extended and
                // printed as FFFFFFDE. The size 3 is two digits and the closing zero.
                std::snprintf(buf + 2 * i, 3, "%02X",
                              static_cast<unsigned char>(rb->resval.rbinary.buf[i]));
            }
            break;
        case ResbufKind::kPoint:
            // %g leaves out needless decimals, so the expected texts can say "4,5,0" for 4.0, 5.0
            // and 0.0.
            std::snprintf(buf, sizeof buf, "%g,%g,%g", rb->resval.rpoint[0], rb->resval.rpoint[1],
                          rb->resval.rpoint[2]);
            break;
        case ResbufKind::kReal:
            std::snprintf(buf, sizeof buf, "%g", rb->resval.rreal);
            break;
        case ResbufKind::kShort:
            // The value is a signed 16-bit number, so 65535 in a file appears here as -1.
            std::snprintf(buf, sizeof buf, "%d", rb->resval.rint);
            break;
        case ResbufKind::kLong:
            std::snprintf(buf, sizeof buf, "%ld", static_cast<long>(rb->resval.rlong));
            break;
        default:
            std::snprintf(buf, sizeof buf, "?");
            break;
        }
        out += (out.empty() ? "" : "|") + std::to_string(rb->restype) + "=" + buf;
    }
    // The strings have been copied into the result by now, so the chain can go.
    acutRelRb(chain);
    return out;
}

} // namespace

// The xdata of the fixture's line replaced by groups of every kind, plain
// and damaged: what is kept of each, what is dropped with a note, and what
// refuses the file with the line of the group and what was expected there.
TEST(DamagedFiles, ExtendedDataOfEveryKindIsKeptDroppedOrRefusedByItsGroups) {
    struct Case {
        const char* name;
        const char* groups; ///< after "1001\nQELT_PRG\n"
        const char* kept;   ///< the line's xdata; null: the file is refused
        const char* note;   ///< part of a warning (or of the refusal)
        int badGroup;       ///< for a refusal: the group named, 0 the first after 1001
    };
    // In EveryKind, 65535 and 4294967295 are accepted as unsigned spellings and become -1, and the
    // single byte D8 is turned into its UTF-8 form C3 98. Those literals are split because a
    // hexadecimal escape would otherwise swallow the digit 8 that follows. A point takes its Y and
    // Z only in that order: 1010, 1030, 1020 gives three points, each with one number as its X. In
    // ApplicationTwice the second section replaces the first, and the registered spelling of the
    // name stays.
    const Case cases[] = {
        {"EveryKind",
         "1000\nhole \xD8"
         "8 \n1002\n{\n1003\nWALLS\n1005\n 1F\n1010\n1.5\n1020\n-2\n1030\n3\n"
         "1011\n4\n1021\n5\n1040\n2.5\n1070\n65535\n1070\n-32768\n1071\n4294967295\n"
         "1071\n70000\n1004\nDEADBEEF\n1002\n}\n1013\n7\n",
         "1001=QELT_PRG|1000=hole \xC3\x98"
         "8 |1002={|1003=WALLS|1005=1F|1010=1.5,-2,3|1011=4,5,0|1040=2.5|1070=-1|"
         "1070=-32768|1071=-1|1071=70000|1004=DEADBEEF|1002=}|1013=7,0,0",
         nullptr, 0},
        {"PointWithItsZOutOfPlace", "1010\n1\n1030\n3\n1020\n2\n",
         "1001=QELT_PRG|1010=1,0,0|1030=3,0,0|1020=2,0,0", nullptr, 0},
        {"IntegerOutOfRange", "1070\n70000\n1040\n1.0\n", "1001=QELT_PRG|1040=1",
         "the value \"70000\" of group 1070 is out of the range of a 16-bit integer; the group "
         "was dropped",
         0},
        {"LongOutOfRange", "1071\n-2147483649\n1000\nx\n", "1001=QELT_PRG|1000=x",
         "of group 1071 is out of the range of a 32-bit integer", 0},
        {"UnregisteredApplication", "1000\na\n1001\nOTHER\n1000\nb\n", "1001=QELT_PRG|1000=a",
         "extended data of the unregistered application OTHER on the object with handle 30 "
         "was not kept",
         0},
        {"ApplicationTwice", "1000\na\n1001\nqelt_prg\n1000\nb\n", "1001=QELT_PRG|1000=b", nullptr,
         0},
        {"BadReal", "1000\nok\n1040\n1.5x\n", nullptr,
         "expected a real number for group 1040, found \"1.5x\"", 1},
        {"BadPointY", "1010\n1\n1020\nzz\n", nullptr,
         "expected a real number for group 1020, found \"zz\"", 1},
        {"BadHandle", "1005\nXYZ\n", nullptr,
         "expected a handle (hexadecimal) for group 1005, found \"XYZ\"", 0},
        {"BadInteger", "1071\n1.5\n", nullptr,
         "expected a 32-bit integer for group 1071, found \"1.5\"", 0},
        {"OddBinary", "1004\nABC\n", nullptr,
         "expected binary data (pairs of hexadecimal digits) for group 1004, found \"ABC\"", 0},
    };
    // The complete extended data of the fixture's line. Replacing all of it means that what is
    // found later comes from the case alone.
    const std::string xdata = "1001\nQELT_PRG\n1000\nkept\n1070\n3\n";
    for (const Case& c : cases) {
        std::string text = kForeign;
        const std::size_t at = text.find(xdata);
        ASSERT_NE(at, std::string::npos);
        text.replace(at, xdata.size(), std::string("1001\nQELT_PRG\n") + c.groups);
        // The line, counted from 1, of the group code 1001 in the changed text: the line breaks
        // before it plus one. Text before that point is the same in all cases.
        const long appLine = 1 + std::count(text.begin(), text.begin() + at, '\n');
        AcDbDatabase db(false);
        DxfReport read = readDxfText(text, db);
        if (c.kept == nullptr) {
            ASSERT_FALSE(read.ok) << c.name;
            const std::string expected =
                "line " + std::to_string(appLine + 2 + 2 * c.badGroup) + ": " + c.note;
            EXPECT_NE(read.message.find(expected), std::string::npos)
                << c.name << ": " << read.message << "\nexpected: " << expected;
            // A refused file has no line to look at, so the checks below are left out for it.
            continue;
        }
        ASSERT_TRUE(read.ok) << c.name << ": " << read.message;
        if (c.note) {
            EXPECT_TRUE(anyContains(read.warnings, c.note))
                << c.name << ": " << joined(read.warnings);
        } else {
            // Here a case without a note demands silence, which is stricter than in Variant, where
            // null merely means that no note is asked for.
            EXPECT_TRUE(read.warnings.empty()) << c.name << ": " << joined(read.warnings);
        }
        AcDbObjectId lineId;
        // The line keeps its handle 30 through the read, so it can be found by it whatever became
        // of its extended data.
        ASSERT_EQ(db.getAcDbObjectId(lineId, false, AcDbHandle(0x30)), Acad::eOk) << c.name;
        AcDbObject* line = nullptr;
        ASSERT_EQ(acdbOpenAcDbObject(line, lineId, AcDb::kForRead), Acad::eOk) << c.name;
        EXPECT_EQ(xdataText(*line), c.kept) << c.name;
        line->close();
    }
}

// A reader hears what it always heard: a database reactor attached before a
// file is read into the database is told of every object the file fills in
// (objectOpenedForModify, with the object open for write), and of no
// appends (the reader adds objects quietly).
TEST(DamagedFiles, AReactorAttachedBeforeTheReadHearsEveryObjectFilledIn) {
    // Records handles and not pointers, so what was heard can be examined after the read without
    // touching the objects.
    struct Listener : AcDbDatabaseReactor {
        std::vector<std::uint64_t> opened;
        int appended = 0;
        bool allWritable = true;
        void objectOpenedForModify(const AcDbDatabase*, const AcDbObject* obj) override {
            opened.push_back(obj->objectId().handle().value());
            // Once false it stays false, so a single object that was not open for write is enough
            // to fail the test.
            allWritable = allWritable && obj->isWriteEnabled();
        }
        void objectAppended(const AcDbDatabase*, const AcDbObject*) override { ++appended; }
    };
    AcDbDatabase db(false);
    Listener listener;
    // Must come before the read, because the notices are sent while the file is being filled in.
    db.addReactor(&listener);
    DxfReport read = readDxfText(kForeign, db);
    // Detached before the ASSERT below can leave the function. The listener is declared after the
    // database and so is destroyed first; left attached, it would be a dangling pointer during the
    // database's destruction.
    db.removeReactor(&listener);
    ASSERT_TRUE(read.ok) << read.message;
    // At least, and not exactly, since an object may be opened for modification more than once.
    EXPECT_GE(listener.opened.size(), read.objects);
    // A sample of different kinds: the line (30), the layer WALLS (11), the application QELT_PRG
    // (13), the linetype (14), the model space record (1F) and the root dictionary (C).
    for (std::uint64_t handle : {0x30u, 0x11u, 0x13u, 0x14u, 0x1Fu, 0xCu}) {
        EXPECT_NE(std::find(listener.opened.begin(), listener.opened.end(), handle),
                  listener.opened.end())
            << std::hex << handle;
    }
    EXPECT_TRUE(listener.allWritable);
    EXPECT_EQ(listener.appended, 0);
}

// Entities of files without owner handles (R12, and writers that leave
// them out) go to model space, or to paper space when they say so (67 1),
// whether the layouts' blocks come from the file's BLOCKS (R12 names them
// $MODEL_SPACE and $PAPER_SPACE) or are made by the reader.
TEST(DamagedFiles, EntitiesWithoutOwnersGoToTheSpaceTheirFlagNames) {
    // Plain and flagged entities alternate, so a reader that let the 67 of one entity carry over
    // to the next would give wrong counts. Two belong to each space.
    const std::string entities = "  0\nSECTION\n  2\nENTITIES\n"
                                 "  0\nLINE\n  8\n0\n 10\n0\n 20\n0\n 11\n1\n 21\n1\n"
                                 "  0\nLINE\n  8\n0\n 67\n1\n 10\n0\n 20\n0\n 11\n2\n 21\n2\n"
                                 "  0\nCIRCLE\n  8\n0\n 10\n5\n 20\n5\n 40\n1\n"
                                 "  0\nLINE\n  8\n0\n 67\n1\n 10\n3\n 20\n3\n 11\n4\n 21\n4\n"
                                 "  0\nENDSEC\n";
    // Both blocks are empty, so the entities counted below can come from the ENTITIES section
    // alone.
    const std::string r12Blocks = "  0\nSECTION\n  2\nBLOCKS\n"
                                  "  0\nBLOCK\n  8\n0\n  2\n$MODEL_SPACE\n 70\n0\n 10\n0\n 20\n0\n"
                                  "  0\nENDBLK\n  8\n0\n"
                                  "  0\nBLOCK\n  8\n0\n  2\n$PAPER_SPACE\n 70\n0\n 10\n0\n 20\n0\n"
                                  "  0\nENDBLK\n  8\n0\n"
                                  "  0\nENDSEC\n";
    // The three texts have no blocks, blocks before the entities, and blocks after them. In the
    // last one the entities are read before the file has named either space, and they must still
    // end up in the right one.
    for (const std::string& text : {entities + "  0\nEOF\n", r12Blocks + entities + "  0\nEOF\n",
                                    entities + r12Blocks + "  0\nEOF\n"}) {
        AcDbDatabase db(false);
        DxfReport read = readDxfText(text, db);
        ASSERT_TRUE(read.ok) << read.message;
        const auto* model = AcDbBlockTableRecord::cast(cad::DbInternals::peek(db.modelSpaceId()));
        const auto* paper = AcDbBlockTableRecord::cast(cad::DbInternals::peek(db.paperSpaceId()));
        // Fatal checks, because both records are dereferenced below.
        ASSERT_NE(model, nullptr);
        ASSERT_NE(paper, nullptr);
        // The first LINE and the CIRCLE go here, the two entities with 67 = 1 to paper space. The
        // text is printed on failure to tell which of the three orders went wrong.
        EXPECT_EQ(model->entityIds().size(), 2u) << text;
        EXPECT_EQ(paper->entityIds().size(), 2u) << text;
        for (AcDbObjectId id : paper->entityIds()) {
            // The counts alone would also pass if the entities were listed in paper space while
            // still naming another owner.
            EXPECT_EQ(cad::DbInternals::peek(id)->ownerId(), db.paperSpaceId());
        }
    }
}
