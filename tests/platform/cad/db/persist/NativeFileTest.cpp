// The native drawing file: what a save writes comes back on load (ids by
// handle, owners, reactors, xdata, erased objects, custom objects, header
// variables); a class whose plug-in is not loaded survives as a proxy; bad
// files are refused with a reason; saving is atomic.
#include "platform/cad/db/persist/NativeFile.h"
#include "platform/cad/db/db.h"
#include "platform/cad/db/entities/entities.h"
#include "platform/cad/db/persist/UndoManager.h"
#include "platform/cad/rx/AcRxClass.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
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
    EXPECT_DOUBLE_EQ(db->dimscale(), 48.0);
    AcDbObjectId textId = sameIn(*db, m_text);
    AcDbText* text = nullptr;
    ASSERT_EQ(acdbOpenObject(text, textId, AcDb::kForRead), Acad::eOk);
    EXPECT_STREQ(text->textStringConst(), "DWG NAME: A12");
    EXPECT_EQ(text->ownerId(), db->modelSpaceId());
    resbuf* xdata = text->xData("QELT_PRG");
    ASSERT_NE(xdata, nullptr);
    ASSERT_NE(xdata->rbnext, nullptr);
    EXPECT_STREQ(xdata->rbnext->resval.rstring, "P-17");
    acutRelRb(xdata);
    AcDbObjectId noteId = sameIn(*db, m_note);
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

    EXPECT_TRUE(sameIn(*db, m_erased).isErased());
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

} // namespace
