// Builds small drawings for the plot tests: entities appended to model or
// paper space, layers, text styles and blocks, each closed when added.
#pragma once

#include "platform/cad/db/AcDbBlockTable.h"
#include "platform/cad/db/AcDbDatabase.h"
#include "platform/cad/db/AcDbEntity.h"
#include "platform/cad/db/AcDbLayerTable.h"
#include "platform/cad/db/AcDbObjectPointer.h"
#include "platform/cad/db/AcDbTextStyleTable.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace plot_test {

class DrawingFixture {
public:
    DrawingFixture() : m_db(std::make_unique<AcDbDatabase>()) {}

    AcDbDatabase& db() { return *m_db; }

    /// Appends to model space (or paper space); the entity is closed.
    AcDbObjectId add(AcDbEntity* entity, bool paperSpace = false) {
        return addTo(paperSpace ? m_db->paperSpaceId() : m_db->modelSpaceId(), entity);
    }

    /// Keeps a colour set before appending: appending an entity without a
    /// layer gives it the drawing's current colour as well as its layer.
    AcDbObjectId addTo(AcDbObjectId blockId, AcDbEntity* entity) {
        AcDbObjectPointer<AcDbBlockTableRecord> block(blockId, AcDb::kForWrite);
        AcDbObjectId id;
        const Adesk::UInt16 color = entity->colorIndex();
        if (!block || block->appendAcDbEntity(id, entity) != Acad::eOk) {
            delete entity;
            return {};
        }
        if (entity->colorIndex() != color)
            entity->setColorIndex(color);
        entity->close();
        return id;
    }

    /// A new block definition with that name.
    AcDbObjectId block(const char* name) {
        AcDbBlockTable* raw = nullptr;
        EXPECT_EQ(m_db->getBlockTable(raw, AcDb::kForWrite), Acad::eOk);
        AcDbObjectPointer<AcDbBlockTable> table(raw);
        auto* record = new AcDbBlockTableRecord;
        EXPECT_EQ(record->setName(name), Acad::eOk);
        AcDbObjectId id;
        if (table->add(id, record) != Acad::eOk) {
            delete record;
            return {};
        }
        record->close();
        return id;
    }

    AcDbObjectId layer(const char* name, int color, bool off = false, bool frozen = false) {
        AcDbLayerTable* raw = nullptr;
        EXPECT_EQ(m_db->getLayerTable(raw, AcDb::kForWrite), Acad::eOk);
        AcDbObjectPointer<AcDbLayerTable> table(raw);
        auto* record = new AcDbLayerTableRecord;
        EXPECT_EQ(record->setName(name), Acad::eOk);
        record->setColorIndex(static_cast<Adesk::Int16>(color));
        record->setIsOff(off);
        record->setIsFrozen(frozen);
        AcDbObjectId id;
        if (table->add(id, record) != Acad::eOk) {
            delete record;
            return {};
        }
        record->close();
        return id;
    }

    AcDbObjectId textStyle(const char* name, const char* fontFile, double widthFactor = 1.0,
                           double oblique = 0.0) {
        AcDbTextStyleTable* raw = nullptr;
        EXPECT_EQ(m_db->getTextStyleTable(raw, AcDb::kForWrite), Acad::eOk);
        AcDbObjectPointer<AcDbTextStyleTable> table(raw);
        auto* record = new AcDbTextStyleTableRecord;
        EXPECT_EQ(record->setName(name), Acad::eOk);
        record->setFileName(fontFile);
        record->setXScale(widthFactor);
        record->setObliquingAngle(oblique);
        AcDbObjectId id;
        if (table->add(id, record) != Acad::eOk) {
            delete record;
            return {};
        }
        record->close();
        return id;
    }

private:
    std::unique_ptr<AcDbDatabase> m_db;
};

} // namespace plot_test
