// COPY, BLOCK, EXPLODE, WBLOCK and XREF, and the file part of INSERT, on the
// database's clone entry points (deepCloneObjects, wblockCloneObjects,
// insert, wblock). The clone engine sends the deep-clone notifications
// (beginDeepClone, beginDeepCloneXlation, endDeepClone; beginInsert ...
// endInsert; beginWblock ... endWblock) while these commands run, between
// the command's commandWillStart and commandEnded.
#include "platform/cad/commands/CloneCommands.h"

#include "platform/base/Ascii.h"

#include "platform/cad/commands/BlockCommands.h"
#include "platform/cad/commands/CommandSupport.h"
#include "platform/cad/commands/EditCommands.h"
#include "platform/cad/commands/FileCommands.h"
#include "platform/cad/db/AcDbBlockTable.h"
#include "platform/cad/db/AcDbDatabase.h"
#include "platform/cad/db/AcDbEntity.h"
#include "platform/cad/db/AcDbIdMapping.h"
#include "platform/cad/db/AcDbObjectPointer.h"
#include "platform/cad/db/AcDbRegAppTable.h"
#include "platform/cad/db/entities/AcDbAttributeDefinition.h"
#include "platform/cad/db/entities/AcDbBlockReference.h"
#include "platform/cad/ed/CommandStack.h"
#include "platform/cad/ed/Editor.h"
#include "platform/cad/ed/Prompts.h"
#include "platform/cad/ed/Selection.h"
#include "platform/cad/ed/WcMatch.h"
#include "platform/cad/ge/AcGeMatrix3d.h"
#include "platform/cad/rx/adsdef.h"

#include <cctype>
#include <memory>
#include <vector>

namespace cad::commands {

namespace fs = std::filesystem;

namespace {

// Clones entities inside the open drawing, and between it and other drawing files. Copying, making
// blocks and exploding references go through cloneInto, which deep-clones a list of objects into
// an owner, transforms the results and takes them back if one refuses. Drawing files are read into
// temporary databases that live only as long as the function that loaded them. An attached drawing
// is known only by a mark in the extended data of its block record: attaching writes it, listing
// reads it and binding clears it.
ed::Prompts& prompts() {
    return editor().prompts();
}

// Reports and marks the running command as failed but does not end it; the caller still has to
// return.
void failed(const std::string& message) {
    editor().write("\n" + message);
    editor().markCommand(ed::CommandOutcome::Failed);
}

AcDbObjectIdArray idsOf(const ed::SelectionSet& set) {
    AcDbObjectIdArray ids;
    for (AcDbObjectId id : set.ids())
        ids.append(id);
    return ids;
}

// The clones the map made of the objects asked for (not what came along).
std::vector<AcDbObjectId> primaryClones(const AcDbIdMapping& map) {
    std::vector<AcDbObjectId> clones;
    AcDbIdMappingIter it(map);
    for (it.start(); !it.done(); it.next()) {
        AcDbIdPair pair;
        it.getMap(pair);
        // A pair may also stand for an object that was mapped without being cloned, and its value
        // is then no new entity to transform.
        if (pair.isPrimary() && pair.isCloned())
            clones.push_back(pair.value());
    }
    return clones;
}

// Deep-clones ids into owner in a context and transforms the primary clones.
bool cloneInto(AcDbObjectIdArray ids, AcDbObjectId owner, AcDb::DeepCloneType context,
               const AcGeMatrix3d& xform, std::vector<AcDbObjectId>* clones = nullptr) {
    // Works as all or nothing for its callers: on false the message is already printed and the
    // command marked, so they only return.
    AcDbIdMapping map;
    map.setDeepCloneContext(context);
    Acad::ErrorStatus es = drawing().deepCloneObjects(ids, owner, map);
    if (es != Acad::eOk) {
        failed(std::string("The objects could not be copied (") + acadErrorStatusText(es) + ").");
        return false;
    }
    std::vector<AcDbObjectId> made = primaryClones(map);
    std::size_t refused = 0;
    for (AcDbObjectId id : made) {
        // The loop goes on after a refusal so that the message can give the full count. A clone
        // that cannot be opened for writing counts as refused too, since it would stay at the
        // place of its original.
        AcDbObjectPointer<AcDbEntity> clone(id, AcDb::kForWrite);
        if (!clone || clone->transformBy(xform) != Acad::eOk)
            ++refused;
    }
    // With five clones of which two refuse, all five are erased, including the three already
    // transformed, and the message names two.
    if (refused > 0) {
        // A clone left where the transform could not take it would be a
        // wrong drawing; all of them go (a circle cannot be scaled unevenly,
        // say).
        for (AcDbObjectId id : made) {
            AcDbObjectPointer<AcDbEntity> clone(id, AcDb::kForWrite);
            if (clone)
                eraseOrSay(*clone.object());
        }
        failed(std::to_string(refused) + " of the objects cannot take that transform; nothing "
                                         "was changed.");
        return false;
    }
    // Handed over only on success, so a caller's list is left as it was when the clone fails.
    if (clones)
        *clones = std::move(made);
    return true;
}

} // namespace

// The clones go to the current space, and the matrix has to be in world coordinates, as
// copyCommand builds it from points passed through toWorld.
bool copyObjects(const ed::SelectionSet& set, const AcGeMatrix3d& xform) {
    return cloneInto(idsOf(set), drawing().currentSpaceId(), AcDb::kDcCopy, xform);
}

// A null id means the failure has been reported. The loaded database stays owned by this function
// and is freed on return, whether or not the insert succeeds.
AcDbObjectId insertDrawingAsBlock(const fs::path& file, const std::string& name) {
    std::string why;
    std::unique_ptr<AcDbDatabase> source = loadDrawing(file, why);
    if (!source) {
        failed("Cannot insert \"" + file.string() + "\": " + why);
        return AcDbObjectId();
    }
    AcDbObjectId blockId;
    Acad::ErrorStatus es = drawing().insert(blockId, name.c_str(), source.get());
    if (es != Acad::eOk) {
        failed("Cannot insert \"" + file.string() + "\" (" + acadErrorStatusText(es) + ").");
        return AcDbObjectId();
    }
    return blockId;
}

// Uses the insert overload that takes a matrix instead of a block name, so there is no block id to
// return. The matrix carries the whole placement, and false means the reason has already been
// printed.
bool insertDrawingExploded(const fs::path& file, const AcGeMatrix3d& xform) {
    std::string why;
    std::unique_ptr<AcDbDatabase> source = loadDrawing(file, why);
    if (!source) {
        failed("Cannot insert \"" + file.string() + "\": " + why);
        return false;
    }
    Acad::ErrorStatus es = drawing().insert(xform, source.get());
    if (es != Acad::eOk) {
        failed("Cannot insert \"" + file.string() + "\" (" + acadErrorStatusText(es) + ").");
        return false;
    }
    return true;
}

namespace {

// --- COPY --------------------------------------------------------------------

void copyCommand() {
    ed::SelectionSet set;
    if (!selectForEdit(set))
        return;
    prompts().initget(0, "Multiple");
    AcGePoint3d base;
    int rc = prompts().getPoint(nullptr, "\n<Base point or displacement>/Multiple: ", base);
    bool multiple = false;
    // Multiple is the one keyword set by initget, so the return code alone tells that it was
    // chosen, and the base point must then be asked again.
    if (rc == RTKWORD) {
        multiple = true;
        rc = prompts().getPoint(nullptr, "\nBase point: ", base);
    }
    if (rc != RTNORM)
        return;
    // The base point stays fixed for the whole loop, so with Multiple the displacements do not add
    // up: base (1,1) with second points (4,1) and (7,1) moves the copies by (3,0) and (6,0) from
    // the originals.
    while (true) {
        AcGePoint3d second;
        rc = prompts().getPoint(&base, "\nSecond point of displacement: ", second);
        AcGeVector3d d;
        // Enter at the first second point makes the base itself the displacement. Subtracting the
        // converted origin removes the shift of the UCS and keeps its directions: with the UCS
        // origin at (10,0), base (2,3) becomes (12,3) less (10,0), which is (2,3). With Multiple,
        // Enter falls to the last branch and ends the command.
        if (rc == RTNONE && !multiple)
            d = toWorld(base) - toWorld(AcGePoint3d::kOrigin);
        else if (rc == RTNORM)
            d = toWorld(second) - toWorld(base);
        else
            return;
        if (!copyObjects(set, AcGeMatrix3d::translation(d)) || !multiple)
            return;
    }
}

// --- BLOCK -------------------------------------------------------------------

bool validBlockName(const std::string& name) {
    // A name of 255 characters passes and one of 256 does not.
    if (name.empty() || name.size() > 255 || name.front() == '*')
        return false;
    // The equals sign is refused because INSERT splits its answer there into a block name and a
    // file name. The cast matters for characters above 127, since isspace is undefined for
    // negative values.
    for (char c : name)
        if (std::isspace(static_cast<unsigned char>(c)) ||
            std::string_view("<>/\\\":;?*|,=`").find(c) != std::string_view::npos)
            return false;
    return true;
}

void blockCommand() {
    std::string name;
    if (prompts().getString(ed::StringBlanks::End, "\nBlock name (or ?): ", name) != RTNORM ||
        name.empty())
        return;
    AcDbDatabase& db = drawing();
    if (name == "?") {
        AcDbObjectPointer<AcDbBlockTable> table(db.blockTableId(), AcDb::kForRead);
        if (!table)
            return;
        editor().write("\nDefined blocks.");
        for (AcDbObjectId id : table->recordIds()) {
            AcDbObjectPointer<AcDbBlockTableRecord> rec(id, AcDb::kForRead);
            if (rec && !rec->isErased() && !rec->isLayout() && !rec->isAnonymous())
                editor().write("\n  " + rec->nameRef());
        }
        return;
    }
    if (!validBlockName(name)) {
        failed("Invalid block name \"" + name + "\".");
        return;
    }
    name = base::upperAscii(name);
    // Stays null when the name is new, and that decides further down between adding a record and
    // emptying the old one.
    AcDbObjectId existing;
    {
        // The inner scope closes the table before it is opened for write below; an object open for
        // read by one pointer cannot be opened for write by another.
        AcDbObjectPointer<AcDbBlockTable> table(db.blockTableId(), AcDb::kForRead);
        if (table && table->getAt(name.c_str(), existing) == Acad::eOk) {
            prompts().initget(0, "Yes No");
            std::string answer;
            int rc = prompts().getKword("\nBlock " + name + " already exists.\nRedefine it? <N> ",
                                        answer);
            // Enter arrives as RTNONE and so counts as No, the default shown in the prompt.
            if (rc != RTNORM || answer != "Yes") {
                if (rc != RTCAN)
                    editor().markCommand(ed::CommandOutcome::Cancelled);
                return;
            }
        }
    }
    // The base point and the objects are asked before the block table or an old block is touched,
    // so a cancel at either leaves the drawing unchanged.
    AcGePoint3d base;
    if (prompts().getPoint(nullptr, "\nInsertion base point: ", base) != RTNORM)
        return;
    ed::SelectionSet set;
    if (!selectForEdit(set))
        return;

    AcDbObjectId blockId = existing;
    if (blockId.isNull()) {
        AcDbObjectPointer<AcDbBlockTable> table(db.blockTableId(), AcDb::kForWrite);
        if (!table) {
            failed("The block table cannot be changed now.");
            return;
        }
        auto rec = std::make_unique<AcDbBlockTableRecord>();
        // The pointer keeps the record until add succeeds, so a refused name or a failed add frees
        // it. After that the database owns the record, and it must be released and closed, not
        // deleted.
        if (rec->setName(name.c_str()) != Acad::eOk || table->add(blockId, rec.get()) != Acad::eOk) {
            failed("Block " + name + " could not be made.");
            return;
        }
        rec.release()->close();
    } else {
        // A redefinition replaces the contents; references follow it.
        AcDbObjectPointer<AcDbBlockTableRecord> rec(blockId, AcDb::kForRead);
        // The ids are copied and the record closed before the entities are erased. The record
        // itself survives with its id, which is why existing references show the new contents.
        std::vector<AcDbObjectId> old = rec ? rec->entityIds() : std::vector<AcDbObjectId>();
        rec.close();
        for (AcDbObjectId id : old) {
            AcDbObjectPointer<AcDbEntity> entity(id, AcDb::kForWrite);
            if (entity)
                eraseOrSay(*entity.object());
        }
    }
    {
        // The transform below already brings the base point to zero, so an origin left from an
        // earlier definition would shift the contents a second time.
        AcDbObjectPointer<AcDbBlockTableRecord> rec(blockId, AcDb::kForWrite);
        if (rec)
            rec->setOrigin(AcGePoint3d::kOrigin);
    }
    // The block's contents sit relative to its base point.
    AcGeMatrix3d toBlock = AcGeMatrix3d::translation(AcGePoint3d::kOrigin - toWorld(base));
    // The originals are erased only after their clones are in the block, so a failed clone does
    // not cost the user the selected objects.
    if (!cloneInto(idsOf(set), blockId, AcDb::kDcObjects, toBlock))
        return;
    // The originals leave the drawing, as a CAD host does; OOPS does not
    // bring them back here (they are in the block now), U does.
    for (AcDbObjectId id : set.ids()) {
        AcDbObjectPointer<AcDbEntity> entity(id, AcDb::kForWrite);
        if (entity)
            eraseOrSay(*entity.object());
    }
}

// --- EXPLODE -------------------------------------------------------------------

// A block reference: the block's entities cloned into the reference's space
// (explode context), placed by the reference's transform; the reference is
// erased. Its attributes go with it, as CAD hosts explode. The new
// entities are added to `made`.
bool explodeReference(AcDbBlockReference& ref, ed::SelectionSet& made) {
    AcDbObjectPointer<AcDbBlockTableRecord> block(ref.blockTableRecord(), AcDb::kForRead);
    if (!block)
        return false;
    AcDbObjectIdArray ids;
    for (AcDbObjectId id : block->entityIds())
        if (!id.isErased())
            ids.append(id);
    // The right-hand matrix applies first, taking the block's origin to zero before the reference
    // places the result. With block origin (1,0) and a reference that doubles and then moves by
    // (10,0), the point (3,0) goes to (2,0) and ends at (14,0).
    AcGeMatrix3d xform =
        ref.blockTransform() * AcGeMatrix3d::translation(AcGePoint3d::kOrigin - block->origin());
    block.close();
    // An empty block has nothing to clone, so erasing the reference is the whole explode and
    // counts as success.
    if (ids.isEmpty())
        return ref.erase() == Acad::eOk;
    std::vector<AcDbObjectId> clones;
    // When the clones refuse the transform, as a circle does under uneven scales, the reference
    // stays in place and explodeCommand counts it as not exploded.
    if (!cloneInto(ids, ref.ownerId(), AcDb::kDcExplode, xform, &clones))
        return false;
    for (AcDbObjectId id : clones)
        made.add(id);
    return ref.erase() == Acad::eOk;
}

// Another entity: its own explode into simpler entities.
bool explodeOther(AcDbEntity& entity, ed::SelectionSet& made) {
    // explode fills the array with new entities that are in no database yet and belong to this
    // function.
    AcDbVoidPtrArray parts;
    if (entity.explode(parts) != Acad::eOk || parts.isEmpty())
        return false;
    AcDbObjectPointer<AcDbBlockTableRecord> owner(entity.ownerId(), AcDb::kForWrite);
    for (void* p : parts) {
        // Each part is taken into a unique_ptr before the owner is checked, and the loop runs even
        // without an owner, so parts that are not appended are freed here.
        std::unique_ptr<AcDbEntity> part(static_cast<AcDbEntity*>(p));
        if (!owner)
            continue;
        // The parts take over the layer and colour of the entity they replace.
        part->setLayer(entity.layerId());
        part->setColorIndex(entity.colorIndex());
        AcDbObjectId id;
        // Once appended the part belongs to the database, so it is released from the pointer and
        // only closed.
        if (owner->appendAcDbEntity(id, part.get()) == Acad::eOk) {
            part.release()->close();
            made.add(id);
        }
    }
    // Without the owner no part was added, so the entity must not be erased.
    if (!owner)
        return false;
    return entity.erase() == Acad::eOk;
}

void explodeCommand() {
    ed::SelectionSet set;
    if (!selectForEdit(set))
        return;
    std::size_t refused = 0;
    ed::SelectionSet made;
    for (AcDbObjectId id : set.ids()) {
        AcDbObjectPointer<AcDbEntity> entity(id, AcDb::kForWrite);
        // An entity that cannot be opened for writing could not be erased afterwards, so it is
        // counted as refused and the rest go on.
        if (!entity) {
            ++refused;
            continue;
        }
        bool done = false;
        // References need their own path because the cloned contents come from the block and not
        // from the entity. Both helpers erase through the pointer opened here, so it has to be
        // open for write.
        if (auto* ref = AcDbBlockReference::cast(entity.object()))
            done = explodeReference(*ref, made);
        else
            done = explodeOther(*entity.object(), made);
        if (!done)
            ++refused;
    }
    if (refused > 0)
        editor().printf("\n%zu could not be exploded.", refused);
    // What the explode made is the previous selection set from now on, so
    // that the reactors reading it at commandEnded find the new entities
    // (the exploded ones are erased).
    if (!made.empty())
        editor().selection().setPrevious(made);
}

// --- WBLOCK ----------------------------------------------------------------------

void wblockCommand() {
    fs::path file;
    if (!askFileName("Create Drawing File", {}, ".dwg", FileUse::Write, file))
        return;
    std::string name;
    if (prompts().getString(ed::StringBlanks::End, "\nBlock name: ", name) != RTNORM)
        return;
    AcDbDatabase& db = drawing();
    AcDbDatabase* out = nullptr;
    Acad::ErrorStatus es = Acad::eOk;
    // Filled only in the branch that asks for objects; for a whole drawing or a named block it
    // stays empty, so the erase at the end has nothing to take out.
    ed::SelectionSet set;
    if (name == "*") {
        es = db.wblock(out);
    } else if (!name.empty()) {
        // An equals sign takes the block name from the file: for parts/door.dwg the name is door,
        // looked up as DOOR.
        if (name == "=")
            name = file.stem().string();
        AcDbObjectId blockId;
        AcDbObjectPointer<AcDbBlockTable> table(db.blockTableId(), AcDb::kForRead);
        if (!table || table->getAt(base::upperAscii(name).c_str(), blockId) != Acad::eOk) {
            failed("Block " + name + " not found.");
            return;
        }
        table.close();
        es = db.wblock(out, blockId);
    } else {
        AcGePoint3d base;
        if (prompts().getPoint(nullptr, "\nInsertion base point: ", base) != RTNORM)
            return;
        if (!selectForEdit(set))
            return;
        es = db.wblock(out, idsOf(set), toWorld(base), AcDb::kDrcIgnore);
    }
    // Takes ownership before the status is looked at, so a database handed out along with an error
    // is freed as well.
    std::unique_ptr<AcDbDatabase> written(out);
    if (es != Acad::eOk || !written) {
        failed(std::string("The drawing could not be written out (") + acadErrorStatusText(es) +
               ").");
        return;
    }
    std::string why;
    // The file has to be written before anything is erased; if writing fails, the selected objects
    // are still in the drawing.
    if (!writeDrawing(*written, file, why)) {
        failed("Cannot write \"" + file.string() + "\": " + why);
        return;
    }
    // Objects written out leave the drawing, as a CAD host does; OOPS
    // brings them back.
    eraseForOops(set);
}

// --- XREF ----------------------------------------------------------------------

// An attached drawing is a block of the drawing's own whose record carries
// the file's path in its extended data under kXrefApp; its contents are the
// file's model space as it was at attach time, merged in the symbol-table
// merge context (so what comes with it is marked as another drawing's).
// Binding clones those contents in the xref-bind context and drops the
// mark: the block is then an ordinary block.
constexpr const char* kXrefApp = "CADHOST_XREF";

// acutRelRb frees a whole chain, so a ResbufPtr must hold the head of a list and never a node
// inside it.
struct ResbufDeleter {
    void operator()(resbuf* rb) const { acutRelRb(rb); }
};
using ResbufPtr = std::unique_ptr<resbuf, ResbufDeleter>;

// Extended data is accepted only under a registered application name, so this must succeed before
// setXrefPath marks a record. The table is opened for read and upgraded only when the name is
// absent, so a repeated attach does not write to it.
bool registerXrefApp() {
    AcDbObjectPointer<AcDbRegAppTable> table(drawing().regAppTableId(), AcDb::kForRead);
    if (!table)
        return false;
    if (table->has(kXrefApp))
        return true;
    if (table->upgradeOpen() != Acad::eOk)
        return false;
    auto rec = std::make_unique<AcDbRegAppTableRecord>();
    if (rec->setName(kXrefApp) != Acad::eOk || table->add(rec.get()) != Acad::eOk)
        return false;
    rec.release()->close();
    return true;
}

// The path an attached block came from; "" for an ordinary block.
std::string xrefPath(const AcDbBlockTableRecord& block) {
    // The chain returned belongs to the caller. Its head holds the application name, so the search
    // begins at the next node and takes the first string, group 1000; with no data the loop does
    // not run.
    ResbufPtr data(block.xData(kXrefApp));
    for (resbuf* rb = data ? data->rbnext : nullptr; rb; rb = rb->rbnext)
        if (rb->restype == 1000 && rb->resval.rstring)
            return rb->resval.rstring;
    return {};
}

// With a path the chain is the application name followed by the path. With an empty one it is the
// name alone, which removes that application's data from the record, and xrefPath then sees an
// ordinary block. The chain is freed on return.
Acad::ErrorStatus setXrefPath(AcDbBlockTableRecord& block, const std::string& path) {
    ResbufPtr data(acutNewRb(1001));
    data->resval.rstring = acutNewString(kXrefApp);
    if (!path.empty()) {
        data->rbnext = acutNewRb(1000);
        data->rbnext->resval.rstring = acutNewString(path.c_str());
    }
    return block.setXData(data.get());
}

// A snapshot by id and value, so no record or table stays open while bindXref or detachXref
// changes the block.
struct Xref {
    AcDbObjectId block;
    std::string name;
    std::string path;
};

// The list is rebuilt from the block records at each call; a record counts as an xref exactly when
// xrefPath finds a path on it.
std::vector<Xref> xrefs() {
    std::vector<Xref> found;
    AcDbObjectPointer<AcDbBlockTable> table(drawing().blockTableId(), AcDb::kForRead);
    if (!table)
        return found;
    for (AcDbObjectId id : table->recordIds()) {
        AcDbObjectPointer<AcDbBlockTableRecord> rec(id, AcDb::kForRead);
        if (!rec || rec->isErased())
            continue;
        std::string path = xrefPath(*rec.object());
        if (!path.empty())
            found.push_back({id, rec->nameRef(), path});
    }
    return found;
}

// The xrefs whose names match the patterns (comma-separated, wildcards).
std::vector<Xref> xrefsNamed(const std::string& patterns) {
    std::vector<Xref> matched;
    // Both sides are raised to capitals, so the pattern "w*,door" finds W1 and DOOR.
    for (const Xref& x : xrefs())
        if (ed::wcMatch(base::upperAscii(x.name), base::upperAscii(patterns)))
            matched.push_back(x);
    if (matched.empty())
        editor().write("\nNo matching Xref names found.");
    return matched;
}

// The block is named after the file, so parts/door.dwg becomes DOOR. If that block is already an
// attached one, its id is returned without reading the file, and the caller just places another
// reference. A null id means the failure has been reported.
AcDbObjectId attachXref(const fs::path& file) {
    std::string name = base::upperAscii(file.stem().string());
    AcDbDatabase& db = drawing();
    {
        AcDbObjectPointer<AcDbBlockTable> table(db.blockTableId(), AcDb::kForRead);
        AcDbObjectId existing;
        if (table && table->getAt(name.c_str(), existing) == Acad::eOk) {
            table.close();
            AcDbObjectPointer<AcDbBlockTableRecord> rec(existing, AcDb::kForRead);
            if (rec && !xrefPath(*rec.object()).empty()) {
                editor().write("\nXref " + name + " has already been loaded.");
                return existing;
            }
            failed("A block named " + name + " already exists; it cannot be an Xref too.");
            return AcDbObjectId();
        }
    }
    std::string why;
    std::unique_ptr<AcDbDatabase> source = loadDrawing(file, why);
    if (!source) {
        failed("Cannot attach \"" + file.string() + "\": " + why);
        return AcDbObjectId();
    }
    if (!registerXrefApp()) {
        failed("The drawing's application table cannot be changed now.");
        return AcDbObjectId();
    }
    AcDbObjectId blockId;
    {
        AcDbObjectPointer<AcDbBlockTable> table(db.blockTableId(), AcDb::kForWrite);
        if (!table) {
            failed("The block table cannot be changed now.");
            return AcDbObjectId();
        }
        auto made = std::make_unique<AcDbBlockTableRecord>();
        // The contents are cloned without a transform, so the file's own insertion base becomes
        // the block's origin; blockCommand does the opposite and moves the contents to a zero
        // origin.
        if (made->setName(name.c_str()) != Acad::eOk ||
            made->setOrigin(source->insbase()) != Acad::eOk ||
            table->add(blockId, made.get()) != Acad::eOk) {
            failed("Xref " + name + " could not be made.");
            return AcDbObjectId();
        }
        AcDbBlockTableRecord* rec = made.release();
        // The record is still open from its creation, so it is marked before the close. The path
        // is stored as absolute, so it does not depend on the folder the program runs in later.
        Acad::ErrorStatus es = setXrefPath(*rec, fs::absolute(file).string());
        rec->close();
        if (es != Acad::eOk) {
            failed(std::string("Xref ") + name + " could not be marked (" +
                   acadErrorStatusText(es) + ").");
            return AcDbObjectId();
        }
    }
    AcDbObjectIdArray ids;
    {
        // The scope closes the source's model space again before the clone reads from that
        // database.
        AcDbObjectPointer<AcDbBlockTableRecord> space(source->modelSpaceId(), AcDb::kForRead);
        if (space)
            for (AcDbObjectId id : space->entityIds())
                if (!id.isErased())
                    ids.append(id);
    }
    AcDbIdMapping map;
    map.setDeepCloneContext(AcDb::kDcSymTableMerge);
    // The objects come from another database, which deepCloneObjects does not handle. With
    // kDrcIgnore, a layer or other table record whose name the drawing already has keeps the
    // drawing's definition.
    Acad::ErrorStatus es = db.wblockCloneObjects(ids, blockId, map, AcDb::kDrcIgnore);
    if (es != Acad::eOk) {
        // Takes the new record out again, so a failed attach does not leave an empty block marked
        // as an xref.
        AcDbObjectPointer<AcDbBlockTableRecord> rec(blockId, AcDb::kForWrite);
        if (rec)
            eraseOrSay(*rec.object());
        failed("Cannot attach \"" + file.string() + "\" (" + acadErrorStatusText(es) + ").");
        return AcDbObjectId();
    }
    editor().write("\nAttach Xref " + name + ": " + file.string());
    editor().write("\n" + name + " loaded.");
    return blockId;
}

void bindXref(const Xref& xref) {
    AcDbObjectIdArray ids;
    {
        AcDbObjectPointer<AcDbBlockTableRecord> rec(xref.block, AcDb::kForRead);
        if (!rec)
            return failed("Xref " + xref.name + " cannot be opened now.");
        // The ids are gathered before cloning because the clones land in the same block. With
        // three entities the block holds six after the clone, and the erase loop takes out just
        // the three listed here.
        for (AcDbObjectId id : rec->entityIds())
            if (!id.isErased())
                ids.append(id);
    }
    AcDbIdMapping map;
    map.setDeepCloneContext(AcDb::kDcXrefBind);
    if (!ids.isEmpty()) {
        AcDbObjectId owner = xref.block;
        Acad::ErrorStatus es = drawing().deepCloneObjects(ids, owner, map);
        if (es != Acad::eOk)
            return failed("Xref " + xref.name + " could not be bound (" + acadErrorStatusText(es) +
                          ").");
    }
    for (AcDbObjectId id : ids) {
        AcDbObjectPointer<AcDbEntity> entity(id, AcDb::kForWrite);
        if (entity)
            eraseOrSay(*entity.object());
    }
    // The mark goes last: a clone that fails returns earlier, with the old contents and the path
    // still in place, so the block remains an xref.
    AcDbObjectPointer<AcDbBlockTableRecord> rec(xref.block, AcDb::kForWrite);
    if (rec)
        setXrefPath(*rec.object(), {});
    editor().write("\nXref " + xref.name + " bound.");
}

// The references of a block in model and paper space.
std::vector<AcDbObjectId> referencesTo(AcDbObjectId blockId) {
    std::vector<AcDbObjectId> refs;
    for (AcDbObjectId spaceId : {drawing().modelSpaceId(), drawing().paperSpaceId()}) {
        AcDbObjectPointer<AcDbBlockTableRecord> space(spaceId, AcDb::kForRead);
        if (!space)
            continue;
        for (AcDbObjectId id : space->entityIds()) {
            // Opening as a block reference fails for other kinds of entity, so the null test is
            // also the type filter.
            AcDbObjectPointer<AcDbBlockReference> ref(id, AcDb::kForRead);
            if (ref && ref->blockTableRecord() == blockId)
                refs.push_back(id);
        }
    }
    return refs;
}

void detachXref(const Xref& xref) {
    // References go first, then the contents and finally the record, so that no reference found
    // here is left pointing to an erased block.
    for (AcDbObjectId id : referencesTo(xref.block)) {
        AcDbObjectPointer<AcDbEntity> ref(id, AcDb::kForWrite);
        if (ref)
            eraseOrSay(*ref.object());
    }
    AcDbObjectPointer<AcDbBlockTableRecord> rec(xref.block, AcDb::kForWrite);
    if (!rec)
        return failed("Xref " + xref.name + " cannot be detached now.");
    for (AcDbObjectId id : rec->entityIds()) {
        AcDbObjectPointer<AcDbEntity> entity(id, AcDb::kForWrite);
        if (entity)
            eraseOrSay(*entity.object());
    }
    eraseOrSay(*rec.object());
    editor().write("\nXref " + xref.name + " detached.");
}

void xrefCommand() {
    prompts().initget(0, "? Bind Detach Attach");
    std::string option;
    int rc = prompts().getKword("\n?/Bind/Detach/<Attach>: ", option);
    if (rc == RTNONE)
        option = "Attach";
    else if (rc != RTNORM)
        return;
    if (option == "Attach") {
        fs::path file;
        if (!askFileName("Select file to attach", {}, ".dwg", FileUse::Read, file))
            return;
        // The block is in the drawing before the placement is asked; a cancel there leaves the
        // xref attached with no new reference.
        AcDbObjectId blockId = attachXref(file);
        if (blockId.isNull())
            return;
        BlockPlacement placement;
        if (askBlockPlacement(placement))
            insertBlockReference(blockId, placement);
        return;
    }
    std::string names;
    const char* prompt = option == "?"      ? "\nXref(s) to list <*>: "
                         : option == "Bind" ? "\nXref(s) to bind: "
                                            : "\nXref(s) to detach: ";
    if (prompts().getString(ed::StringBlanks::End, prompt, names) != RTNORM)
        return;
    // Only listing has a default, all names; Enter at the bind or detach prompt changes nothing.
    if (names.empty()) {
        if (option != "?")
            return;
        names.assign(1, '*');
    }
    // The matches are collected in full before the first one is handled, so binding or detaching
    // does not disturb the walk over the block table.
    for (const Xref& xref : xrefsNamed(names)) {
        if (option == "?")
            editor().write("\n" + xref.name + "    " + xref.path);
        else if (option == "Bind")
            bindXref(xref);
        else
            detachXref(xref);
    }
}

} // namespace

// There is no check for a second call here; registerBuiltinCommands makes it before calling.
void registerCloneCommands() {
    ed::CommandStack& stack = ed::CommandStack::instance();
    auto modal = static_cast<ed::CommandFlags>(ed::CommandFlag::Modal);
    stack.add(kCommandGroup, "COPY", "COPY", modal, copyCommand);
    stack.add(kCommandGroup, "BLOCK", "BLOCK", modal, blockCommand);
    stack.add(kCommandGroup, "EXPLODE", "EXPLODE", modal, explodeCommand);
    stack.add(kCommandGroup, "WBLOCK", "WBLOCK", modal, wblockCommand);
    stack.add(kCommandGroup, "XREF", "XREF", modal, xrefCommand);
}

} // namespace cad::commands
