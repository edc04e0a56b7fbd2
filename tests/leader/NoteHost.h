// A host for the note lookup tests: an editor with a drawing current and
// its command line captured, a master database in a temporary folder with
// the size tables a test names, and helpers that add entities, blocks with
// attributes, extended data and groups to the drawing.
#pragma once

#include "leader/LeaderState.h"

#include "tests/support/TempDir.h"

#include "platform/cad/db/AcDbBlockTable.h"
#include "platform/cad/db/AcDbDatabase.h"
#include "platform/cad/db/AcDbDictionary.h"
#include "platform/cad/db/AcDbGroup.h"
#include "platform/cad/db/AcDbObjectPointer.h"
#include "platform/cad/db/AcDbRegAppTable.h"
#include "platform/cad/db/entities/AcDbAttribute.h"
#include "platform/cad/db/entities/AcDbAttributeDefinition.h"
#include "platform/cad/db/entities/AcDbBlockReference.h"
#include "platform/cad/ed/Editor.h"
#include "platform/cad/ed/HostCommands.h"
#include "platform/jet/afxdao.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <utility>

namespace leader_test {

class NoteHost : public ::testing::Test {
protected:
    NoteHost() {
        editor.setOutput([this](std::string_view text) { output += text; });
        cad::ed::registerHostCommands();
        brqldr::leaderState().UserDatabasePath = (folder / "BRQ3CUST.MDB").string();
    }
    ~NoteHost() override {
        brqldr::leaderState().UserDatabase.Close();
        brqldr::leaderState().MasterDatabase.Close();
    }

    AcDbDatabase& db() { return *editor.database(); }

    /// The master database beside the user's, made by the statements.
    void master(std::initializer_list<const char*> statements) {
        CDaoDatabase file;
        file.Create((folder / "BRQ3.MDB").string());
        for (const char* sql : statements)
            file.Execute(sql);
        file.Close();
    }

    AcDbObjectId add(AcDbEntity* entity, AcDbObjectId record = AcDbObjectId()) {
        AcDbObjectPointer<AcDbBlockTableRecord> space(
            record.isNull() ? db().modelSpaceId() : record, AcDb::kForWrite);
        AcDbObjectId id;
        EXPECT_EQ(space->appendAcDbEntity(id, entity), Acad::eOk);
        entity->close();
        return id;
    }

    AcDbObjectId block(const char* name) {
        AcDbObjectPointer<AcDbBlockTable> table(db().blockTableId(), AcDb::kForWrite);
        auto* record = new AcDbBlockTableRecord();
        EXPECT_EQ(record->setName(name), Acad::eOk);
        AcDbObjectId id;
        EXPECT_EQ(table->add(id, record), Acad::eOk);
        record->close();
        return id;
    }

    /// A reference to a new block that defines one attribute per tag, with
    /// the attributes in the order given (tags may repeat).
    AcDbObjectId taggedReference(const char* blockName,
                                 std::initializer_list<std::pair<const char*, const char*>> values) {
        AcDbObjectId def = block(blockName);
        for (const auto& [tag, value] : values)
            add(new AcDbAttributeDefinition(AcGePoint3d(0, 0, 0), "", tag, "?"), def);
        AcDbObjectId ref = add(new AcDbBlockReference(AcGePoint3d(0, 0, 0), def));
        AcDbObjectPointer<AcDbBlockReference> open(ref, AcDb::kForWrite);
        for (const auto& [tag, value] : values) {
            auto* attribute = new AcDbAttribute(AcGePoint3d(0, 0, 0), value, tag);
            EXPECT_EQ(open->appendAttribute(attribute), Acad::eOk);
            attribute->close();
        }
        return ref;
    }

    /// Sets extended data (the chain starts with its 1001 application name);
    /// every application of the chain is registered first.
    void xdata(AcDbObjectId id, resbuf* chain) {
        for (resbuf* rb = chain; rb != nullptr; rb = rb->rbnext) {
            if (rb->restype == 1001) {
                EXPECT_EQ(acdbRegApp(&db(), rb->resval.rstring), Acad::eOk);
            }
        }
        AcDbObjectPointer<AcDbObject> object(id, AcDb::kForWrite);
        EXPECT_EQ(object->setXData(chain), Acad::eOk);
        acutRelRb(chain);
    }

    void group(const char* name, std::initializer_list<AcDbObjectId> ids) {
        AcDbObjectPointer<AcDbDictionary> groups;
        AcDbDictionary* dict = nullptr;
        ASSERT_EQ(db().getGroupDictionary(dict, AcDb::kForWrite), Acad::eOk);
        groups = AcDbObjectPointer<AcDbDictionary>(dict);
        auto* g = new AcDbGroup("");
        AcDbObjectId id;
        ASSERT_EQ(groups->setAt(name, g, id), Acad::eOk);
        for (AcDbObjectId member : ids)
            EXPECT_EQ(g->append(member), Acad::eOk);
        g->close();
    }

    testing_support::TempDir folder{"leader"};
    cad::ed::Editor editor;
    std::string output;
};

} // namespace leader_test
