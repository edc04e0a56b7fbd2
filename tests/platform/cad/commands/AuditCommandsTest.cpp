// AUDIT on a drawing damaged in every way it checks (the report with and
// without fixing, and nothing left to find after the fixes), and RECOVER on
// damaged native and DXF files: what can be read is kept, the loss said.
#include "CommandHarness.h"

#include "platform/cad/db/AcDbBlockTable.h"
#include "platform/cad/db/AcDbDictionary.h"
#include "platform/cad/db/AcDbLayerTable.h"
#include "platform/cad/db/AcDbTextStyleTable.h"
#include "platform/cad/db/DbInternals.h"
#include "platform/cad/db/entities/AcDbBlockReference.h"
#include "platform/cad/db/entities/AcDbLine.h"
#include "platform/cad/db/entities/AcDbText.h"
#include "platform/cad/ed/ads.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;
using commands_test::CommandHarness;
using testing_support::TempDir;

int count(const std::string& text, const std::string& needle) {
    int n = 0;
    for (std::size_t at = text.find(needle); at != std::string::npos;
         at = text.find(needle, at + 1))
        ++n;
    return n;
}

AcDbObjectId lastEntity() {
    ads_name last;
    EXPECT_EQ(ads_entlast(last), RTNORM);
    AcDbObjectId id;
    acdbGetObjectId(id, last);
    return id;
}

template <typename T>
void erase(AcDbObjectId id) {
    AcDbObjectPointer<T> obj(id, AcDb::kForWrite);
    ASSERT_TRUE(obj) << "open for write";
    ASSERT_EQ(obj->erase(), Acad::eOk);
}

// A drawing with one fault of each kind AUDIT looks for.
struct DamagedDrawing {
    CommandHarness h;
    DamagedDrawing() {
        h.run("LINE 20,20 21,21\n\nBLOCK part 0,0 L\n\nINSERT part 5,5 1 1 0\n"
              "STYLE narrow\n\n\n\n\nTEXT 0,5 1 0 styled\n"
              "LAYER M gone\n\nLINE 0,0 1,1\n\nLINE 2,2 3,3\n\n"
              "LAYER M fine\n\nLINE 6,6 7,7\n\n");
        AcDbDatabase& db = *h.editor.database();
        AcDbObjectId orphan = lastEntity();
        // An entity that names no owner (but its block still lists it).
        {
            AcDbObjectPointer<AcDbLine> line(orphan, AcDb::kForWrite);
            cad::DbInternals::setOwnerQuietly(*line.object(), AcDbObjectId());
        }
        AcDbLayerTable* layers = nullptr;
        EXPECT_EQ(db.getLayerTable(layers, AcDb::kForRead), Acad::eOk);
        AcDbObjectId gone, fine;
        EXPECT_EQ(layers->getAt("gone", gone), Acad::eOk);
        EXPECT_EQ(layers->getAt("fine", fine), Acad::eOk);
        layers->close();
        // A layer an entity is on, erased; a layer renamed against the rules.
        cad::DbInternals::setErasedQuietly(*cad::DbInternals::peek(gone), true);
        {
            AcDbObjectPointer<AcDbLayerTableRecord> layer(fine, AcDb::kForWrite);
            EXPECT_EQ(layer->setName("fi<ne>"), Acad::eOk);
        }
        // The text's style and the reference's block, erased underneath
        // (the block's own line is left with no living owner).
        AcDbTextStyleTable* styles = nullptr;
        EXPECT_EQ(db.getTextStyleTable(styles, AcDb::kForRead), Acad::eOk);
        AcDbObjectId narrow;
        EXPECT_EQ(styles->getAt("NARROW", narrow), Acad::eOk);
        styles->close();
        cad::DbInternals::setErasedQuietly(*cad::DbInternals::peek(narrow), true);
        AcDbBlockTable* blocks = nullptr;
        EXPECT_EQ(db.getBlockTable(blocks, AcDb::kForRead), Acad::eOk);
        AcDbObjectId part;
        EXPECT_EQ(blocks->getAt("part", part), Acad::eOk);
        blocks->close();
        cad::DbInternals::setErasedQuietly(*cad::DbInternals::peek(part), true);
        // A dictionary listing an object that names as owner another one,
        // which does not list it.
        AcDbDictionary* named = nullptr;
        EXPECT_EQ(db.getNamedObjectsDictionary(named, AcDb::kForWrite), Acad::eOk);
        const AcDbObjectId namedId = named->objectId();
        AcDbDictionary* first = new AcDbDictionary;
        AcDbObjectId firstId;
        EXPECT_EQ(named->setAt("FIRST", first, firstId), Acad::eOk);
        named->close();
        AcDbDictionary* shared = new AcDbDictionary;
        AcDbObjectId sharedId;
        EXPECT_EQ(first->setAt("SHARED", shared, sharedId), Acad::eOk);
        cad::DbInternals::setOwnerQuietly(*shared, namedId);
        shared->close();
        first->close();
    }
};

TEST(Audit, ReportsEveryFaultAndFixesOnlyWhenAsked) {
    DamagedDrawing d;
    const char* expected[] = {
        "AcDbLine (",
        ": it has no owner; owner set to the block that lists it.",
        ": its layer (",
        ") does not exist; put on layer 0.",
        ": its text style (",
        ") does not exist; given text style STANDARD.",
        "AcDbBlockReference (",
        ": its block (",
        ") does not exist; erased.",
        "entry \"SHARED\" AcDbDictionary (",
        " names as owner AcDbDictionary (",
        ", which does not list it; owner set to the dictionary.",
        "AcDbLayerTableRecord (",
        ": the name \"fi<ne>\" ",
        "renamed \"fi_ne_\".",
        ") does not exist; moved to model space.",
    };
    std::string no = d.h.run("AUDIT\n\n");
    EXPECT_NE(no.find("Fix any errors detected? <N>: "), std::string::npos) << no;
    EXPECT_NE(no.find(" errors found, 0 fixed."), std::string::npos) << no;
    EXPECT_NE(no.find("(to fix: put on layer 0)."), std::string::npos) << no;
    // Nothing changed: the same faults are found again.
    std::string again = d.h.run("AUDIT\nNo\n");
    auto summary = [](const std::string& out) { return out.substr(out.rfind("\nAudited ")); };
    EXPECT_EQ(summary(no), summary(again));

    std::string yes = d.h.run("AUDIT\nYes\n");
    for (const char* part : expected)
        EXPECT_NE(yes.find(part), std::string::npos) << part << "\n" << yes;
    // Two lines are on the erased layer.
    EXPECT_EQ(count(yes, "put on layer 0."), 2) << yes;
    EXPECT_EQ(count(yes, "could not be fixed"), 0) << yes;
    std::string found = yes.substr(yes.rfind("\nAudited "));
    EXPECT_NE(found.find(" 8 errors found, 8 fixed."), std::string::npos) << found;

    std::string clean = d.h.run("AUDIT\nYes\n");
    EXPECT_NE(clean.find(" 0 errors found, 0 fixed."), std::string::npos) << clean;
    // The fixed drawing still lists and saves.
    TempDir dir;
    std::string saved = d.h.run("SAVEAS " + (dir / "fixed.dwg").string() + "\nLIST ALL\n\n");
    EXPECT_TRUE(fs::exists(dir / "fixed.dwg")) << saved;
    EXPECT_NE(saved.find("Layer: 0"), std::string::npos) << saved;
}

TEST(Audit, UndoTakesTheFixesBack) {
    DamagedDrawing d;
    d.h.run("AUDIT\nYes\nU\n");
    std::string after = d.h.run("AUDIT\n\n");
    EXPECT_EQ(after.find(" 0 errors found"), std::string::npos) << after;
}

// A native drawing of ten lines and a text, and its bytes.
std::string savedDrawing(const fs::path& file) {
    CommandHarness h;
    std::string script;
    for (int i = 0; i < 10; ++i)
        script += "LINE " + std::to_string(i) + ",0 " + std::to_string(i) + ",5\n\n";
    h.run(script + "TEXT 0,8 1 0 title\nSAVEAS " + file.string() + "\n");
    return testing_support::readFile(file);
}

TEST(Recover, KeepsWhatADamagedNativeDrawingStillHolds) {
    TempDir dir;
    const fs::path whole = dir / "whole.dwg";
    const std::string bytes = savedDrawing(whole);
    ASSERT_GT(bytes.size(), 200u);
    struct Case {
        const char* what;
        std::string damaged;
        const char* loss; // in the report
        int atLeast;      // entities kept
    };
    std::string badCrc = bytes;
    badCrc[badCrc.size() - 1] ^= 0x55;
    std::string cut = bytes.substr(0, bytes.size() - 60);
    std::string scribbled = bytes;
    // Scribble over the tag of the last line's start point, (9,0,0): the
    // point's tag, its byte of coordinate forms (x a float, y and z zero)
    // and 9.0f. That object is lost, the records after it are read.
    const std::string lastStart("\x0E\x02\x00\x00\x10\x41", 6);
    std::size_t late = scribbled.rfind(lastStart);
    ASSERT_NE(late, std::string::npos);
    scribbled[late] = '\xEE';
    Case cases[] = {
        {"checksum", badCrc, "its checksum does not match", 11},
        {"cut", cut, "is truncated or damaged", 8},
        {"scribbled", scribbled, "of class AcDbLine cannot be read", 10},
    };
    for (const Case& c : cases) {
        const fs::path file = dir / (std::string(c.what) + ".dwg");
        testing_support::writeFile(file, c.damaged);
        CommandHarness h;
        std::string open = h.run("OPEN " + file.string() + "\n");
        EXPECT_NE(open.find("Cannot open"), std::string::npos) << c.what << "\n" << open;
        std::string out = h.run("RECOVER " + file.string() + "\n(sslength (ssget \"X\"))\n");
        EXPECT_NE(out.find("Recovering \"" + file.string() + "\":"), std::string::npos)
            << c.what << "\n"
            << out;
        EXPECT_NE(out.find(c.loss), std::string::npos) << c.what << "\n" << out;
        EXPECT_NE(out.find("\nAudited "), std::string::npos) << out;
        std::size_t at = out.rfind("(sslength (ssget \"X\"))\n");
        ASSERT_NE(at, std::string::npos) << out;
        int kept = std::atoi(out.c_str() + at + std::string("(sslength (ssget \"X\"))\n").size());
        EXPECT_GE(kept, c.atLeast) << c.what << "\n" << out;
        EXPECT_LE(kept, 11) << c.what;
        EXPECT_EQ(h.editor.drawingPath(), file);
        // What was recovered saves and opens cleanly.
        std::string saved = h.run("SAVEAS " + (dir / "saved.dwg").string() + "\nOPEN " +
                                  (dir / "saved.dwg").string() + "\nAUDIT\n\n");
        EXPECT_NE(saved.find(" 0 errors found"), std::string::npos) << c.what << "\n" << saved;
    }
    // Not a drawing at all: refused, the current drawing stays.
    testing_support::writeFile(dir / "text.dwg", "just some text, no drawing");
    CommandHarness h;
    std::string refused = h.run("RECOVER " + (dir / "text.dwg").string() + "\n");
    EXPECT_NE(refused.find("Cannot recover"), std::string::npos) << refused;
    EXPECT_NE(refused.find("The current drawing is kept."), std::string::npos);
}

TEST(Recover, ADamagedDxfKeepsItsOtherObjects) {
    TempDir dir;
    CommandHarness maker;
    maker.run("LINE 0,0 1,1\n\nLINE 2,2 3,3\n\nTEXT 0,5 1 0 kept\nDXFOUT " +
              (dir / "good.dxf").string() + "\n");
    std::string text = testing_support::readFile(dir / "good.dxf");
    // An entity whose layer is a name the file's table lacks, and a value
    // out of range.
    std::size_t layerAt = text.find("\n  8\n0\n", text.find("ENTITIES"));
    ASSERT_NE(layerAt, std::string::npos);
    text.replace(layerAt, 7, "\n  8\nMISSING\n");
    testing_support::writeFile(dir / "bad.dxf", text);
    CommandHarness h;
    std::string out =
        h.run("RECOVER " + (dir / "bad.dxf").string() + "\n(sslength (ssget \"X\"))\n");
    EXPECT_NE(out.find("Recovering \""), std::string::npos) << out;
    EXPECT_NE(out.find("(sslength (ssget \"X\"))\n3"), std::string::npos) << out;
}

} // namespace
