// BRQLDR: the pick, the leader's path, the note's dialog and the text.
// Every way out before the text is placed takes the leader away again, so
// a cancelled or failed run leaves the drawing as it was.
#include "leader/LeaderCommand.h"

#include "leader/LeaderGeometry.h"
#include "leader/LeaderState.h"
#include "leader/NoteDatabase.h"
#include "leader/NoteDialogs.h"
#include "leader/NoteLookup.h"
#include "leader/ResultChain.h"

#include "host/CurrentSpace.h"
#include "host/PickEntity.h"

#include "host/acdb.h"
#include "host/aced.h"
#include "host/dialogs.h"

#include <string>

namespace brqldr {

namespace {

// Runs the leader command from the pick to the placed text. DrawLeaderPath() picks the item, puts
// a leader of two vertices in the drawing and lets vertexLoop() extend it; chooseNote() then runs
// the dialogs for the kind of pick and leaves its text in leaderState().NoteText, from which
// placeNote() makes the multiline text. LeaderPath carries the leader and the target between these
// steps. During the vertex prompts the leader is closed and known by its id. Prompts work in user
// coordinates and leader vertices in world coordinates, so points pass through toWorld() and
// toUcs() on the way.
constexpr const char* kCouldNotOpen = "\nThe database \"%s\" could not be opened.";

void copy(const AcGePoint3d& p, ads_point out) {
    out[0] = p.x;
    out[1] = p.y;
    out[2] = p.z;
}

AcGePoint3d point(const ads_point p) {
    return AcGePoint3d(p[0], p[1], p[2]);
}

/// A user point as a leader vertex: world coordinates, or the point as it
/// is when there is no UCS to convert it by.
AcGePoint3d toWorld(const AcGePoint3d& ucs) {
    ads_point in, out;
    copy(ucs, in);
    // The last argument says that this is a point, not a displacement, so the origin of the UCS
    // counts too: with the origin at (10, 0, 0) and unrotated axes, (1, 2, 0) becomes (11, 2, 0).
    if (!acdbUcs2Wcs(in, out, false))
        return ucs;
    return point(out);
}

// The way back, for a stored vertex that becomes the base point of the next prompt; like
// toWorld(), it returns the point as it is when the conversion fails.
AcGePoint3d toUcs(const AcGePoint3d& wcs) {
    ads_point in, out;
    copy(wcs, in);
    if (!acdbWcs2Ucs(in, out, false))
        return wcs;
    return point(out);
}

/// A dimension, in its own right or as the outermost reference of a pick,
/// names no item to annotate.
bool isDimension(const AcDbObjectPointer<AcDbEntity>& entity) {
    // An empty pointer counts as no dimension, so a pick whose entity could not be opened is not
    // turned into NoEntity.
    return entity && AcDbDimension::cast(entity.object()) != nullptr;
}

/// Erases the leader, which is in the drawing and open for write, and
/// closes it.
void eraseLeader(AcDbObjectPointer<AcDbLeader>& leader) {
    // An empty pointer is accepted, so the overload below can pass on a leader that failed to
    // open.
    if (!leader)
        return;
    // A failed erase is reported, and the leader is closed all the same, so that it does not stay
    // open for write.
    if (leader->erase() != Acad::eOk)
        ads_printf("\nBRQ Leader Error: Unable to erase the leader.");
    leader.close();
}

/// Erases the leader with that id (closed), as the loops do on cancel.
void eraseLeader(AcDbObjectId leaderId) {
    AcDbObjectPointer<AcDbLeader> leader(leaderId, AcDb::kForWrite);
    eraseLeader(leader);
}

// Applies each keyword to the leader at once and asks again until Exit, Enter or Cancel. Cancel
// ends just this prompt: the leader stays and vertexLoop() goes on.
void formatLoop(AcDbObjectId leaderId) {
    while (true) {
        // The keyword list holds for one request, so it is set again on each turn. The capitals
        // are the shortest accepted abbreviation: S gives Spline, ST gives STraight. The answer
        // comes back spelled as in this list, which is what the comparisons below expect.
        ads_initget(0, "Spline STraight Arrow None Exit");
        char keyword[kMaxStringAnswer + 1] = {0};
        const int rc = ads_getkword("\nSpline/STraight/Arrow/None/<Exit>: ", keyword);
        if (rc == RTNONE || rc == RTCAN)
            return;
        if (rc != RTNORM) {
            ads_printf("\nError from pick!");
            continue;
        }
        const std::string k = keyword;
        if (k == "Exit" || k.empty())
            return;
        // Opened inside the loop, so that the leader is closed again before the next prompt.
        AcDbObjectPointer<AcDbLeader> leader(leaderId, AcDb::kForWrite);
        if (!leader)
            continue;
        if (k == "Spline")
            (void)leader->setToSplineLeader();
        else if (k == "STraight")
            (void)leader->setToStraightLeader();
        else if (k == "Arrow")
            (void)leader->enableArrowHead();
        else if (k == "None")
            (void)leader->disableArrowHead();
    }
}

// How the vertex prompts ended. On Cancelled vertexLoop() has already dealt with the leader, and
// the caller must not open it again.
enum class VertexEnd { Annotation, Cancelled };

// Adds vertices until Enter or Annotation. `last` is in user coordinates, the point from which the
// next prompt draws its line.
VertexEnd vertexLoop(AcDbObjectId leaderId, AcGePoint3d last) {
    while (true) {
        ads_initget(0, "Format Annotation Undo");
        ads_point base, picked;
        copy(last, base);
        const int rc = ads_getpoint(base, "\nFormat/Annotation/Undo/<Annotation>: ", picked);
        if (rc == RTNONE)
            return VertexEnd::Annotation;
        if (rc == RTCAN) {
            eraseLeader(leaderId);
            return VertexEnd::Cancelled;
        }
        if (rc == RTNORM) {
            AcDbObjectPointer<AcDbLeader> leader(leaderId, AcDb::kForWrite);
            // `last` moves only when the vertex was really added, so the prompt's line keeps
            // starting at the leader's true end.
            if (leader && leader->appendVertex(toWorld(point(picked))) == Acad::eOk)
                last = point(picked);
            continue;
        }
        if (rc != RTKWORD) {
            ads_printf("\nError from pick!");
            continue;
        }
        char keyword[kMaxStringAnswer + 1] = {0};
        // The point request tells only that a keyword was given; this call fetches which one, and
        // has to come before the next request.
        if (ads_getinput(keyword) != RTNORM) {
            ads_printf("\nError from pick!");
            continue;
        }
        const std::string k = keyword;
        if (k == "Annotation")
            return VertexEnd::Annotation;
        if (k == "Format") {
            formatLoop(leaderId);
        } else if (k == "Undo") {
            {
                AcDbObjectPointer<AcDbLeader> leader(leaderId, AcDb::kForWrite);
                // The first vertex, at the picked point, cannot be undone: from three vertices,
                // two undos leave one and a third changes nothing.
                if (leader && leader->numVertices() > 1)
                    (void)leader->removeLastVertex();
            }
            // The inner block has closed the leader by now; opening it for read while it is still
            // open for write would fail.
            AcDbObjectPointer<AcDbLeader> leader(leaderId, AcDb::kForRead);
            if (leader)
                last = toUcs(leader->lastVertex());
        } else {
            ads_printf("\nError from pick!");
        }
    }
}

// ToGeneral means that the block dialog was left by its "General Notes" button; None means that
// there is no note to place, and LeaderCommand() then erases the leader.
enum class NoteChoice { Chosen, ToGeneral, None };

NoteChoice runBlockDialog(const BlockNoteSetup& setup) {
    if (RunBlockNoteDialog(setup) != ui::kIdOk) {
        ads_printf("*Cancel*\n");
        return NoteChoice::None;
    }
    // Both OK and "General Notes" end the dialog with kIdOk, so the flag tells them apart.
    return leaderState().ToGeneralNotes ? NoteChoice::ToGeneral : NoteChoice::Chosen;
}

/// The general note: the last one chosen, when it still exists, is offered
/// first.
NoteChoice chooseGeneralNote(AcDbObjectId entityId) {
    LeaderState& state = leaderState();
    state.Kind = NoteKind::GeneralNote;
    // Drops the hole values that chooseNote() may have stored before its dialog sent the user on
    // to the general notes.
    state.Hole = HoleContext();
    if (!OpenNoteDatabase(state.UserDatabasePath, CreateMode::CreateIfMissing)) {
        ads_printf(kCouldNotOpen, state.UserDatabasePath.c_str());
        return NoteChoice::None;
    }
    if (!EnsureNoteTable(state.UserDatabase, kGeneralTable, CreateMode::CreateIfMissing))
        return NoteChoice::None;
    // The lookup works on copies, so when it fails LastDescription and NoteText stay as they were.
    std::string description = state.LastDescription;
    std::string note;
    if (ReadNote(state.UserDatabase, kGeneralTable, state.LastCategory, description, note,
                 entityId)) {
        state.LastDescription = description;
        state.NoteText = note;
    }
    if (RunGeneralNoteDialog(entityId) != ui::kIdOk) {
        ads_printf("*Cancel*\n");
        return NoteChoice::None;
    }
    return NoteChoice::Chosen;
}

/// The note for the pick, by its kind; Chosen leaves it in NoteText.
NoteChoice chooseNote(const PickClass& pick) {
    LeaderState& state = leaderState();
    state.Kind = pick.kind;
    if (pick.kind == NoteKind::HoleNote) {
        BlockNoteSetup setup;
        setup.hole = ReadFeatureData(pick.featureId);
        // Set after ReadFeatureData(), whose result replaces the whole structure, Prog included.
        setup.hole.Prog = pick.key;
        std::string description, note;
        if (ReadHoleNote(pick.key, setup.hole.Size, setup.hole.DiameterText, setup.hole.Units,
                         pick.featureId, description, note)) {
            state.Hole = setup.hole;
            state.NoteText = note;
            setup.entityId = pick.featureId;
            setup.label = "Hole/Part Type";
            setup.name = pick.key;
            setup.description = description;
            setup.nameAccess = FieldAccess::ReadOnly;
            setup.descriptionAccess = FieldAccess::ReadOnly;
            setup.add = AddButton::Hidden;
            if (NoteChoice choice = runBlockDialog(setup); choice != NoteChoice::ToGeneral)
                return choice;
        }
    } else if (pick.kind == NoteKind::BlockNote) {
        state.Hole = HoleContext();
        if (!OpenNoteDatabase(state.UserDatabasePath, CreateMode::CreateIfMissing)) {
            ads_printf(kCouldNotOpen, state.UserDatabasePath.c_str());
            return NoteChoice::None;
        }
        if (!EnsureNoteTable(state.UserDatabase, kBlockTable, CreateMode::CreateIfMissing)) {
            ads_printf("\nAn error occured attempting to open MiscBlock table.");
            return NoteChoice::None;
        }
        BlockNoteSetup setup;
        setup.entityId = pick.featureId;
        setup.label = "Block Name";
        setup.name = pick.key;
        setup.nameAccess = FieldAccess::ReadOnly;
        std::string note;
        // The lookup decides the dialog's mode. A stored note comes up locked, with ReadNote
        // filling in the description; without one the dialog opens empty, with the Add button and
        // a writable description.
        if (ReadNote(state.UserDatabase, kBlockTable, pick.key, setup.description, note,
                     pick.featureId)) {
            state.NoteText = note;
            setup.descriptionAccess = FieldAccess::ReadOnly;
            setup.add = AddButton::Hidden;
        } else {
            state.NoteText.clear();
            setup.description.clear();
            setup.descriptionAccess = FieldAccess::Writable;
            setup.add = AddButton::Shown;
        }
        if (NoteChoice choice = runBlockDialog(setup); choice != NoteChoice::ToGeneral)
            return choice;
    }
    // Reached for a pick that is neither hole nor block, for a hole without a stored note, and
    // from the block dialog's "General Notes" button.
    return chooseGeneralNote(pick.featureId);
}

/// Adds the note's text beside the leader's end and ties the two together;
/// false when the text could not be added (the leader is then erased too,
/// so nothing half-made stays).
bool placeNote(LeaderPath& path) {
    AcDbDatabase* db = acdbCurDwg();
    auto text = std::make_unique<AcDbMText>();
    text->setContents(ToMTextParagraphs(leaderState().NoteText).c_str());
    const NoteSize size = db != nullptr ? NoteSizeOf(*db) : NoteSize{0.18, 0.09};
    (void)text->setTextHeight(size.height);
    // Taken from the text and not from size.height, because the result of setTextHeight() is not
    // checked and the text's own height is what counts. A height of 2.5 gives 1.25.
    const double half = text->textHeight() * 0.5;
    if (db != nullptr)
        (void)text->setColorIndex(db->dimclrt());
    const NotePlacement placement = PlaceBesideLeader(*path.leader.object(), size.gap, half);
    (void)text->setAttachment(static_cast<AcDbMText::AttachmentPoint>(placement.attachment));
    (void)text->setLocation(placement.location);
    AcDbMText* added = AppendToCurrentSpace(std::move(text));
    if (added == nullptr) {
        ads_printf("\nBRQ Leader Error: Unable to append leader text to database.");
        eraseLeader(path.leader);
        return false;
    }
    // The id and the heights are read while the text is open; after the close the pointer must not
    // be used, and the leader is tied to the text by id.
    const AcDbObjectId textId = added->objectId();
    const double lineHeight = added->textHeight();
    const double blockHeight = added->actualHeight();
    added->close();
    // A failed tie is reported but not undone: the text stays, and the steps below still run.
    if (path.leader->attachAnnotation(textId) != Acad::eOk)
        ads_printf("\nBRQ Leader Error: Unable to properly connect leader with text. (1)");
    CenterLeaderOnText(*path.leader.object(), lineHeight, blockHeight);
    // The id is taken first, because the pointer no longer gives it after close(). Closing commits
    // the annotation and the centring before the leader is fitted; if it cannot be opened again,
    // the note stays placed and the rest is skipped.
    const AcDbObjectId leaderId = path.leader->objectId();
    path.leader.close();
    if (path.leader.open(leaderId, AcDb::kForWrite) != Acad::eOk)
        return true;
    // The leader is needed up to here even when the user leaves it out, because the text was
    // placed by it; only now can it be erased.
    if (leaderState().IncludeLeader) {
        // A pick inside a block is fitted to the nested curve, with the outermost reference passed
        // along; a plain pick is fitted to the entity itself, with a null reference.
        if (!path.target.nestedId.isNull())
            FitLeaderToCurve(*path.leader.object(), path.target.nestedId, path.target.pickedId);
        else if (!path.noEntity && !path.target.pickedId.isNull())
            FitLeaderToCurve(*path.leader.object(), path.target.pickedId, AcDbObjectId::kNull);
    } else {
        (void)path.leader->erase();
    }
    path.leader.close();
    return true;
}

} // namespace

// On Normal the picked entity, and the nested one for a pick inside a block, stay open for read in
// `target`, and the caller closes them. An entity that could not be opened still gives Normal,
// with an empty pointer and a null id, so callers must allow for that.
PickOutcome SelectNoteTarget(const char* prompt, NoteTarget& target) {
    target = NoteTarget();
    ads_name name = {0, 0};
    ads_point picked = {0, 0, 0};
    ads_matrix xform;
    resbuf* containers = nullptr;
    const int rc = ads_nentselp(prompt, name, picked, 0, xform, &containers);
    // The list that ads_nentselp returns is the caller's to free, so the guard takes it before the
    // first return.
    ResultChain guard(containers);
    if (rc == RTCAN)
        return PickOutcome::Cancel;
    if (rc == RTNORM) {
        target.pickPoint = point(picked);
        if (containers == nullptr) {
            target.picked = AcDbObjectPointer<AcDbEntity>(OpenPicked(name, AcDb::kForRead));
        } else {
            target.nested = AcDbObjectPointer<AcDbEntity>(OpenPicked(name, AcDb::kForRead));
            const resbuf* outer = nullptr;
            // The list runs from the innermost container outwards, so the last entity name is the
            // reference that stands in the drawing itself. For a line in block A, inserted in
            // block B, it holds A's reference and then B's, and `outer` ends on B's.
            for (const resbuf* rb = containers; rb != nullptr; rb = rb->rbnext)
                if (rb->restype == RTENAME)
                    outer = rb;
            if (outer != nullptr)
                target.picked =
                    AcDbObjectPointer<AcDbEntity>(OpenPicked(outer->resval.rlname, AcDb::kForRead));
        }
        if (target.picked)
            target.pickedId = target.picked->objectId();
        if (target.nested)
            target.nestedId = target.nested->objectId();
        // Dimensions are drawn from blocks of their own: a pick on one names
        // nothing to annotate, whether it came as the outermost reference
        // or (in a host that does not descend into dimensions) by itself.
        if (isDimension(target.picked)) {
            // Only the entities are dropped; pickPoint stays, because the leader still starts
            // where the user clicked.
            target.picked.close();
            target.nested.close();
            target.pickedId = AcDbObjectId::kNull;
            target.nestedId = AcDbObjectId::kNull;
            return PickOutcome::NoEntity;
        }
        return PickOutcome::Normal;
    }
    // A pick that hit nothing can still start a leader, so the pointer's position is read instead
    // and becomes pickPoint. When that gives no point either, the pick has failed and
    // DrawLeaderPath() asks again.
    int type = 0;
    resbuf pointer;
    pointer.rbnext = nullptr;
    if (ads_grread(1, &type, &pointer) == RTNORM && type == 5) {
        target.pickPoint = point(pointer.resval.rpoint);
        return PickOutcome::NoEntity;
    }
    ads_printf("\nNothing selected.\n");
    target.failCode = rc;
    return PickOutcome::Failed;
}

// Takes over a new leader without vertices. On true it is in the drawing and open for write in
// path.leader, and the target's entities are still open for ClassifyPick(); on false they have
// been closed.
bool DrawLeaderPath(std::unique_ptr<AcDbLeader> leader, LeaderPath& path) {
    NoteTarget& target = path.target;
    while (true) {
        const PickOutcome outcome = SelectNoteTarget("\nSelect item: ", target);
        if (outcome == PickOutcome::Cancel)
            return false;
        if (outcome == PickOutcome::NoEntity) {
            path.noEntity = true;
            break;
        }
        if (outcome == PickOutcome::Normal) {
            ads_point at, snapped;
            copy(target.pickPoint, at);
            // A pick need only come near the curve, so the nearest snap moves the start onto the
            // curve itself; when the snap finds nothing, the raw pick is kept.
            if (ads_osnap(at, "NEA", snapped) == RTNORM)
                target.pickPoint = point(snapped);
            break;
        }
        ads_printf("\nIllegal selection.");
    }
    AcGePoint3d to;
    while (true) {
        ads_point base, answer;
        copy(target.pickPoint, base);
        const int rc = ads_getpoint(base, "\nTo point: ", answer);
        if (rc == RTCAN) {
            target.picked.close();
            target.nested.close();
            return false;
        }
        if (rc == RTNORM) {
            to = point(answer);
            break;
        }
        // Enter and other answers ask again, because the leader needs this second point before it
        // goes into the drawing.
        ads_printf("\nIllegal selection.");
    }
    (void)leader->appendVertex(toWorld(target.pickPoint));
    (void)leader->appendVertex(toWorld(to));
    AcDbLeader* added = AppendToCurrentSpace(std::move(leader));
    if (added == nullptr) {
        ads_printf("\nBRQ Leader Error: Unable to append leader to database.");
        target.picked.close();
        target.nested.close();
        return false;
    }
    // Closed before the prompts, because vertexLoop() opens the leader by id for each change and
    // could not while it is still open here.
    const AcDbObjectId leaderId = added->objectId();
    added->close();
    if (vertexLoop(leaderId, to) == VertexEnd::Cancelled) {
        target.picked.close();
        target.nested.close();
        return false;
    }
    if (path.leader.open(leaderId, AcDb::kForWrite) != Acad::eOk) {
        ads_alert("Unable to open leader for write. If the host fails after this message, "
                  "please contact QELT, Inc. technical support.");
        target.picked.close();
        target.nested.close();
        return false;
    }
    return true;
}

int LeaderCommand() {
    LeaderState& state = leaderState();
    // Cleared for each run: left set by an earlier one, it would make the block dialog's OK skip
    // its checks and lead on to the general notes.
    state.ToGeneralNotes = false;
    LeaderPath path;
    if (!DrawLeaderPath(std::make_unique<AcDbLeader>(), path)) {
        ads_retvoid();
        return RTNORM;
    }
    // Classified while the entity is still open. What the later steps need is then in `pick` and
    // in the target's ids, so both entities can be closed before a dialog runs.
    const PickClass pick = ClassifyPick(path.target.picked.object(),
                                        path.noEntity ? PickTarget::NoEntity : PickTarget::Entity);
    path.target.picked.close();
    path.target.nested.close();
    // placeNote() erases the leader itself when the text cannot be added, so its result needs no
    // handling here.
    if (chooseNote(pick) == NoteChoice::Chosen)
        placeNote(path);
    else
        eraseLeader(path.leader);
    ads_retvoid();
    return RTNORM;
}

} // namespace brqldr
