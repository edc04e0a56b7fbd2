// The editor's side of the AutoLISP interpreter.
#include "platform/cad/ed/LispBridge.h"

#include "platform/base/Ascii.h"

#include "platform/cad/db/AcDbDatabase.h"
#include "platform/cad/db/AcDbEntity.h"
#include "platform/cad/db/AcDbObjectPointer.h"
#include "platform/cad/db/AcDbOpenObject.h"
#include "platform/cad/db/FiledItem.h"
#include "platform/cad/db/MemoryDxfFiler.h"
#include "platform/cad/ed/AcEditorReactor.h"
#include "platform/cad/ed/DynamicLinker.h"
#include "platform/cad/ed/Editor.h"
#include "platform/cad/ed/FileSearch.h"
#include "platform/cad/ed/Prompts.h"
#include "platform/cad/ed/Selection.h"
#include "platform/cad/ed/Ucs.h"
#include "platform/cad/ed/Units.h"
#include "platform/cad/ed/WcMatch.h"
#include "platform/cad/ed/ads.h"
#include "platform/cad/lisp/ArgumentChecks.h"
#include "platform/cad/lisp/Interpreter.h"
#include "platform/cad/lisp/LispError.h"
#include "platform/cad/lisp/Printer.h"
#include "platform/cad/lisp/ResbufConversion.h"
#include "platform/cad/lisp/SelectionSet.h"
#include "platform/cad/lisp/Symbol.h"
#include "platform/cad/rx/AcRxClass.h"
#include "platform/cad/rx/adsdef.h"
#include "platform/ui/MessageBox.h"

#include <cmath>
#include <cstdio>

namespace cad::ed {

namespace {

// AutoLISP's PAUSE: a (command) argument that lets the user answer.
constexpr const char* kPause = "\\";

// Seventeen significant digits are enough for a double to survive the trip to text and back
// unchanged, so 0.1 becomes "0.10000000000000001" instead of a rounded value. The longest result,
// with sign, point and a three-digit exponent, is 24 characters, well inside the buffer.
std::string numberText(double v) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.17g", v);
    return buffer;
}

lisp::NamePair pairOf(const ads_name name) {
    return {name[0], name[1]};
}

// Gives nullopt both for a null id and for an id that has no ads_name, so the callers can pass on
// whatever id a search produced without testing it first.
std::optional<lisp::NamePair> entityName(AcDbObjectId id) {
    if (id.isNull())
        return std::nullopt;
    ads_name name;
    if (acdbGetAdsName(name, id) != Acad::eOk)
        return std::nullopt;
    return pairOf(name);
}

// The point is the alternative left after the three tests, so a further type in VarValue would
// make the last std::get throw until it gets a branch here.
lisp::Value fromVar(const VarValue& value) {
    if (const long* i = std::get_if<long>(&value))
        return lisp::Value::integer(static_cast<std::int32_t>(*i));
    if (const double* d = std::get_if<double>(&value))
        return lisp::Value::real(*d);
    if (const std::string* s = std::get_if<std::string>(&value))
        return lisp::Value::string(*s);
    const AcGePoint3d& p = std::get<AcGePoint3d>(value);
    return lisp::pointValue({p.x, p.y, p.z});
}

// The reverse of fromVar. A list counts as a value when isPoint accepts it; everything else, such
// as a symbol or an entity name, gives nullopt, which setVar reports as Failed.
std::optional<VarValue> toVar(const lisp::Value& value) {
    switch (value.kind()) {
    case lisp::Kind::Integer:
        return VarValue(static_cast<long>(value.integer()));
    case lisp::Kind::Real:
        return VarValue(value.real());
    case lisp::Kind::String:
        return VarValue(value.string());
    default:
        if (lisp::isPoint(value)) {
            lisp::Point p = lisp::requirePoint(value);
            return VarValue(AcGePoint3d(p[0], p[1], p[2]));
        }
        return std::nullopt;
    }
}

// A status of an input request as the LISP's input results.
lisp::InputStatus inputStatus(int rc) {
    // Every status but RTNORM and RTNONE ends up as Cancelled, RTERROR included.
    switch (rc) {
    case RTNORM:
        return lisp::InputStatus::Normal;
    case RTNONE:
        return lisp::InputStatus::None;
    default:
        return lisp::InputStatus::Cancelled;
    }
}

// The value of a request's result: nil for Enter, an error that ends the
// expression for a cancel.
void throwIfCancelled(int rc) {
    // Other failures pass through here without an error; the callers then answer nil for them. The
    // Cancel kind keeps this apart from an ordinary LISP error.
    if (rc == RTCAN)
        throw lisp::LispError("Function cancelled", lisp::ErrorKind::Cancel);
}

// Moves `next` on only when it has consumed a point, so that the prompt is then looked for in the
// right place: with (getdist '(0 0) "To: ") it ends at 1, with (getdist "To: ") it stays at 0.
std::optional<AcGePoint3d> optionalBase(lisp::Arguments args, std::size_t& next) {
    if (next < args.size() && lisp::isPoint(args[next])) {
        lisp::Point p = lisp::requirePoint(args[next++]);
        return AcGePoint3d(p[0], p[1], p[2]);
    }
    return std::nullopt;
}

// A missing prompt is the empty string, while an argument that is present has to satisfy
// requireString.
std::string optionalPrompt(lisp::Arguments args, std::size_t next) {
    return next < args.size() ? lisp::requireString(args[next]) : std::string();
}

} // namespace

// The interpreter gets this object as its host and as its observer, so both have to be in place
// before any LISP runs. defineHostFunctions comes last because it works through m_interpreter.
LispBridge::LispBridge(Editor& editor) : m_editor(editor) {
    m_interpreter = std::make_unique<lisp::Interpreter>(*this);
    m_interpreter->makeActive();
    m_interpreter->addObserver(*this);
    m_interpreter->setValue("PAUSE", lisp::Value::string(kPause));
    defineHostFunctions();
}

// Members are destroyed after this body, so the observer is taken off while the interpreter still
// exists and no notification can reach a bridge that is half gone.
LispBridge::~LispBridge() {
    m_interpreter->removeObserver(*this);
}

// On true the kind and its text or name are filled in; source and echo stay as the caller set
// them. On false the answer is untouched, and `quiet` tells whether the value is to be skipped
// silently or reported.
bool LispBridge::toAnswer(const lisp::Value& value, Answer& answer, bool& quiet) {
    quiet = false;
    switch (value.kind()) {
    case lisp::Kind::String:
        // An empty string is the LISP way to press Enter, so it must not go out as text of length
        // zero.
        answer.kind = value.string().empty() ? AnswerKind::Enter : AnswerKind::Text;
        answer.text = value.string();
        return true;
    case lisp::Kind::Integer:
        answer.kind = AnswerKind::Text;
        answer.text = std::to_string(value.integer());
        return true;
    case lisp::Kind::Real:
        answer.kind = AnswerKind::Text;
        answer.text = numberText(value.real());
        return true;
    case lisp::Kind::EntityName:
        answer.kind = AnswerKind::Entity;
        answer.name[0] = value.name().first;
        answer.name[1] = value.name().second;
        return true;
    case lisp::Kind::SelectionSet:
        answer.kind = AnswerKind::SelectionSet;
        answer.name[0] = value.selectionSet().name().first;
        answer.name[1] = value.selectionSet().name().second;
        return true;
    case lisp::Kind::Symbol:
        // The void value is recognised by identity, not by its name, so another symbol is still an
        // invalid argument.
        if (value.isSameObject(lisp::Interpreter::voidValue())) {
            quiet = true;
            return false;
        }
        return false;
    default:
        if (lisp::isPoint(value)) {
            lisp::Point p = lisp::requirePoint(value);
            answer.kind = AnswerKind::Text;
            // A point travels as typed coordinates: (1.5 2.0 0.0) becomes "1.5,2,0". numberText
            // keeps the full precision of each coordinate.
            answer.text = numberText(p[0]) + "," + numberText(p[1]) + "," + numberText(p[2]);
            return true;
        }
        return false;
    }
}

void LispBridge::write(std::string_view text) {
    m_editor.write(text);
}

std::optional<lisp::Value> LispBridge::getVar(std::string_view name) {
    std::optional<VarValue> value = m_editor.sysvars().get(name);
    if (!value)
        return std::nullopt;
    return fromVar(*value);
}

// A value with no form as a variable is refused before the variable table is asked. The table's
// own reasons for refusing are folded into the same Failed.
lisp::HostStatus LispBridge::setVar(std::string_view name, const lisp::Value& value) {
    std::optional<VarValue> v = toVar(value);
    if (!v)
        return lisp::HostStatus::Failed;
    return m_editor.sysvars().set(name, *v) == SetStatus::Ok ? lisp::HostStatus::Ok
                                                             : lisp::HostStatus::Failed;
}

// Turns the arguments into answers, queues them, and then either leaves them to the command
// already running or runs commands from here until they are used up.
lisp::HostStatus LispBridge::command(std::span<const lisp::Value> tokens) {
    InputReader& input = m_editor.input();
    // (command) without arguments cancels the active command. With none active there is nothing to
    // cancel, and that still counts as success.
    if (tokens.empty()) {
        if (m_editor.isCommandActive())
            input.pushAnswers(
                {Answer{AnswerKind::Cancel, {}, {0, 0}, SourceKind::Terminal, Echo::Answers}});
        return lisp::HostStatus::Ok;
    }
    // The answers are collected first and queued in one go, so an invalid argument in third place
    // returns Failed with the input queue unchanged, not with two answers stranded in it.
    std::vector<Answer> answers;
    for (const lisp::Value& token : tokens) {
        Answer answer;
        answer.source = input.currentKind();
        answer.echo = Echo::Answers;
        bool quiet = false;
        // This test has to come before toAnswer, which would turn the backslash into ordinary
        // text.
        if (token.kind() == lisp::Kind::String && token.string() == kPause) {
            answer.kind = AnswerKind::Pause;
            answers.push_back(std::move(answer));
            continue;
        }
        // nil is refused here, ahead of the conversion. A void value, as (princ) returns it, is
        // dropped without a message and the remaining arguments go on.
        if (token.isNil() || !toAnswer(token, answer, quiet)) {
            if (quiet)
                continue;
            m_editor.write("\nInvalid argument to command: " +
                           lisp::printValue(token, lisp::PrintStyle::Prin1));
            return lisp::HostStatus::Failed;
        }
        answers.push_back(std::move(answer));
    }
    // Taken before the push, as the mark the loop below runs down to. With 2 answers already
    // waiting and 3 handed over, 5 are pending and the loop stops once 2 are left, so input queued
    // by someone else is not consumed as command names.
    std::size_t before = input.pendingAnswers();
    input.pushAnswers(std::move(answers));
    // A running command fetches the new answers through its own prompts. Going on to the loop
    // would read them as the names of further commands.
    if (m_editor.isCommandActive())
        return lisp::HostStatus::Ok;
    // Run commands until the answers handed over are used up; a command that
    // wants more reads on from the script or the terminal.
    while (input.pendingAnswers() > before && !m_editor.quitRequested()) {
        Answer answer = input.next();
        // At this level an answer has to be the name of a command. An Enter or an entity left over
        // from the previous command is discarded.
        if (answer.kind != AnswerKind::Text)
            continue;
        m_editor.write("\nCommand: " + answer.text);
        // The view points into answer.text, so `answer` has to stay alive and unchanged until
        // runCommand returns.
        std::string_view name = answer.text;
        // The apostrophe marks a transparent call and is no part of the name: "'ZOOM" runs ZOOM.
        // The echo above still shows it as given.
        if (!name.empty() && name.front() == '\'')
            name.remove_prefix(1);
        if (!m_editor.runCommand(name))
            return lisp::HostStatus::Failed;
    }
    return lisp::HostStatus::Ok;
}

std::optional<lisp::NamePair> LispBridge::entLast() {
    return entityName(m_editor.selection().last());
}

// Without `after` the id stays null and is handed to the selection like that, which is how a walk
// through the drawing begins.
std::optional<lisp::NamePair> LispBridge::entNext(std::optional<lisp::NamePair> after) {
    AcDbObjectId id;
    if (after) {
        ads_name name = {static_cast<long>(after->first), static_cast<long>(after->second)};
        // A name that no longer resolves ends the walk. Going on with the null id would start it
        // again from the beginning, and a LISP loop over entnext might not finish.
        if (acdbGetObjectId(id, name) != Acad::eOk)
            return std::nullopt;
    }
    AcDbObjectId next = m_editor.selection().next(id);
    if (next.isNull())
        return std::nullopt;
    return entityName(next);
}

// Answers nullopt for everything that does not lead to a live entity: no database, malformed text,
// an unknown handle, an erased object or an object of another kind.
std::optional<lisp::NamePair> LispBridge::handEnt(std::string_view handle) {
    AcDbDatabase* db = m_editor.database();
    if (!db || handle.empty())
        return std::nullopt;
    // Each character must be a hexadecimal digit, so "2A" goes on and "2G" is turned away before a
    // handle is built from it.
    for (char c : handle)
        if (!std::isxdigit(static_cast<unsigned char>(c)))
            return std::nullopt;
    AcDbObjectId id;
    // The false asks for a lookup without creating an id for a handle the database does not know.
    if (db->getAcDbObjectId(id, false, AcDbHandle(std::string(handle).c_str())) != Acad::eOk ||
        id.isErased())
        return std::nullopt;
    // Opened just to find out whether the object is an entity. A layer has a handle too, but must
    // not be answered here.
    AcDbObjectPointer<AcDbEntity> entity(id, AcDb::kForRead);
    if (!entity)
        return std::nullopt;
    return entityName(id);
}

// Builds a resbuf chain that begins with the groups -1, 0 and 5, appends the entity's own filed
// groups, and converts the whole into a LISP list.
std::optional<lisp::Value> LispBridge::entGet(lisp::NamePair entity) {
    ads_name name = {static_cast<long>(entity.first), static_cast<long>(entity.second)};
    AcDbObjectId id;
    if (acdbGetObjectId(id, name) != Acad::eOk)
        return std::nullopt;
    AcDbObjectPointer<AcDbEntity> ent(id, AcDb::kForRead);
    if (!ent)
        return std::nullopt;
    char handle[32] = {0};
    id.handle().getIntoAsciiBuffer(handle);
    // Group 0 is written RTDXF0 here: a 0 type would end the list.
    resbuf* chain = acutBuildList(-1, name, RTDXF0, ent->isA()->dxfName(), 5, handle, 0);
    // Finds the last link so that each filed item can be appended in constant time. `chain` may be
    // null here, and then `tail` is null as well.
    resbuf* tail = chain;
    while (tail && tail->rbnext)
        tail = tail->rbnext;
    MemoryDxfFiler filer(ent->database());
    // If the filing fails, the list still holds the three groups put in above.
    if (ent->dxfOutFields(&filer) == Acad::eOk)
        for (const DxfItem& item : filer.items()) {
            // The handle is already in the list, after the entity type, as
            // CAD hosts give it; the object's own filing brings it again.
            if (item.code == 5)
                continue;
            // An item with no resbuf form is left out, and the groups after it still follow in
            // order.
            resbuf* rb = dxfItemToNewResbuf(item);
            if (!rb)
                continue;
            // Without a tail the first item becomes the head of the chain.
            if (tail)
                tail->rbnext = rb;
            else
                chain = rb;
            tail = rb;
        }
    // The conversion has to finish before acutRelRb below frees the chain it reads from.
    std::optional<lisp::Value> value =
        lisp::fromResbufChain(chain, lisp::ChainShape::List, m_interpreter.get());
    acutRelRb(chain);
    return value;
}

// Collects ids in the way the mode asks for, filters them, and registers the result under a name
// that ssLength, ssName and ssFree later look up. A mode with no branch here, or a window with
// fewer than two points, collects nothing and so answers nullopt.
std::optional<lisp::NamePair> LispBridge::ssGet(const lisp::SelectionRequest& request) {
    Selection& sel = m_editor.selection();
    Ucs& ucs = m_editor.ucs();
    // The converted filter belongs to this method and is released once, after the filtering. The
    // early return below happens when there is no chain, so it leaves nothing behind.
    resbuf* filter = request.filter.isNil() ? nullptr : lisp::toDxfResbufChain(request.filter);
    if (!request.filter.isNil() && !filter) {
        m_editor.write("\nInvalid selection filter.");
        return std::nullopt;
    }
    std::string mode = base::upperAscii(request.mode);
    // The points of the request are in the user coordinate system, while the selection searches in
    // world coordinates.
    auto point = [&](std::size_t i) {
        const lisp::Point& p = request.points[i];
        return ucs.toWorld(AcGePoint3d(p[0], p[1], p[2]));
    };
    std::vector<AcDbObjectId> ids;
    bool cancelled = false;
    if (mode == "X") {
        // This search applies the filter itself, which is why the loop further down leaves mode
        // "X" out.
        ids = sel.all(filter);
    } else if ((mode == "W" || mode == "C") && request.points.size() >= 2) {
        ids =
            sel.window(point(0), point(1), mode == "W" ? WindowMode::Window : WindowMode::Crossing);
    } else if (mode == "L") {
        AcDbObjectId last = sel.last();
        if (!last.isNull())
            ids.push_back(last);
    } else if (mode == "P") {
        // Entities of the previous set may have been erased since it was made.
        for (AcDbObjectId id : sel.previous().ids())
            if (!id.isErased())
                ids.push_back(id);
    } else if (mode == "I") {
        ids = sel.livePickfirst();
    } else if (mode.empty() && !request.points.empty()) {
        // A single point without a mode acts like a pick: at most one entity, within the aperture
        // around that point.
        AcDbObjectId hit = sel.pick(point(0), sel.aperture());
        if (!hit.isNull())
            ids.push_back(hit);
    } else if (mode.empty()) {
        SelectionSet chosen;
        int rc = m_editor.prompts().selectObjects(chosen);
        // The cancel is noted and not thrown on the spot, because the filter still has to be
        // released.
        cancelled = rc == RTCAN;
        ids = chosen.ids();
    }
    SelectionSet set;
    for (AcDbObjectId id : ids) {
        // For the other modes the filter is applied here, one entity at a time. An entity that
        // cannot be opened cannot be tested and is left out.
        if (filter && mode != "X") {
            AcDbObjectPointer<AcDbEntity> entity(id, AcDb::kForRead);
            if (!entity || !sel.passes(*entity.object(), filter))
                continue;
        }
        set.add(id);
    }
    acutRelRb(filter);
    // Thrown only now that the filter is released; an exception above that call would leak the
    // chain.
    if (cancelled)
        throw lisp::LispError("Function cancelled", lisp::ErrorKind::Cancel);
    // An empty result is nil in LISP and not a set of length zero, so it is not registered at all.
    if (set.empty())
        return std::nullopt;
    // keep takes over the set and fills in the name. From here on LISP knows the set by that name
    // alone.
    ads_name name;
    sel.keep(std::move(set), name);
    return pairOf(name);
}

// Nullopt means that the name stands for no set, which is different from a set of length 0.
std::optional<std::int64_t> LispBridge::ssLength(lisp::NamePair set) {
    ads_name name = {static_cast<long>(set.first), static_cast<long>(set.second)};
    SelectionSet* s = m_editor.selection().find(name);
    if (!s)
        return std::nullopt;
    return static_cast<std::int64_t>(s->size());
}

std::optional<lisp::NamePair> LispBridge::ssName(lisp::NamePair set, std::int64_t index) {
    ads_name name = {static_cast<long>(set.first), static_cast<long>(set.second)};
    SelectionSet* s = m_editor.selection().find(name);
    // The sign has to be tested before the cast, since -1 would turn into a huge unsigned number.
    // For a set of 3 the valid indexes are 0 to 2.
    if (!s || index < 0 || static_cast<std::size_t>(index) >= s->size())
        return std::nullopt;
    return entityName(s->ids()[static_cast<std::size_t>(index)]);
}

void LispBridge::ssFree(lisp::NamePair set) {
    ads_name name = {static_cast<long>(set.first), static_cast<long>(set.second)};
    m_editor.selection().free(name);
}

lisp::HostStatus LispBridge::arxLoad(std::string_view name) {
    return m_editor.linker().load(name) == LoadStatus::Ok ? lisp::HostStatus::Ok
                                                          : lisp::HostStatus::Failed;
}

lisp::HostStatus LispBridge::arxUnload(std::string_view name) {
    return m_editor.linker().unload(name) == UnloadStatus::Ok ? lisp::HostStatus::Ok
                                                              : lisp::HostStatus::Failed;
}

std::optional<std::string> LispBridge::findFile(std::string_view name) {
    auto found = m_editor.fileSearch().find(name);
    if (!found)
        return std::nullopt;
    return found->string();
}

std::optional<std::string> LispBridge::findCodeFile(std::string_view name) {
    FileSearch::CodeLookup lookup = m_editor.fileSearch().findCode(name);
    // The refusal and the path are tested separately: the user is told about a refused file even
    // when the lookup also came back with a path to use.
    if (lookup.refused)
        m_editor.write(refusedCodeMessage(*lookup.refused));
    if (!lookup.path)
        return std::nullopt;
    return lookup.path->string();
}

lisp::StringInput LispBridge::getString(std::string_view prompt, lisp::Blanks blanks) {
    std::string text;
    int rc = m_editor.prompts().getString(
        blanks == lisp::Blanks::Allowed ? StringBlanks::Allowed : StringBlanks::End, prompt, text);
    // The text goes back along with the status whatever that is; it is an answer when the status
    // is Normal.
    return {inputStatus(rc), text};
}

lisp::PointInput LispBridge::getPoint(const std::optional<lisp::Point>& base,
                                      std::string_view prompt) {
    AcGePoint3d b, result;
    if (base)
        b = AcGePoint3d((*base)[0], (*base)[1], (*base)[2]);
    // A null pointer tells the prompt that there is no base point. `b` is a local, so the pointer
    // is good for the length of this call.
    int rc = m_editor.prompts().getPoint(base ? &b : nullptr, prompt, result);
    return {inputStatus(rc), {result.x, result.y, result.z}};
}

// The counter covers the time in which the reactors are being told, the interpreter's own state
// the evaluation itself.
bool LispBridge::isEvaluating() const {
    return m_announced > 0 || m_interpreter->isEvaluating();
}

void LispBridge::lispWillStart(const std::string& firstLine) {
    // Counted up before the reactors are called, so that one of them asking isEvaluating from
    // inside the notification gets true. lispEnded mirrors this and counts down after its
    // notifications.
    ++m_announced;
    m_editor.reactors().forEachReactor(
        [&](AcEditorReactor* r) { r->lispWillStart(firstLine.c_str()); });
}

void LispBridge::lispEnded() {
    m_editor.reactors().forEachReactor([](AcEditorReactor* r) { r->lispEnded(); });
    // Keeps an end without a matching start from taking the counter below zero, which would hide
    // the next evaluation.
    if (m_announced > 0)
        --m_announced;
}

void LispBridge::lispCancelled() {
    m_editor.reactors().forEachReactor([](AcEditorReactor* r) { r->lispCancelled(); });
}

// Registers the LISP functions that need the editor or its geometry. The two numbers after each
// name are the least and the most arguments, which is why the bodies read the required ones
// without checking the size.
void LispBridge::defineHostFunctions() {
    lisp::Interpreter& in = *m_interpreter;
    // The functions outlive this call, but a capture of this reference refers to the Editor
    // itself, not to the local name. The Editor therefore has to live as long as the interpreter
    // can call them.
    Editor& editor = m_editor;
    using lisp::Arguments;
    using lisp::Value;

    in.defineSubr("RTOS", 1, 3, [&editor](lisp::Interpreter&, Arguments a) {
        double v = lisp::requireNumber(a[0]);
        int mode = a.size() > 1 ? lisp::requireInteger(a[1]) : -1;
        int prec = a.size() > 2 ? lisp::requireInteger(a[2]) : -1;
        // An omitted mode or precision and an explicit -1 mean the same: take LUNITS or LUPREC,
        // with 2 and 4 as the fallbacks. (rtos 2.5) and (rtos 2.5 -1 -1) thus give the same text.
        if (mode == -1)
            mode = static_cast<int>(editor.sysvars().getInt("LUNITS", 2));
        if (prec == -1)
            prec = static_cast<int>(editor.sysvars().getInt("LUPREC", 4));
        // A mode or precision that the conversion does not accept gives nil, not an error.
        auto text = realToString(v, mode, prec);
        return text ? Value::string(*text) : Value();
    });
    in.defineSubr("ANGTOS", 1, 3, [&editor](lisp::Interpreter&, Arguments a) {
        double v = lisp::requireNumber(a[0]);
        int mode = a.size() > 1 ? lisp::requireInteger(a[1]) : -1;
        int prec = a.size() > 2 ? lisp::requireInteger(a[2]) : -1;
        // The same convention as in RTOS, here with AUNITS and AUPREC and 0 as the fallback of
        // both.
        if (mode == -1)
            mode = static_cast<int>(editor.sysvars().getInt("AUNITS", 0));
        if (prec == -1)
            prec = static_cast<int>(editor.sysvars().getInt("AUPREC", 0));
        auto text = angleToString(v, mode, prec);
        return text ? Value::string(*text) : Value();
    });
    in.defineSubr("DISTOF", 1, 2, [](lisp::Interpreter&, Arguments a) {
        // Text that is not a distance answers nil, so a LISP program can test user input without
        // trapping an error.
        auto v = parseDistance(lisp::requireString(a[0]));
        return v ? Value::real(*v) : Value();
    });
    in.defineSubr("ANGTOF", 1, 2, [&editor](lisp::Interpreter&, Arguments a) {
        int mode = a.size() > 1 ? lisp::requireInteger(a[1])
                                : static_cast<int>(editor.sysvars().getInt("AUNITS", 0));
        auto v = parseAngle(lisp::requireString(a[0]), mode);
        return v ? Value::real(*v) : Value();
    });
    in.defineSubr("WCMATCH", 2, 2, [](lisp::Interpreter&, Arguments a) {
        return Value::boolean(wcMatch(lisp::requireString(a[0]), lisp::requireString(a[1])));
    });
    // (grread [track [allkeys [curtype]]]): (5 point) a move, (3 point) a
    // click, (2 code) a key; the other arguments change nothing here.
    in.defineSubr("GRREAD", 0, 3, [](lisp::Interpreter&, Arguments a) {
        int type = 0;
        resbuf result{};
        int rc = ads_grread(!a.empty() && !a[0].isNil() ? 1 : 0, &type, &result);
        throwIfCancelled(rc);
        // A status other than RTNORM leaves nothing reliable in `result`, so nil is answered.
        if (rc != RTNORM)
            return Value();
        // The second element depends on what was read: a click comes back as (3 (1.0 2.0 0.0)), a
        // key as (2 65).
        Value what = result.restype == RT3DPOINT
                         ? lisp::pointValue({result.resval.rpoint[0], result.resval.rpoint[1],
                                             result.resval.rpoint[2]})
                         : Value::integer(result.resval.rint);
        return lisp::makeList({Value::integer(type), what});
    });
    // (osnap point modes): the snap point of the modes ("end", "_mid,cen")
    // within the target box around the point, or nil.
    in.defineSubr("OSNAP", 2, 2, [](lisp::Interpreter&, Arguments a) {
        lisp::Point p = lisp::requirePoint(a[0]);
        ads_point at = {p[0], p[1], p[2]}, snapped = {0, 0, 0};
        if (ads_osnap(at, lisp::requireString(a[1]).c_str(), snapped) != RTNORM)
            return Value();
        return lisp::pointValue({snapped[0], snapped[1], snapped[2]});
    });
    // (grdraw from to color [highlight]).
    in.defineSubr("GRDRAW", 3, 4, [](lisp::Interpreter&, Arguments a) {
        lisp::Point from = lisp::requirePoint(a[0]), to = lisp::requirePoint(a[1]);
        ads_point f = {from[0], from[1], from[2]}, t = {to[0], to[1], to[2]};
        int highlight = a.size() > 3 ? lisp::requireInteger(a[3]) : 0;
        (void)ads_grdraw(f, t, lisp::requireInteger(a[2]), highlight);
        return Value();
    });
    // (redraw): the drawing again without the vectors of grdraw.
    in.defineSubr("REDRAW", 0, 0, [](lisp::Interpreter&, Arguments) {
        (void)ads_redraw(nullptr, 0);
        return Value();
    });
    in.defineSubr("INITGET", 0, 2, [&editor](lisp::Interpreter&, Arguments a) {
        // Both arguments are optional and the flags are recognised by their type: (initget 1 "Yes
        // No") sets both, (initget "Yes No") leaves the flags at 0, and (initget) hands over 0 and
        // no keywords.
        int flags = 0;
        std::string keywords;
        std::size_t i = 0;
        if (i < a.size() && a[i].kind() == lisp::Kind::Integer)
            flags = lisp::requireInteger(a[i++]);
        if (i < a.size())
            keywords = lisp::requireString(a[i]);
        editor.prompts().initget(flags, keywords);
        return Value();
    });
    in.defineSubr("GETKWORD", 0, 1, [&editor](lisp::Interpreter&, Arguments a) {
        std::string result;
        int rc = editor.prompts().getKword(optionalPrompt(a, 0), result);
        throwIfCancelled(rc);
        return rc == RTNORM ? Value::string(result) : Value();
    });
    // Makes the body for GETINT and GETREAL. `integer` is captured by value because the parameter
    // is gone by the time LISP calls the function.
    auto number = [&editor](bool integer) {
        return [&editor, integer](lisp::Interpreter&, Arguments a) {
            std::string prompt = optionalPrompt(a, 0);
            int rc;
            Value result;
            if (integer) {
                int v = 0;
                rc = editor.prompts().getInt(prompt, v);
                result = Value::integer(v);
            } else {
                double v = 0;
                rc = editor.prompts().getReal(prompt, v);
                result = Value::real(v);
            }
            throwIfCancelled(rc);
            // A keyword set up by INITGET may be typed in place of a number. It is then kept as
            // the last input of the prompts, and the value in `result` must not be returned.
            if (rc == RTKWORD)
                return Value::string(editor.prompts().lastInput());
            return rc == RTNORM ? result : Value();
        };
    };
    in.defineSubr("GETINT", 0, 1, number(true));
    in.defineSubr("GETREAL", 0, 1, number(false));
    enum class Measure { Dist, Angle, Orient, Corner };
    // Makes the body of the four requests that take an optional base point before the prompt. They
    // share the argument handling and the treatment of keywords and cancels, and differ in the
    // prompt they call.
    auto measure = [&editor](Measure kind) {
        return [&editor, kind](lisp::Interpreter&, Arguments a) {
            std::size_t next = 0;
            // The base has to be read before the prompt, as it decides which argument the prompt
            // is.
            std::optional<AcGePoint3d> base = optionalBase(a, next);
            std::string prompt = optionalPrompt(a, next);
            const AcGePoint3d* b = base ? &*base : nullptr;
            double v = 0;
            int rc = RTERROR;
            AcGePoint3d corner;
            switch (kind) {
            case Measure::Dist:
                rc = editor.prompts().getDist(b, prompt, v);
                break;
            case Measure::Angle:
                rc = editor.prompts().getAngle(b, prompt, v);
                break;
            case Measure::Orient:
                rc = editor.prompts().getOrient(b, prompt, v);
                break;
            case Measure::Corner:
                // The least number of arguments cannot ensure this: (getcorner "Corner: ") has one
                // argument, but it is the prompt and not the base point.
                if (!b)
                    throw lisp::LispError("too few arguments");
                rc = editor.prompts().getCorner(*b, prompt, corner);
                break;
            }
            throwIfCancelled(rc);
            if (rc == RTKWORD)
                return Value::string(editor.prompts().lastInput());
            if (rc != RTNORM)
                return Value();
            // GETCORNER answers a point; the other three fill `v` and answer a real.
            if (kind == Measure::Corner)
                return lisp::pointValue({corner.x, corner.y, corner.z});
            return Value::real(v);
        };
    };
    in.defineSubr("GETDIST", 0, 2, measure(Measure::Dist));
    in.defineSubr("GETANGLE", 0, 2, measure(Measure::Angle));
    in.defineSubr("GETORIENT", 0, 2, measure(Measure::Orient));
    in.defineSubr("GETCORNER", 1, 2, measure(Measure::Corner));
    in.defineSubr("ENTSEL", 0, 1, [&editor](lisp::Interpreter&, Arguments a) {
        AcDbObjectId id;
        AcGePoint3d p;
        int rc = editor.prompts().entSel(optionalPrompt(a, 0), id, p);
        throwIfCancelled(rc);
        if (rc == RTKWORD)
            return Value::string(editor.prompts().lastInput());
        // nil covers a pick that found nothing as well as an entity without a name. Otherwise the
        // answer is the entity name with the point it was picked at, which tells a caller what
        // part of the entity was meant.
        auto name = rc == RTNORM ? entityName(id) : std::nullopt;
        if (!name)
            return Value();
        return lisp::makeList({Value::entityName(*name), lisp::pointValue({p.x, p.y, p.z})});
    });
    in.defineSubr("ALERT", 1, 1, [](lisp::Interpreter&, Arguments a) {
        ui::alert(lisp::requireString(a[0]));
        return Value();
    });
    in.defineSubr("PROMPT", 1, 1, [&editor](lisp::Interpreter&, Arguments a) {
        editor.write(lisp::requireString(a[0]));
        return Value();
    });
    in.defineSubr("DISTANCE", 2, 2, [](lisp::Interpreter&, Arguments a) {
        lisp::Point p = lisp::requirePoint(a[0]), q = lisp::requirePoint(a[1]);
        // The distance is measured in space, not in plan: from (0 0 0) to (3 4 12) it is 13.
        return Value::real(std::hypot(q[0] - p[0], q[1] - p[1], q[2] - p[2]));
    });
    in.defineSubr("ANGLE", 2, 2, [](lisp::Interpreter&, Arguments a) {
        lisp::Point p = lisp::requirePoint(a[0]), q = lisp::requirePoint(a[1]);
        // Heights are ignored, so this is the direction in the XY plane. atan2 gives negative
        // angles for points below the first one, minus a quarter turn for straight down, and
        // normalizeAngle is applied to that.
        return Value::real(normalizeAngle(std::atan2(q[1] - p[1], q[0] - p[0])));
    });
    in.defineSubr("POLAR", 3, 3, [](lisp::Interpreter&, Arguments a) {
        lisp::Point p = lisp::requirePoint(a[0]);
        double angle = lisp::requireNumber(a[1]), d = lisp::requireNumber(a[2]);
        // The step is taken in the XY plane and the height of the start is kept: from (1 2 5) at
        // angle 0 over 3 the result is (4 2 5).
        return lisp::pointValue({p[0] + d * std::cos(angle), p[1] + d * std::sin(angle), p[2]});
    });
}

} // namespace cad::ed
