// The entity tests' drawing.
#include "tests/platform/cad/db/entities/EntityFixture.h"

// Each test gets a new, empty database of its own, so different tests can define a block of the
// same name.
EntityTest::EntityTest() : m_db(std::make_unique<AcDbDatabase>()) {}

EntityTest::~EntityTest() = default;

// Takes over the entity: it belongs to the database afterwards and is closed, so a caller that
// needs it again opens it by the id.
AcDbObjectId EntityTest::append(AcDbEntity* entity, AcDbObjectId blockId) {
    AcDbBlockTableRecord* record = nullptr;
    AcDbObjectId target = blockId.isNull() ? m_db->modelSpaceId() : blockId;
    EXPECT_EQ(acdbOpenObject(record, target, AcDb::kForWrite), Acad::eOk);
    AcDbObjectId id;
    EXPECT_EQ(record->appendAcDbEntity(id, entity), Acad::eOk);
    entity->close();
    record->close();
    return id;
}

AcDbObjectId EntityTest::defineBlock(const char* name, std::initializer_list<AcDbEntity*> entities,
                                     const AcGePoint3d& origin) {
    AcDbBlockTable* table = nullptr;
    EXPECT_EQ(m_db->getBlockTable(table, AcDb::kForWrite), Acad::eOk);
    auto* record = new AcDbBlockTableRecord();
    EXPECT_EQ(record->setName(name), Acad::eOk);
    record->setOrigin(origin);
    AcDbObjectId blockId;
    EXPECT_EQ(table->add(blockId, record), Acad::eOk);
    // The record has to be closed before the loop below, since append opens it for write again for
    // each entity.
    record->close();
    table->close();
    for (AcDbEntity* entity : entities)
        append(entity, blockId);
    return blockId;
}

void expectNear(const AcGePoint3d& actual, const AcGePoint3d& expected, double tol) {
    EXPECT_NEAR(actual.x, expected.x, tol);
    EXPECT_NEAR(actual.y, expected.y, tol);
    EXPECT_NEAR(actual.z, expected.z, tol);
}
