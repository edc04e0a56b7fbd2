// The clone-dependent operations in a build whose drawing database has no
// clone engine: each refuses with a message instead of pretending to copy.
#include "platform/cad/commands/CloneCommands.h"

#include "platform/cad/commands/CommandSupport.h"
#include "platform/cad/ed/Editor.h"

namespace cad::commands {

namespace {

void refuse() {
    editor().write("\nCopying objects needs the drawing's clone engine, which this build lacks.");
    editor().markCommand(ed::CommandOutcome::Failed);
}

} // namespace

bool copyObjects(const ed::SelectionSet&, const AcGeMatrix3d&) {
    refuse();
    return false;
}

AcDbObjectId insertDrawingAsBlock(const std::filesystem::path&, const std::string&) {
    refuse();
    return AcDbObjectId();
}

bool insertDrawingExploded(const std::filesystem::path&, const AcGeMatrix3d&) {
    refuse();
    return false;
}

void registerCloneCommands() {}

} // namespace cad::commands
