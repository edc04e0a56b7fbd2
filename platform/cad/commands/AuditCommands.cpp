// AUDIT checks the current drawing (the engine is db/Audit.h) and, when the
// user says so, fixes what it finds; RECOVER opens a damaged native drawing
// or DXF file keeping every object that can be read, audits it with fixes,
// and says what was lost.
#include "platform/cad/commands/AuditCommands.h"

#include "platform/cad/commands/CommandSupport.h"
#include "platform/cad/commands/FileCommands.h"
#include "platform/cad/db/AcDbDatabase.h"
#include "platform/cad/db/Audit.h"
#include "platform/cad/db/persist/NativeFile.h"
#include "platform/cad/dxf/Dxf.h"
#include "platform/cad/ed/AcEditorReactor.h"
#include "platform/cad/ed/CommandStack.h"
#include "platform/cad/ed/Editor.h"
#include "platform/cad/ed/Prompts.h"
#include "platform/cad/rx/adsdef.h"

#include <memory>
#include <string>
#include <system_error>
#include <vector>

namespace cad::commands {

namespace fs = std::filesystem;

namespace {

void printAudit(const AuditReport& report, AuditFix fix) {
    ed::Editor& ed = editor();
    for (const AuditFinding& f : report.findings) {
        std::string line = "\n  " + f.object + ": " + f.problem;
        if (f.fixed)
            line += "; " + f.remedy + ".";
        else if (fix == AuditFix::Yes)
            line += "; it could not be fixed (" + f.remedy + " failed).";
        else
            line += " (to fix: " + f.remedy + ").";
        ed.write(line);
    }
    ed.printf("\nAudited %zu objects: %zu errors found, %zu fixed.", report.objectsChecked,
              report.findings.size(), report.fixedCount());
}

void auditCommand() {
    ed::Editor& ed = editor();
    ed.prompts().initget(0, "Yes No");
    std::string answer;
    int rc = ed.prompts().getKword("\nFix any errors detected? <N>: ", answer);
    if (rc == RTCAN)
        return;
    AuditFix fix = rc == RTNORM && answer == "Yes" ? AuditFix::Yes : AuditFix::No;
    printAudit(auditDatabase(*ed.database(), fix), fix);
}

// Reads what can be read of the file; null with the reason when nothing
// can. `losses` says what was left behind.
std::unique_ptr<AcDbDatabase> recoverDrawing(const fs::path& path, std::string& why,
                                             std::vector<std::string>& losses) {
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) {
        why = fs::exists(path, ec) ? "not a file" : "no such file";
        return nullptr;
    }
    if (lowerExtension(path) == ".dxf") {
        // The DXF reader keeps what it can of a damaged file on its own and
        // notes each value or object it dropped.
        dxf::DxfReport report;
        std::unique_ptr<AcDbDatabase> db = dxf::loadDxf(path, report);
        if (!db) {
            why = report.message;
            return nullptr;
        }
        losses = report.warnings;
        return db;
    }
    auto db = std::make_unique<AcDbDatabase>(false);
    if (persist::recoverNativeFile(*db, path, why, losses) != Acad::eOk)
        return nullptr;
    return db;
}

void recoverCommand() {
    if (!confirmDiscard())
        return;
    ed::Editor& ed = editor();
    fs::path path;
    if (!askFileName("Recover Drawing", defaultFileName(".dwg"), ".dwg", FileUse::Read, path))
        return;
    const std::string name = path.string();
    std::vector<char> mutableName(name.begin(), name.end());
    mutableName.push_back('\0');
    ed.reactors().forEachReactor([&](AcEditorReactor* r) { r->beginDwgOpen(mutableName.data()); });
    std::string why;
    std::vector<std::string> losses;
    std::unique_ptr<AcDbDatabase> db = recoverDrawing(path, why, losses);
    if (!db) {
        ed.write("\nCannot recover \"" + name + "\": " + why);
        ed.write("\nThe current drawing is kept.");
        ed.markCommand(ed::CommandOutcome::Failed);
        return;
    }
    db->setFilename(name.c_str());
    ed.replaceDrawing(std::move(db), path);
    ed.clearModified();
    ed.reactors().forEachReactor([&](AcEditorReactor* r) { r->endDwgOpen(name.c_str()); });

    ed.write("\nRecovering \"" + name + "\":");
    for (const std::string& loss : losses)
        ed.write("\n  " + loss);
    ed.printf("\n%zu problems reading the file.", losses.size());
    AuditReport report = auditDatabase(*ed.database(), AuditFix::Yes);
    printAudit(report, AuditFix::Yes);
    if (losses.empty() && report.findings.empty())
        ed.write("\nThe drawing was whole: nothing was lost.");
    else
        ed.write("\nSave the recovered drawing under a new name before going on.");
}

} // namespace

void registerAuditCommands() {
    ed::CommandStack& stack = ed::CommandStack::instance();
    const auto modal = static_cast<ed::CommandFlags>(ed::CommandFlag::Modal);
    stack.add(kCommandGroup, "AUDIT", "AUDIT", modal, auditCommand);
    stack.add(kCommandGroup, "RECOVER", "RECOVER", modal, recoverCommand);
}

} // namespace cad::commands
