// Small drawings for editor tests: lines, circles, texts and block
// references appended to model space or to a block.
#pragma once

#include "platform/cad/db/AcDbBlockTable.h"
#include "platform/cad/db/AcDbDatabase.h"
#include "platform/cad/db/AcDbObjectPointer.h"
#include "platform/cad/db/entities/AcDbBlockReference.h"
#include "platform/cad/db/entities/AcDbCircle.h"
#include "platform/cad/db/entities/AcDbLine.h"
#include "platform/cad/db/entities/AcDbText.h"

#include <gtest/gtest.h>
#include <string>

namespace testing_support {

// Appends newly allocated entities to a block table record and hands back their object ids. The
// entity helpers build the object and pass it here, and those that take a record treat a null id
// as model space; addBlock makes a record that entities can go into and addInsert can refer to.
// This function takes over the entity: it closes it once it is in the database, or deletes it and
// returns a null id when the record cannot be opened or refuses it. Callers therefore keep the id,
// not the pointer.
inline AcDbObjectId appendTo(AcDbObjectId recordId, AcDbEntity* entity) {
    AcDbObjectPointer<AcDbBlockTableRecord> record(recordId, AcDb::kForWrite);
    EXPECT_TRUE(record) << "record open failed";
    AcDbObjectId id;
    if (!record || record->appendAcDbEntity(id, entity) != Acad::eOk) {
        delete entity;
        return AcDbObjectId();
    }
    entity->close();
    return id;
}

inline AcDbObjectId addLine(AcDbDatabase& db, AcGePoint3d a, AcGePoint3d b,
                            AcDbObjectId record = AcDbObjectId()) {
    return appendTo(record.isNull() ? db.modelSpaceId() : record, new AcDbLine(a, b));
}

inline AcDbObjectId addCircle(AcDbDatabase& db, AcGePoint3d c, double r,
                              AcDbObjectId record = AcDbObjectId()) {
    return appendTo(record.isNull() ? db.modelSpaceId() : record,
                    new AcDbCircle(c, AcGeVector3d(0, 0, 1), r));
}

inline AcDbObjectId addText(AcDbDatabase& db, AcGePoint3d p, const char* text, double height) {
    auto* t = new AcDbText(p, text, AcDbObjectId(), height, 0.0);
    return appendTo(db.modelSpaceId(), t);
}

/// A new block of that name with its base point at the origin.
inline AcDbObjectId addBlock(AcDbDatabase& db, const char* name) {
    AcDbObjectPointer<AcDbBlockTable> table(db.blockTableId(), AcDb::kForWrite);
    auto* record = new AcDbBlockTableRecord();
    EXPECT_EQ(record->setName(name), Acad::eOk);
    AcDbObjectId id;
    EXPECT_EQ(table->add(id, record), Acad::eOk);
    // The table holds the record by now, so it is closed rather than deleted, and later code
    // reaches it through the id.
    record->close();
    return id;
}

inline AcDbObjectId addInsert(AcDbDatabase& db, AcDbObjectId block, AcGePoint3d at,
                              AcDbObjectId record = AcDbObjectId()) {
    return appendTo(record.isNull() ? db.modelSpaceId() : record,
                    new AcDbBlockReference(at, block));
}

inline std::string handleOf(AcDbObjectId id) {
    // A handle is a 64-bit number written in hexadecimal, at most 16 digits and a terminator,
    // which fits here.
    char buffer[32] = {0};
    id.handle().getIntoAsciiBuffer(buffer);
    return buffer;
}

} // namespace testing_support
