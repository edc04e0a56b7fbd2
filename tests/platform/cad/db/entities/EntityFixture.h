// A drawing to put entities in, for the entity tests.
#pragma once

#include "platform/cad/db/db.h"
#include "platform/cad/db/entities/entities.h"

#include <gtest/gtest.h>

#include <memory>

class EntityTest : public ::testing::Test {
public:
    EntityTest();
    ~EntityTest() override;

    /// Appends to model space (or the given block) and closes; answers the id.
    AcDbObjectId append(AcDbEntity* entity, AcDbObjectId blockId = AcDbObjectId::kNull);
    /// A new block definition of that name with the given entities.
    AcDbObjectId defineBlock(const char* name, std::initializer_list<AcDbEntity*> entities,
                             const AcGePoint3d& origin = AcGePoint3d::kOrigin);

    std::unique_ptr<AcDbDatabase> m_db;
};

/// Opens for read for the length of a scope.
template <class T>
class Opened {
public:
    explicit Opened(AcDbObjectId id, AcDb::OpenMode mode = AcDb::kForRead) {
        EXPECT_EQ(acdbOpenObject(m_object, id, mode), Acad::eOk);
    }
    ~Opened() {
        if (m_object)
            m_object->close();
    }
    T* operator->() const { return m_object; }
    T* get() const { return m_object; }

private:
    T* m_object = nullptr;
};

void expectNear(const AcGePoint3d& actual, const AcGePoint3d& expected, double tol = 1e-9);
