// A custom object class of a plug-in, for the DXF tests: filed with its class
// name as subclass marker and group codes of its own, the way plug-in classes
// file themselves, so the reader and writer are tested only by framing them.
#pragma once

#include "platform/cad/db/AcDbObject.h"

#include <string>

class TestNote : public AcDbObject {
    ACRX_DECLARE_MEMBERS(TestNote);

public:
    TestNote() = default;

    int kind = 0;                 ///< 90
    std::string text;             ///< 300
    double offset = 0.0;          ///< 40
    AcDbObjectId target;          ///< 330
    int unknownGroupsSkipped = 0; ///< groups of other codes met while reading

    Acad::ErrorStatus dxfInFields(AcDbDxfFiler* filer) override;
    Acad::ErrorStatus dxfOutFields(AcDbDxfFiler* filer) const override;
    Acad::ErrorStatus dwgInFields(AcDbDwgFiler* filer) override;
    Acad::ErrorStatus dwgOutFields(AcDbDwgFiler* filer) const override;
};
