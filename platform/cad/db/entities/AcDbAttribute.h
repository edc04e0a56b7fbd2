// An attribute: the value of an attribute definition carried by one block
// reference, which owns it.
#pragma once

#include "platform/cad/db/entities/AcDbText.h"

class AcDbAttributeDefinition;

class AcDbAttribute : public AcDbText {
    ACRX_DECLARE_MEMBERS(AcDbAttribute);

public:
    AcDbAttribute();
    AcDbAttribute(const AcGePoint3d& position, const char* text, const char* tag,
                  AcDbObjectId style = AcDbObjectId::kNull);
    ~AcDbAttribute() override;

    /// A new copy (release with acutDelString).
    char* tag() const;
    const char* tagConst() const;
    /// eInvalidInput for an empty or blank-holding tag.
    Acad::ErrorStatus setTag(const char* tag);

    Adesk::Boolean isInvisible() const;
    Acad::ErrorStatus setInvisible(Adesk::Boolean value);
    Adesk::Boolean isConstant() const;
    Adesk::Boolean isVerifiable() const;
    Adesk::Boolean isPreset() const;
    Adesk::UInt16 fieldLength() const;
    Acad::ErrorStatus setFieldLength(Adesk::UInt16 length);

    /// Takes tag, flags, text properties and the default string of a
    /// definition, placed by the block transform of the reference.
    Acad::ErrorStatus setAttributeFromBlock(const AcDbAttributeDefinition* definition,
                                            const AcGeMatrix3d& blockTransform);

    Acad::ErrorStatus dwgInFields(AcDbDwgFiler* filer) override;
    Acad::ErrorStatus dwgOutFields(AcDbDwgFiler* filer) const override;
    Acad::ErrorStatus dxfInFields(AcDbDxfFiler* filer) override;
    Acad::ErrorStatus dxfOutFields(AcDbDxfFiler* filer) const override;

private:
    std::string m_tag;
    Adesk::UInt8 m_flags = 0;
    Adesk::UInt16 m_fieldLength = 0;
};
