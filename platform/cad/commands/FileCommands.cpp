// NEW, OPEN, SAVE, QSAVE, SAVEAS, DXFOUT, DXFIN. Notifications per command
// (editor reactors): OPEN sends beginDwgOpen, then (through the editor's
// replaceDrawing) kUnloadDwgMsg, beginClose, kLoadDwgMsg, then endDwgOpen;
// a save sends beginSave, then saveComplete or abortSave; DXFOUT sends
// beginDxfOut, then dxfOutComplete or abortDxfOut; DXFIN beginDxfIn, then
// dxfInComplete or abortDxfIn. All of them inside commandWillStart and
// commandEnded of the command.
#include "platform/cad/commands/FileCommands.h"

#include "platform/cad/commands/CommandSupport.h"
#include "platform/cad/db/AcDbBlockTable.h"
#include "platform/cad/db/AcDbDatabase.h"
#include "platform/cad/db/AcDbObjectPointer.h"
#include "platform/cad/dxf/Dxf.h"
#include "platform/cad/ed/AcEditorReactor.h"
#include "platform/cad/ed/CommandStack.h"
#include "platform/cad/ed/Editor.h"
#include "platform/cad/ed/Prompts.h"
#include "platform/cad/ge/AcGeMatrix3d.h"
#include "platform/cad/rx/adsdef.h"

#include <string_view>
#include <system_error>
#include <vector>

namespace cad::commands {

namespace fs = std::filesystem;

namespace {

// The native reader's messages begin with the file's name, as any caller of
// readDwgFile needs them; the commands name the file before the reason.
std::string reasonWithoutFileName(std::string_view message, std::string_view name) {
    if (message.starts_with(name) && message.substr(name.size()).starts_with(' '))
        return "it" + std::string(message.substr(name.size()));
    const std::string cannotOpen = "Cannot open " + std::string(name) + ": ";
    if (message.starts_with(cannotOpen))
        return std::string(message.substr(cannotOpen.size()));
    return std::string(message);
}

} // namespace

std::unique_ptr<AcDbDatabase> loadDrawing(const fs::path& path, std::string& why) {
    std::error_code ec;
    if (!fs::exists(path, ec)) {
        why = "no such file";
        return nullptr;
    }
    if (!fs::is_regular_file(path, ec)) {
        why = "not a file";
        return nullptr;
    }
    if (lowerExtension(path) == ".dxf") {
        dxf::DxfReport report;
        std::unique_ptr<AcDbDatabase> db = dxf::loadDxf(path, report);
        if (!db) {
            why = report.message;
            return db;
        }
        // What the host does not model is kept unchanged; the user hears of
        // it when the file is read, not first at a PLOT or an ERASE.
        for (const std::string& warning : report.warnings)
            editor().write("\n" + warning);
        return db;
    }
    auto db = std::make_unique<AcDbDatabase>(false);
    if (db->readDwgFile(path.c_str()) != Acad::eOk) {
        why = reasonWithoutFileName(db->lastFileError(), path.string());
        return nullptr;
    }
    return db;
}

namespace {

// The previous DXF is kept as "plan.dxf.bak", made by the writer once the
// new file is complete.
bool writeDxfWithBackup(AcDbDatabase& db, const fs::path& path, std::string& why) {
    dxf::DxfReport report = dxf::writeDxf(db, path, dxf::DxfBackup::Keep);
    if (!report.ok) {
        why = report.message;
        return false;
    }
    // What could not go into the file (objects of a plug-in that is not
    // loaded) is said, not dropped in silence.
    for (const std::string& warning : report.warnings)
        editor().write("\n" + warning);
    return true;
}

} // namespace

bool writeDrawing(AcDbDatabase& db, const fs::path& path, std::string& why) {
    if (lowerExtension(path) == ".dxf")
        return writeDxfWithBackup(db, path, why);
    const char* before = nullptr;
    db.getFilename(before);
    std::string previousName = before ? before : "";
    bool ok = db.saveAs(path.c_str()) == Acad::eOk;
    if (!ok)
        why = db.lastFileError();
    db.setFilename(previousName.c_str());
    return ok;
}

bool confirmDiscard() {
    ed::Editor& ed = editor();
    if (inScript() || !ed.isModified())
        return true;
    ed.prompts().initget(0, "Yes No");
    std::string answer;
    int rc = ed.prompts().getKword("\nThe drawing has unsaved changes. Discard them? Yes/<No>: ",
                                   answer);
    if (rc == RTCAN)
        return false;
    if (answer != "Yes") {
        ed.markCommand(ed::CommandOutcome::Cancelled);
        return false;
    }
    return true;
}

namespace {

enum class Rename { Keep, ToSavedName };

// A save with its notifications. With ToSavedName the drawing takes the
// file's name (SAVEAS, and any save of an unnamed drawing).
bool saveDrawing(const fs::path& path, Rename rename) {
    ed::Editor& ed = editor();
    AcDbDatabase* db = ed.database();
    std::string intended = path.string();
    ed.reactors().forEachReactor([&](AcEditorReactor* r) { r->beginSave(db, intended.c_str()); });
    std::string why;
    if (!writeDrawing(*db, path, why)) {
        ed.reactors().forEachReactor([&](AcEditorReactor* r) { r->abortSave(db); });
        ed.write("\nCannot save \"" + intended + "\": " + why);
        ed.markCommand(ed::CommandOutcome::Failed);
        return false;
    }
    if (rename == Rename::ToSavedName || ed.drawingPath().empty()) {
        db->setFilename(intended.c_str());
        ed.setDrawingPath(path);
    }
    if (path == ed.drawingPath())
        ed.clearModified();
    ed.reactors().forEachReactor(
        [&](AcEditorReactor* r) { r->saveComplete(db, intended.c_str()); });
    return true;
}

void newCommand() {
    if (!confirmDiscard())
        return;
    editor().replaceDrawing(std::make_unique<AcDbDatabase>(true), {});
    editor().clearModified();
}

void openCommand() {
    if (!confirmDiscard())
        return;
    ed::Editor& ed = editor();
    fs::path path;
    if (!askFileName("Open Drawing", defaultFileName(".dwg"), ".dwg", FileUse::Read, path))
        return;
    std::string name = path.string();
    std::vector<char> mutableName(name.begin(), name.end());
    mutableName.push_back('\0');
    ed.reactors().forEachReactor([&](AcEditorReactor* r) { r->beginDwgOpen(mutableName.data()); });
    std::string why;
    std::unique_ptr<AcDbDatabase> db = loadDrawing(path, why);
    if (!db) {
        ed.write("\nCannot open \"" + name + "\": " + why);
        ed.write("\nThe current drawing is kept.");
        ed.markCommand(ed::CommandOutcome::Failed);
        return;
    }
    db->setFilename(name.c_str());
    ed.replaceDrawing(std::move(db), path);
    ed.clearModified();
    ed.reactors().forEachReactor([&](AcEditorReactor* r) { r->endDwgOpen(name.c_str()); });
}

void saveCommand() {
    fs::path path;
    if (!askFileName("Save Drawing", defaultFileName(".dwg"), ".dwg", FileUse::Write, path))
        return;
    saveDrawing(path, Rename::Keep);
}

void qsaveCommand() {
    if (editor().drawingPath().empty()) {
        fs::path path;
        if (!askFileName("Save Drawing As", defaultFileName(".dwg"), ".dwg", FileUse::Write, path))
            return;
        saveDrawing(path, Rename::ToSavedName);
        return;
    }
    saveDrawing(editor().drawingPath(), Rename::Keep);
}

void saveasCommand() {
    fs::path path;
    if (!askFileName("Save Drawing As", defaultFileName(".dwg"), ".dwg", FileUse::Write, path))
        return;
    saveDrawing(path, Rename::ToSavedName);
}

void dxfoutCommand() {
    ed::Editor& ed = editor();
    fs::path path;
    if (!askFileName("Create DXF File", defaultFileName(".dxf"), ".dxf", FileUse::Write, path))
        return;
    AcDbDatabase* db = ed.database();
    ed.reactors().forEachReactor([&](AcEditorReactor* r) { r->beginDxfOut(db); });
    std::string why;
    if (!writeDxfWithBackup(*db, path, why)) {
        ed.reactors().forEachReactor([&](AcEditorReactor* r) { r->abortDxfOut(db); });
        ed.write("\nCannot write \"" + path.string() + "\": " + why);
        ed.markCommand(ed::CommandOutcome::Failed);
        return;
    }
    ed.reactors().forEachReactor([&](AcEditorReactor* r) { r->dxfOutComplete(db); });
}

bool hasEntities(const AcDbDatabase& db) {
    for (AcDbObjectId spaceId : {db.modelSpaceId(), db.paperSpaceId()}) {
        AcDbObjectPointer<AcDbBlockTableRecord> space(spaceId, AcDb::kForRead);
        if (!space)
            continue;
        AcDbBlockTableRecordIterator it(*space.object(), true, true);
        if (!it.done())
            return true;
    }
    return false;
}

// DXFIN reads a whole DXF drawing in place of an empty current drawing,
// which keeps its name; into a drawing that has entities it merges the
// file's tables and model space (an insert of the file, unblocked).
void dxfinCommand() {
    ed::Editor& ed = editor();
    fs::path path;
    if (!askFileName("Select DXF File", defaultFileName(".dxf"), ".dxf", FileUse::Read, path))
        return;
    AcDbDatabase* current = ed.database();
    ed.reactors().forEachReactor([&](AcEditorReactor* r) { r->beginDxfIn(current); });
    dxf::DxfReport report;
    std::error_code ec;
    std::unique_ptr<AcDbDatabase> db;
    if (!fs::exists(path, ec))
        report.message = "no such file";
    else
        db = dxf::loadDxf(path, report);
    if (!db) {
        ed.reactors().forEachReactor([&](AcEditorReactor* r) { r->abortDxfIn(current); });
        ed.write("\nCannot read \"" + path.string() + "\": " + report.message);
        ed.markCommand(ed::CommandOutcome::Failed);
        return;
    }
    for (const std::string& warning : report.warnings)
        ed.write("\n" + warning);
    if (hasEntities(*current)) {
        Acad::ErrorStatus es = current->insert(AcGeMatrix3d::kIdentity, db.get());
        if (es != Acad::eOk) {
            ed.reactors().forEachReactor([&](AcEditorReactor* r) { r->abortDxfIn(current); });
            ed.write("\nCannot merge \"" + path.string() + "\" (" + acadErrorStatusText(es) + ").");
            ed.markCommand(ed::CommandOutcome::Failed);
            return;
        }
        ed.write("\nThe file's drawing was merged into the current one.");
        ed.reactors().forEachReactor([&](AcEditorReactor* r) { r->dxfInComplete(current); });
        return;
    }
    fs::path keepName = ed.drawingPath();
    if (!keepName.empty())
        db->setFilename(keepName.c_str());
    AcDbDatabase* loaded = db.get();
    ed.replaceDrawing(std::move(db), keepName);
    ed.reactors().forEachReactor([&](AcEditorReactor* r) { r->dxfInComplete(loaded); });
}

} // namespace

void registerFileCommands() {
    ed::CommandStack& stack = ed::CommandStack::instance();
    auto modal = static_cast<ed::CommandFlags>(ed::CommandFlag::Modal);
    stack.add(kCommandGroup, "NEW", "NEW", modal, newCommand);
    stack.add(kCommandGroup, "OPEN", "OPEN", modal, openCommand);
    stack.add(kCommandGroup, "SAVE", "SAVE", modal, saveCommand);
    stack.add(kCommandGroup, "QSAVE", "QSAVE", modal, qsaveCommand);
    stack.add(kCommandGroup, "SAVEAS", "SAVEAS", modal, saveasCommand);
    stack.add(kCommandGroup, "DXFOUT", "DXFOUT", modal, dxfoutCommand);
    stack.add(kCommandGroup, "DXFIN", "DXFIN", modal, dxfinCommand);
}

} // namespace cad::commands
