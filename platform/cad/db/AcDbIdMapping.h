// The id map of a deep or wblock clone: for each source object its clone,
// whether it was cloned (or only mapped to an existing object), whether it
// was asked for (primary) or came along as owned data, and whether its
// owner reference was translated; plus the clone context and the two
// databases. The editor's deep-clone notifications read it.
#pragma once

#include "platform/cad/db/AcDbConstants.h"
#include "platform/cad/db/AcDbObjectId.h"
#include "platform/cad/db/ErrorStatus.h"
#include "platform/cad/rx/AcRxObject.h"

#include <unordered_map>
#include <vector>

class AcDbDatabase;

class AcDbIdPair {
public:
    AcDbIdPair() = default;
    AcDbIdPair(AcDbObjectId key, AcDbObjectId value, Adesk::Boolean isCloned,
               Adesk::Boolean isPrimary = false, Adesk::Boolean isOwnerXlated = true)
        : m_key(key), m_value(value), m_isCloned(isCloned), m_isPrimary(isPrimary),
          m_isOwnerXlated(isOwnerXlated) {}

    /// The source object.
    AcDbObjectId key() const { return m_key; }
    /// Its clone (or the object it maps to).
    AcDbObjectId value() const { return m_value; }
    Adesk::Boolean isCloned() const { return m_isCloned; }
    Adesk::Boolean isPrimary() const { return m_isPrimary; }
    Adesk::Boolean isOwnerXlated() const { return m_isOwnerXlated; }
    void setKey(AcDbObjectId key) { m_key = key; }
    void setValue(AcDbObjectId value) { m_value = value; }
    void setIsCloned(Adesk::Boolean isCloned) { m_isCloned = isCloned; }
    void setIsPrimary(Adesk::Boolean isPrimary) { m_isPrimary = isPrimary; }
    void setIsOwnerXlated(Adesk::Boolean isOwnerXlated) { m_isOwnerXlated = isOwnerXlated; }

private:
    AcDbObjectId m_key;
    AcDbObjectId m_value;
    bool m_isCloned = false;
    bool m_isPrimary = false;
    bool m_isOwnerXlated = true;
};

class AcDbIdMapping : public AcRxObject {
    ACRX_DECLARE_MEMBERS(AcDbIdMapping);

public:
    AcDbIdMapping();
    ~AcDbIdMapping() override;

    /// Adds the pair, or replaces the pair with the same key (its place in
    /// the iteration order stays). eNullObjectId for a null key.
    Acad::ErrorStatus assign(const AcDbIdPair& pair);
    /// Looks up pair.key() and fills the rest of pair; false when absent.
    bool compute(AcDbIdPair& pair) const;
    /// Replaces an existing pair with the same key; false when absent.
    bool change(const AcDbIdPair& pair);
    /// Removes the pair of that key; false when absent.
    bool del(AcDbObjectId key);
    int numPairs() const { return static_cast<int>(m_pairs.size()); }

    Acad::ErrorStatus destDb(AcDbDatabase*& db) const;
    Acad::ErrorStatus setDestDb(AcDbDatabase* db);
    Acad::ErrorStatus origDb(AcDbDatabase*& db) const;
    Acad::ErrorStatus setOrigDb(AcDbDatabase* db);
    AcDb::DeepCloneType deepCloneContext() const { return m_context; }
    void setDeepCloneContext(AcDb::DeepCloneType context) { m_context = context; }
    AcDb::DuplicateRecordCloning duplicateRecordCloning() const { return m_drc; }
    void setDuplicateRecordCloning(AcDb::DuplicateRecordCloning drc) { m_drc = drc; }

private:
    friend class AcDbIdMappingIter;
    std::vector<AcDbIdPair> m_pairs;
    std::unordered_map<AcDbObjectId, std::size_t> m_index;
    AcDbDatabase* m_dest = nullptr;
    AcDbDatabase* m_orig = nullptr;
    AcDb::DeepCloneType m_context = AcDb::kDcCopy;
    AcDb::DuplicateRecordCloning m_drc = AcDb::kDrcIgnore;
};

/// Walks the pairs in the order they were first assigned. Pairs assigned
/// while iterating are visited too; deleting pairs while iterating is a
/// programming error.
class AcDbIdMappingIter : public AcRxObject {
    ACRX_DECLARE_MEMBERS(AcDbIdMappingIter);

public:
    explicit AcDbIdMappingIter(const AcDbIdMapping& map);
    Acad::ErrorStatus iterateOn(const AcDbIdMapping& map);
    void start() { m_pos = 0; }
    Adesk::Boolean getMap(AcDbIdPair& pair);
    Adesk::Boolean next();
    Adesk::Boolean done();

private:
    const AcDbIdMapping* m_map;
    std::size_t m_pos = 0;
};
