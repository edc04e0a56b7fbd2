// The ADS functions of the editor over the active editor. Each one answers
// RTERROR when no editor is active, and none lets an exception out.
#include "platform/cad/ed/ads.h"

#include "platform/base/Ascii.h"

#include "platform/cad/db/AcDbDatabase.h"
#include "platform/cad/db/AcDbEntity.h"
#include "platform/cad/db/AcDbObjectPointer.h"
#include "platform/cad/db/AcDbOpenObject.h"
#include "platform/cad/db/AcDbTextStyleTable.h"
#include "platform/cad/ed/Editor.h"
#include "platform/cad/ed/EntityGeometry.h"
#include "platform/cad/ed/FileSearch.h"
#include "platform/cad/ed/ObjectSnap.h"
#include "platform/cad/ed/Prompts.h"
#include "platform/cad/ed/Selection.h"
#include "platform/cad/ed/Ucs.h"
#include "platform/cad/ed/Units.h"
#include "platform/cad/ed/WcMatch.h"
#include "platform/cad/plot/TextBox.h"
#include "platform/ui/Application.h"
#include "platform/ui/MessageBox.h"
#include "platform/win/UserFolders.h"

#include <cmath>
#include <cstdarg>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

using cad::ed::Editor;

namespace {

// Gives plug-ins the C-style editor calls: prompts, selection sets, snaps, unit text, system
// variables and coordinate changes. A typical call fetches the active editor, checks its pointers,
// turns ads_point arrays and ads_name pairs into geometry and object ids, passes the work to one
// of the editor's parts and writes its results back on success. What lasts between calls lives
// outside these functions: the selection sets behind the names that ads_ssget and ads_ssadd give
// out, the system variables, and the vectors ads_grdraw sends to the window. Points to pick or
// snap at arrive in user coordinates and go to world coordinates first.
Editor* editor() {
    return Editor::active();
}

// An ads_point parameter is really a pointer to three reals, so callers rule out null before
// converting.
AcGePoint3d toPoint(const ads_point p) {
    return AcGePoint3d(p[0], p[1], p[2]);
}

void fromPoint(const AcGePoint3d& p, ads_point out) {
    out[0] = p.x;
    out[1] = p.y;
    out[2] = p.z;
}

// The limit does not count the terminator, so the buffer needs limit + 1 bytes: with limit 3,
// "abcd" becomes 'a', 'b', 'c' and a zero in out[3]. Longer text is cut without notice; callers
// for whom a cut would be wrong compare the size first.
void copyOut(const std::string& text, char* out, std::size_t limit) {
    std::size_t n = std::min(text.size(), limit);
    std::memcpy(out, text.data(), n);
    out[n] = '\0';
}

// Runs f, turning an escaping exception into RTERROR so nothing crosses into
// a plug-in.
template <typename F>
int guarded(F&& f) {
    // The code f returns passes through unchanged, so a cancel or keyword answer still reaches the
    // plug-in. What the exception said is lost.
    try {
        return f();
    } catch (...) {
        return RTERROR;
    }
}

// A null id is refused before the conversion, so the caller's name stays as it was.
bool setName(AcDbObjectId id, long* out) {
    // ads_name parameters arrive as pointers to their first word.
    return !id.isNull() && acdbGetAdsName(*reinterpret_cast<ads_name*>(out), id) == Acad::eOk;
}

// A null or unknown name gives a null id instead of an error code; callers test for it or let the
// lookup that follows fail.
AcDbObjectId idOf(const ads_name name) {
    AcDbObjectId id;
    if (!name || acdbGetObjectId(id, name) != Acad::eOk)
        return AcDbObjectId();
    return id;
}

} // namespace

int ads_printf(const char* format, ...) {
    Editor* ed = editor();
    if (!format)
        return RTERROR;
    // Started only after the null check, so each path that reaches va_start also reaches va_end.
    std::va_list args;
    va_start(args, format);
    // Without an active editor the text goes to the process's standard output, so a plug-in can
    // print before an editor exists.
    if (ed)
        ed->vprintf(format, args);
    else
        std::vprintf(format, args);
    va_end(args);
    return RTNORM;
}

int ads_prompt(const char* str) {
    if (!str)
        return RTERROR;
    if (Editor* ed = editor())
        ed->write(str);
    return RTNORM;
}

int ads_initget(int val, const char* kwl) {
    Editor* ed = editor();
    if (!ed)
        return RTERROR;
    // The bits and keywords go to the same Prompts object that the ads_get functions ask, which is
    // how one call can shape a later one. A null keyword list counts as an empty one.
    return ed->prompts().initget(val, kwl ? kwl : "");
}

int ads_getpoint(const ads_point pt, const char* prompt, ads_point result) {
    Editor* ed = editor();
    if (!ed || !result)
        return RTERROR;
    // The base point is optional and is copied before the question is asked, so pt and result may
    // be the same array. On any code but RTNORM, such as a keyword or a cancel, result is left
    // alone and the caller must not read it.
    return guarded([&] {
        AcGePoint3d base, out;
        if (pt)
            base = toPoint(pt);
        int rc = ed->prompts().getPoint(pt ? &base : nullptr, prompt ? prompt : "", out);
        if (rc == RTNORM)
            fromPoint(out, result);
        return rc;
    });
}

int ads_getcorner(const ads_point pt, const char* prompt, ads_point result) {
    Editor* ed = editor();
    if (!ed || !pt || !result)
        return RTERROR;
    // Unlike ads_getpoint, this needs a base point, the fixed corner the answer lies opposite to,
    // and so passes it by value rather than as an optional pointer.
    return guarded([&] {
        AcGePoint3d out;
        int rc = ed->prompts().getCorner(toPoint(pt), prompt ? prompt : "", out);
        if (rc == RTNORM)
            fromPoint(out, result);
        return rc;
    });
}

namespace {
// Common body of ads_getdist, ads_getangle and ads_getorient. The callable picks the Prompts
// method; checking, the optional base point, the exception barrier and the rule that result is
// written only on RTNORM are the same for the three.
template <typename F>
int measure(const ads_point pt, const char* prompt, ads_real* result, F&& ask) {
    Editor* ed = editor();
    if (!ed || !result)
        return RTERROR;
    return guarded([&] {
        AcGePoint3d base;
        if (pt)
            base = toPoint(pt);
        double v = 0;
        int rc = ask(ed->prompts(), pt ? &base : nullptr, prompt ? prompt : "", v);
        if (rc == RTNORM)
            *result = v;
        return rc;
    });
}
} // namespace

int ads_getdist(const ads_point pt, const char* prompt, ads_real* result) {
    // The lambda is generic so that it need not spell out the types of the prompts object and the
    // base point that measure hands it.
    return measure(pt, prompt, result,
                   [](auto& p, auto* b, const char* s, double& v) { return p.getDist(b, s, v); });
}

int ads_getangle(const ads_point pt, const char* prompt, ads_real* result) {
    return measure(pt, prompt, result,
                   [](auto& p, auto* b, const char* s, double& v) { return p.getAngle(b, s, v); });
}

int ads_getorient(const ads_point pt, const char* prompt, ads_real* result) {
    // Differs from ads_getangle only in the Prompts method asked; keep the two apart, as the host
    // defines them differently with respect to ANGBASE.
    return measure(pt, prompt, result,
                   [](auto& p, auto* b, const char* s, double& v) { return p.getOrient(b, s, v); });
}

int ads_getreal(const char* prompt, ads_real* result) {
    Editor* ed = editor();
    if (!ed || !result)
        return RTERROR;
    // No base point applies to a plain number, so this does not go through measure.
    return guarded([&] {
        double v = 0;
        int rc = ed->prompts().getReal(prompt ? prompt : "", v);
        if (rc == RTNORM)
            *result = v;
        return rc;
    });
}

int ads_getint(const char* prompt, int* result) {
    Editor* ed = editor();
    if (!ed || !result)
        return RTERROR;
    return guarded([&] {
        int v = 0;
        int rc = ed->prompts().getInt(prompt ? prompt : "", v);
        if (rc == RTNORM)
            *result = v;
        return rc;
    });
}

int ads_getstring(int cronly, const char* prompt, char* result) {
    Editor* ed = editor();
    if (!ed || !result)
        return RTERROR;
    // A nonzero cronly lets blanks be part of the answer; with zero a blank ends it. The caller's
    // buffer must hold kMaxStringAnswer + 1 bytes, and a longer answer is cut to that limit and
    // still gives RTNORM.
    return guarded([&] {
        std::string text;
        int rc = ed->prompts().getString(cronly ? cad::ed::StringBlanks::Allowed
                                                : cad::ed::StringBlanks::End,
                                         prompt ? prompt : "", text);
        if (rc == RTNORM)
            copyOut(text, result, kMaxStringAnswer);
        return rc;
    });
}

int ads_getkword(const char* prompt, char* result) {
    Editor* ed = editor();
    if (!ed || !result)
        return RTERROR;
    // The same buffer size is needed as for ads_getstring.
    return guarded([&] {
        std::string text;
        int rc = ed->prompts().getKword(prompt ? prompt : "", text);
        if (rc == RTNORM)
            copyOut(text, result, kMaxStringAnswer);
        return rc;
    });
}

int ads_getinput(char* str) {
    Editor* ed = editor();
    if (!ed || !str)
        return RTERROR;
    std::string text;
    int rc = ed->prompts().getInput(text);
    if (rc == RTNORM)
        copyOut(text, str, kMaxStringAnswer);
    return rc;
}

// --- Selection -----------------------------------------------------------------

int ads_entsel(const char* str, ads_name entres, ads_point ptres) {
    Editor* ed = editor();
    if (!ed || !entres)
        return RTERROR;
    return guarded([&] {
        AcDbObjectId id;
        AcGePoint3d p;
        int rc = ed->prompts().entSel(str ? str : "", id, p);
        if (rc != RTNORM)
            return rc;
        // The name is made before the point is written, so when it cannot be made ptres keeps its
        // old value. ptres may be null when the caller does not want the point.
        if (!setName(id, entres))
            return RTERROR;
        if (ptres)
            fromPoint(p, ptres);
        return RTNORM;
    });
}

int ads_nentselp(const char* prompt, ads_name entres, ads_point ptres, int pickflag,
                 ads_matrix xformres, resbuf** refstkres) {
    Editor* ed = editor();
    if (!ed || !entres || !ptres)
        return RTERROR;
    // Cleared before anything can fail, so the caller may test or release the list whatever code
    // comes back.
    if (refstkres)
        *refstkres = nullptr;
    return guarded([&] {
        cad::ed::Prompts::NestedPick pick;
        // ptres works both ways: with pickflag set it supplies the point to pick at, and after a
        // successful pick it receives the point used. It is therefore required here, though
        // optional in ads_entsel.
        if (pickflag)
            pick.pickUcs = toPoint(ptres);
        int rc = ed->prompts().nentSelP(prompt ? prompt : "", pickflag != 0, pick);
        if (rc != RTNORM)
            return rc;
        if (!setName(pick.entity, entres))
            return RTERROR;
        fromPoint(pick.pickUcs, ptres);
        if (xformres)
            for (int r = 0; r < 4; ++r)
                for (int c = 0; c < 4; ++c)
                    xformres[r][c] = pick.xform(r, c);
        // Builds one RTENAME node for each container, in the order the pick reports them. The
        // first node becomes head and each later one hangs on the previous node's rbnext. The list
        // belongs to the caller, who has to release it; a pick with no containers leaves the null
        // set above.
        if (refstkres && !pick.containers.empty()) {
            resbuf* head = nullptr;
            resbuf* tail = nullptr;
            for (AcDbObjectId id : pick.containers) {
                resbuf* rb = acutNewRb(RTENAME);
                if (!rb)
                    break;
                acdbGetAdsName(rb->resval.rlname, id);
                (tail ? tail->rbnext : head) = rb;
                tail = rb;
            }
            *refstkres = head;
        }
        return RTNORM;
    });
}

int ads_ssget(const char* str, const void* pt1, const void* pt2, const resbuf* filter,
              ads_name ss) {
    Editor* ed = editor();
    if (!ed || !ss)
        return RTERROR;
    return guarded([&] {
        cad::ed::Selection& sel = ed->selection();
        cad::ed::Ucs& ucs = ed->ucs();
        // Upper-cased so that "w" and "W" select alike; a null mode counts as the empty one.
        std::string mode = base::upperAscii(str ? str : "");
        // The untyped pointers are read as points of three reals each, whatever the mode.
        const auto* p1 = static_cast<const ads_real*>(pt1);
        const auto* p2 = static_cast<const ads_real*>(pt2);
        std::vector<AcDbObjectId> ids;
        if (mode == "X") {
            // The filter goes into the search of the whole drawing itself, which is why the loop
            // below does not apply it again for "X".
            ids = sel.all(filter);
        } else if (mode == "W" || mode == "C") {
            if (!p1 || !p2)
                return RTERROR;
            // Both corners arrive in user coordinates and are taken to world coordinates first.
            // "W" and "C" differ only in the window mode passed on.
            ids = sel.window(ucs.toWorld(toPoint(p1)), ucs.toWorld(toPoint(p2)),
                             mode == "W" ? cad::ed::WindowMode::Window
                                         : cad::ed::WindowMode::Crossing);
        } else if (mode == "L") {
            AcDbObjectId last = sel.last();
            if (!last.isNull())
                ids.push_back(last);
        } else if (mode == "P") {
            // The previous set may name entities erased since it was made; those are left out.
            for (AcDbObjectId id : sel.previous().ids())
                if (!id.isErased())
                    ids.push_back(id);
        } else if (mode == "I") {
            ids = sel.livePickfirst();
        } else if (mode.empty() && p1) {
            // An empty mode with a point picks at that point without asking, within the current
            // aperture, and yields one entity at most. pt2 plays no part.
            AcDbObjectId hit = sel.pick(ucs.toWorld(toPoint(p1)), sel.aperture());
            if (!hit.isNull())
                ids.push_back(hit);
        } else if (mode.empty()) {
            // An empty mode without a point asks the user. Only a cancel returns at once; after
            // any other code the entities chosen so far go on to the filter and the empty check.
            cad::ed::SelectionSet chosen;
            int rc = ed->prompts().selectObjects(chosen);
            if (rc == RTCAN)
                return RTCAN;
            ids = chosen.ids();
        } else {
            return RTERROR;
        }
        cad::ed::SelectionSet set;
        for (AcDbObjectId id : ids) {
            if (filter && mode != "X") {
                // Testing the filter needs the entity open for reading, so with a filter an entity
                // that cannot be opened drops out. Without one, ids are added unopened.
                AcDbObjectPointer<AcDbEntity> entity(id, AcDb::kForRead);
                if (!entity || !sel.passes(*entity.object(), filter))
                    continue;
            }
            set.add(id);
        }
        // An empty result is an error and not an empty set: nothing is kept, ss is not written and
        // there is nothing to free.
        if (set.empty())
            return RTERROR;
        // The editor takes over the set and ss receives its name. The set stays there until
        // ads_ssfree is called with that name.
        sel.keep(std::move(set), ss);
        return RTNORM;
    });
}

int ads_ssadd(const ads_name ename, const ads_name sname, ads_name result) {
    Editor* ed = editor();
    if (!ed || !result)
        return RTERROR;
    cad::ed::Selection& sel = ed->selection();
    // A null ename makes a new empty set, even when sname is given.
    if (!ename) {
        sel.keep(cad::ed::SelectionSet(), result);
        return RTNORM;
    }
    AcDbObjectId id = idOf(ename);
    if (id.isNull())
        return RTERROR;
    // An entity without a set starts a new set that holds just that entity.
    if (!sname) {
        cad::ed::SelectionSet set;
        set.add(id);
        sel.keep(std::move(set), result);
        return RTNORM;
    }
    cad::ed::SelectionSet* set = sel.find(sname);
    if (!set)
        return RTERROR;
    // With both names the existing set is changed in place, not copied. result gets the same name
    // as sname, so both refer to one set and it must be freed once only.
    set->add(id);
    result[0] = sname[0];
    result[1] = sname[1];
    return RTNORM;
}

int ads_ssdel(const ads_name ename, const ads_name ss) {
    Editor* ed = editor();
    cad::ed::SelectionSet* set = ed ? ed->selection().find(ss) : nullptr;
    if (!set)
        return RTERROR;
    // The answer follows what the set reports about the removal; the entity itself stays in the
    // drawing.
    return set->remove(idOf(ename)) ? RTNORM : RTERROR;
}

int ads_sslength(const ads_name sname, long* len) {
    Editor* ed = editor();
    cad::ed::SelectionSet* set = ed ? ed->selection().find(sname) : nullptr;
    if (!set || !len)
        return RTERROR;
    *len = static_cast<long>(set->size());
    return RTNORM;
}

int ads_ssname(const ads_name ss, long i, ads_name entres) {
    Editor* ed = editor();
    cad::ed::SelectionSet* set = ed ? ed->selection().find(ss) : nullptr;
    // Valid indexes run from 0 to size - 1: in a set of three, 2 gives the last entity and 3 gives
    // RTERROR, which lets a caller loop until the call fails. The sign is tested before the cast
    // to an unsigned type.
    if (!set || !entres || i < 0 || static_cast<std::size_t>(i) >= set->size())
        return RTERROR;
    return setName(set->ids()[static_cast<std::size_t>(i)], entres) ? RTNORM : RTERROR;
}

int ads_ssfree(const ads_name sname) {
    Editor* ed = editor();
    // Once freed, the name must not be used again with the other set functions.
    return ed && ed->selection().free(sname) ? RTNORM : RTERROR;
}

int ads_ssmemb(const ads_name ename, const ads_name ss) {
    Editor* ed = editor();
    cad::ed::SelectionSet* set = ed ? ed->selection().find(ss) : nullptr;
    if (!set)
        return RTERROR;
    // RTNORM means member. RTERROR covers both a set that is not known and an entity that is not
    // in it, so the two cannot be told apart.
    return set->contains(idOf(ename)) ? RTNORM : RTERROR;
}

int ads_entlast(ads_name result) {
    Editor* ed = editor();
    if (!ed || !result)
        return RTERROR;
    // Uses the same notion of the last entity as mode "L" of ads_ssget.
    return setName(ed->selection().last(), result) ? RTNORM : RTERROR;
}

int ads_entnext(const ads_name ent, ads_name result) {
    Editor* ed = editor();
    if (!ed || !result)
        return RTERROR;
    // A null ent asks for the first entity. Feeding each result back in as ent walks the drawing,
    // and RTERROR marks its end.
    AcDbObjectId next = ed->selection().next(ent ? idOf(ent) : AcDbObjectId());
    return !next.isNull() && setName(next, result) ? RTNORM : RTERROR;
}

int ads_handent(const char* handle, ads_name entres) {
    Editor* ed = editor();
    if (!ed || !handle || !entres || !*handle || !ed->database())
        return RTERROR;
    // A handle is a hexadecimal number, so "1F" passes and "1G" is turned away here, before
    // AcDbHandle has to read it.
    for (const char* c = handle; *c; ++c)
        if (!std::isxdigit(static_cast<unsigned char>(*c)))
            return RTERROR;
    AcDbObjectId id;
    // The false argument asks for a lookup only, so an unknown handle does not create an id.
    // Erased entities count as not found.
    if (ed->database()->getAcDbObjectId(id, false, AcDbHandle(handle)) != Acad::eOk ||
        id.isErased())
        return RTERROR;
    // Opening as AcDbEntity sorts out handles of other objects, such as layers or dictionaries,
    // which have an id but are not entities.
    AcDbObjectPointer<AcDbEntity> entity(id, AcDb::kForRead);
    if (!entity)
        return RTERROR;
    return setName(id, entres) ? RTNORM : RTERROR;
}

// --- Pointer, snaps and measurement --------------------------------------------

int ads_grread(int track, int* type, resbuf* result) {
    Editor* ed = editor();
    if (!ed || !type || !result)
        return RTERROR;
    return guarded([&] {
        cad::ed::Prompts& prompts = ed->prompts();
        // This shortcut needs all three: the caller wants movement, the pointer cannot answer, and
        // the resting place has not been handed out yet. takeRestingPointer stands last because it
        // uses up that one turn.
        if (track && !prompts.pointerAnswers() && prompts.takeRestingPointer()) {
            // Nothing moves a pointer here (a script, the terminal): the
            // window's last place of it if there is one, else the last
            // point, once; the next call waits for an answer.
            AcGePoint3d last(0, 0, 0);
            // The window's pointer is in world coordinates and needs converting; LASTPOINT is used
            // as stored. With neither, the origin is reported.
            if (cad::ed::InputRequestObserver* window = ed->requestObserver();
                window && window->pointer())
                last = ed->ucs().fromWorld(*window->pointer());
            else if (auto v = ed->sysvars().get("LASTPOINT"))
                if (const AcGePoint3d* p = std::get_if<AcGePoint3d>(&*v))
                    last = *p;
            *type = 5;
            result->restype = RT3DPOINT;
            fromPoint(last, result->resval.rpoint);
            return RTNORM;
        }
        // With track set, pointer movement counts as an answer; otherwise only clicks and keys do.
        cad::ed::Prompts::TrackedAnswer tracked = prompts.readTracked(
            track ? cad::ed::Tracking::Moves : cad::ed::Tracking::ClicksAndKeys);
        // The type code tells the caller how to read result: 5 is a moved pointer with a point, 2
        // a key with its code, 3 a chosen point. A line of input leaves the switch and is decoded
        // below.
        switch (tracked.kind) {
        case cad::ed::TrackedKind::Moved:
            *type = 5;
            result->restype = RT3DPOINT;
            fromPoint(ed->ucs().fromWorld(tracked.world), result->resval.rpoint);
            return RTNORM;
        case cad::ed::TrackedKind::Key:
            *type = 2;
            result->restype = RTSHORT;
            result->resval.rint = static_cast<short>(tracked.key);
            return RTNORM;
        case cad::ed::TrackedKind::Line:
            break;
        }
        const cad::ed::Answer& answer = tracked.answer;
        if (answer.kind == cad::ed::AnswerKind::End || answer.kind == cad::ed::AnswerKind::Cancel)
            return RTCAN;
        if (answer.kind == cad::ed::AnswerKind::Text) {
            // Text that reads as a point counts as a pick and, like one, updates LASTPOINT.
            // Anything else is reported as a key press holding its first character.
            if (auto p = prompts.parsePoint(answer.text, nullptr)) {
                ed->sysvars().set("LASTPOINT", cad::ed::VarValue(*p));
                *type = 3;
                result->restype = RT3DPOINT;
                fromPoint(*p, result->resval.rpoint);
                return RTNORM;
            }
            *type = 2;
            result->restype = RTSHORT;
            // The step through unsigned char keeps characters above 127 positive: byte 0xE9 gives
            // 233, not -23.
            result->resval.rint = static_cast<short>(static_cast<unsigned char>(answer.text[0]));
            return RTNORM;
        }
        *type = 2;
        result->restype = RTSHORT;
        // The answers left over at this point, neither text nor an end or cancel, are reported as
        // the ASCII carriage return.
        result->resval.rint = 13;
        return RTNORM;
    });
}

int ads_grdraw(const ads_point from, const ads_point to, int color, int highlight) {
    Editor* ed = editor();
    if (!ed || !from || !to || color < -1 || color > 255)
        return RTERROR;
    return guarded([&] {
        // Both ends go to the window in world coordinates. Without a window nothing is drawn and
        // the call still succeeds, so scripts run the same way.
        if (cad::ed::InputRequestObserver* window = ed->requestObserver())
            window->drawVector(
                ed->ucs().toWorld(toPoint(from)), ed->ucs().toWorld(toPoint(to)), color,
                highlight ? cad::ed::VectorStyle::Dashed : cad::ed::VectorStyle::Solid);
        return RTNORM;
    });
}

int ads_redraw(const ads_name ent, int mode) {
    Editor* ed = editor();
    // Only the plain form is supported, a null entity with mode 0. It clears the vectors drawn
    // with ads_grdraw; redrawing a single entity gives RTERROR.
    if (!ed || ent || mode != 0)
        return RTERROR;
    if (cad::ed::InputRequestObserver* window = ed->requestObserver())
        window->clearVectors();
    return RTNORM;
}

int ads_osnap(const ads_point pt, const char* mode, ads_point result) {
    Editor* ed = editor();
    if (!ed || !pt || !mode || !result)
        return RTERROR;
    // A list of modes as at a point prompt: "end", "_mid,cen", "NEArest".
    int modes = 0;
    const std::string_view list(mode);
    for (std::size_t start = 0;;) {
        // For "end, mid" the first comma is at 3, so the word is "end" and start becomes 4; the
        // next search finds no comma, the word is the rest with its blank trimmed, and the loop
        // ends.
        const std::size_t comma = list.find(',', start);
        std::string_view word = list.substr(
            start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
        while (!word.empty() && word.front() == ' ')
            word.remove_prefix(1);
        while (!word.empty() && word.back() == ' ')
            word.remove_suffix(1);
        const int named = cad::ed::snapModeNamed(word);
        // One unknown word fails the whole list, before any geometry is looked at.
        if (named == 0)
            return RTERROR;
        // Each mode is a set of bits, so the words may come in any order and repeats do no harm.
        modes |= named;
        if (comma == std::string_view::npos)
            break;
        start = comma + 1;
    }
    return guarded([&] {
        cad::ed::Selection& sel = ed->selection();
        AcGePoint3d wcs = ed->ucs().toWorld(toPoint(pt));
        // APERTURE counts pixels, so it is scaled to drawing units: 10 pixels at 0.5 units per
        // pixel search 5 units around the point.
        double box =
            static_cast<double>(ed->sysvars().getInt("APERTURE", 10)) * sel.unitsPerPixel();
        std::optional<cad::ed::SnapHit> hit = cad::ed::snapPoint(sel, wcs, modes, box);
        if (!hit)
            return RTERROR;
        // The snap is found in world coordinates and handed back in the user system that pt came
        // in.
        fromPoint(ed->ucs().fromWorld(hit->point), result);
        return RTNORM;
    });
}

int ads_textbox(const resbuf* args, ads_point pt1, ads_point pt2) {
    Editor* ed = editor();
    if (!ed || !args || !pt1 || !pt2)
        return RTERROR;
    return guarded([&] {
        std::string text, style;
        double height = ed->sysvars().getReal("TEXTSIZE", 0.2);
        // A width of -1 means "not given", so the style's factor can fill it in. The height cannot
        // use such a mark, as it already starts at TEXTSIZE; haveHeight records whether the list
        // set it.
        double width = -1, oblique = 0;
        bool haveHeight = false;
        for (const resbuf* rb = args; rb; rb = rb->rbnext) {
            // The codes are DXF group codes: 1 text, 7 style name, 40 height, 41 width factor, 51
            // obliquing angle. Others are skipped, so a whole entity list can be passed in; of
            // repeated codes the last one counts.
            switch (rb->restype) {
            case 1:
                text = rb->resval.rstring ? rb->resval.rstring : "";
                break;
            case 7:
                style = rb->resval.rstring ? rb->resval.rstring : "";
                break;
            case 40:
                height = rb->resval.rreal;
                haveHeight = true;
                break;
            case 41:
                width = rb->resval.rreal;
                break;
            case 51:
                oblique = rb->resval.rreal;
                break;
            default:
                break;
            }
        }
        // The style gives the font, and the width, obliquing and fixed
        // height the list leaves out.
        std::string font;
        AcDbDatabase* db = ed->database();
        AcDbObjectId styleId = db ? db->textstyle() : AcDbObjectId();
        // Starts from the database's current style and replaces it only if the named style is
        // found, so an unknown name falls back to the current one.
        if (db && !style.empty()) {
            AcDbObjectPointer<AcDbTextStyleTable> table(db->textStyleTableId(), AcDb::kForRead);
            AcDbObjectId found;
            if (table && table->getAt(style.c_str(), found) == Acad::eOk)
                styleId = found;
        }
        if (!styleId.isNull()) {
            AcDbObjectPointer<AcDbTextStyleTableRecord> rec(styleId, AcDb::kForRead);
            if (rec) {
                const char* file = nullptr;
                if (rec->fileName(file) == Acad::eOk && file)
                    font = file;
                if (width < 0)
                    width = rec->xScale();
                // Height order: the list, then a fixed height of the style, then TEXTSIZE. With
                // 2.5 in the list and 3 in the style the result is 2.5; without the list entry it
                // is 3; a style height of 0 leaves TEXTSIZE.
                if (!haveHeight && rec->textSize() > 0)
                    height = rec->textSize();
            }
        }
        // Catches both a width that no style filled in and a factor of zero, which would give a
        // box without extent.
        if (width <= 0)
            width = 1.0;
        std::optional<cad::plot::TextBox> box =
            cad::plot::textBox(font, text, height, width, oblique);
        if (!box)
            return RTERROR;
        // The box is relative to the text itself and flat, hence the zero z. No insertion point or
        // rotation enters into it.
        pt1[0] = box->lowerLeft.x;
        pt1[1] = box->lowerLeft.y;
        pt1[2] = 0;
        pt2[0] = box->upperRight.x;
        pt2[1] = box->upperRight.y;
        pt2[2] = 0;
        return RTNORM;
    });
}

// --- Units, geometry, system variables -------------------------------------------

int ads_rtos(ads_real val, int unit, int prec, char* str) {
    if (!str)
        return RTERROR;
    Editor* ed = editor();
    // -1 stands for the current setting, LUNITS here and LUPREC below. Without an editor decimal
    // with four places is used, so the function works outside a drawing session.
    if (unit == -1)
        unit = ed ? static_cast<int>(ed->sysvars().getInt("LUNITS", 2)) : 2;
    if (prec == -1)
        prec = ed ? static_cast<int>(ed->sysvars().getInt("LUPREC", 4)) : 4;
    auto text = cad::ed::realToString(val, unit, prec);
    // Text that is too long is an error rather than cut, since a shortened number would read as a
    // different value. str needs kMaxUnitsText + 1 bytes.
    if (!text || text->size() > static_cast<std::size_t>(kMaxUnitsText))
        return RTERROR;
    copyOut(*text, str, kMaxUnitsText);
    return RTNORM;
}

int ads_angtos(ads_real v, int unit, int prec, char* str) {
    if (!str)
        return RTERROR;
    Editor* ed = editor();
    // Follows the scheme of ads_rtos with AUNITS and AUPREC; without an editor both fall back to
    // 0, decimal degrees without places.
    if (unit == -1)
        unit = ed ? static_cast<int>(ed->sysvars().getInt("AUNITS", 0)) : 0;
    if (prec == -1)
        prec = ed ? static_cast<int>(ed->sysvars().getInt("AUPREC", 0)) : 0;
    auto text = cad::ed::angleToString(v, unit, prec);
    if (!text || text->size() > static_cast<std::size_t>(kMaxUnitsText))
        return RTERROR;
    copyOut(*text, str, kMaxUnitsText);
    return RTNORM;
}

int ads_distof(const char* str, int, ads_real* v) {
    if (!str || !v)
        return RTERROR;
    // The unit argument has no name because it is not used: parseDistance accepts the notation of
    // any linear mode.
    auto d = cad::ed::parseDistance(str);
    if (!d)
        return RTERROR;
    *v = *d;
    return RTNORM;
}

int ads_angtof(const char* str, int unit, ads_real* v) {
    if (!str || !v)
        return RTERROR;
    Editor* ed = editor();
    if (unit == -1)
        unit = ed ? static_cast<int>(ed->sysvars().getInt("AUNITS", 0)) : 0;
    // The unit matters here, unlike in ads_distof, because a bare number such as "50" is a
    // different angle in degrees, grads and radians.
    auto a = cad::ed::parseAngle(str, unit);
    if (!a)
        return RTERROR;
    *v = cad::ed::normalizeAngle(*a);
    return RTNORM;
}

ads_real ads_angle(const ads_point pt1, const ads_point pt2) {
    if (!pt1 || !pt2)
        return 0.0;
    // atan2 gives -pi to pi, and normalizing moves that to [0, 2*pi): from (0,0) to (0,-1) it
    // yields -pi/2, returned as 3*pi/2. Only x and y count, and two equal points give 0.
    return cad::ed::normalizeAngle(std::atan2(pt2[1] - pt1[1], pt2[0] - pt1[0]));
}

void ads_polar(const ads_point pt, ads_real angle, ads_real dist, ads_point result) {
    if (!pt || !result)
        return;
    // Moves within the xy plane and carries z over: from (1,2,3) at angle pi/2 and distance 5 the
    // result is (1,7,3), up to rounding. The values are computed before the first write, so result
    // may be pt itself.
    double x = pt[0] + dist * std::cos(angle);
    double y = pt[1] + dist * std::sin(angle);
    double z = pt[2];
    result[0] = x;
    result[1] = y;
    result[2] = z;
}

ads_real ads_distance(const ads_point pt1, const ads_point pt2) {
    if (!pt1 || !pt2)
        return 0.0;
    // Includes z, unlike ads_angle: (0,0,0) to (2,3,6) gives 7. A null point gives 0.0, as there
    // is no error code to return.
    return std::hypot(pt2[0] - pt1[0], pt2[1] - pt1[1], pt2[2] - pt1[2]);
}

int ads_getvar(const char* sym, resbuf* result) {
    Editor* ed = editor();
    if (!ed || !sym || !result)
        return RTERROR;
    // The definition says which type to report and get supplies the value; an unknown name fails.
    // The value held must be of the kind the definition names, because std::get below relies on
    // it.
    const cad::ed::SysVarDefinition* def = ed->sysvars().definition(sym);
    std::optional<cad::ed::VarValue> value = ed->sysvars().get(sym);
    if (!def || !value)
        return RTERROR;
    result->rbnext = nullptr;
    switch (def->type) {
    case cad::ed::VarType::Short:
        result->restype = RTSHORT;
        // Short and long variables are both held as long and narrowed only here, to the width the
        // result type promises.
        result->resval.rint = static_cast<short>(std::get<long>(*value));
        break;
    case cad::ed::VarType::Long:
        result->restype = RTLONG;
        result->resval.rlong = static_cast<std::int32_t>(std::get<long>(*value));
        break;
    case cad::ed::VarType::Real:
        result->restype = RTREAL;
        result->resval.rreal = std::get<double>(*value);
        break;
    case cad::ed::VarType::String:
        result->restype = RTSTR;
        // The string is a fresh copy that belongs to the caller, who has to free it; later changes
        // to the variable do not reach it.
        result->resval.rstring = acutNewString(std::get<std::string>(*value).c_str());
        break;
    case cad::ed::VarType::Point2d:
    case cad::ed::VarType::Point3d:
        // Points of both kinds are held in three dimensions, so only the type code differs and z
        // is filled in either way.
        result->restype = def->type == cad::ed::VarType::Point2d ? RTPOINT : RT3DPOINT;
        fromPoint(std::get<AcGePoint3d>(*value), result->resval.rpoint);
        break;
    }
    return RTNORM;
}

int ads_setvar(const char* sym, const resbuf* val) {
    Editor* ed = editor();
    if (!ed || !sym || !val)
        return RTERROR;
    cad::ed::VarValue value;
    // Only the form of the value is settled here: short and long both become long, and reals and
    // angles both become double. Whether it suits the variable is for the set call below to
    // decide, and any status but Ok becomes RTERROR.
    switch (val->restype) {
    case RTSHORT:
        value = static_cast<long>(val->resval.rint);
        break;
    case RTLONG:
        value = static_cast<long>(val->resval.rlong);
        break;
    case RTREAL:
    case RTANG:
        value = val->resval.rreal;
        break;
    case RTSTR:
        if (!val->resval.rstring)
            return RTERROR;
        // Copied into a string of its own, so the caller may release the resbuf afterwards.
        value = std::string(val->resval.rstring);
        break;
    case RTPOINT:
    case RT3DPOINT:
        value = toPoint(val->resval.rpoint);
        break;
    default:
        return RTERROR;
    }
    return ed->sysvars().set(sym, value) == cad::ed::SetStatus::Ok ? RTNORM : RTERROR;
}

int ads_trans(const ads_point pt, const resbuf* from, const resbuf* to, int disp,
              ads_point result) {
    Editor* ed = editor();
    if (!ed || !pt || !from || !to || !result)
        return RTERROR;
    // Only integer codes 0 (world) and 1 (user system) are supported. A resbuf of another type,
    // such as an entity name, gives -1 and fails the test below with the remaining codes.
    auto code = [](const resbuf* rb) { return rb->restype == RTSHORT ? rb->resval.rint : -1; };
    int f = code(from), t = code(to);
    if ((f != 0 && f != 1) || (t != 0 && t != 1))
        return RTERROR;
    cad::ed::Ucs& ucs = ed->ucs();
    AcGePoint3d p = toPoint(pt);
    // A displacement uses the vector conversions, which turn with the axes but ignore the origin.
    // With the user origin at world (10,0,0) and parallel axes, the point (1,0,0) becomes (11,0,0)
    // in world coordinates, while the displacement stays (1,0,0).
    if (disp) {
        AcGeVector3d v(p.x, p.y, p.z);
        if (f == 1)
            v = ucs.toWorld(v);
        if (t == 1)
            v = ucs.fromWorld(v);
        result[0] = v.x;
        result[1] = v.y;
        result[2] = v.z;
        return RTNORM;
    }
    // World coordinates are the meeting point: first into them if needed, then out of them if
    // needed. From 0 to 0 the point passes through unchanged.
    if (f == 1)
        p = ucs.toWorld(p);
    if (t == 1)
        p = ucs.fromWorld(p);
    fromPoint(p, result);
    return RTNORM;
}

// --- Messages, files, names -------------------------------------------------------

int ads_alert(const char* str) {
    // Needs no active editor; a null text shows as an empty message.
    ui::alert(str ? str : "");
    return RTNORM;
}

int ads_findfile(const char* fname, char* result) {
    Editor* ed = editor();
    if (!ed || !fname || !result)
        return RTERROR;
    auto found = ed->fileSearch().find(fname);
    if (!found) {
        // Plug-ins look for the host's program file to find a folder they
        // may write beside it. The program's own folder is not writable
        // here, so the host answers as if its program file lived in the
        // per-user support folder, the first folder of the search path.
        std::string name = base::lowerAscii(fname);
        // Only the bare name, in any letter case, gets this answer, and only after the normal
        // search has failed, so a real file of that name wins. The path returned is not checked
        // for existence.
        if (name != "acad.exe")
            return RTERROR;
        found = win::cadhostHome() / "acad.exe";
    }
    std::string path = found->string();
    // A cut path would name some other file, so one that is too long is an error. result needs
    // kMaxFindFilePath + 1 bytes.
    if (path.size() > static_cast<std::size_t>(kMaxFindFilePath))
        return RTERROR;
    copyOut(path, result, kMaxFindFilePath);
    return RTNORM;
}

int acutWcMatch(const char* string, const char* pattern) {
    if (!string || !pattern)
        return RTERROR;
    // RTERROR means either no match or a null argument. No editor is needed, since matching
    // depends on the two strings alone.
    return cad::ed::wcMatch(string, pattern) ? RTNORM : RTERROR;
}

int ads_wcmatch(const char* string, const char* pattern) {
    return acutWcMatch(string, pattern);
}

bool acdbUcs2Wcs(const ads_point p, ads_point q, bool vec) {
    Editor* ed = editor();
    if (!ed || !p || !q)
        return false;
    // With vec set p is a direction and only the axes of the user system apply; otherwise it is a
    // position and the origin counts too. Each result is complete before q is written, so p and q
    // may be the same array.
    if (vec) {
        AcGeVector3d v = ed->ucs().toWorld(AcGeVector3d(p[0], p[1], p[2]));
        q[0] = v.x;
        q[1] = v.y;
        q[2] = v.z;
    } else {
        fromPoint(ed->ucs().toWorld(toPoint(p)), q);
    }
    return true;
}

bool acdbWcs2Ucs(const ads_point p, ads_point q, bool vec) {
    Editor* ed = editor();
    if (!ed || !p || !q)
        return false;
    // The inverse of acdbUcs2Wcs, with the same distinction between directions and positions.
    if (vec) {
        AcGeVector3d v = ed->ucs().fromWorld(AcGeVector3d(p[0], p[1], p[2]));
        q[0] = v.x;
        q[1] = v.y;
        q[2] = v.z;
    } else {
        fromPoint(ed->ucs().fromWorld(toPoint(p)), q);
    }
    return true;
}

ui::Window* adsw_acadMainWnd() {
    // Comes from the user interface and not from the editor, so it does not depend on one being
    // active.
    return ui::mainWindow();
}
