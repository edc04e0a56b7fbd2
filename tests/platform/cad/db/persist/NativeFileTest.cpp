// The native drawing file: what a save writes comes back on load (ids by
// handle, owners, reactors, xdata, erased objects, custom objects, header
// variables, strings of any bytes, handles of any size); a class whose
// plug-in is not loaded survives as a proxy; drawings of the previous
// format version still open; bad, cut or altered files are refused with a
// reason; saving is atomic.
#include "platform/cad/db/persist/NativeFile.h"
#include "platform/base/Crc32.h"
#include "platform/cad/db/DbInternals.h"
#include "platform/cad/db/MemoryDwgFiler.h"
#include "platform/cad/db/db.h"
#include "platform/cad/db/entities/entities.h"
#include "platform/cad/db/persist/UndoManager.h"
#include "platform/cad/rx/AcRxClass.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <set>
#include <sys/stat.h>

using testing_support::readFile;
using testing_support::TempDir;
using testing_support::writeFile;

namespace {

/// A plug-in's object: a text, a number and a reference, with a switch
/// that makes its filing fail.
class TestNote : public AcDbObject {
    ACRX_DECLARE_MEMBERS(TestNote);

public:
    std::string text;
    Adesk::Int32 number = 0;
    AcDbObjectId reference;
    static inline bool failOutput = false;
    /// The format version the last read of a note was filed in.
    static inline Adesk::UInt32 versionRead = 0;

    Acad::ErrorStatus dwgOutFields(AcDbDwgFiler* filer) const override {
        if (Acad::ErrorStatus es = AcDbObject::dwgOutFields(filer); es != Acad::eOk)
            return es;
        if (failOutput)
            return Acad::eFilerError;
        filer->writeString(text);
        filer->writeInt32(number);
        filer->writeSoftPointerId(reference);
        return filer->filerStatus();
    }
    Acad::ErrorStatus dwgInFields(AcDbDwgFiler* filer) override {
        if (Acad::ErrorStatus es = AcDbObject::dwgInFields(filer); es != Acad::eOk)
            return es;
        AcDbSoftPointerId id;
        versionRead = filer->nativeFormatVersion();
        filer->readString(text);
        filer->readInt32(&number);
        filer->readSoftPointerId(&id);
        reference = id;
        return filer->filerStatus();
    }
};
ACRX_DXF_DEFINE_MEMBERS(TestNote, AcDbObject, 0, TESTNOTE, "TestApp")

class NativeFile : public ::testing::Test {
protected:
    NativeFile() {
        TestNote::rxInit();
        TestNote::failOutput = false;
    }

    /// A drawing with a bit of everything the format must carry.
    std::unique_ptr<AcDbDatabase> sampleDrawing() {
        auto db = std::make_unique<AcDbDatabase>();
        db->setDimscale(48.0);
        AcDbRegAppTable* apps = nullptr;
        EXPECT_EQ(db->getSymbolTable(apps, AcDb::kForWrite), Acad::eOk);
        auto* app = new AcDbRegAppTableRecord();
        EXPECT_EQ(app->setName("QELT_PRG"), Acad::eOk);
        EXPECT_EQ(apps->add(app), Acad::eOk);
        app->close();
        apps->close();

        AcDbBlockTableRecord* model = nullptr;
        EXPECT_EQ(acdbOpenObject(model, db->modelSpaceId(), AcDb::kForWrite), Acad::eOk);
        auto* text = new AcDbText(AcGePoint3d(1, 2, 0), "DWG NAME: A12");
        EXPECT_EQ(model->appendAcDbEntity(m_textId, text), Acad::eOk);
        resbuf* xdata = acutBuildList(1001, "QELT_PRG", 1000, "P-17", 1070, 3, 0);
        EXPECT_EQ(text->setXData(xdata), Acad::eOk);
        acutRelRb(xdata);
        EXPECT_EQ(text->createExtensionDictionary(), Acad::eOk);
        AcDbObjectId xdictId = text->extensionDictionary();
        auto* line = new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(5, 0, 0));
        EXPECT_EQ(model->appendAcDbEntity(m_erasedId, line), Acad::eOk);
        EXPECT_EQ(line->erase(), Acad::eOk);
        line->close();
        model->close();

        AcDbDictionary* xdict = nullptr;
        EXPECT_EQ(acdbOpenObject(xdict, xdictId, AcDb::kForWrite), Acad::eOk);
        auto* note = new TestNote();
        note->text = "SheetmarkAttach";
        note->number = 42;
        note->reference = m_textId;
        EXPECT_EQ(xdict->setAt("NOTE", note, m_noteId), Acad::eOk);
        note->close();
        xdict->close();
        text->addPersistentReactor(m_noteId);
        text->close();
        m_text = m_textId.handle();
        m_erased = m_erasedId.handle();
        m_note = m_noteId.handle();
        return db;
    }

    std::unique_ptr<AcDbDatabase> load(const std::filesystem::path& path) {
        auto db = std::make_unique<AcDbDatabase>(false);
        EXPECT_EQ(db->readDwgFile(path.c_str()), Acad::eOk) << db->lastFileError();
        return db;
    }

    /// What sampleDrawing made, in a drawing read back.
    void expectSampleDrawing(AcDbDatabase& db) {
        EXPECT_DOUBLE_EQ(db.dimscale(), 48.0);
        AcDbObjectId textId = sameIn(db, m_text);
        AcDbText* text = nullptr;
        ASSERT_EQ(acdbOpenObject(text, textId, AcDb::kForRead), Acad::eOk);
        EXPECT_STREQ(text->textStringConst(), "DWG NAME: A12");
        EXPECT_EQ(text->ownerId(), db.modelSpaceId());
        resbuf* xdata = text->xData("QELT_PRG");
        ASSERT_NE(xdata, nullptr);
        ASSERT_NE(xdata->rbnext, nullptr);
        EXPECT_STREQ(xdata->rbnext->resval.rstring, "P-17");
        acutRelRb(xdata);
        AcDbObjectId noteId = sameIn(db, m_note);
        EXPECT_TRUE(text->hasPersistentReactor(noteId));
        AcDbObjectId xdictId = text->extensionDictionary();
        text->close();

        TestNote* note = nullptr;
        ASSERT_EQ(acdbOpenObject(note, noteId, AcDb::kForRead), Acad::eOk);
        EXPECT_EQ(note->text, "SheetmarkAttach");
        EXPECT_EQ(note->number, 42);
        EXPECT_EQ(note->reference, textId);
        EXPECT_EQ(note->ownerId(), xdictId);
        note->close();

        EXPECT_TRUE(sameIn(db, m_erased).isErased());
    }

    /// The same object of another database, by handle (the original's id
    /// dies with its database).
    static AcDbObjectId sameIn(AcDbDatabase& db, AcDbHandle handle) {
        AcDbObjectId id;
        EXPECT_EQ(db.getAcDbObjectId(id, false, handle), Acad::eOk);
        return id;
    }

    TempDir m_dir{"native-file"};
    AcDbObjectId m_textId;
    AcDbObjectId m_erasedId;
    AcDbObjectId m_noteId;
    AcDbHandle m_text;
    AcDbHandle m_erased;
    AcDbHandle m_note;
};

TEST_F(NativeFile, SaveAndLoadKeepTheDrawing) {
    auto original = sampleDrawing();
    auto path = m_dir / "a12.dwg";
    ASSERT_EQ(original->saveAs(path.c_str()), Acad::eOk) << original->lastFileError();
    auto db = load(path);
    expectSampleDrawing(*db);
    const char* name = nullptr;
    ASSERT_EQ(db->getFilename(name), Acad::eOk);
    EXPECT_EQ(std::string(name), path.string());
}

TEST_F(NativeFile, ObjectsOfAnUnloadedPluginAreKeptAndWrittenBackUnchanged) {
    auto original = sampleDrawing();
    auto first = m_dir / "first.dwg";
    ASSERT_EQ(original->saveAs(first.c_str()), Acad::eOk);
    original.reset();

    deleteAcRxClass(TestNote::desc());
    auto second = m_dir / "second.dwg";
    {
        auto db = load(first);
        AcDbObject* obj = nullptr;
        ASSERT_EQ(acdbOpenAcDbObject(obj, sameIn(*db, m_note), AcDb::kForRead), Acad::eOk);
        auto* proxy = AcDbProxyObject::cast(obj);
        ASSERT_NE(proxy, nullptr);
        EXPECT_STREQ(proxy->originalClassName(), "TestNote");
        obj->close();
        ASSERT_EQ(db->saveAs(second.c_str()), Acad::eOk) << db->lastFileError();
    }
    EXPECT_EQ(readFile(second), readFile(first)) << "a proxy writes back what it read";

    TestNote::rxInit();
    auto db = load(second);
    TestNote* note = nullptr;
    ASSERT_EQ(acdbOpenObject(note, sameIn(*db, m_note), AcDb::kForRead), Acad::eOk);
    EXPECT_EQ(note->number, 42);
    note->close();
}

struct BadFileCase {
    const char* name;
    std::function<std::string(std::string)> damage;
    Acad::ErrorStatus status;
    const char* says;
};

class BadNativeFile : public NativeFile, public ::testing::WithParamInterface<BadFileCase> {};

TEST_P(BadNativeFile, IsRefusedWithAReason) {
    auto original = sampleDrawing();
    auto good = m_dir / "good.dwg";
    ASSERT_EQ(original->saveAs(good.c_str()), Acad::eOk);
    auto bad = m_dir / "bad.dwg";
    writeFile(bad, GetParam().damage(readFile(good)));

    AcDbDatabase db(false);
    EXPECT_EQ(db.readDwgFile(bad.c_str()), GetParam().status);
    std::string message = db.lastFileError();
    EXPECT_NE(message.find("bad.dwg"), std::string::npos) << message;
    EXPECT_NE(message.find(GetParam().says), std::string::npos) << message;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BadNativeFile,
    ::testing::Values(
        BadFileCase{"autodesk", [](std::string) { return std::string("AC1015\0\0\0\0binary", 16); },
                    Acad::eNotADrawingFile, "DXF"},
        BadFileCase{"foreign", [](std::string) { return std::string("0\nSECTION\n2\nHEADER\n"); },
                    Acad::eNotADrawingFile, "not a drawing file"},
        BadFileCase{"truncated", [](std::string s) { return s.substr(0, s.size() / 2); },
                    Acad::eDwgNeedsRecovery, "truncated"},
        BadFileCase{"bit_flip",
                    [](std::string s) {
                        s[s.size() / 2] ^= 0x10;
                        return s;
                    },
                    Acad::eDwgNeedsRecovery, "checksum"},
        BadFileCase{"future_version",
                    [](std::string s) {
                        s[8] = 9;
                        return s;
                    },
                    Acad::eBadDwgHeader, "version 9"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(NativeFile, AReadDrawingHasNothingToUndo) {
    auto original = sampleDrawing();
    auto path = m_dir / "fresh.dwg";
    ASSERT_EQ(original->saveAs(path.c_str()), Acad::eOk);
    auto db = load(path);
    cad::UndoManager* undo = cad::UndoManager::of(db.get());
    ASSERT_NE(undo, nullptr);
    EXPECT_EQ(undo->numUndoGroups(), 0);
    EXPECT_EQ(undo->undo(1), Acad::eNothingToUndo);
    AcDbText* text = nullptr;
    ASSERT_EQ(acdbOpenObject(text, sameIn(*db, m_text), AcDb::kForRead), Acad::eOk)
        << "the drawing is whole after the attempt";
    text->close();
}

TEST_F(NativeFile, MissingFileSaysWhy) {
    AcDbDatabase db(false);
    EXPECT_EQ(db.readDwgFile((m_dir / "nowhere.dwg").c_str()), Acad::eFileNotFound);
    EXPECT_NE(std::string(db.lastFileError()).find("No such file"), std::string::npos);
}

TEST_F(NativeFile, SaveKeepsTheOldFileAsBakAndAFailedSaveChangesNothing) {
    auto db = sampleDrawing();
    auto path = m_dir / "plan.dwg";
    ASSERT_EQ(db->saveAs(path.c_str()), Acad::eOk);
    std::string firstSave = readFile(path);

    db->setDimscale(2.0);
    ASSERT_EQ(db->save(), Acad::eOk) << db->lastFileError();
    EXPECT_EQ(readFile(m_dir / "plan.bak"), firstSave);
    std::string secondSave = readFile(path);
    EXPECT_NE(secondSave, firstSave);

    TestNote::failOutput = true;
    db->setDimscale(3.0);
    EXPECT_EQ(db->save(), Acad::eFilerError);
    EXPECT_NE(std::string(db->lastFileError()).find("TestNote"), std::string::npos)
        << db->lastFileError();
    EXPECT_EQ(readFile(path), secondSave);
    EXPECT_EQ(readFile(m_dir / "plan.bak"), firstSave);
    int entries = 0;
    for ([[maybe_unused]] auto& entry : std::filesystem::directory_iterator(m_dir.path()))
        ++entries;
    EXPECT_EQ(entries, 2) << "no temporary file is left behind";
}

TEST_F(NativeFile, ASavedDrawingIsReadableByOthersAndKeepsTheModeOfTheFileItReplaces) {
    auto db = sampleDrawing();
    auto path = m_dir / "shared.dwg";
    mode_t mask = ::umask(022);
    ASSERT_EQ(db->saveAs(path.c_str()), Acad::eOk);
    ::umask(mask);
    auto mode = [&] { return std::filesystem::status(path).permissions(); };
    EXPECT_EQ(mode(), std::filesystem::perms(0644));
    std::filesystem::permissions(path, std::filesystem::perms(0640));
    ASSERT_EQ(db->save(), Acad::eOk);
    EXPECT_EQ(mode(), std::filesystem::perms(0640));
}

TEST_F(NativeFile, SaveIntoAMissingFolderFailsWithTheSystemReason) {
    auto db = sampleDrawing();
    auto path = m_dir / "no-such-folder" / "x.dwg";
    EXPECT_EQ(db->saveAs(path.c_str()), Acad::eCannotSaveFile);
    EXPECT_NE(std::string(db->lastFileError()).find("No such file or directory"), std::string::npos)
        << db->lastFileError();
}

/// Every object of the drawing as a line of text, in handle order: handle,
/// class (a proxy's original one), erased or not, and each value it files
/// with its type, ids as the handles they name. Drawings that dump the same
/// hold the same objects with the same data.
std::vector<std::string> dump(AcDbDatabase& db) {
    std::vector<AcDbObjectId> ids;
    cad::DbInternals::forEachObject(db, [&](AcDbObjectId id) { ids.push_back(id); });
    std::sort(ids.begin(), ids.end(), [](AcDbObjectId a, AcDbObjectId b) {
        return a.handle().value() < b.handle().value();
    });
    std::vector<std::string> lines;
    for (AcDbObjectId id : ids) {
        AcDbObject* obj = nullptr;
        EXPECT_EQ(acdbOpenAcDbObject(obj, id, AcDb::kForRead, true), Acad::eOk);
        if (obj == nullptr)
            continue;
        cad::MemoryDwgFiler filer(&db, AcDb::kFileFiler);
        EXPECT_EQ(obj->dwgOutFields(&filer), Acad::eOk);
        std::string line = id.handle().text() + " ";
        if (auto* proxy = AcDbProxyObject::cast(obj))
            line += proxy->originalClassName();
        else if (auto* proxyEntity = AcDbProxyEntity::cast(obj))
            line += proxyEntity->originalClassName();
        else
            line += obj->isA()->name();
        line += obj->isErased() ? " erased" : "";
        obj->close();
        filer.rewind();
        cad::DwgItem item;
        while (filer.readNextItem(&item) == Acad::eOk) {
            char reals[128];
            std::snprintf(reals, sizeof reals, "%a,%a,%a", item.real[0], item.real[1],
                          item.real[2]);
            line += " " + std::to_string(static_cast<int>(item.type)) + ":" +
                    std::to_string(item.integer) + "/" + reals + "/" + item.bytes + "/" +
                    item.handle.text() + "/" + (item.id.isNull() ? "-" : item.id.handle().text());
        }
        lines.push_back(line);
    }
    return lines;
}

/// The version field of a file saved now.
std::string currentVersionBytes() {
    std::string bytes(4, '\0');
    for (int k = 0; k < 4; ++k)
        bytes[k] = static_cast<char>(AcDbDwgFiler::kNativeFormatVersion >> (8 * k));
    return bytes;
}

std::filesystem::path fixture(const char* name) {
    return testing_support::sourceDir() / "tests/platform/cad/db/persist/data" / name;
}

// version1-sample.dwg is sampleDrawing() saved by the code of format
// version 1 (the same drawing has the same handles in every run).
TEST_F(NativeFile, ADrawingOfFormatVersion1StillOpensAndSavesAsTheCurrentVersion) {
    sampleDrawing();
    auto v1 = load(fixture("version1-sample.dwg"));
    expectSampleDrawing(*v1);
    EXPECT_EQ(TestNote::versionRead, 1u) << "a class can tell which fields the file has";
    auto path = m_dir / "again.dwg";
    ASSERT_EQ(v1->saveAs(path.c_str()), Acad::eOk) << v1->lastFileError();
    EXPECT_EQ(readFile(path).substr(8, 4), currentVersionBytes());
    auto v2 = load(path);
    expectSampleDrawing(*v2);
    EXPECT_EQ(TestNote::versionRead, AcDbDwgFiler::kNativeFormatVersion);
    EXPECT_EQ(dump(*v2), dump(*v1));
}

// version2-sample.dwg is version1-sample.dwg opened and saved by cadhost
// of format version 2 (the layout of today's files, without the entities'
// linetype fields of version 3; TestNote was a proxy there and wrote its
// values back unchanged).
TEST_F(NativeFile, ADrawingOfFormatVersion2StillOpens) {
    sampleDrawing();
    auto v2 = load(fixture("version2-sample.dwg"));
    expectSampleDrawing(*v2);
    EXPECT_EQ(TestNote::versionRead, 2u);
    auto v1 = load(fixture("version1-sample.dwg"));
    EXPECT_EQ(dump(*v2), dump(*v1));
}

// version1-plotstamp.dwg was made by cadhost of format version 1 with the
// plot stamp plug-in loaded, from a script of LAYER, LINE, CIRCLE, ARC,
// PLINE, TEXT (with non-ASCII characters, quotes, a backslash and a tab),
// ATTDEF, BLOCK, INSERT, GROUP, two PSCREATE and an erased LINE. Here the
// stamp classes are not registered: their objects are proxies.
TEST_F(NativeFile, EveryKindOfObjectOfAVersion1DrawingSurvivesASaveInTheCurrentVersion) {
    auto v1 = load(fixture("version1-plotstamp.dwg"));
    const std::vector<std::string> before = dump(*v1);
    std::set<std::string> classes;
    for (const std::string& line : before)
        classes.insert(line.substr(line.find(' ') + 1,
                                   line.find(' ', line.find(' ') + 1) - line.find(' ') - 1));
    for (const char* cls : {"AcDbLine", "AcDbCircle", "AcDbArc", "AcDbPolyline", "AcDbText",
                            "AcDbBlockReference", "AcDbAttribute", "AcDbAttributeDefinition",
                            "AcDbGroup", "AcDbLayerTableRecord", "VistagObj", "VistagDict"})
        EXPECT_EQ(classes.count(cls), 1u) << cls;
    EXPECT_TRUE(std::any_of(before.begin(), before.end(), [](const std::string& line) {
        return line.find("\xC3\x98"
                         "12 \xC2\xB1"
                         "0.05 \"quoted\" \\\\ tab\tend") != std::string::npos;
    }));
    EXPECT_TRUE(std::any_of(before.begin(), before.end(), [](const std::string& line) {
        return line.find("AcDbLine erased") != std::string::npos;
    }));

    auto path = m_dir / "plotstamp.dwg";
    ASSERT_EQ(v1->saveAs(path.c_str()), Acad::eOk) << v1->lastFileError();
    auto v2 = load(path);
    EXPECT_EQ(dump(*v2), before);
}

// version2-drawing.dwg was saved by cadhost of format version 2 (before
// entities filed their linetype) from a script of LAYER Make WALLS, LINE,
// CIRCLE, ARC, PLINE, TEXT and an erased LINE. Its entities read whole,
// ByLayer at scale 1, and a save in the current version keeps them.
TEST_F(NativeFile, EntitiesOfAVersion2DrawingReadWithoutTheirLinetype) {
    auto v2 = load(fixture("version2-drawing.dwg"));
    const std::vector<std::string> before = dump(*v2);
    std::set<std::string> classes;
    AcDbBlockTableRecord* model = nullptr;
    ASSERT_EQ(acdbOpenObject(model, v2->modelSpaceId(), AcDb::kForRead), Acad::eOk);
    AcDbBlockTableRecordIterator* raw = nullptr;
    ASSERT_EQ(model->newIterator(raw), Acad::eOk);
    std::unique_ptr<AcDbBlockTableRecordIterator> it(raw);
    for (; !it->done(); it->step()) {
        AcDbEntity* entity = nullptr;
        ASSERT_EQ(it->getEntity(entity, AcDb::kForRead), Acad::eOk);
        classes.insert(entity->isA()->name());
        char* linetype = entity->linetype();
        EXPECT_STREQ(linetype, "ByLayer") << entity->isA()->name();
        acutDelString(linetype);
        EXPECT_EQ(entity->linetypeScale(), 1.0) << entity->isA()->name();
        if (auto* line = AcDbLine::cast(entity)) {
            EXPECT_EQ(line->endPoint(), AcGePoint3d(10, 5, 0));
        } else if (auto* text = AcDbText::cast(entity)) {
            EXPECT_STREQ(text->textStringConst(), "version 2 \xC3\x98");
            EXPECT_DOUBLE_EQ(text->height(), 2.5);
        }
        entity->close();
    }
    model->close();
    for (const char* cls : {"AcDbLine", "AcDbCircle", "AcDbArc", "AcDbPolyline", "AcDbText"})
        EXPECT_EQ(classes.count(cls), 1u) << cls;

    auto path = m_dir / "again.dwg";
    ASSERT_EQ(v2->saveAs(path.c_str()), Acad::eOk) << v2->lastFileError();
    EXPECT_EQ(readFile(path).substr(8, 4), currentVersionBytes());
    auto v3 = load(path);
    EXPECT_EQ(dump(*v3), before);
}

TEST_F(NativeFile, StringsKeepEveryByte) {
    std::string everyByte;
    for (int i = 0; i < 256; ++i)
        everyByte += static_cast<char>(i);
    const std::string cases[] = {
        "",
        std::string(1, '\0'),
        everyByte,
        everyByte + everyByte,
        std::string(127, 'x'),
        std::string(128, 'y'),
        std::string(20000, '\xFF'),
        "\xC3\x98 12 \xC2\xB1 0.05 \xE2\x80\x94 \xF0\x9F\x93\x90",
    };
    auto db = std::make_unique<AcDbDatabase>();
    AcDbDictionary* dict = nullptr;
    ASSERT_EQ(db->getNamedObjectsDictionary(dict, AcDb::kForWrite), Acad::eOk);
    std::vector<AcDbHandle> handles;
    for (const std::string& text : cases) {
        auto* note = new TestNote();
        note->text = text;
        AcDbObjectId id;
        ASSERT_EQ(dict->setAt(("S" + std::to_string(handles.size())).c_str(), note, id), Acad::eOk);
        note->close();
        handles.push_back(id.handle());
    }
    dict->close();
    auto path = m_dir / "strings.dwg";
    ASSERT_EQ(db->saveAs(path.c_str()), Acad::eOk) << db->lastFileError();

    auto back = load(path);
    for (std::size_t i = 0; i < handles.size(); ++i) {
        AcDbObjectPointer<TestNote> note(sameIn(*back, handles[i]), AcDb::kForRead);
        ASSERT_TRUE(note) << i;
        EXPECT_EQ(note->text, cases[i]) << "string " << i;
    }
}

// Positions of several bytes, references to objects later in the file, and
// handles far above what a drawing hands out, up to the largest 64-bit ones.
TEST_F(NativeFile, ReferencesOfAnyReachAndHandlesOfAnySizeComeBack) {
    auto db = std::make_unique<AcDbDatabase>();
    constexpr int kNotes = 20000;
    std::vector<AcDbObjectId> ids(kNotes);
    std::vector<TestNote*> notes;
    AcDbDictionary* dict = nullptr;
    ASSERT_EQ(db->getNamedObjectsDictionary(dict, AcDb::kForWrite), Acad::eOk);
    for (int i = 0; i < kNotes; ++i) {
        auto* note = new TestNote();
        note->number = i;
        ASSERT_EQ(dict->setAt(("N" + std::to_string(i)).c_str(), note, ids[i]), Acad::eOk);
        notes.push_back(note);
    }
    dict->close();
    const Adesk::UInt64 farHandles[] = {0x100000000ull, 0x7FFFFFFFFFFFFFFFull,
                                        0xFFFFFFFFFFFFFFF0ull};
    std::vector<AcDbObjectId> far;
    for (Adesk::UInt64 handle : farHandles) {
        auto* note = new TestNote();
        note->number = -static_cast<int>(far.size()) - 1;
        note->reference = ids[kNotes - 1];
        AcDbObjectId id;
        ASSERT_EQ(cad::DbInternals::addObjectWithHandle(*db, note, AcDbHandle(handle), id),
                  Acad::eOk);
        cad::DbInternals::closeQuietly(*note);
        far.push_back(id);
    }
    // Each note names the next (a reference ahead in the file), the last
    // one the first, and the first one the farthest handle.
    for (int i = 0; i < kNotes; ++i) {
        notes[i]->reference = i == 0 ? far.back() : ids[(i + 1) % kNotes];
        notes[i]->close();
    }
    std::vector<AcDbHandle> handles;
    for (AcDbObjectId id : ids)
        handles.push_back(id.handle());
    auto path = m_dir / "far.dwg";
    ASSERT_EQ(db->saveAs(path.c_str()), Acad::eOk) << db->lastFileError();

    auto back = load(path);
    for (int i = 0; i < kNotes; ++i) {
        AcDbObjectPointer<TestNote> note(sameIn(*back, handles[i]), AcDb::kForRead);
        ASSERT_TRUE(note) << i;
        ASSERT_EQ(note->number, i);
        const AcDbHandle expected = i == 0 ? AcDbHandle(farHandles[2]) : handles[(i + 1) % kNotes];
        ASSERT_EQ(note->reference.handle().value(), expected.value()) << i;
    }
    for (std::size_t k = 0; k < far.size(); ++k) {
        AcDbObjectPointer<TestNote> note(sameIn(*back, AcDbHandle(farHandles[k])), AcDb::kForRead);
        ASSERT_TRUE(note) << k;
        EXPECT_EQ(note->number, -static_cast<int>(k) - 1);
        EXPECT_EQ(note->reference.handle().value(), handles[kNotes - 1].value());
    }
}

// An append undone leaves a stub without a live object: the file skips it,
// and the positions of the objects after it still name the right objects.
TEST_F(NativeFile, AnUndoneAppendIsNotSavedAndTheObjectsAfterItKeepTheirReferences) {
    auto db = sampleDrawing();
    cad::UndoManager* undo = cad::UndoManager::of(db.get());
    ASSERT_NE(undo, nullptr);
    undo->beginGroup("LINE");
    AcDbObjectId undoneId;
    {
        AcDbBlockTableRecord* model = nullptr;
        ASSERT_EQ(acdbOpenObject(model, db->modelSpaceId(), AcDb::kForWrite), Acad::eOk);
        auto* line = new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(1, 1, 0));
        ASSERT_EQ(model->appendAcDbEntity(undoneId, line), Acad::eOk);
        line->close();
        model->close();
    }
    undo->endGroup();
    ASSERT_EQ(undo->undo(1), Acad::eOk);
    const AcDbHandle undone = undoneId.handle();
    AcDbDictionary* dict = nullptr;
    ASSERT_EQ(db->getNamedObjectsDictionary(dict, AcDb::kForWrite), Acad::eOk);
    auto* later = new TestNote();
    later->number = 7;
    later->reference = m_textId;
    AcDbObjectId laterId;
    ASSERT_EQ(dict->setAt("LATER", later, laterId), Acad::eOk);
    later->close();
    dict->close();
    const AcDbHandle laterHandle = laterId.handle();
    auto path = m_dir / "undone.dwg";
    ASSERT_EQ(db->saveAs(path.c_str()), Acad::eOk) << db->lastFileError();

    auto back = load(path);
    expectSampleDrawing(*back);
    AcDbObjectId gone;
    EXPECT_EQ(back->getAcDbObjectId(gone, false, undone), Acad::eUnknownHandle);
    AcDbObjectPointer<TestNote> note(sameIn(*back, laterHandle), AcDb::kForRead);
    ASSERT_TRUE(note);
    EXPECT_EQ(note->number, 7);
    EXPECT_EQ(note->reference, sameIn(*back, m_text));
}

/// Reads and files drawings on that many threads while it lives (0: as
/// the reader and the writer choose).
class FileThreads {
public:
    explicit FileThreads(unsigned threads) { cad::persist::setNativeFileThreads(threads); }
    ~FileThreads() { cad::persist::setNativeFileThreads(0); }
    FileThreads(const FileThreads&) = delete;
    FileThreads& operator=(const FileThreads&) = delete;
};

/// count entities of several classes in model space, every seventh with
/// xdata and every eleventh erased, and a plug-in note for every tenth in
/// the named-objects dictionary, naming its entity: objects the reader
/// reads on several threads, and the plug-in's, which it reads on its own.
std::unique_ptr<AcDbDatabase> manyObjects(int count) {
    auto db = std::make_unique<AcDbDatabase>();
    AcDbRegAppTable* apps = nullptr;
    EXPECT_EQ(db->getSymbolTable(apps, AcDb::kForWrite), Acad::eOk);
    auto* app = new AcDbRegAppTableRecord();
    EXPECT_EQ(app->setName("QELT_PRG"), Acad::eOk);
    EXPECT_EQ(apps->add(app), Acad::eOk);
    app->close();
    apps->close();
    AcDbBlockTableRecord* model = nullptr;
    EXPECT_EQ(acdbOpenObject(model, db->modelSpaceId(), AcDb::kForWrite), Acad::eOk);
    AcDbDictionary* named = nullptr;
    EXPECT_EQ(acdbOpenObject(named, db->namedObjectsDictionaryId(), AcDb::kForWrite), Acad::eOk);
    for (int i = 0; i < count; ++i) {
        AcDbEntity* entity = nullptr;
        switch (i % 3) {
        case 0:
            entity = new AcDbText(AcGePoint3d(i, 0.1 * i, 0), ("T-" + std::to_string(i)).c_str());
            break;
        case 1:
            entity = new AcDbLine(AcGePoint3d(i, 0, 0), AcGePoint3d(i, 1e-3 * i, 7));
            break;
        default:
            entity = new AcDbCircle(AcGePoint3d(0, i, 0), AcGeVector3d::kZAxis, 0.5 + i);
            break;
        }
        AcDbObjectId id;
        EXPECT_EQ(model->appendAcDbEntity(id, entity), Acad::eOk);
        if (i % 7 == 0) {
            resbuf* xdata = acutBuildList(1001, "QELT_PRG", 1070, i, 0);
            EXPECT_EQ(entity->setXData(xdata), Acad::eOk);
            acutRelRb(xdata);
        }
        if (i % 11 == 0) {
            EXPECT_EQ(entity->erase(), Acad::eOk);
        }
        entity->close();
        if (i % 10 == 0) {
            auto* note = new TestNote();
            note->number = i;
            note->reference = id;
            AcDbObjectId noteId;
            EXPECT_EQ(named->setAt(("N" + std::to_string(i)).c_str(), note, noteId), Acad::eOk);
            note->close();
        }
    }
    named->close();
    model->close();
    return db;
}

// The same drawing comes back, and is written byte for byte the same,
// whether its objects are read and filed on one thread or on several.
TEST_F(NativeFile, ADrawingReadAndSavedOnSeveralThreadsIsTheOneOfOne) {
    auto original = manyObjects(3000);
    auto path = m_dir / "many.dwg";
    ASSERT_EQ(original->saveAs(path.c_str()), Acad::eOk) << original->lastFileError();
    original.reset();
    std::vector<std::string> dumps[2];
    std::string saved[2];
    for (unsigned threads : {1u, 4u}) {
        FileThreads reading(threads);
        const int k = threads == 1 ? 0 : 1;
        auto db = load(path);
        dumps[k] = dump(*db);
        auto again = m_dir / ("again" + std::to_string(threads) + ".dwg");
        ASSERT_EQ(db->saveAs(again.c_str()), Acad::eOk) << db->lastFileError();
        saved[k] = readFile(again);
    }
    EXPECT_GT(dumps[0].size(), 3300u) << "entities, notes and the default objects";
    EXPECT_EQ(dumps[1], dumps[0]);
    EXPECT_EQ(saved[0], readFile(path));
    EXPECT_EQ(saved[1], readFile(path));
}

/// Adds to db a plug-in's note holding text and a text entity of string.
void addLongRecords(AcDbDatabase& db, const std::string& text, const std::string& string) {
    AcDbObjectPointer<AcDbDictionary> named(db.namedObjectsDictionaryId(), AcDb::kForWrite);
    ASSERT_EQ(named.openStatus(), Acad::eOk);
    auto* note = new TestNote();
    note->text = text;
    AcDbObjectId noteId;
    ASSERT_EQ(named->setAt("LONG", note, noteId), Acad::eOk);
    note->close();
    AcDbObjectPointer<AcDbBlockTableRecord> model(db.modelSpaceId(), AcDb::kForWrite);
    ASSERT_EQ(model.openStatus(), Acad::eOk);
    auto* entity = new AcDbText(AcGePoint3d(1, 2, 0), string.c_str());
    ASSERT_EQ(model->appendAcDbEntity(entity), Acad::eOk);
    entity->close();
}

// Records longer than a piece are written and read whole, the same on one
// thread and on several: a plug-in's note with 300,000 bytes of text (filed
// on the saving thread, which puts its pieces into the file as they come)
// and a text of 30,000 characters (filed by another thread, whole). Cut or
// changed inside them, the file is refused with a reason, or recovered
// with its losses noted.
TEST_F(NativeFile, LongRecordsAreSavedInPiecesAndComeBackWhole) {
    std::string longText(300000, '\0');
    for (std::size_t k = 0; k < longText.size(); ++k)
        longText[k] = static_cast<char>('A' + (k * 7919) % 26);
    const std::string longString(30000, 'x');
    auto original = manyObjects(3000);
    addLongRecords(*original, longText, longString);
    const std::vector<std::string> before = dump(*original);
    std::string saved[2];
    for (unsigned threads : {1u, 4u}) {
        FileThreads filing(threads);
        auto path = m_dir / ("long" + std::to_string(threads) + ".dwg");
        ASSERT_EQ(original->saveAs(path.c_str()), Acad::eOk) << original->lastFileError();
        saved[threads == 1 ? 0 : 1] = readFile(path);
    }
    ASSERT_TRUE(saved[1] == saved[0]) << "the saves on one thread and on four differ";
    for (unsigned threads : {1u, 4u}) {
        FileThreads reading(threads);
        auto back = load(m_dir / "long1.dwg");
        EXPECT_EQ(dump(*back), before) << threads << " threads";
    }

    // Cut inside the note's record, or a byte changed in its first pieces
    // (the checksum made to match), in a small drawing.
    auto small = sampleDrawing();
    addLongRecords(*small, longText, longString);
    auto smallPath = m_dir / "small.dwg";
    ASSERT_EQ(small->saveAs(smallPath.c_str()), Acad::eOk) << small->lastFileError();
    const std::string bytes = readFile(smallPath);
    const std::size_t at = bytes.find(longText.substr(0, 64));
    ASSERT_NE(at, std::string::npos);
    auto damaged = m_dir / "damaged.dwg";
    for (std::size_t cut = at - 8; cut < at + longText.size(); cut += 20011) {
        writeFile(damaged, bytes.substr(0, cut));
        AcDbDatabase db(false);
        EXPECT_NE(db.readDwgFile(damaged.c_str()), Acad::eOk) << "cut at " << cut;
        AcDbDatabase recovered(false);
        std::string error;
        std::vector<std::string> losses;
        if (cad::persist::recoverNativeFile(recovered, damaged, error, losses) == Acad::eOk)
            EXPECT_FALSE(losses.empty()) << "cut at " << cut;
        else
            EXPECT_NE(error.find("damaged.dwg"), std::string::npos) << "cut at " << cut;
    }
    for (std::size_t changed = at - 8; changed < at + 40000; changed += 4001) {
        std::string s = bytes;
        s[changed] ^= '\x81';
        const std::uint32_t crc = base::crc32(s.data(), s.size() - 4);
        for (int k = 0; k < 4; ++k)
            s[s.size() - 4 + k] = static_cast<char>(crc >> (8 * k));
        writeFile(damaged, s);
        AcDbDatabase db(false);
        if (db.readDwgFile(damaged.c_str()) != Acad::eOk) {
            EXPECT_NE(std::string(db.lastFileError()).find("damaged.dwg is damaged"),
                      std::string::npos)
                << "byte " << changed << ": " << db.lastFileError();
        }
    }
}

// version3-lines.dwg was saved by the code of format version 3, which
// numbered the classes of all records at once: 1,100 entities, every tenth
// from the fourth a text "T<i>" at (i, 1), the others lines from (i, 0) to
// (i, 2i), then three circles of radius 1.5 + k, whose class the file
// names after its 1,024th record. It opens whole on one thread and on
// several, and saves as the current version.
TEST_F(NativeFile, ADrawingOfFormatVersion3WithMoreRecordsThanAChunkStillOpens) {
    std::vector<std::string> dumps[2];
    for (unsigned threads : {1u, 4u}) {
        FileThreads reading(threads);
        auto v3 = load(fixture("version3-lines.dwg"));
        AcDbObjectPointer<AcDbBlockTableRecord> model(v3->modelSpaceId(), AcDb::kForRead);
        ASSERT_EQ(model.openStatus(), Acad::eOk);
        AcDbBlockTableRecordIterator it(*model.operator->(), true, false);
        int i = 0;
        int circles = 0;
        for (; !it.done(); it.step(true, false), ++i) {
            AcDbEntity* entity = nullptr;
            ASSERT_EQ(it.getEntity(entity, AcDb::kForRead), Acad::eOk);
            if (i < 1100 && i % 10 == 3) {
                auto* text = AcDbText::cast(entity);
                ASSERT_NE(text, nullptr) << i;
                EXPECT_EQ(text->textStringConst(), "T" + std::to_string(i));
                EXPECT_EQ(text->position(), AcGePoint3d(i, 1, 0));
            } else if (i < 1100) {
                auto* line = AcDbLine::cast(entity);
                ASSERT_NE(line, nullptr) << i;
                EXPECT_EQ(line->endPoint(), AcGePoint3d(i, 2 * i, 0)) << i;
            } else {
                auto* circle = AcDbCircle::cast(entity);
                ASSERT_NE(circle, nullptr) << i;
                EXPECT_EQ(circle->radius(), 1.5 + circles++);
            }
            entity->close();
        }
        EXPECT_EQ(i, 1103);
        dumps[threads == 1 ? 0 : 1] = dump(*v3);

        auto path = m_dir / "again.dwg";
        ASSERT_EQ(v3->saveAs(path.c_str()), Acad::eOk) << v3->lastFileError();
        EXPECT_EQ(readFile(path).substr(8, 4), currentVersionBytes());
        auto again = load(path);
        EXPECT_EQ(dump(*again), dumps[threads == 1 ? 0 : 1]);
    }
    EXPECT_EQ(dumps[1], dumps[0]);
}

// A save that cannot file an object fails with the same message whether the
// objects are filed on one thread or on several: a plug-in's object whose
// filing fails, an entity open for write.
TEST_F(NativeFile, ASaveThatCannotFileAnObjectFailsAlikeOnOneThreadAndOnSeveral) {
    enum class Fault { kNoteFails, kEntityOpen };
    for (Fault fault : {Fault::kNoteFails, Fault::kEntityOpen}) {
        std::string outcome[2];
        for (unsigned threads : {1u, 4u}) {
            FileThreads filing(threads);
            auto db = manyObjects(3000);
            AcDbEntity* open = nullptr;
            if (fault == Fault::kNoteFails) {
                TestNote::failOutput = true;
            } else {
                AcDbObjectPointer<AcDbBlockTableRecord> model(db->modelSpaceId(), AcDb::kForRead);
                ASSERT_EQ(model.openStatus(), Acad::eOk);
                AcDbBlockTableRecordIterator it(*model.operator->(), true, false);
                for (int k = 0; k < 2000; ++k)
                    it.step(true, false);
                ASSERT_EQ(it.getEntity(open, AcDb::kForWrite, true), Acad::eOk);
            }
            auto path = m_dir / "failing.dwg";
            const Acad::ErrorStatus es = db->saveAs(path.c_str());
            outcome[threads == 1 ? 0 : 1] =
                std::string(acadErrorStatusText(es)) + ": " + db->lastFileError();
            TestNote::failOutput = false;
            if (open != nullptr)
                open->close();
            EXPECT_FALSE(std::filesystem::exists(path));
        }
        EXPECT_NE(outcome[0].find(fault == Fault::kNoteFails ? "TestNote could not be filed"
                                                             : "cannot be read for saving"),
                  std::string::npos)
            << outcome[0];
        EXPECT_EQ(outcome[1], outcome[0]);
    }
}

// Changed bytes (the checksum made to match) refuse the drawing with the
// same message whether its objects are read on one thread or on several:
// the fault reported is that of the first record that has one.
TEST_F(NativeFile, ADamagedDrawingIsRefusedAlikeOnOneThreadAndOnSeveral) {
    auto original = manyObjects(60);
    auto good = m_dir / "good.dwg";
    ASSERT_EQ(original->saveAs(good.c_str()), Acad::eOk);
    const std::string bytes = readFile(good);
    auto changed = m_dir / "changed.dwg";
    int refused = 0;
    for (std::size_t at = 16; at + 12 < bytes.size(); at += 5) {
        std::string s = bytes;
        s[at] ^= '\xFF';
        const std::uint32_t crc = base::crc32(s.data(), s.size() - 4);
        for (int k = 0; k < 4; ++k)
            s[s.size() - 4 + k] = static_cast<char>(crc >> (8 * k));
        writeFile(changed, s);
        std::string outcome[2];
        for (unsigned threads : {1u, 4u}) {
            FileThreads reading(threads);
            AcDbDatabase db(false);
            const Acad::ErrorStatus es = db.readDwgFile(changed.c_str());
            outcome[threads == 1 ? 0 : 1] =
                std::string(acadErrorStatusText(es)) + ": " + db.lastFileError();
        }
        EXPECT_EQ(outcome[1], outcome[0]) << "byte " << at;
        refused += outcome[0].find("damaged") != std::string::npos ? 1 : 0;
    }
    EXPECT_GT(refused, 50);
}

// A file cut at any length is refused with a reason that names it; its
// recovery keeps a drawing (noting what was lost) or refuses with a reason.
TEST_F(NativeFile, AFileCutAnywhereIsRefusedAndRecoveredOrRefusedWithAReason) {
    auto original = sampleDrawing();
    auto good = m_dir / "good.dwg";
    ASSERT_EQ(original->saveAs(good.c_str()), Acad::eOk);
    const std::string bytes = readFile(good);
    auto cut = m_dir / "cut.dwg";
    for (std::size_t n = 0; n < bytes.size(); ++n) {
        writeFile(cut, bytes.substr(0, n));
        AcDbDatabase db(false);
        ASSERT_NE(db.readDwgFile(cut.c_str()), Acad::eOk) << "cut at " << n;
        EXPECT_NE(std::string(db.lastFileError()).find("cut.dwg"), std::string::npos)
            << "cut at " << n << ": " << db.lastFileError();

        AcDbDatabase recovered(false);
        std::string error;
        std::vector<std::string> losses;
        if (cad::persist::recoverNativeFile(recovered, cut, error, losses) == Acad::eOk)
            EXPECT_FALSE(losses.empty()) << "cut at " << n;
        else
            EXPECT_NE(error.find("cut.dwg"), std::string::npos) << "cut at " << n;
    }
}

// Any byte of the data changed, with the checksum made to match so the
// reader cannot stop at it: the drawing is read or refused with a reason,
// never a crash, a hang or a leak.
TEST_F(NativeFile, AChangedByteUnderAMatchingChecksumIsReadOrRefusedCleanly) {
    auto original = sampleDrawing();
    auto good = m_dir / "good.dwg";
    ASSERT_EQ(original->saveAs(good.c_str()), Acad::eOk);
    const std::string bytes = readFile(good);
    auto changed = m_dir / "changed.dwg";
    for (std::size_t at = 16; at + 12 < bytes.size(); ++at) {
        for (char mask : {'\x01', '\xFF'}) {
            std::string s = bytes;
            s[at] ^= mask;
            const std::uint32_t crc = base::crc32(s.data(), s.size() - 4);
            for (int k = 0; k < 4; ++k)
                s[s.size() - 4 + k] = static_cast<char>(crc >> (8 * k));
            writeFile(changed, s);
            AcDbDatabase db(false);
            if (db.readDwgFile(changed.c_str()) != Acad::eOk) {
                EXPECT_NE(std::string(db.lastFileError()).find("changed.dwg is damaged"),
                          std::string::npos)
                    << "byte " << at << ": " << db.lastFileError();
            }
        }
    }
}

} // namespace
