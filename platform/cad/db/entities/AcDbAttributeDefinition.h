// An attribute definition: a text in a block definition that asks for a
// value when the block is inserted. Its string is the default value.
#pragma once

#include "platform/cad/db/entities/AcDbText.h"

class AcDbAttributeDefinition : public AcDbText {
    ACRX_DECLARE_MEMBERS(AcDbAttributeDefinition);

public:
    AcDbAttributeDefinition();
    AcDbAttributeDefinition(const AcGePoint3d& position, const char* text, const char* tag,
                            const char* prompt, AcDbObjectId style = AcDbObjectId::kNull);
    ~AcDbAttributeDefinition() override;

    /// New copies (release with acutDelString).
    char* tag() const;
    char* prompt() const;
    const char* tagConst() const;
    const char* promptConst() const;
    /// Tags hold no blanks; eInvalidInput for an empty or blank-holding tag.
    Acad::ErrorStatus setTag(const char* tag);
    Acad::ErrorStatus setPrompt(const char* prompt);

    Adesk::Boolean isInvisible() const;
    Acad::ErrorStatus setInvisible(Adesk::Boolean value);
    Adesk::Boolean isConstant() const;
    Acad::ErrorStatus setConstant(Adesk::Boolean value);
    Adesk::Boolean isVerifiable() const;
    Acad::ErrorStatus setVerifiable(Adesk::Boolean value);
    Adesk::Boolean isPreset() const;
    Acad::ErrorStatus setPreset(Adesk::Boolean value);
    Adesk::UInt16 fieldLength() const;
    Acad::ErrorStatus setFieldLength(Adesk::UInt16 length);

    Acad::ErrorStatus dwgInFields(AcDbDwgFiler* filer) override;
    Acad::ErrorStatus dwgOutFields(AcDbDwgFiler* filer) const override;
    Acad::ErrorStatus dxfInFields(AcDbDxfFiler* filer) override;
    Acad::ErrorStatus dxfOutFields(AcDbDxfFiler* filer) const override;

private:
    Acad::ErrorStatus setFlag(Adesk::UInt8 bit, Adesk::Boolean value);

    std::string m_tag;
    std::string m_prompt;
    /// 1 invisible, 2 constant, 4 verify, 8 preset.
    Adesk::UInt8 m_flags = 0;
    Adesk::UInt16 m_fieldLength = 0;
};
