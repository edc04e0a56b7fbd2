// Named groups of entities, kept in the group dictionary ("ACAD_GROUP" of the
// named-objects dictionary) under their names. A group refers to its
// entities (hard pointers) in the order they were added.
#pragma once

#include "platform/cad/db/AcDbObject.h"

#include <string>
#include <vector>

class AcDbEntity;

class AcDbGroup : public AcDbObject {
    ACRX_DECLARE_MEMBERS(AcDbGroup);

public:
    AcDbGroup();
    explicit AcDbGroup(const char* description, bool selectable = true);
    ~AcDbGroup() override;

    /// A new copy of the group's name, its key in the owning dictionary
    /// (release with acutDelString); eNotInDatabase when it has no owner.
    Acad::ErrorStatus getName(char*& name) const;
    /// Renames the group in its owning dictionary (open for write by this
    /// call); eDuplicateKey when the name is taken.
    [[nodiscard]] Acad::ErrorStatus setName(const char* newName);
    const char* description() const;
    Acad::ErrorStatus setDescription(const char* description);
    bool isSelectable() const;
    Acad::ErrorStatus setSelectable(bool selectable);

    /// Adds at the end; an id already in the group is not added again
    /// (eOk). Requires write. eNullObjectId for null.
    [[nodiscard]] Acad::ErrorStatus append(AcDbObjectId id);
    [[nodiscard]] Acad::ErrorStatus append(const AcDbObjectIdArray& ids);
    [[nodiscard]] Acad::ErrorStatus remove(AcDbObjectId id);
    Acad::ErrorStatus clear();
    bool has(const AcDbEntity* pEntity) const;
    bool has(AcDbObjectId id) const;
    /// Entities that are not erased.
    Adesk::UInt32 numEntities() const;
    /// The entities that are not erased, in the order added; returns their
    /// number.
    Adesk::UInt32 allEntityIds(AcDbObjectIdArray& ids) const;

    /// DWG: description, selectable, Int32 count, hard pointers. DXF: 100
    /// AcDbGroup, 300 description, 70 unnamed (0), 71 selectable, 340 ids.
    Acad::ErrorStatus dwgInFields(AcDbDwgFiler* filer) override;
    Acad::ErrorStatus dwgOutFields(AcDbDwgFiler* filer) const override;
    Acad::ErrorStatus dxfInFields(AcDbDxfFiler* filer) override;
    Acad::ErrorStatus dxfOutFields(AcDbDxfFiler* filer) const override;

private:
    std::string m_description;
    std::vector<AcDbObjectId> m_ids;
    bool m_selectable = true;
};
