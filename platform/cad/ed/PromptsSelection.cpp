// The requests that select entities: one entity, one nested entity, and the
// "Select objects: " loop.
#include "platform/cad/ed/Prompts.h"

#include "platform/base/Ascii.h"

#include "platform/cad/db/AcDbBlockTable.h"
#include "platform/cad/db/AcDbDatabase.h"
#include "platform/cad/db/AcDbEntity.h"
#include "platform/cad/db/AcDbObjectPointer.h"
#include "platform/cad/db/AcDbOpenObject.h"
#include "platform/cad/db/entities/AcDbBlockReference.h"
#include "platform/cad/ed/Editor.h"
#include "platform/cad/ed/EntityGeometry.h"
#include "platform/cad/ed/Selection.h"
#include "platform/cad/ed/Ucs.h"
#include "platform/cad/rx/adsdef.h"

#include <cctype>
#include <cmath>
#include <limits>

namespace cad::ed {

namespace {

// Lets the user choose entities: a single one, the innermost one inside nested block references,
// or a whole set, and reads tracked pointer input. entSel and nentSelP share the loop in
// pickEntity; nentSelP then passes the entity to descend, which walks down block by block.
// selectObjects has its own loop that changes the caller's set step by step and borrows getPoint
// and getCorner for windows. Typed points are in the UCS and are turned to world coordinates
// before anything is picked with them. The loops get their input through readAnswer, to which
// readTracked also falls back when the pointer gives no answer.
AcDbObjectId entityOf(const Answer& answer) {
    ads_name name = {static_cast<long>(answer.name[0]), static_cast<long>(answer.name[1])};
    AcDbObjectId id;
    if (acdbGetObjectId(id, name) != Acad::eOk)
        return AcDbObjectId();
    return id;
}

// The innermost entity of a block reference's block nearest to p (world),
// within the aperture; fills the containers (innermost first) and the
// block-to-world transformation.
AcDbObjectId descend(AcDbObjectId top, const AcGePoint3d& p, double aperture,
                     std::vector<AcDbObjectId>& containers, AcGeMatrix3d& xform) {
    AcDbObjectId current = top;
    xform = AcGeMatrix3d::kIdentity;
    std::vector<AcDbObjectId> outerFirst;
    // Goes one block level down per pass, sixteen at most. The descent normally ends when current
    // does not open as a block reference, which makes it the innermost entity.
    for (int depth = 0; depth < 16; ++depth) {
        AcDbObjectPointer<AcDbBlockReference> ref(current, AcDb::kForRead);
        if (!ref)
            break;
        // The outer transformation stands on the left: a point is first placed by this reference,
        // then by those that hold it.
        AcGeMatrix3d toWorld = xform * ref->blockTransform();
        AcGeMatrix3d toBlock;
        // A transformation that cannot be inverted leaves no way to bring p into the block, so the
        // reference itself is the answer.
        if (!toWorld.inverse(toBlock, 1e-12))
            break;
        // The search runs in block coordinates, because the entities are stored there; only the
        // nearest point found is taken back to world.
        AcGePoint3d local = toBlock * p;
        AcDbObjectPointer<AcDbBlockTableRecord> block(ref->blockTableRecord(), AcDb::kForRead);
        if (!block)
            break;
        AcDbObjectId best;
        double bestDistance = std::numeric_limits<double>::max();
        for (AcDbObjectId id : block->entityIds()) {
            if (id.isErased())
                continue;
            AcDbObjectPointer<AcDbEntity> inner(id, AcDb::kForRead);
            if (!inner)
                continue;
            auto near = nearestPointOn(*inner.object(), local);
            if (!near)
                continue;
            AcGePoint3d world = toWorld * *near;
            // Distance is measured in world x and y, so scaled blocks compare with the aperture in
            // the same units and height does not matter.
            double d = std::hypot(world.x - p.x, world.y - p.y);
            // With "<=" the later of two equally near entities in the block wins.
            if (d <= bestDistance) {
                bestDistance = d;
                best = id;
            }
        }
        // The factor is the half diagonal of a square whose half side is the aperture: an aperture
        // of 10 accepts up to about 14.14. If nothing is that near, current and xform keep their
        // values from the level above.
        if (best.isNull() || bestDistance > aperture * std::sqrt(2.0))
            break;
        outerFirst.push_back(current);
        xform = toWorld;
        current = best;
    }
    // For a line in block reference B inside reference A, outerFirst holds A, B; the reversed copy
    // gives B, A, and the line is returned.
    containers.assign(outerFirst.rbegin(), outerFirst.rend());
    return current;
}

} // namespace

int Prompts::entSel(std::string_view prompt, AcDbObjectId& entity, AcGePoint3d& pickUcs) {
    return pickEntity(RequestKind::Entity, prompt, entity, pickUcs);
}

// Enter, an unknown entity name and a pick that hits nothing all give RTERROR without asking
// again. Text that makes no sense is the case that repeats the prompt.
int Prompts::pickEntity(RequestKind kind, std::string_view prompt, AcDbObjectId& entity,
                        AcGePoint3d& pickUcs) {
    // The options are moved into locals before reading, so they apply to this request alone.
    const KeywordList keywords = std::move(m_keywords);
    const int flags = m_flags;
    m_keywords = KeywordList();
    m_flags = 0;
    m_lastWasKeyword = false;
    std::string_view shown = prompt.empty() ? std::string_view("\nSelect object: ") : prompt;
    Editor::RequestScope waiting(m_editor, InputRequest{kind, std::nullopt, keywords.spellings()});
    while (true) {
        m_editor.write(shown);
        Answer answer = readAnswer(AnswerEnd::Blank);
        switch (answer.kind) {
        case AnswerKind::End:
        case AnswerKind::Cancel:
            m_editor.markCommand(CommandOutcome::Cancelled);
            return RTCAN;
        case AnswerKind::Enter:
            return RTERROR;
        case AnswerKind::Entity: {
            AcDbObjectId id = entityOf(answer);
            if (id.isNull())
                return RTERROR;
            entity = id;
            // No place was picked, so the origin is reported instead of a stale point.
            pickUcs = AcGePoint3d(0, 0, 0);
            return RTNORM;
        }
        case AnswerKind::Text: {
            if (runTransparent(answer))
                continue;
            // Keywords come before "L" and before points here, so a listed keyword "L" hides the
            // shorthand for the last entity.
            if (auto k = keywords.match(answer.text)) {
                m_lastInput = *k;
                m_lastWasKeyword = true;
                return RTKWORD;
            }
            std::string word = base::upperAscii(answer.text);
            if (word == "L" || word == "LAST") {
                AcDbObjectId last = m_editor.selection().last();
                if (last.isNull()) {
                    m_editor.write("\n*Invalid selection*");
                    return RTERROR;
                }
                entity = last;
                pickUcs = AcGePoint3d(0, 0, 0);
                return RTNORM;
            }
            if (auto p = parsePoint(answer.text, nullptr)) {
                // Set before the pick is tested, so a miss still moves LASTPOINT.
                m_editor.sysvars().set("LASTPOINT", VarValue(*p));
                AcGePoint3d wcs = m_editor.ucs().toWorld(*p);
                Selection& sel = m_editor.selection();
                AcDbObjectId hit = sel.pick(wcs, sel.aperture());
                // Also filled in on a miss: the caller gets the place along with RTERROR.
                pickUcs = *p;
                if (hit.isNull())
                    return RTERROR;
                entity = hit;
                return RTNORM;
            }
            // Free text is taken only after the keyword, Last and point readings have failed;
            // earlier it would swallow all of them.
            if (flags & kOther) {
                m_lastInput = answer.text;
                m_lastWasKeyword = true;
                return RTKWORD;
            }
            m_editor.write("\n*Invalid selection*\nExpects a point or Last");
            continue;
        }
        default:
            m_editor.write("\n*Invalid selection*");
            continue;
        }
    }
}

// The top-level entity comes first, by point or by request, and descend refines it. An entity that
// is no block reference comes back as it is, with empty containers and the identity
// transformation.
int Prompts::nentSelP(std::string_view prompt, bool usePoint, NestedPick& pick) {
    AcDbObjectId top;
    if (usePoint) {
        // This path does not reach pickEntity, so the pending options are dropped here.
        m_keywords = KeywordList();
        m_flags = 0;
        AcGePoint3d wcs = m_editor.ucs().toWorld(pick.pickUcs);
        Selection& sel = m_editor.selection();
        top = sel.pick(wcs, sel.aperture());
        if (top.isNull())
            return RTERROR;
    } else {
        int rc = pickEntity(RequestKind::NestedEntity, prompt, top, pick.pickUcs);
        if (rc != RTNORM)
            return rc;
    }
    pick.containers.clear();
    pick.xform = AcGeMatrix3d::kIdentity;
    AcGePoint3d wcs = m_editor.ucs().toWorld(pick.pickUcs);
    Selection& sel = m_editor.selection();
    pick.entity = descend(top, wcs, sel.aperture(), pick.containers, pick.xform);
    return RTNORM;
}

int Prompts::selectObjects(SelectionSet& result, std::string_view prompt) {
    m_keywords = KeywordList();
    m_flags = 0;
    Selection& sel = m_editor.selection();
    result.clear();
    // Objects chosen before the command answer its first request for
    // objects, without asking.
    if (m_editor.sysvars().getInt("PICKFIRST", 1) != 0) {
        // Copied out before the set is cleared. The clearing happens even if no live entity is
        // left, so an old choice cannot answer a later request.
        std::vector<AcDbObjectId> chosen = sel.livePickfirst();
        sel.pickfirst().clear();
        if (!chosen.empty()) {
            for (AcDbObjectId id : chosen)
                result.add(id);
            sel.setPrevious(result);
            return RTNORM;
        }
    }
    bool removing = false;
    std::vector<std::vector<AcDbObjectId>> steps;
    // Applies one step in the current mode and reports it. If 1 and 2 are given while 2 is already
    // chosen, it prints "2 found (1 duplicate)" and the step records just 1, the id that changed
    // the set.
    auto apply = [&](const std::vector<AcDbObjectId>& ids) {
        std::vector<AcDbObjectId> changed;
        for (AcDbObjectId id : ids) {
            bool done = removing ? result.remove(id) : result.add(id);
            if (done)
                changed.push_back(id);
        }
        if (removing)
            m_editor.printf("\n%zu found, %zu removed", ids.size(), changed.size());
        else if (ids.size() != changed.size())
            m_editor.printf("\n%zu found (%zu duplicate)", ids.size(), ids.size() - changed.size());
        else
            m_editor.printf("\n%zu found", ids.size());
        steps.push_back(changed);
    };
    // Both corners are asked as ordinary point requests and turned to world for the window. A
    // result other than RTNORM leaves the set as it was.
    auto corners = [&](WindowMode mode) -> int {
        AcGePoint3d a, b;
        int rc = getPoint(nullptr, "\nFirst corner: ", a);
        if (rc != RTNORM)
            return rc;
        rc = getCorner(a, "\nOther corner: ", b);
        if (rc != RTNORM)
            return rc;
        apply(sel.window(m_editor.ucs().toWorld(a), m_editor.ucs().toWorld(b), mode));
        return RTNORM;
    };
    std::string_view shown = prompt.empty() ? std::string_view("\nSelect objects: ") : prompt;
    Selection::Choosing choosing(sel, result);
    Editor::RequestScope waiting(m_editor, InputRequest{RequestKind::Selection, std::nullopt, {}});
    while (true) {
        m_editor.write(removing ? std::string_view("\nRemove objects: ") : shown);
        Answer answer = readAnswer(AnswerEnd::Blank);
        if (answer.kind == AnswerKind::End || answer.kind == AnswerKind::Cancel) {
            m_editor.markCommand(CommandOutcome::Cancelled);
            // Cancelling gives up what was gathered so far, not just the current step.
            result.clear();
            return RTCAN;
        }
        if (answer.kind == AnswerKind::Enter)
            break;
        if (answer.kind == AnswerKind::Entity) {
            AcDbObjectId id = entityOf(answer);
            // A name that leads to no entity is passed over without a message, and the prompt
            // returns.
            if (!id.isNull())
                apply({id});
            continue;
        }
        if (answer.kind == AnswerKind::SelectionSet) {
            ads_name name = {static_cast<long>(answer.name[0]), static_cast<long>(answer.name[1])};
            // A name that finds no set is passed over in the same way.
            if (SelectionSet* set = sel.find(name))
                apply(set->ids());
            continue;
        }
        if (answer.kind != AnswerKind::Text || runTransparent(answer))
            continue;
        std::string word = base::upperAscii(answer.text);
        int rc = RTNORM;
        if (word == "W" || word == "WINDOW")
            rc = corners(WindowMode::Window);
        else if (word == "C" || word == "CROSSING")
            rc = corners(WindowMode::Crossing);
        else if (word == "L" || word == "LAST") {
            AcDbObjectId last = sel.last();
            // Without a last entity the empty list still goes through apply, which prints "0
            // found".
            apply(last.isNull() ? std::vector<AcDbObjectId>{} : std::vector<AcDbObjectId>{last});
        } else if (word == "P" || word == "PREVIOUS") {
            std::vector<AcDbObjectId> live;
            // Entities may have been erased since the previous set was stored, so they are
            // filtered out before the count is printed.
            for (AcDbObjectId id : sel.previous().ids())
                if (!id.isErased())
                    live.push_back(id);
            apply(live);
        } else if (word == "ALL")
            apply(sel.all(nullptr));
        else if (word == "R" || word == "REMOVE")
            removing = true;
        else if (word == "A" || word == "ADD")
            removing = false;
        else if (word == "U" || word == "UNDO") {
            if (!steps.empty()) {
                for (AcDbObjectId id : steps.back())
                    removing ? result.add(id) : result.remove(id);
                steps.pop_back();
            }
        } else if (auto p = parsePoint(answer.text, nullptr)) {
            // Reached after the option words have failed to match. A miss prints "0 found" here
            // without recording a step.
            m_editor.sysvars().set("LASTPOINT", VarValue(*p));
            AcDbObjectId hit = sel.pick(m_editor.ucs().toWorld(*p), sel.aperture());
            if (hit.isNull())
                m_editor.write("\n0 found");
            else
                apply({hit});
        } else {
            m_editor.write("\n*Invalid selection*\nExpects a point or Window/Last/Crossing/ALL/"
                           "Previous/Remove/Add/Undo");
        }
        // Cancel at a corner ends the whole selection, whereas Enter there merely returns to the
        // prompt.
        if (rc == RTCAN) {
            result.clear();
            return RTCAN;
        }
    }
    // An empty result leaves the previous selection set as it was.
    if (result.empty())
        return RTERROR;
    sel.setPrevious(result);
    return RTNORM;
}

// The observer is tested first because there may be none. Buffered input or a source other than
// the terminal goes ahead of the pointer.
bool Prompts::pointerAnswers() const {
    const InputRequestObserver* window = m_editor.requestObserver();
    const InputReader& input = m_editor.input();
    return window && window->tracksPointer() && !input.hasBufferedAnswer() &&
           input.currentKind() == SourceKind::Terminal;
}

// True once, then false until readAnswer has read another line and reset the flag through
// answerRead.
bool Prompts::takeRestingPointer() {
    if (m_restingPointerTaken)
        return false;
    m_restingPointerTaken = true;
    return true;
}

Prompts::TrackedAnswer Prompts::readTracked(Tracking tracking) {
    // Opened before waiting, so the observer already knows the tracking mode when waitTracked is
    // called.
    Editor::RequestScope waiting(m_editor,
                                 InputRequest{RequestKind::Track, std::nullopt, {}, tracking});
    TrackedAnswer tracked;
    if (pointerAnswers()) {
        TrackedInput got = m_editor.requestObserver()->waitTracked();
        // Kind Line means the user began a typed answer instead, so it falls through to
        // readAnswer; tracked.kind already has that value by default.
        if (got.kind != TrackedKind::Line) {
            tracked.kind = got.kind;
            tracked.world = got.point;
            tracked.key = got.key;
            return tracked;
        }
    }
    tracked.answer = readAnswer();
    return tracked;
}

} // namespace cad::ed
