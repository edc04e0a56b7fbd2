// Header variables by name, for the editor's system variables and the DXF
// HEADER section: the table of names with their DXF group code and value
// type, and access to a database's values as result buffers.
#pragma once

#include "platform/cad/db/ErrorStatus.h"
#include "platform/cad/rx/adsdef.h"

#include <vector>

class AcDbDatabase;

namespace cad {

/// One variable: name without "$" ("DIMSCALE"), DXF group code of its value
/// (10 for points, whose coordinates are 10/20/30), the result-buffer type
/// of its value (RTREAL, RTSHORT, RTSTR, RTPOINT for 2D, RT3DPOINT), and
/// whether the by-name setter may change it. Ids (CLAYER, TEXTSTYLE) are
/// given and taken as record names; HANDSEED as hexadecimal text.
/// `editorVariable` false: the editor does not make it a system variable of
/// its own, because another layer defines it (VIEWCTR and VIEWSIZE belong to
/// the view, read-only, however files set them).
struct HeaderVariableInfo {
    const char* name;
    short groupCode;
    short resultType;
    bool writable;
    bool editorVariable = true;
};

/// Every header variable, in the order the DXF HEADER section lists them.
const std::vector<HeaderVariableInfo>& headerVariables();
/// The variable of that name (case-insensitive, "$" prefix allowed), or null.
const HeaderVariableInfo* findHeaderVariable(const char* name);

/// A new one-element chain (release with acutRelRb) with the value; null
/// for an unknown name.
resbuf* getHeaderVariable(const AcDbDatabase& db, const char* name);
/// Sets a variable from a result buffer of its type (RTSHORT also accepted
/// for RTLONG-valued input and the reverse, RTREAL for integers is not).
/// eKeyNotFound for an unknown name or record name, eNotApplicable for a
/// read-only variable, eInvalidInput for a wrong type or a value out of
/// range.
Acad::ErrorStatus setHeaderVariable(AcDbDatabase& db, const char* name, const resbuf& value);

} // namespace cad
