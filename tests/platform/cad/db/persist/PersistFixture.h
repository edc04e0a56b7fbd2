// Shared pieces of the undo, clone and transaction tests: a custom object
// class declared here (filed through every filer, with references of each
// kind and a fault that can be switched on), a recording database reactor,
// and small drawing helpers.
#pragma once

#include "platform/cad/db/AcDbObject.h"
#include "platform/cad/db/AcDbReactors.h"
#include "platform/cad/ge/AcGePoint3d.h"

#include <string>
#include <vector>

class AcDbDatabase;

/// A plug-in's kind of object: a number, a label, a hard pointer and a soft
/// pointer.
class PersistNote : public AcDbObject {
    ACRX_DECLARE_MEMBERS(PersistNote);

public:
    PersistNote() = default;
    explicit PersistNote(int value, std::string label = {})
        : m_value(value), m_label(std::move(label)) {}

    int value() const;
    Acad::ErrorStatus setValue(int value);
    std::string label() const;
    AcDbObjectId target() const;
    Acad::ErrorStatus setTarget(AcDbObjectId id);
    AcDbObjectId other() const;
    Acad::ErrorStatus setOther(AcDbObjectId id);

    Acad::ErrorStatus dwgInFields(AcDbDwgFiler* filer) override;
    Acad::ErrorStatus dwgOutFields(AcDbDwgFiler* filer) const override;

    /// The next dwgInFields through a filer of that type fails (once) with
    /// eFilerError after reading half of the fields.
    static void failNextRead(AcDb::FilerType type);
    static void clearFault();

private:
    int m_value = 0;
    std::string m_label;
    AcDbObjectId m_target;
    AcDbObjectId m_other;
};

/// Records database notifications as "appended 2A", "modified 2A",
/// "erased 2A 0", "unappended 2A", "reappended 2A" (handles in hex).
class EventLog : public AcDbDatabaseReactor {
public:
    explicit EventLog(AcDbDatabase* db);
    ~EventLog() override;
    EventLog(const EventLog&) = delete;
    EventLog& operator=(const EventLog&) = delete;

    void objectAppended(const AcDbDatabase*, const AcDbObject* obj) override;
    void objectUnAppended(const AcDbDatabase*, const AcDbObject* obj) override;
    void objectReAppended(const AcDbDatabase*, const AcDbObject* obj) override;
    void objectModified(const AcDbDatabase*, const AcDbObject* obj) override;
    void objectErased(const AcDbDatabase*, const AcDbObject* obj, Adesk::Boolean erased) override;

    std::vector<std::string> events;
    /// The events naming that object, in order.
    std::vector<std::string> of(AcDbObjectId id) const;

private:
    void add(const char* what, const AcDbObject* obj, const char* suffix = "");
    AcDbDatabase* m_db;
};

std::string handleText(AcDbObjectId id);

/// Adds a new PersistNote to the named-objects dictionary under key; its id.
AcDbObjectId addNote(AcDbDatabase* db, const char* key, int value, const char* label = "");
/// Appends a line to a block (model space by default); its id.
AcDbObjectId addLine(AcDbDatabase* db, const AcGePoint3d& from, const AcGePoint3d& to,
                     AcDbObjectId blockId = AcDbObjectId());
/// The value of a note (opened erased too); -1 when it cannot be opened.
int noteValue(AcDbObjectId id);
/// Sets a note's value through a write open.
void setNoteValue(AcDbObjectId id, int value);
/// The entities of a block that are not erased.
std::vector<AcDbObjectId> liveEntities(AcDbObjectId blockId);
/// The start point of a line; (nan...) when it cannot be opened.
AcGePoint3d lineStart(AcDbObjectId id);
/// Erases (or unerases) an object through a write open.
Acad::ErrorStatus setErased(AcDbObjectId id, bool erased);
