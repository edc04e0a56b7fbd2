// A minimal entity for the core's tests: a point and a number, filed
// through both filers, so tests need no real entity class.
#pragma once

#include "platform/cad/db/AcDbEntity.h"
#include "platform/cad/ge/AcGePoint3d.h"

class TestEntity : public AcDbEntity {
    ACRX_DECLARE_MEMBERS(TestEntity);

public:
    TestEntity() = default;
    explicit TestEntity(double value) : m_value(value) {}

    double value() const;
    Acad::ErrorStatus setValue(double value);
    AcGePoint3d point() const;
    Acad::ErrorStatus setPoint(const AcGePoint3d& point);

    Acad::ErrorStatus dwgInFields(AcDbDwgFiler* filer) override;
    Acad::ErrorStatus dwgOutFields(AcDbDwgFiler* filer) const override;
    Acad::ErrorStatus dxfInFields(AcDbDxfFiler* filer) override;
    Acad::ErrorStatus dxfOutFields(AcDbDxfFiler* filer) const override;

private:
    double m_value = 0.0;
    AcGePoint3d m_point;
};

class AcDbDatabase;
/// Appends a new TestEntity to the model space of db and closes it; its id.
AcDbObjectId appendTestEntity(AcDbDatabase* db, double value = 0.0);
