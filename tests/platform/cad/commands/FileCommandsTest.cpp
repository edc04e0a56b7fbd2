// NEW, OPEN, SAVE, QSAVE, SAVEAS, DXFOUT and DXFIN through scripts: the one
// "File name" prompt, the .bak of a replaced file, failures that keep the
// current drawing, and the notification order of SAVE and SAVEAS.
#include "CommandHarness.h"

#include "platform/cad/db/AcDbDictionary.h"
#include "platform/cad/db/AcDbDwgFiler.h"
#include "platform/cad/db/AcDbLayerTable.h"
#include "platform/cad/db/entities/AcDbLine.h"
#include "platform/cad/rx/AcRxClass.h"

#include "platform/base/AtomicFile.h"

#include <cerrno>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;
using commands_test::CommandHarness;
using testing_support::TempDir;

TEST(FileCommands, SaveasNamesTheDrawingAndSaveKeepsABackup) {
    TempDir dir;
    CommandHarness h;
    h.run("LINE 0,0 1,1\n\n");
    std::string path = (dir / "first.dwg").string();
    std::string out = h.run("SAVEAS " + path + "\n");
    EXPECT_NE(out.find("File name <Drawing.dwg>: " + path), std::string::npos) << out;
    EXPECT_TRUE(fs::exists(path));
    EXPECT_EQ(h.editor.drawingPath(), fs::path(path));
    // The fallback -1 differs from both expected values, so a missing DBMOD cannot pass for a
    // saved drawing.
    EXPECT_EQ(h.editor.sysvars().getInt("DBMOD", -1), 0);
    EXPECT_EQ(h.recorder.only({"command", "beginSave", "saveComplete"}),
              (std::vector<std::string>{"commandWillStart:SAVEAS", "beginSave", "saveComplete",
                                        "commandEnded:SAVEAS"}));

    h.run("CIRCLE 0,0 1\n");
    EXPECT_EQ(h.editor.sysvars().getInt("DBMOD", -1), 1);
    // The empty line accepts the name offered in the prompt. As first.dwg already exists, this
    // save replaces it, and the replaced file becomes first.bak.
    out = h.run("SAVE\n\n");
    EXPECT_NE(out.find("File name <" + path + ">: "), std::string::npos) << out;
    EXPECT_TRUE(fs::exists(dir / "first.bak"));
    EXPECT_EQ(h.recorder.only({"command", "beginSave", "saveComplete"}),
              (std::vector<std::string>{"commandWillStart:SAVE", "beginSave", "saveComplete",
                                        "commandEnded:SAVE"}));

    // SAVE to another name writes a copy; the drawing keeps its name.
    std::string copy = (dir / "copy.dwg").string();
    h.run("SAVE " + copy + "\n");
    EXPECT_TRUE(fs::exists(copy));
    EXPECT_EQ(h.editor.drawingPath(), fs::path(path));

    // QSAVE saves under the name without asking.
    h.run("LINE 5,5 6,6\n\n");
    out = h.run("QSAVE\n");
    // The prompt text must be absent; a QSAVE that asked would have printed it.
    EXPECT_EQ(out.find("File name"), std::string::npos) << out;
    EXPECT_EQ(h.editor.sysvars().getInt("DBMOD", -1), 0);
}

TEST(FileCommands, OpenReadsWhatSaveWroteInBothFormats) {
    TempDir dir;
    CommandHarness h;
    h.run("LINE 0,0 3,4\n\nCIRCLE 1,1 2\n");
    // Both commands go in one script so that the check below finds the two DXF events among the
    // events of that run.
    h.run("SAVEAS " + (dir / "pair.dwg").string() + "\nDXFOUT " + (dir / "pair.dxf").string() +
          "\n");
    EXPECT_EQ(h.recorder.only({"beginDxfOut", "dxfOutComplete"}).size(), 2u);
    for (const char* name : {"pair.dwg", "pair.dxf"}) {
        h.run("NEW\n");
        EXPECT_TRUE(h.modelSpace().empty());
        h.run("OPEN " + (dir / name).string() + "\n");
        EXPECT_EQ(h.modelSpace().size(), 2u) << name << h.output;
        // The current drawing is closed between beginDwgOpen and endDwgOpen, once the open is
        // under way. A DXF file opened by OPEN gives the same events as a DWG.
        EXPECT_EQ(h.recorder.only({"command", "beginDwgOpen", "beginClose", "endDwgOpen"}),
                  (std::vector<std::string>{"commandWillStart:OPEN", "beginDwgOpen", "beginClose",
                                            "endDwgOpen", "commandEnded:OPEN"}))
            << name;
        EXPECT_EQ(h.editor.drawingPath(), dir / name);
    }
}

TEST(FileCommands, ADxfExportKeepsItsOwnBackupAndLeavesTheDrawingsAlone) {
    TempDir dir;
    CommandHarness h;
    h.run("LINE 0,0 3,4\n\n");
    std::string dwg = (dir / "plan.dwg").string();
    std::string dxf = (dir / "plan.dxf").string();
    // The second SAVEAS is there to replace the first file, which is what produces plan.bak.
    h.run("SAVEAS " + dwg + "\nSAVEAS " + dwg + "\n");
    std::string drawingBackup = testing_support::readFile(dir / "plan.bak");
    // With an empty backup the comparison after DXFOUT would prove nothing.
    ASSERT_FALSE(drawingBackup.empty());
    h.run("DXFOUT " + dxf + "\nDXFOUT " + dxf + "\n");
    EXPECT_EQ(testing_support::readFile(dir / "plan.bak"), drawingBackup);
    // A DXF backup appends .bak to the full name. If it replaced the extension, as for a drawing,
    // plan.dxf and plan.dwg would both claim plan.bak and the export would overwrite the drawing's
    // backup.
    EXPECT_TRUE(fs::exists(dir / "plan.dxf.bak"));
}

TEST(FileCommands, OpeningADxfSaysWhatTheHostKeepsWithoutModellingIt) {
    TempDir dir;
    CommandHarness h;
    // A real export serves as the base, so that the added XLINE is the one thing in the file of a
    // kind the host does not model.
    h.run("LINE 0,0 3,4\n\nDXFOUT " + (dir / "plain.dxf").string() + "\n");
    std::string text = testing_support::readFile(dir / "plain.dxf");
    std::size_t entities = text.find("  2\nENTITIES\n");
    ASSERT_NE(entities, std::string::npos);
    text.insert(entities + 14, "  0\nXLINE\n  5\nFFF2\n100\nAcDbEntity\n  8\n0\n"
                               "100\nAcDbXline\n 10\n0.0\n 20\n0.0\n 30\n0.0\n");
    testing_support::writeFile(dir / "xline.dxf", text);
    std::string out = h.run("OPEN " + (dir / "xline.dxf").string() + "\n");
    EXPECT_NE(out.find("\n1 object of kinds this host does not model is kept unchanged: XLINE"),
              std::string::npos)
        << out;
}

struct BadFile {
    const char* name;
    const char* contents; // nullptr: the file does not exist
    const char* reason;
};

class OpenRefusal : public ::testing::TestWithParam<BadFile> {};

TEST_P(OpenRefusal, SaysWhyAndKeepsTheCurrentDrawing) {
    TempDir dir;
    fs::path path = dir / GetParam().name;
    // A null contents writes nothing, which leaves the path missing for that case.
    if (GetParam().contents)
        testing_support::writeFile(path, GetParam().contents);
    CommandHarness h;
    h.run("LINE 0,0 1,1\n\n");
    // The address is compared after the failed OPEN: the same database object must still be
    // current, not an equal copy of it.
    AcDbDatabase* before = &h.db();
    std::string out = h.run("OPEN " + path.string() + "\n");
    const std::size_t said = out.find("Cannot open \"" + path.string() + "\": ");
    ASSERT_NE(said, std::string::npos) << out;
    // Cuts out the one line of the message, so that the reason is looked for there and not in the
    // echoed command or in later output.
    const std::string line = out.substr(said, out.find('\n', said) - said);
    EXPECT_NE(line.find(GetParam().reason), std::string::npos) << line;
    // The reason does not name the file a second time.
    EXPECT_EQ(line.find(path.string(), line.find(": ")), std::string::npos) << line;
    EXPECT_NE(out.find("The current drawing is kept."), std::string::npos);
    EXPECT_EQ(&h.db(), before);
    EXPECT_EQ(h.modelSpace().size(), 1u);
    EXPECT_EQ(h.recorder.only({"commandFailed"}), std::vector<std::string>{"commandFailed:OPEN"});
}

// In broken.dxf the structure holds up to group 10, a coordinate, whose value x is not a number.
INSTANTIATE_TEST_SUITE_P(
    FileCommands, OpenRefusal,
    ::testing::Values(BadFile{"missing.dwg", nullptr, "no such file"},
                      BadFile{"foreign.dwg", "AC1015\x00\x00\x00\x00garbage", "DXF"},
                      BadFile{"corrupt.dwg", "not a drawing at all",
                              "it is not a drawing file of this host"},
                      BadFile{"broken.dxf", "0\nSECTION\n2\nENTITIES\n0\nLINE\n10\nx\n", "line"}),
    [](const auto& info) {
        // Test names may hold only letters, digits and underscores, so the dot is replaced:
        // missing.dwg becomes missing_dwg.
        std::string n = info.param.name;
        return n.substr(0, n.find('.')) + "_" + n.substr(n.find('.') + 1);
    });

TEST(FileCommands, DxfinReadsAWholeDrawingOrMergesIntoOneWithEntities) {
    TempDir dir;
    CommandHarness h;
    // LAYER M makes the layer site and sets it current, so the line is drawn on it and the DXF
    // carries both.
    h.run("LAYER M site\n\nLINE 0,0 1,1\n\nDXFOUT " + (dir / "one.dxf").string() + "\n");
    h.run("NEW\nDXFIN " + (dir / "one.dxf").string() + "\n");
    EXPECT_EQ(h.modelSpace().size(), 1u);
    EXPECT_EQ(h.recorder.only({"beginDxfIn", "dxfInComplete"}),
              (std::vector<std::string>{"beginDxfIn", "dxfInComplete"}));
    // Into a drawing with entities: merged, tables too.
    h.run("NEW\nCIRCLE 0,0 1\n");
    std::string out = h.run("DXFIN " + (dir / "one.dxf").string() + "\n");
    EXPECT_NE(out.find("merged into the current one"), std::string::npos) << out;
    // The circle already there plus the line read from the file.
    EXPECT_EQ(h.modelSpace().size(), 2u);
    AcDbObjectPointer<AcDbLayerTable> layers(h.db().layerTableId(), AcDb::kForRead);
    EXPECT_TRUE(layers->has("site"));
    // Closed by hand because the next DXFIN works on the same drawing, and a table still open for
    // read would stand in the way of opening it for write.
    layers.close();
    // Nothing wrote none.dxf. The read has already been announced when it fails, so beginDxfIn
    // must be paired with abortDxfIn before the command itself fails.
    out = h.run("DXFIN " + (dir / "none.dxf").string() + "\n");
    EXPECT_NE(out.find("no such file"), std::string::npos) << out;
    EXPECT_EQ(h.recorder.only({"beginDxfIn", "abortDxfIn", "commandFailed"}),
              (std::vector<std::string>{"beginDxfIn", "abortDxfIn", "commandFailed:DXFIN"}));
}

TEST(FileCommands, AFailedSaveSaysWhyAndAborts) {
    CommandHarness h;
    h.run("LINE 0,0 1,1\n\n");
    std::string out = h.run("SAVEAS /nonexistent-folder-of-this-test/x.dwg\n");
    EXPECT_NE(out.find("Cannot save \"/nonexistent-folder-of-this-test/x.dwg\": "),
              std::string::npos)
        << out;
    // The reason follows the file name once, not a second "Cannot save".
    EXPECT_EQ(out.find("Cannot save", out.find("Cannot save") + 1), std::string::npos) << out;
    // saveComplete is in the filter although it is not expected: a failed save that still
    // announced completion would show up here.
    EXPECT_EQ(h.recorder.only({"beginSave", "abortSave", "saveComplete", "commandFailed"}),
              (std::vector<std::string>{"beginSave", "abortSave", "commandFailed:SAVEAS"}));
    // The drawing takes the new name only if the save succeeds; after this failure it is still
    // unnamed.
    EXPECT_TRUE(h.editor.drawingPath().empty());
}

// The command names the file once and gives the system's reason after it,
// whichever writer failed.
TEST(FileCommands, AFailedWriteNamesTheFileOnce) {
    const struct {
        const char* command;
        const char* says;
    } cases[] = {
        {"SAVEAS /nonexistent-folder-of-this-test/x.dxf\n",
         "Cannot save \"/nonexistent-folder-of-this-test/x.dxf\": "},
        {"DXFOUT /nonexistent-folder-of-this-test/x.dxf\n",
         "Cannot write \"/nonexistent-folder-of-this-test/x.dxf\": "},
    };
    for (const auto& c : cases) {
        CommandHarness h;
        h.run("LINE 0,0 1,1\n\n");
        std::string out = h.run(c.command);
        const std::size_t at = out.find(c.says);
        ASSERT_NE(at, std::string::npos) << out;
        // The search begins right after the expected message and looks for the folder alone, so it
        // also catches a temporary file's path in the reason.
        EXPECT_EQ(out.find("nonexistent-folder-of-this-test", at + std::string(c.says).size()),
                  std::string::npos)
            << out;
    }
}

// Every command that writes a file replaces it the same way: a read-only
// file is refused with the reason (root included), a link is followed to
// the real file and stays a link, the mode is kept, and a full disk is said
// as such with the file and its older backup left as they were.
struct WriterCase {
    const char* command; ///< with %s for the file
    const char* file;
    const char* backup; ///< kept by the writer, or null
};

// Members are destroyed in reverse order, so the harness goes before the temporary directory its
// drawing may have been saved in.
class EveryWriter : public testing::TestWithParam<WriterCase> {
protected:
    std::string run(const std::string& path) {
        std::string command = GetParam().command;
        // Replaces the two characters of the placeholder: "SAVEAS %s\n" with /tmp/a.dwg becomes
        // "SAVEAS /tmp/a.dwg\n". A command without the placeholder would make replace() throw.
        command.replace(command.find("%s"), 2, path);
        return h.run(command);
    }
    mode_t modeOf(const fs::path& path) {
        struct stat info {};
        EXPECT_EQ(::stat(path.c_str(), &info), 0);
        // Keeps the permission bits along with setuid, setgid and sticky, and drops the file type,
        // so the result compares directly with a mode such as 0640.
        return info.st_mode & 07777;
    }
    void SetUp() override { h.run("LINE 0,0 10,5\n\n"); }

    TempDir dir;
    CommandHarness h;
};

TEST_P(EveryWriter, RefusesAReadOnlyFile) {
    fs::path target = dir / GetParam().file;
    testing_support::writeFile(target, "old");
    ASSERT_EQ(::chmod(target.c_str(), 0444), 0);
    // The system alone would not refuse this. Root may write to a 0444 file, and putting a new
    // file in its place by rename needs permission on the directory, not on the file. The refusal
    // has to come from the writer's own look at the mode.
    std::string out = run(target.string());
    EXPECT_NE(out.find("File is read-only"), std::string::npos) << out;
    EXPECT_EQ(testing_support::readFile(target), "old");
    EXPECT_EQ(modeOf(target), 0444u);
}

TEST_P(EveryWriter, WritesThroughALinkKeepingTheMode) {
    // The real file sits in its own folder so that it and the link can have the same name, which
    // also shows beside which of the two the backup lands.
    fs::create_directory(dir / "real");
    fs::path real = dir / "real" / GetParam().file;
    testing_support::writeFile(real, "old");
    ASSERT_EQ(::chmod(real.c_str(), 0640), 0);
    fs::path link = dir / GetParam().file;
    fs::create_symlink(real, link);
    std::string out = run(link.string());
    // Renaming a finished temporary over the link's own path would turn it into a plain file and
    // leave the real one at "old".
    EXPECT_TRUE(fs::is_symlink(link)) << out;
    EXPECT_NE(testing_support::readFile(real), "old") << out;
    // A size above 100 bytes tells a real drawing or plot from an empty or barely started file.
    EXPECT_GT(fs::file_size(real), 100u) << out;
    EXPECT_EQ(modeOf(real), 0640u);
    if (GetParam().backup) {
        // The backup belongs next to the real file, not next to the link.
        EXPECT_EQ(testing_support::readFile(dir / "real" / GetParam().backup), "old");
    }
}

TEST_P(EveryWriter, SaysAFullDiskAndKeepsTheOlderBackup) {
    fs::path target = dir / GetParam().file;
    testing_support::writeFile(target, "version 2");
    if (GetParam().backup)
        testing_support::writeFile(dir / GetParam().backup, "version 1");
    std::string out;
    {
        // The hook returns an errno value to make a step fail, or 0 to let it go on, so just the
        // writing of data fails here. The scope ends the fault before the results are checked.
        base::ScopedFileFault full([](base::FileStep step, const fs::path&) {
            return step == base::FileStep::Write ? ENOSPC : 0;
        });
        out = run(target.string());
    }
    EXPECT_NE(out.find("No space left on device"), std::string::npos) << out;
    EXPECT_EQ(testing_support::readFile(target), "version 2");
    if (GetParam().backup) {
        // The older backup must survive: moving version 2 over it before the new file is complete
        // would lose version 1 for a save that never happened.
        EXPECT_EQ(testing_support::readFile(dir / GetParam().backup), "version 1");
    }
    std::size_t files = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(dir.path()))
        ++files;
    // The target, plus its backup where the writer keeps one. One entry more would be a temporary
    // left behind by the failed write.
    EXPECT_EQ(files, GetParam().backup ? 2u : 1u) << "a temporary was left";
}

// SAVEAS to a .dxf name expects the same plan.dxf.bak as DXFOUT, so the backup's name follows the
// file's format and not the command. For the PLOT cases a null backup skips the backup checks.
INSTANTIATE_TEST_SUITE_P(FileCommands, EveryWriter,
                         testing::Values(WriterCase{"SAVEAS %s\n", "plan.dwg", "plan.bak"},
                                         WriterCase{"DXFOUT %s\n", "plan.dxf", "plan.dxf.bak"},
                                         WriterCase{"SAVEAS %s\n", "plan.dxf", "plan.dxf.bak"},
                                         WriterCase{"PLOT %s\n\n", "plan.pdf", nullptr},
                                         WriterCase{"PLOT %s\n\n", "plan.png", nullptr}),
                         [](const testing::TestParamInfo<WriterCase>& info) {
                             // The command is part of the name because SAVEAS and DXFOUT both use
                             // plan.dxf and test names must be unique: they become SAVEAS_plan_dxf
                             // and DXFOUT_plan_dxf.
                             std::string name = info.param.command;
                             name = name.substr(0, name.find(' ')) + "_" + info.param.file;
                             for (char& c : name)
                                 if (c == '.')
                                     c = '_';
                             return name;
                         });

TEST(FileCommands, NewFromAUserAsksBeforeDiscardingChanges) {
    CommandHarness h;
    h.run("LINE 0,0 1,1\n\n");
    // The question depends on the source: run as a plain script elsewhere, NEW discards changes
    // without an answer. Here the empty line takes the default No, and the line stays.
    std::string out = h.run("NEW\n\n", cad::ed::SourceKind::Terminal);
    EXPECT_NE(out.find("The drawing has unsaved changes. Discard them? Yes/<No>: "),
              std::string::npos)
        << out;
    EXPECT_EQ(h.modelSpace().size(), 1u);
    h.run("NEW\nY\n", cad::ed::SourceKind::Terminal);
    EXPECT_TRUE(h.modelSpace().empty());
}

} // namespace

namespace {

TEST(FileCommands, AUserWithFiledia1ChoosesTheFileInTheFileDialog) {
    TempDir dir;
    CommandHarness h;
    h.run("LINE 0,0 1,1\n\n");
    std::string path = (dir / "chosen.dwg").string();
    // The DLG line in the script answers the file dialog. The command-line prompt must not appear
    // in the output at all.
    std::string out = h.run("SAVEAS\nDLG FILE " + path + "\n", cad::ed::SourceKind::Terminal);
    EXPECT_EQ(out.find("File name <"), std::string::npos) << out;
    EXPECT_TRUE(fs::exists(path)) << out;
    EXPECT_EQ(h.editor.drawingPath(), fs::path(path));

    h.run("NEW\nY\n", cad::ed::SourceKind::Terminal);
    h.run("OPEN\nDLG FILE " + path + "\n", cad::ed::SourceKind::Terminal);
    EXPECT_EQ(h.modelSpace().size(), 1u) << h.output;

    // Cancelling the dialog cancels the command.
    h.run("SAVEAS\nDLG CANCEL\n", cad::ed::SourceKind::Terminal);
    // Cancelling ends in commandCancelled, neither commandEnded nor commandFailed.
    EXPECT_EQ(h.recorder.only({"command"}),
              (std::vector<std::string>{"commandWillStart:SAVEAS", "commandCancelled:SAVEAS"}));
    // With FILEDIA 0 the user is asked on the command line.
    out = h.run("FILEDIA 0\nSAVEAS " + (dir / "typed.dwg").string() + "\n",
                cad::ed::SourceKind::Terminal);
    // The prompt still offers chosen.dwg, so the cancelled SAVEAS left the drawing's name alone.
    EXPECT_NE(out.find("File name <" + path + ">: "), std::string::npos) << out;
    EXPECT_TRUE(fs::exists(dir / "typed.dwg"));
}

} // namespace

namespace {

/// An object of a plug-in that will not be loaded when its drawing is
/// exported.
class ExportNote : public AcDbObject {
    ACRX_DECLARE_MEMBERS(ExportNote);

public:
    // The base class writes first and its error ends the call. dwgInFields has to read in this
    // same order, or it would take the base's data for its own.
    Acad::ErrorStatus dwgOutFields(AcDbDwgFiler* filer) const override {
        if (Acad::ErrorStatus es = AcDbObject::dwgOutFields(filer); es != Acad::eOk)
            return es;
        filer->writeInt32(7);
        return filer->filerStatus();
    }
    Acad::ErrorStatus dwgInFields(AcDbDwgFiler* filer) override {
        if (Acad::ErrorStatus es = AcDbObject::dwgInFields(filer); es != Acad::eOk)
            return es;
        Adesk::Int32 value = 0;
        // Reads exactly the one 32-bit integer written above. The value itself is not kept, but it
        // must be consumed to leave the filer at the end of the record.
        filer->readInt32(&value);
        return filer->filerStatus();
    }
};
ACRX_DXF_DEFINE_MEMBERS(ExportNote, AcDbObject, 0, EXPORTNOTE, "ExportApp")

// A plug-in's object read from a native drawing while its module is not
// loaded has no DXF form of its own: it goes out as ACAD_PROXY_OBJECT, under
// its class in CLASSES, and comes back as the same proxy.
TEST(FileCommands, DxfoutWritesAnObjectWithoutItsModuleAsAProxyObject) {
    TempDir dir;
    fs::path drawing = dir / "plugin.dwg";
    {
        // Registers the class, so that the drawing is saved with it while it is still known.
        ExportNote::rxInit();
        AcDbDatabase db;
        AcDbDictionary* named = nullptr;
        ASSERT_EQ(db.getNamedObjectsDictionary(named, AcDb::kForWrite), Acad::eOk);
        AcDbObjectId id;
        auto* note = new ExportNote();
        ASSERT_EQ(named->setAt("EXPORT_NOTE", note, id), Acad::eOk);
        // After setAt the database owns the note, so it is closed and not deleted. Both objects
        // are open for write and are closed before the save.
        note->close();
        named->close();
        ASSERT_EQ(db.saveAs(drawing.c_str()), Acad::eOk) << db.lastFileError();
    }
    // Unregistering plays the part of the missing module: from here on the note in the file has no
    // class to be built from. It comes after the scope so that the database holding a live
    // ExportNote is already gone.
    deleteAcRxClass(ExportNote::desc());
    CommandHarness h;
    const fs::path dxf = dir / "out.dxf";
    std::string out = h.run("OPEN " + drawing.string() + "\nDXFOUT " + dxf.string() + "\n");
    EXPECT_EQ(out.find("was not written"), std::string::npos) << out;
    const std::string text = testing_support::readFile(dxf);
    // The group code 0 in front matches the start of an object record, so a mere mention of the
    // name elsewhere in the file does not count.
    EXPECT_NE(text.find("\n  0\nACAD_PROXY_OBJECT\n"), std::string::npos);
    EXPECT_NE(text.find("\nEXPORTNOTE\n"), std::string::npos) << "its class stays listed";
    // Read back and written again, it is the same proxy.
    const fs::path again = dir / "again.dxf";
    // The first pass made the proxy from a native drawing; this one makes it from DXF, so the
    // record written above must be complete enough to read back.
    out = h.run("OPEN " + dxf.string() + "\nDXFOUT " + again.string() + "\n");
    EXPECT_EQ(out.find("was not written"), std::string::npos) << out;
    const std::string second = testing_support::readFile(again);
    EXPECT_NE(second.find("\n  0\nACAD_PROXY_OBJECT\n"), std::string::npos);
    EXPECT_NE(second.find("\nEXPORTNOTE\n"), std::string::npos);
}

} // namespace
