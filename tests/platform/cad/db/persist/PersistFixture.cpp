// The custom object, the recording reactor and helpers of the persistence
// tests.
#include "tests/platform/cad/db/persist/PersistFixture.h"

#include "platform/cad/db/AcDbBlockTable.h"
#include "platform/cad/db/AcDbDatabase.h"
#include "platform/cad/db/AcDbDictionary.h"
#include "platform/cad/db/AcDbDwgFiler.h"
#include "platform/cad/db/AcDbOpenObject.h"
#include "platform/cad/db/entities/AcDbLine.h"

#include <cmath>
#include <cstdio>
#include <optional>

// Ties PersistNote to its parent AcDbObject and to the DXF name PERSISTNOTE for the ObjectARX
// runtime class system.
ACRX_DXF_DEFINE_MEMBERS(PersistNote, AcDbObject, 0, PERSISTNOTE, "PersistTests")

namespace {
// Filer type whose next PersistNote read must fail; empty means no fault. It is shared by all
// notes, so an armed fault that no read consumes stays until clearFault.
std::optional<AcDb::FilerType> g_faultType;
} // namespace

int PersistNote::value() const {
    assertReadEnabled();
    return m_value;
}
Acad::ErrorStatus PersistNote::setValue(int value) {
    // The value is stored only when the object is open for write; otherwise it stays unchanged and
    // the caller gets the error.
    Acad::ErrorStatus es = assertWriteEnabled();
    if (es == Acad::eOk)
        m_value = value;
    return es;
}
std::string PersistNote::label() const {
    assertReadEnabled();
    return m_label;
}
AcDbObjectId PersistNote::target() const {
    assertReadEnabled();
    return m_target;
}
Acad::ErrorStatus PersistNote::setTarget(AcDbObjectId id) {
    Acad::ErrorStatus es = assertWriteEnabled();
    if (es == Acad::eOk)
        m_target = id;
    return es;
}
AcDbObjectId PersistNote::other() const {
    assertReadEnabled();
    return m_other;
}
Acad::ErrorStatus PersistNote::setOther(AcDbObjectId id) {
    Acad::ErrorStatus es = assertWriteEnabled();
    if (es == Acad::eOk)
        m_other = id;
    return es;
}

// Arms a single failure, which any note may consume. A second call before that replaces the first
// type.
void PersistNote::failNextRead(AcDb::FilerType type) {
    g_faultType = type;
}
void PersistNote::clearFault() {
    g_faultType.reset();
}

// The base fields go first, then value, label, hard pointer and soft pointer. dwgInFields reads in
// this same order, so change both together.
Acad::ErrorStatus PersistNote::dwgOutFields(AcDbDwgFiler* filer) const {
    Acad::ErrorStatus es = AcDbObject::dwgOutFields(filer);
    if (es != Acad::eOk)
        return es;
    filer->writeInt32(m_value);
    filer->writeString(m_label);
    filer->writeHardPointerId(m_target);
    filer->writeSoftPointerId(m_other);
    // The single writes are not checked one by one; the filer's status reports for them all.
    return filer->filerStatus();
}

Acad::ErrorStatus PersistNote::dwgInFields(AcDbDwgFiler* filer) {
    Acad::ErrorStatus es = AcDbObject::dwgInFields(filer);
    if (es != Acad::eOk)
        return es;
    Adesk::Int32 value = 0;
    filer->readInt32(&value);
    m_value = value;
    // Only a read through the armed filer type trips the fault; reads through other types pass and
    // leave it armed.
    if (g_faultType && *g_faultType == filer->filerType()) {
        // Half-read: the object is changed when the failure comes.
        g_faultType.reset();
        // At this point m_value is already new, the label is a marker, and both ids still hold
        // their old values.
        m_label = "half-read";
        // The error is set on the filer as well as returned, so code that looks only at the
        // filer's status sees it too.
        filer->setFilerStatus(Acad::eFilerError);
        return Acad::eFilerError;
    }
    filer->readString(m_label);
    AcDbHardPointerId target;
    AcDbSoftPointerId other;
    filer->readHardPointerId(&target);
    filer->readSoftPointerId(&other);
    m_target = target;
    m_other = other;
    return filer->filerStatus();
}

std::string handleText(AcDbObjectId id) {
    // A 64-bit handle needs at most 16 hex digits plus the terminator. Handle 42 gives "2A",
    // without leading zeros.
    char text[32];
    std::snprintf(text, sizeof(text), "%llX", static_cast<unsigned long long>(id.handle().value()));
    return text;
}

// The log registers itself as a reactor and unregisters in its destructor through the same
// pointer, so the database must outlive the log.
EventLog::EventLog(AcDbDatabase* db) : m_db(db) {
    m_db->addReactor(this);
}
EventLog::~EventLog() {
    m_db->removeReactor(this);
}

// Builds entries such as "modified 2A" or "erased 2A 1"; of() depends on this spacing.
void EventLog::add(const char* what, const AcDbObject* obj, const char* suffix) {
    events.push_back(std::string(what) + " " + handleText(obj->objectId()) + suffix);
}

void EventLog::objectAppended(const AcDbDatabase*, const AcDbObject* obj) {
    add("appended", obj);
}
void EventLog::objectUnAppended(const AcDbDatabase*, const AcDbObject* obj) {
    add("unappended", obj);
}
void EventLog::objectReAppended(const AcDbDatabase*, const AcDbObject* obj) {
    add("reappended", obj);
}
void EventLog::objectModified(const AcDbDatabase*, const AcDbObject* obj) {
    add("modified", obj);
}
void EventLog::objectErased(const AcDbDatabase*, const AcDbObject* obj, Adesk::Boolean erased) {
    add("erased", obj, erased ? " 1" : " 0");
}

std::vector<std::string> EventLog::of(AcDbObjectId id) const {
    std::vector<std::string> out;
    const std::string h = " " + handleText(id);
    for (const std::string& e : events) {
        const auto pos = e.find(h);
        // The handle must be followed by the end or a space, so " 2A" matches "erased 2A 1" but
        // not "modified 2AF".
        if (pos != std::string::npos && (pos + h.size() == e.size() || e[pos + h.size()] == ' '))
            out.push_back(e);
    }
    return out;
}

AcDbObjectId addNote(AcDbDatabase* db, const char* key, int value, const char* label) {
    AcDbDictionary* nod = nullptr;
    if (db->getNamedObjectsDictionary(nod, AcDb::kForWrite) != Acad::eOk)
        return AcDbObjectId();
    auto* note = new PersistNote(value, label);
    AcDbObjectId id;
    // Once setAt succeeds the database owns the note, so it is closed; after a failure it is still
    // ours to delete.
    if (nod->setAt(key, note, id) == Acad::eOk)
        note->close();
    else
        delete note;
    nod->close();
    return id;
}

AcDbObjectId addLine(AcDbDatabase* db, const AcGePoint3d& from, const AcGePoint3d& to,
                     AcDbObjectId blockId) {
    AcDbBlockTableRecord* block = nullptr;
    // A null blockId selects model space.
    if (acdbOpenObject(block, blockId.isNull() ? db->modelSpaceId() : blockId, AcDb::kForWrite) !=
        Acad::eOk)
        return AcDbObjectId();
    auto* line = new AcDbLine(from, to);
    AcDbObjectId id;
    if (block->appendAcDbEntity(id, line) == Acad::eOk)
        line->close();
    else
        delete line;
    block->close();
    return id;
}

// Opens erased notes too. A result of -1 means the open failed, so avoid -1 as a test value.
int noteValue(AcDbObjectId id) {
    PersistNote* note = nullptr;
    if (acdbOpenObject(note, id, AcDb::kForRead, true) != Acad::eOk)
        return -1;
    const int v = note->value();
    note->close();
    return v;
}

void setNoteValue(AcDbObjectId id, int value) {
    PersistNote* note = nullptr;
    // Unlike noteValue, this does not ask for erased objects, and a failed open is silently
    // ignored.
    if (acdbOpenObject(note, id, AcDb::kForWrite) != Acad::eOk)
        return;
    note->setValue(value);
    note->close();
}

std::vector<AcDbObjectId> liveEntities(AcDbObjectId blockId) {
    std::vector<AcDbObjectId> ids;
    AcDbBlockTableRecord* block = nullptr;
    if (acdbOpenObject(block, blockId, AcDb::kForRead) != Acad::eOk)
        return ids;
    for (AcDbObjectId id : block->entityIds()) {
        if (!id.isErased())
            ids.push_back(id);
    }
    block->close();
    return ids;
}

AcGePoint3d lineStart(AcDbObjectId id) {
    AcDbLine* line = nullptr;
    // NaN never compares equal, even to itself, so a failed open cannot pass for a real
    // coordinate.
    if (acdbOpenObject(line, id, AcDb::kForRead, true) != Acad::eOk)
        return AcGePoint3d(NAN, NAN, NAN);
    const AcGePoint3d p = line->startPoint();
    line->close();
    return p;
}

Acad::ErrorStatus setErased(AcDbObjectId id, bool erased) {
    AcDbObject* obj = nullptr;
    // Erased objects must be openable here, or passing false could not bring one back.
    Acad::ErrorStatus es = acdbOpenAcDbObject(obj, id, AcDb::kForWrite, true);
    if (es != Acad::eOk)
        return es;
    es = obj->erase(erased);
    obj->close();
    return es;
}
