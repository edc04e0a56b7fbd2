// The install points of the undo and clone engines, and the clone observers.
#include "platform/cad/db/CloneEngine.h"
#include "platform/cad/db/UndoRecorder.h"

#include <algorithm>
#include <vector>

namespace cad {

namespace {

// The slot is handed out by reference, so the setter and the getter work on the same variable. It
// holds null until something is installed.
UndoRecorderFactory& factorySlot() {
    static UndoRecorderFactory s_factory = nullptr;
    return s_factory;
}

CloneEngine*& engineSlot() {
    static CloneEngine* s_engine = nullptr;
    return s_engine;
}

// Built on the first call, so a registration made while another file's statics are initialized
// still finds a constructed list. The list holds plain pointers and deletes no observer.
std::vector<CloneObserver*>& observers() {
    static std::vector<CloneObserver*> s_observers;
    return s_observers;
}

/// Calls fn on each observer still registered; observers may remove
/// themselves meanwhile.
template <typename Fn>
void forObservers(Fn fn) {
    // Iterating over a copy keeps the loop valid when a callback changes the list. An observer
    // added during a round is first called in the next one.
    const std::vector<CloneObserver*> snapshot = observers();
    for (CloneObserver* o : snapshot) {
        // Fetched again for each observer: with A and B registered, if A removes B from its
        // callback, B is skipped and its pointer is not used.
        const auto& live = observers();
        if (std::find(live.begin(), live.end(), o) != live.end())
            fn(o);
    }
}

} // namespace

void setUndoRecorderFactory(UndoRecorderFactory factory) {
    factorySlot() = factory;
}
UndoRecorderFactory undoRecorderFactory() {
    return factorySlot();
}

// Replaces whatever was installed before without deleting it; null uninstalls.
void setCloneEngine(CloneEngine* engine) {
    engineSlot() = engine;
}
CloneEngine* cloneEngine() {
    return engineSlot();
}

// Null is ignored, and so is a second registration, which keeps an observer from hearing the same
// event twice. Callbacks run in registration order.
void addCloneObserver(CloneObserver* observer) {
    auto& list = observers();
    if (observer != nullptr && std::find(list.begin(), list.end(), observer) == list.end())
        list.push_back(observer);
}

// Removing an observer that is not in the list changes nothing. The call is allowed from inside a
// callback.
void removeCloneObserver(CloneObserver* observer) {
    auto& list = observers();
    list.erase(std::remove(list.begin(), list.end(), observer), list.end());
}

void notifyBeginDeepClone(AcDbDatabase* pTo, AcDbIdMapping& idMap) {
    forObservers([&](CloneObserver* o) { o->beginDeepClone(pTo, idMap); });
}

// Has its own loop because forObservers cannot stop early. The first observer that leaves a status
// other than eOk in pRetStat ends the round, and those after it are not called. The status is
// tested only after a call, so a failure already present on entry still lets one observer run.
// With a null pRetStat nobody can stop the round.
void notifyBeginDeepCloneXlation(AcDbIdMapping& idMap, Acad::ErrorStatus* pRetStat) {
    const std::vector<CloneObserver*> snapshot = observers();
    for (CloneObserver* o : snapshot) {
        const auto& live = observers();
        if (std::find(live.begin(), live.end(), o) == live.end())
            continue;
        o->beginDeepCloneXlation(idMap, pRetStat);
        if (pRetStat != nullptr && *pRetStat != Acad::eOk)
            return;
    }
}

void notifyAbortDeepClone(AcDbIdMapping& idMap) {
    forObservers([&](CloneObserver* o) { o->abortDeepClone(idMap); });
}

void notifyEndDeepClone(AcDbIdMapping& idMap) {
    forObservers([&](CloneObserver* o) { o->endDeepClone(idMap); });
}

void notifyBeginWblock(AcDbDatabase* pTo, AcDbDatabase* pFrom) {
    forObservers([&](CloneObserver* o) { o->beginWblock(pTo, pFrom); });
}

void notifyEndWblock(AcDbDatabase* pTo) {
    forObservers([&](CloneObserver* o) { o->endWblock(pTo); });
}

void notifyBeginInsert(AcDbDatabase* pTo, const char* pBlockName, AcDbDatabase* pFrom) {
    forObservers([&](CloneObserver* o) { o->beginInsert(pTo, pBlockName, pFrom); });
}

void notifyBeginInsert(AcDbDatabase* pTo, const AcGeMatrix3d& xform, AcDbDatabase* pFrom) {
    forObservers([&](CloneObserver* o) { o->beginInsert(pTo, xform, pFrom); });
}

void notifyEndInsert(AcDbDatabase* pTo) {
    forObservers([&](CloneObserver* o) { o->endInsert(pTo); });
}

void notifyAbortInsert(AcDbDatabase* pTo) {
    forObservers([&](CloneObserver* o) { o->abortInsert(pTo); });
}

} // namespace cad
