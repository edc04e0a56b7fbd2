// Shared helpers of the built-in commands.
#include "platform/cad/commands/CommandSupport.h"

#include "platform/base/Ascii.h"

#include "platform/cad/db/AcDbBlockTable.h"
#include "platform/cad/db/AcDbDatabase.h"
#include "platform/cad/db/AcDbEntity.h"
#include "platform/cad/db/AcDbObjectPointer.h"
#include "platform/cad/ed/Editor.h"
#include "platform/cad/ed/Prompts.h"
#include "platform/cad/ed/Ucs.h"
#include "platform/cad/ed/Units.h"
#include "platform/cad/ge/AcGeMatrix3d.h"
#include "platform/cad/rx/adsdef.h"
#include "platform/cad/view/TransformNotice.h"
#include "platform/ui/Application.h"
#include "platform/ui/FileDialog.h"

#include <cctype>
#include <memory>
#include <vector>

namespace cad::commands {

// Carries the steps a command would otherwise repeat: reaching the current editor and drawing,
// storing a new entity, asking for a file, editing a selection and turning numbers into text. No
// state is kept here; the editor is looked up on each call, and the drawing and the system
// variables are reached through it. A new entity passes from the caller's unique_ptr to the
// drawing, while a selection is opened, changed and closed in separate passes. Failures are
// written to the command line, and some also mark the running command as failed or cancelled.
ed::Editor& editor() {
    return ed::Editor::current();
}

// The editor must have a database at the time of the call, as its pointer is dereferenced
// directly.
AcDbDatabase& drawing() {
    return *editor().database();
}

bool inScript() {
    // Other activity bits can be set along with the script bit, so it is masked out rather than
    // the whole value compared.
    return (editor().commandActive() & static_cast<int>(ed::Activity::Script)) != 0;
}

bool dialogsWanted(std::string_view variable) {
    return !inScript() && editor().sysvars().getInt(variable, 1) == 1;
}

AcDbObjectId appendToCurrentSpace(std::unique_ptr<AcDbEntity> owned) {
    AcDbDatabase& db = drawing();
    owned->setDatabaseDefaults(&db);
    AcDbObjectPointer<AcDbBlockTableRecord> space(db.currentSpaceId(), AcDb::kForWrite);
    AcDbObjectId id;
    // The space gets a bare pointer while the unique_ptr still holds the entity, so a failed open
    // or append leaves it to be deleted on return.
    if (!space || space->appendAcDbEntity(id, owned.get()) != Acad::eOk) {
        editor().write("\nThe current space cannot be changed now.");
        editor().markCommand(ed::CommandOutcome::Failed);
        return AcDbObjectId();
    }
    // After the append the database owns the entity, so release gives it up without deleting it
    // and close ends its open state. Letting the unique_ptr delete it would destroy an object the
    // drawing still refers to.
    owned.release()->close();
    return id;
}

bool eraseOrSay(AcDbObject& object, Erase what) {
    // The argument is true to erase and false to bring back, so one call serves both values of
    // Erase.
    Acad::ErrorStatus es = object.erase(what == Erase::Do);
    if (es == Acad::eOk)
        return true;
    editor().write(std::string(what == Erase::Do ? "\nAn object could not be erased ("
                                                 : "\nAn object could not be brought back (") +
                   acadErrorStatusText(es) + ").");
    return false;
}

std::string lowerExtension(const std::filesystem::path& path) {
    return base::lowerAscii(path.extension().string());
}

std::filesystem::path withDefaultExtension(std::filesystem::path name, std::string_view extension) {
    // "plan" with ".dwg" becomes "plan.dwg", but "plan.v2" already counts as having an extension
    // and stays as it is.
    if (!name.has_extension())
        name += std::string(extension);
    return name;
}

std::filesystem::path defaultFileName(std::string_view extension) {
    std::filesystem::path base = editor().drawingPath();
    if (base.empty())
        base = "Drawing";
    base.replace_extension(std::string(extension));
    return base;
}

namespace {

bool fileFromDialog(std::string_view title, const std::filesystem::path& defaultName,
                    std::string_view extension, FileUse use, std::filesystem::path& result) {
    ui::FileDialogRequest request;
    request.title = std::string(title);
    // The request wants the extension without its dot and the filter pattern with it: ".dxf" gives
    // "dxf" here and "*.dxf" below.
    request.defaultExtension = std::string(extension.substr(extension.starts_with('.') ? 1 : 0));
    request.initialFile = defaultName.string();
    std::string pattern(1, '*');
    pattern += extension;
    request.filters.push_back({std::string(title), pattern});
    if (use == FileUse::Read)
        request.flags = ui::FileDialogFlag::FileMustExist;
    ui::FileDialogResult chosen = ui::openFileDialog(ui::mainWindow(), request);
    // Any outcome other than Ok counts as a cancel, and the caller's result is left untouched.
    if (chosen.outcome != ui::FileDialogOutcome::Ok) {
        editor().markCommand(ed::CommandOutcome::Cancelled);
        return false;
    }
    result = chosen.path;
    return true;
}

} // namespace

bool askFileName(std::string_view title, const std::filesystem::path& defaultName,
                 std::string_view extension, FileUse use, std::filesystem::path& result) {
    if (dialogsWanted("FILEDIA"))
        return fileFromDialog(title, defaultName, extension, use, result);
    std::string answer;
    std::string prompt = "\nFile name <" + defaultName.string() + ">: ";
    // A blank ends the name, as scripts put the next answer on the same
    // line ("PLOT out.pdf Yes"); a name with blanks comes as an AutoLISP
    // string or through the dialog.
    int rc = editor().prompts().getString(ed::StringBlanks::End, prompt, answer);
    if (rc != RTNORM)
        return false;
    // The tilde opens the dialog even in a script or with FILEDIA off, as dialogsWanted has
    // already said no by this point.
    if (answer == "~")
        return fileFromDialog(title, defaultName, extension, use, result);
    std::filesystem::path chosen = answer.empty() ? defaultName : std::filesystem::path(answer);
    // Reached when Enter was pressed and the caller offered no default name.
    if (chosen.empty()) {
        editor().markCommand(ed::CommandOutcome::Cancelled);
        return false;
    }
    result = withDefaultExtension(chosen, extension);
    return true;
}

std::size_t editSelection(const ed::SelectionSet& set,
                          const std::function<Acad::ErrorStatus(AcDbEntity&)>& change) {
    // Holds the entities open between the passes; the pointers that failed to open never enter it.
    std::vector<AcDbObjectPointer<AcDbEntity>> open;
    open.reserve(set.size());
    std::size_t skipped = 0;
    for (AcDbObjectId id : set.ids()) {
        AcDbObjectPointer<AcDbEntity> entity(id, AcDb::kForWrite);
        if (entity)
            open.push_back(std::move(entity));
        else
            ++skipped;
    }
    std::size_t done = 0;
    for (auto& entity : open) {
        // An entity whose change is refused joins the skipped ones. With five ids, one that will
        // not open and one refusal, 3 is returned and 2 are reported.
        if (change(*entity.object()) == Acad::eOk)
            ++done;
        else
            ++skipped;
    }
    // Closed in selection order; each close sends that entity's notifications.
    for (auto& entity : open)
        entity.close();
    reportSkipped(skipped);
    return done;
}

std::size_t transformSelection(const ed::SelectionSet& set, const AcGeMatrix3d& xform) {
    std::vector<AcDbObjectId> moved;
    moved.reserve(set.size());
    AcDbDatabase* db = nullptr;
    const std::size_t done = editSelection(set, [&](AcDbEntity& entity) {
        const Acad::ErrorStatus es = entity.transformBy(xform);
        if (es == Acad::eOk) {
            // Only entities that really moved are listed, so the views do not shift the picture of
            // one that refused the transform.
            moved.push_back(entity.objectId());
            db = entity.database();
        }
        return es;
    });
    // The views move what they show of these instead of drawing them anew.
    if (db != nullptr)
        view::noteTransformed(*db, moved, xform);
    return done;
}

std::string distanceText(double value) {
    const ed::SysVars& vars = editor().sysvars();
    // The numbers are the fallback units and precision. When no text can be made for them, the
    // plain decimal form is returned instead of an empty string.
    auto text = ed::realToString(value, static_cast<int>(vars.getInt("LUNITS", 2)),
                                 static_cast<int>(vars.getInt("LUPREC", 4)));
    return text ? *text : std::to_string(value);
}

std::string angleText(double radians) {
    const ed::SysVars& vars = editor().sysvars();
    auto text = ed::angleToString(radians, static_cast<int>(vars.getInt("AUNITS", 0)),
                                  static_cast<int>(vars.getInt("AUPREC", 0)));
    return text ? *text : std::to_string(radians);
}

std::string pointText(const AcGePoint3d& p) {
    return "X = " + distanceText(p.x) + "     Y = " + distanceText(p.y) +
           "     Z = " + distanceText(p.z);
}

AcGePoint3d toWorld(const AcGePoint3d& ucs) {
    return editor().ucs().toWorld(ucs);
}

void reportSkipped(std::size_t skipped) {
    if (skipped > 0)
        editor().printf("\n%zu could not be changed (open elsewhere or locked).", skipped);
}

} // namespace cad::commands
