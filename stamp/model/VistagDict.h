// One named value of a drawing's stamp dictionary ("DwgName", "ModBy",
// "ModTime", "PlotBy", "PlotTime"): a text and a time.
//
// Filing, DWG and DXF alike, after the base object:
//   #  field     type                          DXF group
//   1  Reserved  32-bit signed, always 0       90
//   2  Value     text                          300
//   3  Time      32-bit seconds, unsigned      91
// DXF output puts "100 VistagDict" before the fields; DXF input requires
// that marker and skips groups of other codes.
#pragma once

#include "host/acdb.h"

#include <ctime>
#include <string>

class VistagDict : public AcDbObject {
    ACRX_DECLARE_MEMBERS(VistagDict);

public:
    VistagDict();
    ~VistagDict() override;

    // Accessors assert the open mode first; setters answer its status.
    Adesk::Int32 reserved() const;
    Acad::ErrorStatus setReserved(Adesk::Int32 value);
    std::string value() const;
    Acad::ErrorStatus setValue(const std::string& value);
    /// NeverTime in a new object: the event has not happened.
    std::time_t time() const;
    Acad::ErrorStatus setTime(std::time_t value);

    Acad::ErrorStatus dwgInFields(AcDbDwgFiler* filer) override;
    Acad::ErrorStatus dwgOutFields(AcDbDwgFiler* filer) const override;
    Acad::ErrorStatus dxfInFields(AcDbDxfFiler* filer) override;
    Acad::ErrorStatus dxfOutFields(AcDbDxfFiler* filer) const override;

private:
    Adesk::Int32 m_reserved = 0;
    std::string m_value;
    std::time_t m_time;
};
