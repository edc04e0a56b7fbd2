// INSERT: "name" inserts a block of the drawing, or the drawing file of that
// name (looked for on the file search path) as a new block; "name=file"
// takes the block's contents from the file; "*file" merges the drawing file
// itself, unblocked. Then the insertion point, the scales, the rotation and
// the values of the block's attributes, in their definition order.
#include "platform/cad/commands/BlockCommands.h"

#include "platform/base/Ascii.h"

#include "platform/cad/commands/CloneCommands.h"
#include "platform/cad/commands/CommandSupport.h"
#include "platform/cad/db/AcDbBlockTable.h"
#include "platform/cad/db/AcDbDatabase.h"
#include "platform/cad/db/AcDbObjectPointer.h"
#include "platform/cad/db/entities/AcDbAttribute.h"
#include "platform/cad/db/entities/AcDbAttributeDefinition.h"
#include "platform/cad/db/entities/AcDbBlockReference.h"
#include "platform/cad/ed/CommandStack.h"
#include "platform/cad/ed/Editor.h"
#include "platform/cad/ed/FileSearch.h"
#include "platform/cad/ed/Prompts.h"
#include "platform/cad/ge/AcGeMatrix3d.h"
#include "platform/cad/ge/AcGeScale3d.h"
#include "platform/cad/rx/adsdef.h"

#include <cctype>
#include <memory>
#include <vector>

namespace cad::commands {

namespace fs = std::filesystem;

namespace {

ed::Prompts& prompts() {
    return editor().prompts();
}

AcDbObjectId blockNamed(const std::string& name) {
    AcDbObjectPointer<AcDbBlockTable> table(drawing().blockTableId(), AcDb::kForRead);
    AcDbObjectId id;
    if (!table || table->getAt(name.c_str(), id) != Acad::eOk)
        return AcDbObjectId();
    return id;
}

// The drawing file a name means: as given, or on the file search path,
// with ".dwg" tried when it has no extension.
// A bare name ("w1") is looked for along the search path; a name the user
// wrote as a file ("w1.dwg", "parts/w1") is also taken where it stands, as
// OPEN takes it, so a drawing just written with WBLOCK can be inserted.
std::optional<fs::path> drawingFile(const std::string& name) {
    if (auto found = editor().fileSearch().find(name, ".dwg"))
        return found;
    fs::path path(name);
    bool writtenAsFile = name.find('/') != std::string::npos || lowerExtension(path) == ".dwg";
    std::error_code ec;
    if (writtenAsFile && fs::is_regular_file(path, ec))
        return path;
    return std::nullopt;
}

void listBlocks() {
    AcDbObjectPointer<AcDbBlockTable> table(drawing().blockTableId(), AcDb::kForRead);
    if (!table)
        return;
    editor().write("\nDefined blocks.");
    for (AcDbObjectId id : table->recordIds()) {
        AcDbObjectPointer<AcDbBlockTableRecord> rec(id, AcDb::kForRead);
        if (rec && !rec->isErased() && !rec->isLayout() && !rec->isAnonymous())
            editor().write("\n  " + rec->nameRef());
    }
}

} // namespace

bool askBlockPlacement(BlockPlacement& placement) {
    if (prompts().getPoint(nullptr, "\nInsertion point: ", placement.pointUcs) != RTNORM)
        return false;
    double x = 1.0;
    prompts().initget(ed::kNoZero, "");
    int rc = prompts().getReal("\nX scale factor <1>: ", x);
    if (rc == RTNONE)
        x = 1.0;
    else if (rc != RTNORM)
        return false;
    double y = x;
    prompts().initget(ed::kNoZero, "");
    rc = prompts().getReal("\nY scale factor (default=X): ", y);
    if (rc == RTNONE)
        y = x;
    else if (rc != RTNORM)
        return false;
    placement.scale = AcGeScale3d(x, y, x);
    rc = prompts().getAngle(&placement.pointUcs,
                            "\nRotation angle <" + angleText(0.0) + ">: ", placement.rotation);
    if (rc == RTNONE)
        placement.rotation = 0.0;
    else if (rc != RTNORM)
        return false;
    return true;
}

namespace {

// The attribute definitions a reference asks values for, in block order.
std::vector<AcDbObjectId> attributeDefinitions(AcDbObjectId blockId) {
    std::vector<AcDbObjectId> defs;
    AcDbObjectPointer<AcDbBlockTableRecord> block(blockId, AcDb::kForRead);
    if (!block)
        return defs;
    for (AcDbObjectId id : block->entityIds()) {
        AcDbObjectPointer<AcDbAttributeDefinition> def(id, AcDb::kForRead);
        if (def && !def->isConstant())
            defs.push_back(id);
    }
    return defs;
}

} // namespace

void insertBlockReference(AcDbObjectId blockId, const BlockPlacement& placement) {
    // The values are asked before the reference exists, so a cancel leaves
    // the drawing as it was.
    std::vector<std::pair<AcDbObjectId, std::string>> values;
    for (AcDbObjectId defId : attributeDefinitions(blockId)) {
        AcDbObjectPointer<AcDbAttributeDefinition> def(defId, AcDb::kForRead);
        if (!def)
            continue;
        std::string value = def->textStringConst();
        if (!def->isPreset()) {
            std::string prompt = std::string("\n") + def->promptConst() + " <" + value + ">: ";
            def.close();
            std::string answer;
            if (prompts().getString(ed::StringBlanks::Allowed, prompt, answer) != RTNORM)
                return;
            if (!answer.empty())
                value = answer;
        }
        values.emplace_back(defId, value);
    }
    auto ref = std::make_unique<AcDbBlockReference>(toWorld(placement.pointUcs), blockId);
    ref->setScaleFactors(placement.scale);
    ref->setRotation(placement.rotation);
    AcDbObjectId refId = appendToCurrentSpace(std::move(ref));
    if (refId.isNull() || values.empty())
        return;
    AcDbObjectPointer<AcDbBlockReference> open(refId, AcDb::kForWrite);
    if (!open)
        return;
    AcGeMatrix3d xform = open->blockTransform();
    for (const auto& [defId, value] : values) {
        AcDbObjectPointer<AcDbAttributeDefinition> def(defId, AcDb::kForRead);
        if (!def)
            continue;
        auto attribute = std::make_unique<AcDbAttribute>();
        attribute->setAttributeFromBlock(def.object(), xform);
        attribute->setTextString(value.c_str());
        attribute->setDatabaseDefaults(&drawing());
        attribute->setLayer(open->layerId());
        if (open->appendAttribute(attribute.get()) == Acad::eOk)
            attribute.release()->close();
    }
}

namespace {

void insertCommand() {
    std::string answer;
    if (prompts().getString(ed::StringBlanks::End, "\nBlock name (or ?): ", answer) != RTNORM ||
        answer.empty())
        return;
    if (answer == "?") {
        listBlocks();
        return;
    }
    if (answer.front() == '*') {
        auto file = drawingFile(answer.substr(1));
        if (!file) {
            editor().write("\nCannot find the drawing file \"" + answer.substr(1) + "\".");
            editor().markCommand(ed::CommandOutcome::Failed);
            return;
        }
        BlockPlacement placement;
        if (!askBlockPlacement(placement))
            return;
        AcGeMatrix3d xform =
            AcGeMatrix3d::translation(toWorld(placement.pointUcs) - AcGePoint3d::kOrigin) *
            AcGeMatrix3d::rotation(placement.rotation, AcGeVector3d::kZAxis) *
            AcGeMatrix3d::scaling(placement.scale.sx);
        insertDrawingExploded(*file, xform);
        return;
    }
    std::string name = answer;
    std::string fileName;
    if (auto eq = answer.find('='); eq != std::string::npos) {
        name = answer.substr(0, eq);
        fileName = answer.substr(eq + 1);
    }
    fs::path namePath(name);
    std::string blockName = base::upperAscii(namePath.stem().string());
    AcDbObjectId blockId = fileName.empty() ? blockNamed(blockName) : AcDbObjectId();
    if (blockId.isNull()) {
        auto file = drawingFile(fileName.empty() ? name : fileName);
        if (!file) {
            editor().write("\nCannot find the block or drawing file \"" +
                           (fileName.empty() ? name : fileName) + "\".");
            editor().markCommand(ed::CommandOutcome::Failed);
            return;
        }
        if (!blockNamed(blockName).isNull()) {
            prompts().initget(0, "Yes No");
            std::string yes;
            int rc = prompts().getKword(
                "\nBlock " + blockName + " already exists.\nRedefine it? <N> ", yes);
            if (rc != RTNORM || yes != "Yes") {
                if (rc != RTCAN)
                    editor().markCommand(ed::CommandOutcome::Cancelled);
                return;
            }
        }
        blockId = insertDrawingAsBlock(*file, blockName);
        if (blockId.isNull())
            return;
    }
    BlockPlacement placement;
    if (!askBlockPlacement(placement))
        return;
    insertBlockReference(blockId, placement);
}

} // namespace

void registerBlockCommands() {
    ed::CommandStack::instance().add(kCommandGroup, "INSERT", "INSERT",
                                     static_cast<ed::CommandFlags>(ed::CommandFlag::Modal),
                                     insertCommand);
}

} // namespace cad::commands
