// Attribute definitions and attributes: tags, flags and their filing.
#include "platform/cad/db/entities/AcDbAttributeDefinition.h"

#include "platform/cad/db/AcDbDwgFiler.h"
#include "platform/cad/db/entities/AcDbAttribute.h"
#include "platform/cad/db/entities/DxfFields.h"
#include "platform/cad/db/persist/FileDwgFiler.h"
#include "platform/cad/ge/AcGeMatrix3d.h"

#include <cstring>

// Implements two text entities that share one tag, flag and field length scheme: the definition,
// which also has a prompt, and the attribute that carries a value. Both keep these fields on top
// of the AcDbText state and differ little in their accessors. Setters return the status of
// assertWriteEnabled before they change anything. Filing runs the base class part first and then
// the own fields, with reader and writer in the same order. setAttributeFromBlock joins the two
// types: it copies a definition into an attribute and then moves the copy by the block transform.
ACRX_DXF_DEFINE_MEMBERS(AcDbAttributeDefinition, AcDbText, 0, ATTDEF, "ObjectDBX Classes")
static const cad::rx::LoadRegistration kRegisterAttdef(&AcDbAttributeDefinition::rxInit);
ACRX_DXF_DEFINE_MEMBERS(AcDbAttribute, AcDbText, 0, ATTRIB, "ObjectDBX Classes")
static const cad::rx::LoadRegistration kRegisterAttrib(&AcDbAttribute::rxInit);

namespace fields = cad::dxf_fields;

namespace {

// These bits are filed unchanged in DWG and in DXF group 70, so giving one a new value changes how
// stored drawings read.
constexpr Adesk::UInt8 kInvisible = 1;
constexpr Adesk::UInt8 kConstant = 2;
constexpr Adesk::UInt8 kVerifiable = 4;
constexpr Adesk::UInt8 kPreset = 8;

// The null and empty tests come first because strchr needs a real string. Only the setTag methods
// call this; constructors and file readers store a tag as it comes.
bool isValidTag(const char* tag) {
    return tag != nullptr && *tag != '\0' && std::strchr(tag, ' ') == nullptr;
}

// The groups attributes and their definitions share after their own subclass
// marker: 70 flags, 73 field length (left out when 0), 74 vertical mode (left
// out when baseline).
void writeAttributeGroups(AcDbDxfFiler* filer, Adesk::UInt8 flags, Adesk::UInt16 fieldLength,
                          AcDb::TextVertMode vertical) {
    // The flags are written even when 0, while the two groups below are left out at their
    // defaults.
    filer->writeItem(AcDb::kDxfInt16, static_cast<Adesk::Int16>(flags));
    if (fieldLength != 0)
        filer->writeItem(static_cast<AcDb::DxfCode>(73), static_cast<Adesk::Int16>(fieldLength));
    // With no group 74 the readers keep their marker of -1 and leave the vertical mode alone.
    if (vertical != AcDb::kTextBase)
        filer->writeItem(static_cast<AcDb::DxfCode>(74), static_cast<Adesk::Int16>(vertical));
}

/// Takes a 2 tag, 70 flags, 73 field length or 74 vertical mode group;
/// false for any other group.
bool readAttributeGroup(AcDbDxfFiler* filer, int code, std::string& tag, Adesk::UInt8& flags,
                        Adesk::UInt16& fieldLength, int& vertical) {
    switch (code) {
    case 2:
        // Clearing first means that a read which delivers nothing leaves an empty tag, not the
        // earlier one.
        tag.clear();
        (void)filer->readString(tag);
        return true;
    case 70:
        // The mask keeps the four known bits: a stored 18 (16 + 2) becomes 2, constant only.
        flags = static_cast<Adesk::UInt8>(cad::dxf_fields::shortOf(filer) & 15);
        return true;
    case 73:
        // Reverses the Int16 cast of the writer: a length of 40000 goes out as -25536 and comes
        // back as 40000.
        fieldLength = static_cast<Adesk::UInt16>(cad::dxf_fields::shortOf(filer));
        return true;
    case 74:
        // Only noted here; the caller applies the mode once the whole subclass has been read.
        vertical = cad::dxf_fields::shortOf(filer);
        return true;
    default:
        // False lets the caller try the code itself, as the definition does for its prompt.
        return false;
    }
}

} // namespace

// --- AcDbAttributeDefinition ------------------------------------------------

AcDbAttributeDefinition::AcDbAttributeDefinition() = default;

// Null tag and prompt become empty strings, since a std::string cannot be built from a null
// pointer.
AcDbAttributeDefinition::AcDbAttributeDefinition(const AcGePoint3d& position, const char* text,
                                                 const char* tag, const char* prompt,
                                                 AcDbObjectId style)
    : AcDbText(position, text, style), m_tag(tag ? tag : ""), m_prompt(prompt ? prompt : "") {}

AcDbAttributeDefinition::~AcDbAttributeDefinition() = default;

char* AcDbAttributeDefinition::tag() const {
    assertReadEnabled();
    return acutNewString(m_tag.c_str());
}

char* AcDbAttributeDefinition::prompt() const {
    assertReadEnabled();
    return acutNewString(m_prompt.c_str());
}

// The pointer leads into m_tag, so it holds only until the tag is next changed or the object is
// destroyed. Use tag() for a copy that outlives both.
const char* AcDbAttributeDefinition::tagConst() const {
    assertReadEnabled();
    return m_tag.c_str();
}

const char* AcDbAttributeDefinition::promptConst() const {
    assertReadEnabled();
    return m_prompt.c_str();
}

Acad::ErrorStatus AcDbAttributeDefinition::setTag(const char* tag) {
    if (Acad::ErrorStatus es = assertWriteEnabled(); es != Acad::eOk)
        return es;
    // Tested before the assignment, so a refused tag leaves the old one in place.
    if (!isValidTag(tag))
        return Acad::eInvalidInput;
    m_tag = tag;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbAttributeDefinition::setPrompt(const char* prompt) {
    if (Acad::ErrorStatus es = assertWriteEnabled(); es != Acad::eOk)
        return es;
    // Unlike a tag, a prompt may hold blanks or be empty; null clears it.
    m_prompt = prompt ? prompt : "";
    return Acad::eOk;
}

Acad::ErrorStatus AcDbAttributeDefinition::setFlag(Adesk::UInt8 bit, Adesk::Boolean value) {
    if (Acad::ErrorStatus es = assertWriteEnabled(); es != Acad::eOk)
        return es;
    // Changes one bit and keeps the others: clearing verify (4) in flags 5 gives 5 & ~4 = 1, still
    // invisible.
    m_flags = value ? (m_flags | bit) : (m_flags & ~bit);
    return Acad::eOk;
}

Adesk::Boolean AcDbAttributeDefinition::isInvisible() const {
    assertReadEnabled();
    return (m_flags & kInvisible) != 0;
}
Acad::ErrorStatus AcDbAttributeDefinition::setInvisible(Adesk::Boolean value) {
    return setFlag(kInvisible, value);
}
Adesk::Boolean AcDbAttributeDefinition::isConstant() const {
    assertReadEnabled();
    return (m_flags & kConstant) != 0;
}
Acad::ErrorStatus AcDbAttributeDefinition::setConstant(Adesk::Boolean value) {
    return setFlag(kConstant, value);
}
Adesk::Boolean AcDbAttributeDefinition::isVerifiable() const {
    assertReadEnabled();
    return (m_flags & kVerifiable) != 0;
}
Acad::ErrorStatus AcDbAttributeDefinition::setVerifiable(Adesk::Boolean value) {
    return setFlag(kVerifiable, value);
}
Adesk::Boolean AcDbAttributeDefinition::isPreset() const {
    assertReadEnabled();
    return (m_flags & kPreset) != 0;
}
Acad::ErrorStatus AcDbAttributeDefinition::setPreset(Adesk::Boolean value) {
    return setFlag(kPreset, value);
}

Adesk::UInt16 AcDbAttributeDefinition::fieldLength() const {
    assertReadEnabled();
    return m_fieldLength;
}

Acad::ErrorStatus AcDbAttributeDefinition::setFieldLength(Adesk::UInt16 length) {
    if (Acad::ErrorStatus es = assertWriteEnabled(); es != Acad::eOk)
        return es;
    m_fieldLength = length;
    return Acad::eOk;
}

// DWG, after AcDbText: tag, prompt (strings), flags (UInt8), field length
// (UInt16).
Acad::ErrorStatus AcDbAttributeDefinition::dwgOutFields(AcDbDwgFiler* filer) const {
    if (Acad::ErrorStatus es = AcDbText::dwgOutFields(filer); es != Acad::eOk)
        return es;
    // The stream carries no field names, so this order and these widths must match dwgInFields
    // exactly.
    filer->writeString(m_tag);
    filer->writeString(m_prompt);
    filer->writeUInt8(m_flags);
    filer->writeUInt16(m_fieldLength);
    return filer->filerStatus();
}

Acad::ErrorStatus AcDbAttributeDefinition::dwgInFields(AcDbDwgFiler* filer) {
    if (Acad::ErrorStatus es = AcDbText::dwgInFields(filer); es != Acad::eOk)
        return es;
    filer->readString(m_tag);
    filer->readString(m_prompt);
    filer->readUInt8(&m_flags);
    filer->readUInt16(&m_fieldLength);
    // The values went straight into the members, so after a failure the object may be partly
    // updated and only this status tells.
    return filer->filerStatus();
}

// DXF: the "AcDbText" subclass, then "AcDbAttributeDefinition" with 3
// prompt, 2 tag, 70 flags, 73 field length, 74 vertical mode.
Acad::ErrorStatus AcDbAttributeDefinition::dxfOutFields(AcDbDxfFiler* filer) const {
    // Starts from AcDbEntity, not AcDbText, and adds the text part through dxfOutTextFields. The
    // vertical mode then goes out as group 74 in this class's own subclass, where 73 is the field
    // length.
    if (Acad::ErrorStatus es = AcDbEntity::dxfOutFields(filer); es != Acad::eOk)
        return es;
    dxfOutTextFields(filer);
    filer->writeItem(AcDb::kDxfSubclass, "AcDbAttributeDefinition");
    filer->writeItem(AcDb::kDxfAttributePrompt, m_prompt.c_str());
    filer->writeItem(AcDb::kDxfAttributeTag, m_tag.c_str());
    writeAttributeGroups(filer, m_flags, m_fieldLength, verticalMode());
    return filer->filerStatus();
}

Acad::ErrorStatus AcDbAttributeDefinition::dxfInFields(AcDbDxfFiler* filer) {
    if (Acad::ErrorStatus es = AcDbEntity::dxfInFields(filer); es != Acad::eOk)
        return es;
    if (Acad::ErrorStatus es = dxfInTextFields(filer); es != Acad::eOk)
        return es;
    // The marker must follow the text subclass directly; without it the read stops with the entity
    // and text parts already taken in.
    if (!filer->atSubclassData("AcDbAttributeDefinition"))
        return Acad::eBadDxfSequence;
    // -1 stands for "no group 74 seen", because 0 is a mode that can be read.
    int vertical = -1;
    // The shared reader is tried first and returns false for code 3, which then reaches the
    // prompt. Codes that neither side knows are passed over.
    Acad::ErrorStatus es = fields::readSubclassGroups(filer, [&](int code) {
        if (!readAttributeGroup(filer, code, m_tag, m_flags, m_fieldLength, vertical) && code == 3)
            m_prompt = fields::textOf(filer);
    });
    // Runs even when es holds an error, so a mode that was read is kept and the status is still
    // returned.
    if (vertical >= 0)
        setVerticalModeFromFile(vertical);
    return es;
}

// --- AcDbAttribute ----------------------------------------------------------

AcDbAttribute::AcDbAttribute() = default;

AcDbAttribute::AcDbAttribute(const AcGePoint3d& position, const char* text, const char* tag,
                             AcDbObjectId style)
    : AcDbText(position, text, style), m_tag(tag ? tag : "") {}

AcDbAttribute::~AcDbAttribute() = default;

char* AcDbAttribute::tag() const {
    assertReadEnabled();
    return acutNewString(m_tag.c_str());
}

const char* AcDbAttribute::tagConst() const {
    assertReadEnabled();
    return m_tag.c_str();
}

Acad::ErrorStatus AcDbAttribute::setTag(const char* tag) {
    if (Acad::ErrorStatus es = assertWriteEnabled(); es != Acad::eOk)
        return es;
    if (!isValidTag(tag))
        return Acad::eInvalidInput;
    m_tag = tag;
    return Acad::eOk;
}

Adesk::Boolean AcDbAttribute::isInvisible() const {
    assertReadEnabled();
    return (m_flags & kInvisible) != 0;
}

// The one flag with a setter of its own on an attribute; the other three come from
// setAttributeFromBlock or from a file.
Acad::ErrorStatus AcDbAttribute::setInvisible(Adesk::Boolean value) {
    if (Acad::ErrorStatus es = assertWriteEnabled(); es != Acad::eOk)
        return es;
    m_flags = value ? (m_flags | kInvisible) : (m_flags & ~kInvisible);
    return Acad::eOk;
}

Adesk::Boolean AcDbAttribute::isConstant() const {
    assertReadEnabled();
    return (m_flags & kConstant) != 0;
}
Adesk::Boolean AcDbAttribute::isVerifiable() const {
    assertReadEnabled();
    return (m_flags & kVerifiable) != 0;
}
Adesk::Boolean AcDbAttribute::isPreset() const {
    assertReadEnabled();
    return (m_flags & kPreset) != 0;
}

Adesk::UInt16 AcDbAttribute::fieldLength() const {
    assertReadEnabled();
    return m_fieldLength;
}

Acad::ErrorStatus AcDbAttribute::setFieldLength(Adesk::UInt16 length) {
    if (Acad::ErrorStatus es = assertWriteEnabled(); es != Acad::eOk)
        return es;
    m_fieldLength = length;
    return Acad::eOk;
}

// Copies the definition in block coordinates first and transforms last. An earlier transform would
// be overwritten by the setters for position, normal, height and rotation.
Acad::ErrorStatus AcDbAttribute::setAttributeFromBlock(const AcDbAttributeDefinition* definition,
                                                       const AcGeMatrix3d& blockTransform) {
    if (Acad::ErrorStatus es = assertWriteEnabled(); es != Acad::eOk)
        return es;
    if (definition == nullptr)
        return Acad::eNullObjectPointer;
    setPosition(definition->position());
    setAlignmentPoint(definition->alignmentPoint());
    setNormal(definition->normal());
    setThickness(definition->thickness());
    setHeight(definition->height());
    setRotation(definition->rotation());
    setWidthFactor(definition->widthFactor());
    setOblique(definition->oblique());
    setGenerationFlags(definition->generationFlags());
    setHorizontalMode(definition->horizontalMode());
    setVerticalMode(definition->verticalMode());
    setTextStyle(definition->textStyle());
    // The default string of the definition becomes the first value of the attribute. The prompt is
    // not taken over, as an attribute has no field for it.
    setTextString(definition->textStringConst());
    setLayer(definition->layerId());
    setColorIndex(definition->colorIndex());
    m_tag = definition->tagConst();
    m_fieldLength = definition->fieldLength();
    // Rebuilt through the public getters because m_flags is private to the other class; invisible
    // and preset give 1 | 8 = 9. Flags set earlier on this attribute are replaced.
    m_flags = static_cast<Adesk::UInt8>(
        (definition->isInvisible() ? kInvisible : 0) | (definition->isConstant() ? kConstant : 0) |
        (definition->isVerifiable() ? kVerifiable : 0) | (definition->isPreset() ? kPreset : 0));
    // If the transform fails, its status is returned but the copied properties stay set.
    return transformBy(blockTransform);
}

Acad::ErrorStatus AcDbAttribute::dwgOutFields(AcDbDwgFiler* filer) const {
    if (Acad::ErrorStatus es = AcDbText::dwgOutFields(filer); es != Acad::eOk)
        return es;
    // A generic lambda, so that one field list serves both filer types below and their layouts
    // cannot drift apart.
    auto file = [this](auto& f) {
        f.writeString(m_tag);
        f.writeUInt8(m_flags);
        f.writeUInt16(m_fieldLength);
    };
    if (cad::persist::FileDwgFiler* native = filer->nativeFileWriter())
        file(*native);
    else
        file(*filer);
    return filer->filerStatus();
}

Acad::ErrorStatus AcDbAttribute::dwgInFields(AcDbDwgFiler* filer) {
    if (Acad::ErrorStatus es = AcDbText::dwgInFields(filer); es != Acad::eOk)
        return es;
    // Same order as the lambda in dwgOutFields: tag, flags, field length. There is no prompt, so
    // this layout differs from that of a definition.
    filer->readString(m_tag);
    filer->readUInt8(&m_flags);
    filer->readUInt16(&m_fieldLength);
    return filer->filerStatus();
}

// DXF: the "AcDbText" subclass, then "AcDbAttribute" with 2 tag, 70 flags,
// 73 field length, 74 vertical mode.
Acad::ErrorStatus AcDbAttribute::dxfOutFields(AcDbDxfFiler* filer) const {
    if (Acad::ErrorStatus es = AcDbEntity::dxfOutFields(filer); es != Acad::eOk)
        return es;
    dxfOutTextFields(filer);
    filer->writeItem(AcDb::kDxfSubclass, "AcDbAttribute");
    filer->writeItem(AcDb::kDxfAttributeTag, m_tag.c_str());
    writeAttributeGroups(filer, m_flags, m_fieldLength, verticalMode());
    return filer->filerStatus();
}

Acad::ErrorStatus AcDbAttribute::dxfInFields(AcDbDxfFiler* filer) {
    if (Acad::ErrorStatus es = AcDbEntity::dxfInFields(filer); es != Acad::eOk)
        return es;
    if (Acad::ErrorStatus es = dxfInTextFields(filer); es != Acad::eOk)
        return es;
    if (!filer->atSubclassData("AcDbAttribute"))
        return Acad::eBadDxfSequence;
    int vertical = -1;
    Acad::ErrorStatus es = fields::readSubclassGroups(filer, [&](int code) {
        // The result is not needed: an attribute has no further groups of its own, so a prompt
        // group 3 is simply skipped.
        readAttributeGroup(filer, code, m_tag, m_flags, m_fieldLength, vertical);
    });
    if (vertical >= 0)
        setVerticalModeFromFile(vertical);
    return es;
}
