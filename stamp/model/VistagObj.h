// A stamp's settings: what its text shows and how. Lives in the stamp
// text's extension dictionary under "SheetmarkObject".
//
// Filing, DWG and DXF alike, after the base object:
//   #   field        type                      default  DXF group
//   1   Reserved     32-bit signed, always 0   0        90
//   2   Prefix       text                      ""       300
//   3   StampKind    32-bit signed             0        91
//   4   Suffix       text                      ""       301
//   5   TimeFormat   32-bit signed             0        92
//   6   IncludePath  32-bit signed, boolean    0        93
//   7   IncludeExt   32-bit signed, boolean    1        94
//   8   UserType     32-bit signed             0        95
//   9   EnvVar       text                      ""       302
//   10  DateFormat   32-bit signed             0        96
//   11  DateSep      text                      ""       303
//   12  TextId       object id (soft pointer)  null     330
// DXF output puts "100 VistagObj" before the fields. DXF input requires
// that marker and skips groups of other codes.
#pragma once

#include "host/acdb.h"

#include <string>

namespace vistag {

/// What a stamp shows; the names of the kinds with a value are also the keys
/// of the named values and the sections of the settings file.
enum StampKind : Adesk::Int32 {
    kDwgName = 0,
    kModBy = 1,
    kModTime = 2,
    kPlotBy = 3,
    kPlotTime = 4,
    /// The two labels only; every other value behaves like it.
    kLabelsOnly = 5,
};

/// The named value (and settings section) of a kind; null for kinds
/// without a value.
const char* kindKey(Adesk::Int32 kind);

} // namespace vistag

class VistagObj : public AcDbObject {
    ACRX_DECLARE_MEMBERS(VistagObj);

public:
    VistagObj();
    ~VistagObj() override;

    // Accessors assert the open mode first; setters answer its status.
    Adesk::Int32 reserved() const;
    Acad::ErrorStatus setReserved(Adesk::Int32 value);
    const std::string& prefix() const;
    Acad::ErrorStatus setPrefix(const std::string& value);
    Adesk::Int32 stampKind() const;
    Acad::ErrorStatus setStampKind(Adesk::Int32 value);
    const std::string& suffix() const;
    Acad::ErrorStatus setSuffix(const std::string& value);
    Adesk::Int32 timeFormat() const;
    Acad::ErrorStatus setTimeFormat(Adesk::Int32 value);
    /// Booleans: 0 is false, any other value true.
    Adesk::Int32 includePath() const;
    Acad::ErrorStatus setIncludePath(Adesk::Int32 value);
    Adesk::Int32 includeExt() const;
    Acad::ErrorStatus setIncludeExt(Adesk::Int32 value);
    /// 0 the logon name kept in the drawing, 1 LOGINNAME, any other value an
    /// environment variable.
    Adesk::Int32 userType() const;
    Acad::ErrorStatus setUserType(Adesk::Int32 value);
    const std::string& envVar() const;
    Acad::ErrorStatus setEnvVar(const std::string& value);
    Adesk::Int32 dateFormat() const;
    Acad::ErrorStatus setDateFormat(Adesk::Int32 value);
    const std::string& dateSep() const;
    Acad::ErrorStatus setDateSep(const std::string& value);
    /// The stamp's own text; filed, not otherwise consulted.
    AcDbObjectId textId() const;
    Acad::ErrorStatus setTextId(AcDbObjectId value);

    Acad::ErrorStatus dwgInFields(AcDbDwgFiler* filer) override;
    Acad::ErrorStatus dwgOutFields(AcDbDwgFiler* filer) const override;
    Acad::ErrorStatus dxfInFields(AcDbDxfFiler* filer) override;
    Acad::ErrorStatus dxfOutFields(AcDbDxfFiler* filer) const override;

    /// What decides the value part of the stamp's string besides the named
    /// values: two stamps of equal options show the same value at one
    /// moment. Compared field by field, the numbers first.
    struct ValueOptions {
        Adesk::Int32 stampKind = 0;
        Adesk::Int32 timeFormat = 0;
        Adesk::Int32 includePath = 0;
        Adesk::Int32 includeExt = 1;
        Adesk::Int32 userType = 0;
        Adesk::Int32 dateFormat = 0;
        std::string envVar;
        std::string dateSep;
        bool operator==(const ValueOptions&) const = default;
    };
    /// All of them in one read (a rewrite compares them for every stamp).
    const ValueOptions& valueOptions() const;

private:
    Adesk::Int32 m_reserved = 0;
    std::string m_prefix;
    std::string m_suffix;
    ValueOptions m_value;
    AcDbObjectId m_textId;
};
