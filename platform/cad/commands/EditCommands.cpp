// MOVE, ROTATE, SCALE, MIRROR, STRETCH, ERASE, OOPS, GROUP. The transforms
// are built in world coordinates from points given in the current UCS; the
// UCS of this host keeps its XY plane parallel to the world's, so rotations
// and mirror lines work about the world Z axis.
#include "platform/cad/commands/EditCommands.h"

#include "platform/base/Ascii.h"

#include "platform/cad/commands/CloneCommands.h"
#include "platform/cad/commands/CommandSupport.h"
#include "platform/cad/db/AcDbDatabase.h"
#include "platform/cad/db/AcDbDictionary.h"
#include "platform/cad/db/AcDbEntity.h"
#include "platform/cad/db/AcDbExtents.h"
#include "platform/cad/db/AcDbGroup.h"
#include "platform/cad/db/AcDbLayerTable.h"
#include "platform/cad/db/AcDbObjectPointer.h"
#include "platform/cad/db/entities/AcDbBlockReference.h"
#include "platform/cad/db/entities/AcDbCircle.h"
#include "platform/cad/db/entities/AcDbLine.h"
#include "platform/cad/db/entities/AcDbPolyline.h"
#include "platform/cad/db/entities/AcDbText.h"
#include "platform/cad/ed/CommandStack.h"
#include "platform/cad/ed/Editor.h"
#include "platform/cad/ed/Prompts.h"
#include "platform/cad/ed/Selection.h"
#include "platform/cad/ed/Ucs.h"
#include "platform/cad/ed/WcMatch.h"
#include "platform/cad/ge/AcGeMatrix3d.h"
#include "platform/cad/ge/AcGePlane.h"
#include "platform/cad/ge/AcGeVector3d.h"
#include "platform/cad/rx/adsdef.h"

#include <algorithm>
#include <cctype>
#include <vector>

namespace cad::commands {

namespace {

// Shorthand for the prompt object of the current editor; it is fetched anew at each call, so no
// reference to it is kept between commands.
ed::Prompts& prompts() {
    return editor().prompts();
}

// Goes from the entity to its layer record. If either cannot be opened the answer is false, so
// such an id stays in the caller's set and is left to the later edit step to deal with.
bool onLockedLayer(AcDbObjectId id) {
    AcDbObjectPointer<AcDbEntity> entity(id, AcDb::kForRead);
    if (!entity)
        return false;
    AcDbObjectPointer<AcDbLayerTableRecord> layer(entity->layerId(), AcDb::kForRead);
    return layer && layer->isLocked();
}

} // namespace

// Gathers the objects for the editing commands and drops those on locked layers. A cancelled
// selection returns false before set is cleared, so the caller's set is then unchanged. False also
// comes back when nothing is left after the filter: with 3 picked and 3 locked, the count is
// printed and the command ends.
bool selectForEdit(ed::SelectionSet& set) {
    ed::SelectionSet chosen;
    if (prompts().selectObjects(chosen) != RTNORM)
        return false;
    set.clear();
    std::size_t locked = 0;
    for (AcDbObjectId id : chosen.ids()) {
        if (onLockedLayer(id))
            ++locked;
        else
            set.add(id);
    }
    if (locked > 0)
        editor().printf("\n%zu were on a locked layer.", locked);
    // Stores the filtered set, not the raw choice, so a later use of the previous selection does
    // not bring the locked objects back.
    editor().selection().setPrevious(set);
    return !set.empty();
}

namespace {

// --- MOVE, ROTATE, SCALE, MIRROR ----------------------------------------------

// "Base point or displacement: " and "Second point of displacement: "; Enter
// at the second takes the first as the displacement.
bool askDisplacement(AcGeVector3d& displacement, AcGePoint3d* basePoint = nullptr) {
    AcGePoint3d base;
    if (prompts().getPoint(nullptr, "\nBase point or displacement: ", base) != RTNORM)
        return false;
    AcGePoint3d second;
    int rc = prompts().getPoint(&base, "\nSecond point of displacement: ", second);
    if (rc == RTNONE) {
        // Subtracting the world position of the UCS origin leaves a pure direction. With the UCS
        // origin at world (10,0,0) and axes parallel to the world's, an entry of 3,4 becomes
        // (13,4) - (10,0) = (3,4); without the subtraction the objects would move by (13,4).
        displacement = toWorld(base) - toWorld(AcGePoint3d::kOrigin);
    } else if (rc == RTNORM) {
        displacement = toWorld(second) - toWorld(base);
    } else {
        return false;
    }
    // The caller gets the base point in UCS coordinates, as entered, and only on success; the
    // displacement is in world coordinates.
    if (basePoint)
        *basePoint = base;
    return true;
}

void moveCommand() {
    ed::SelectionSet set;
    if (!selectForEdit(set))
        return;
    AcGeVector3d d;
    if (!askDisplacement(d))
        return;
    transformSelection(set, AcGeMatrix3d::translation(d));
}

void rotateCommand() {
    ed::SelectionSet set;
    if (!selectForEdit(set))
        return;
    AcGePoint3d base;
    if (prompts().getPoint(nullptr, "\nBase point: ", base) != RTNORM)
        return;
    double angle = 0.0;
    // Has to come before getAngle, whose input it restricts: Enter is not accepted, so the
    // rotation does not run with an angle nobody gave.
    prompts().initget(ed::kNoNull, "");
    if (prompts().getAngle(&base, "\n<Rotation angle>: ", angle) != RTNORM)
        return;
    // The axis passes through the world position of the base point, which therefore stays where it
    // is while the set turns around it.
    transformSelection(set, AcGeMatrix3d::rotation(angle, editor().ucs().zAxis(), toWorld(base)));
}

void scaleCommand() {
    ed::SelectionSet set;
    if (!selectForEdit(set))
        return;
    AcGePoint3d base;
    if (prompts().getPoint(nullptr, "\nBase point: ", base) != RTNORM)
        return;
    double factor = 1.0;
    // Zero would collapse the objects into the base point and a negative factor would turn them
    // through it, so both are refused along with Enter.
    prompts().initget(ed::kNoNull | ed::kNoZero | ed::kNoNegative, "");
    if (prompts().getDist(&base, "\n<Scale factor>: ", factor) != RTNORM)
        return;
    // Distances from the base point are multiplied by the factor: with base (2,0) and factor 3, a
    // point at (4,0) goes to (8,0).
    transformSelection(set, AcGeMatrix3d::scaling(factor, toWorld(base)));
}

void mirrorCommand() {
    ed::SelectionSet set;
    if (!selectForEdit(set))
        return;
    AcGePoint3d p1, p2;
    if (prompts().getPoint(nullptr, "\nFirst point of mirror line: ", p1) != RTNORM)
        return;
    // Asks again until the two points are more than 1e-10 apart, since a line of no length gives
    // no direction to mirror about. Cancelling leaves the command.
    while (true) {
        if (prompts().getPoint(&p1, "\nSecond point: ", p2) != RTNORM)
            return;
        if (toWorld(p1).distanceTo(toWorld(p2)) > 1e-10)
            break;
        editor().write("\nThe mirror line needs two different points.");
    }
    AcGePoint3d a = toWorld(p1), b = toWorld(p2);
    AcGeVector3d along = b - a;
    // The mirror plane stands on the picked line and contains the UCS Z axis, so its normal is the
    // cross product of the two. A line along X gives (1,0,0) x (0,0,1) = (0,-1,0), which flips Y
    // and keeps X.
    AcGeVector3d normal = along.crossProduct(editor().ucs().zAxis());
    // A line parallel to the Z axis gives a cross product of zero length, which cannot be
    // normalised into a plane normal.
    if (normal.length() < 1e-12) {
        editor().write("\nThe mirror line must lie in the XY plane of the UCS.");
        editor().markCommand(ed::CommandOutcome::Failed);
        return;
    }
    AcGeMatrix3d mirror = AcGeMatrix3d::mirroring(AcGePlane(a, normal.normal()));
    prompts().initget(0, "Yes No");
    std::string answer;
    // Enter returns RTNONE and leaves answer empty, which falls through to the copying branch;
    // this is how the default No works.
    int rc = prompts().getKword("\nDelete old objects? <N> ", answer);
    if (rc == RTCAN || (rc != RTNORM && rc != RTNONE))
        return;
    // Yes transforms the objects themselves, so no old ones remain to be deleted; otherwise they
    // stay and mirrored copies are made.
    if (answer == "Yes") {
        transformSelection(set, mirror);
        return;
    }
    copyObjects(set, mirror);
}

// --- STRETCH -----------------------------------------------------------------

struct Window {
    AcGePoint3d min;
    AcGePoint3d max;
    bool contains(const AcGePoint3d& p) const {
        return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y;
    }
};

// Moves what of the entity lies inside the window: the whole entity when all
// of it does, otherwise the ends of lines and the vertices of polylines
// inside it; other entities move when the point that places them is inside.
void stretchEntity(AcDbEntity& entity, const Window& window, const AcGeVector3d& d) {
    AcDbExtents extents;
    // Both extents corners inside means the whole entity is inside, so any type can be moved in
    // one piece here. If the extents cannot be computed, the rules by type below decide.
    if (entity.getGeomExtents(extents) == Acad::eOk && window.contains(extents.minPoint()) &&
        window.contains(extents.maxPoint())) {
        entity.transformBy(AcGeMatrix3d::translation(d));
        return;
    }
    if (auto* line = AcDbLine::cast(&entity)) {
        // Each end is tested and moved on its own, so a line with one end inside changes length
        // and direction while its other end stays fixed.
        if (window.contains(line->startPoint()))
            line->setStartPoint(line->startPoint() + d);
        if (window.contains(line->endPoint()))
            line->setEndPoint(line->endPoint() + d);
        return;
    }
    if (auto* pline = AcDbPolyline::cast(&entity)) {
        // Vertices are stored as 2D points in the polyline's own plane, so the world displacement
        // is first turned into that plane's axes. Adding d directly would move the vertices
        // wrongly whenever the normal is not the world Z axis.
        AcGeVector3d local = AcGeMatrix3d::worldToPlane(pline->normal()) * d;
        for (unsigned int i = 0; i < pline->numVerts(); ++i) {
            AcGePoint3d p;
            // The 3D overload gives the point that is compared with the world window; the 2D one
            // below gives the stored vertex that is changed. Each vertex is tested before its own
            // move, so the displacement is applied at most once.
            pline->getPointAt(i, p);
            if (!window.contains(p))
                continue;
            AcGePoint2d v;
            pline->getPointAt(i, v);
            pline->setPointAt(i, AcGePoint2d(v.x + local.x, v.y + local.y));
        }
        return;
    }
    AcGePoint3d anchor;
    // Text that is not default aligned is placed by its alignment point, so that point decides
    // instead of the position. Types not listed here stay put unless the extents test has already
    // moved them.
    if (auto* text = AcDbText::cast(&entity))
        anchor = text->isDefaultAlignment() ? text->position() : text->alignmentPoint();
    else if (auto* ref = AcDbBlockReference::cast(&entity))
        anchor = ref->position();
    else if (auto* circle = AcDbCircle::cast(&entity))
        anchor = circle->center();
    else
        return;
    // The entity moves undistorted or not at all. With a window from (0,0) to (10,10), a circle at
    // (9,5) of radius 3 reaches x = 12 and fails the extents test, but its centre is inside, so
    // all of it moves.
    if (window.contains(anchor))
        entity.transformBy(AcGeMatrix3d::translation(d));
}

// Does its own selection instead of calling selectForEdit, because the window is needed again
// later to decide which points of each entity move. Locked layers are filtered in the same way.
void stretchCommand() {
    editor().write("\nSelect objects to stretch by window...");
    AcGePoint3d c1, c2;
    if (prompts().getPoint(nullptr, "\nFirst corner: ", c1) != RTNORM ||
        prompts().getCorner(c1, "\nOther corner: ", c2) != RTNORM)
        return;
    AcGePoint3d w1 = toWorld(c1), w2 = toWorld(c2);
    // The corners may be picked in any order, so they are sorted for each axis: (8,2) and (3,6)
    // give min (3,2) and max (8,6).
    Window window{AcGePoint3d(std::min(w1.x, w2.x), std::min(w1.y, w2.y), 0),
                  AcGePoint3d(std::max(w1.x, w2.x), std::max(w1.y, w2.y), 0)};
    ed::SelectionSet set;
    std::size_t locked = 0;
    // Crossing mode also takes objects that are only partly inside, which are the ones that get
    // stretched rather than moved.
    for (AcDbObjectId id : editor().selection().window(w1, w2, ed::WindowMode::Crossing)) {
        if (onLockedLayer(id))
            ++locked;
        else
            set.add(id);
    }
    editor().printf("\n%zu found", set.size() + locked);
    if (locked > 0)
        editor().printf("\n%zu were on a locked layer.", locked);
    editor().selection().setPrevious(set);
    if (set.empty())
        return;
    AcGeVector3d d;
    if (!askDisplacement(d))
        return;
    // The callback reports eOk also for an entity that had nothing inside the window and was left
    // as it was.
    editSelection(set, [&](AcDbEntity& entity) {
        stretchEntity(entity, window, d);
        return Acad::eOk;
    });
}

// --- ERASE and OOPS ------------------------------------------------------------

// What the last ERASE erased, for OOPS; per drawing (a new drawing forgets).
struct LastErased {
    const AcDbDatabase* db = nullptr;
    long serial = 0;
    std::vector<AcDbObjectId> ids;
};
// A single record shared by eraseForOops, which fills it, and oopsCommand, which empties it. It is
// created at the first call and lasts until the program ends.
LastErased& lastErased() {
    static LastErased last;
    return last;
}

} // namespace

// Erases the set and remembers it as one step for OOPS. Each call replaces the earlier record, so
// only the latest erase can be restored. Objects that cannot be opened or erased are counted and
// not remembered: of 5 ids with 1 failure, 4 are kept.
void eraseForOops(const ed::SelectionSet& set) {
    std::vector<AcDbObjectId> erased;
    std::size_t skipped = 0;
    for (AcDbObjectId id : set.ids()) {
        AcDbObjectPointer<AcDbEntity> entity(id, AcDb::kForWrite);
        if (!entity || entity->erase() != Acad::eOk) {
            ++skipped;
            continue;
        }
        erased.push_back(id);
    }
    reportSkipped(skipped);
    lastErased() = {&drawing(), drawing().serialNumber(), std::move(erased)};
}

namespace {

void eraseCommand() {
    ed::SelectionSet set;
    if (selectForEdit(set))
        eraseForOops(set);
}

void oopsCommand() {
    LastErased& last = lastErased();
    // Ids are only meaningful in the drawing they came from, so a record from another drawing is
    // treated as empty.
    if (last.db != &drawing() || last.serial != drawing().serialNumber() || last.ids.empty()) {
        editor().write("\nNothing to restore.");
        return;
    }
    for (AcDbObjectId id : last.ids) {
        // The last argument lets the pointer open erased objects; without it the ids remembered
        // here could not be opened.
        AcDbObjectPointer<AcDbEntity> entity(id, AcDb::kForWrite, true);
        // An object may have come back by other means since the erase, so one that is no longer
        // erased is passed over.
        if (entity && entity->isErased())
            eraseOrSay(*entity.object(), Erase::Undo);
    }
    // Clearing the list makes a second OOPS in a row answer that there is nothing to restore.
    last.ids.clear();
}

// --- GROUP -------------------------------------------------------------------

bool askGroupName(const char* prompt, std::string& name) {
    if (prompts().getString(ed::StringBlanks::End, prompt, name) != RTNORM || name.empty())
        return false;
    name = base::upperAscii(name);
    return true;
}

// Returns a null id after telling the user, so callers need no message of their own for a missing
// group. The dictionary is open only within this function, not while the caller works on the
// group.
AcDbObjectId findGroup(const std::string& name) {
    AcDbObjectPointer<AcDbDictionary> groups(drawing().groupDictionaryId(), AcDb::kForRead);
    AcDbObjectId id;
    if (!groups || groups->getAt(name.c_str(), id) != Acad::eOk) {
        editor().write("\nGroup " + name + " does not exist.");
        return AcDbObjectId();
    }
    return id;
}

void listGroups() {
    std::string pattern;
    if (prompts().getString(ed::StringBlanks::End, "\nGroup name(s) to list <*>: ", pattern) !=
        RTNORM)
        return;
    // Enter lists everything. A typed pattern is put in upper case to match names stored through
    // askGroupName.
    pattern = pattern.empty() ? "*" : base::upperAscii(pattern);
    AcDbObjectPointer<AcDbDictionary> groups(drawing().groupDictionaryId(), AcDb::kForRead);
    if (!groups)
        return;
    for (AcDbDictionaryIterator it(*groups.object()); !it.done(); it.next()) {
        if (!ed::wcMatch(it.name(), pattern))
            continue;
        AcDbObjectPointer<AcDbGroup> group(it.objectId(), AcDb::kForRead);
        if (!group)
            continue;
        editor().printf("\n%-20s %-30s %u entities%s", it.name(), group->description(),
                        group->numEntities(), group->isSelectable() ? "" : " (not selectable)");
    }
}

// Members that are not entities of this drawing (or, on removal, not in the
// group) are left out and counted.
void reportGroupRefusals(std::size_t refused, const char* how) {
    if (refused > 0)
        editor().write("\n" + std::to_string(refused) + " object(s) could not be " + how +
                       " the group.");
}

void createGroup() {
    std::string name;
    if (!askGroupName("\nGroup name: ", name))
        return;
    {
        AcDbObjectPointer<AcDbDictionary> groups(drawing().groupDictionaryId(), AcDb::kForRead);
        if (groups && groups->has(name.c_str())) {
            editor().write("\nGroup " + name + " already exists.");
            editor().markCommand(ed::CommandOutcome::Failed);
            return;
        }
    }
    std::string description;
    if (prompts().getString(ed::StringBlanks::Allowed, "\nGroup description: ", description) !=
        RTNORM)
        return;
    ed::SelectionSet set;
    if (!selectForEdit(set))
        return;
    AcDbObjectPointer<AcDbDictionary> groups(drawing().groupDictionaryId(), AcDb::kForWrite);
    if (!groups) {
        editor().write("\nThe group dictionary cannot be changed now.");
        editor().markCommand(ed::CommandOutcome::Failed);
        return;
    }
    auto* group = new AcDbGroup(description.c_str());
    AcDbObjectId id;
    if (groups->setAt(name.c_str(), group, id) != Acad::eOk) {
        // Until setAt succeeds the group belongs to this function and has to be deleted here.
        // Afterwards the database owns it, and it must be closed, not deleted.
        delete group;
        editor().markCommand(ed::CommandOutcome::Failed);
        return;
    }
    std::size_t refused = 0;
    for (AcDbObjectId member : set.ids())
        refused += group->append(member) != Acad::eOk;
    // The new group is still open after setAt, which is what allows the appends above; closing it
    // has to come after the last of them.
    group->close();
    reportGroupRefusals(refused, "added to");
}

// Serves both Add and Remove, which differ only in the call made for each member. The name is
// looked up before the selection, so a wrong name is reported before the user has picked anything.
void changeMembers(bool adding) {
    std::string name;
    if (!askGroupName("\nGroup name: ", name))
        return;
    AcDbObjectId id = findGroup(name);
    if (id.isNull())
        return;
    ed::SelectionSet set;
    if (!selectForEdit(set))
        return;
    AcDbObjectPointer<AcDbGroup> group(id, AcDb::kForWrite);
    if (!group) {
        editor().markCommand(ed::CommandOutcome::Failed);
        return;
    }
    std::size_t refused = 0;
    for (AcDbObjectId member : set.ids())
        refused += (adding ? group->append(member) : group->remove(member)) != Acad::eOk;
    reportGroupRefusals(refused, adding ? "added to" : "removed from");
}

void groupCommand() {
    // The capitals mark the shortest accepted abbreviation: R means Remove, while REName needs
    // REN. The comparisons below use the full spelling, so the two have to be changed together.
    prompts().initget(0, "? Add Remove Explode REName Selectable Create");
    std::string option;
    int rc = prompts().getKword("\n?/Add/Remove/Explode/REName/Selectable/<Create>: ", option);
    if (rc == RTNONE)
        option = "Create";
    else if (rc != RTNORM)
        return;
    if (option == "?") {
        listGroups();
    } else if (option == "Create") {
        createGroup();
    } else if (option == "Add" || option == "Remove") {
        changeMembers(option == "Add");
    } else if (option == "Explode") {
        std::string name;
        if (!askGroupName("\nGroup name: ", name))
            return;
        AcDbObjectId id = findGroup(name);
        AcDbObjectPointer<AcDbGroup> group(id, AcDb::kForWrite);
        if (group)
            eraseOrSay(*group.object());
    } else if (option == "REName") {
        std::string from, to;
        // Cancelling or leaving the old name empty skips the question for the new one.
        if (!askGroupName("\nOld group name: ", from) || !askGroupName("\nNew group name: ", to))
            return;
        AcDbObjectId id = findGroup(from);
        AcDbObjectPointer<AcDbGroup> group(id, AcDb::kForWrite);
        if (group && group->setName(to.c_str()) != Acad::eOk) {
            editor().write("\nGroup " + to + " already exists.");
            editor().markCommand(ed::CommandOutcome::Failed);
        }
    } else if (option == "Selectable") {
        std::string name;
        if (!askGroupName("\nGroup name: ", name))
            return;
        AcDbObjectPointer<AcDbGroup> group(findGroup(name), AcDb::kForWrite);
        if (!group)
            return;
        // Flips the current state, and the message then reads it back from the group instead of
        // assuming the new value.
        group->setSelectable(!group->isSelectable());
        editor().write("\nGroup " + name + " is now " +
                       (group->isSelectable() ? "selectable." : "not selectable."));
    }
}

} // namespace

// Connects the command names to their handlers. The handlers return nothing, so a failure reaches
// the editor through markCommand, while a cancelled prompt simply returns without marking
// anything.
void registerEditCommands() {
    ed::CommandStack& stack = ed::CommandStack::instance();
    auto modal = static_cast<ed::CommandFlags>(ed::CommandFlag::Modal);
    stack.add(kCommandGroup, "MOVE", "MOVE", modal, moveCommand);
    stack.add(kCommandGroup, "ROTATE", "ROTATE", modal, rotateCommand);
    stack.add(kCommandGroup, "SCALE", "SCALE", modal, scaleCommand);
    stack.add(kCommandGroup, "MIRROR", "MIRROR", modal, mirrorCommand);
    stack.add(kCommandGroup, "STRETCH", "STRETCH", modal, stretchCommand);
    stack.add(kCommandGroup, "ERASE", "ERASE", modal, eraseCommand);
    stack.add(kCommandGroup, "OOPS", "OOPS", modal, oopsCommand);
    stack.add(kCommandGroup, "GROUP", "GROUP", modal, groupCommand);
}

} // namespace cad::commands
