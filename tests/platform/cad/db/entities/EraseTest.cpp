// Erasing a block reference takes its attributes along, and bringing it back
// (unerase, undo, redo) brings them back with it, never the one without the
// other.
#include "tests/platform/cad/db/entities/EntityFixture.h"

#include "platform/cad/db/persist/UndoManager.h"

#include <gtest/gtest.h>

namespace {

// Sets up a block reference with two attributes, then erases or unerases the reference alone. The
// tests compare states() with a full list, so a reference and attributes that come apart show up
// at once.
class BlockReferenceEraseTest : public EntityTest {
protected:
    void SetUp() override {
        const AcDbObjectId block =
            defineBlock("PART", {new AcDbCircle(AcGePoint3d::kOrigin, AcGeVector3d::kZAxis, 5)});
        auto* reference = new AcDbBlockReference(AcGePoint3d(10, 10, 0), block);
        m_reference = append(reference);
        // Held open only until the end of SetUp; setErased opens the same reference for write
        // later and needs it closed by then.
        Opened<AcDbBlockReference> open(m_reference, AcDb::kForWrite);
        for (const char* tag : {"A", "B"}) {
            AcDbObjectId id;
            auto* attribute = new AcDbAttribute(AcGePoint3d(10, 10, 0), "value", tag);
            ASSERT_EQ(open->appendAttribute(id, attribute), Acad::eOk);
            attribute->close();
            m_attributes.push_back(id);
        }
    }

    Acad::ErrorStatus setErased(bool erasing) {
        AcDbEntity* entity = nullptr;
        // The last argument lets an erased object be opened, without which the reference could not
        // be unerased.
        Acad::ErrorStatus es = acdbOpenObject(entity, m_reference, AcDb::kForWrite, true);
        if (es != Acad::eOk)
            return es;
        es = entity->erase(erasing);
        entity->close();
        return es;
    }

    /// "erased" or "live" for the reference, then for each attribute.
    std::vector<std::string> states() const {
        // Asks the ids and not the objects, so nothing has to be opened, erased or not.
        std::vector<std::string> out{m_reference.isErased() ? "erased" : "live"};
        for (AcDbObjectId id : m_attributes)
            out.push_back(id.isErased() ? "erased" : "live");
        return out;
    }

    AcDbObjectId m_reference;
    std::vector<AcDbObjectId> m_attributes;
};

// One entry for the reference and one each for attributes A and B, in the order states() lists
// them.
const std::vector<std::string> kAllLive{"live", "live", "live"};
const std::vector<std::string> kAllErased{"erased", "erased", "erased"};

TEST_F(BlockReferenceEraseTest, EraseAndUneraseTakeTheAttributesAlong) {
    ASSERT_EQ(setErased(true), Acad::eOk);
    EXPECT_EQ(states(), kAllErased);
    ASSERT_EQ(setErased(false), Acad::eOk);
    EXPECT_EQ(states(), kAllLive);
}

TEST_F(BlockReferenceEraseTest, UndoAndRedoOfAnEraseRestoreReferenceAndAttributesTogether) {
    cad::UndoManager* undo = cad::UndoManager::of(m_db.get());
    ASSERT_NE(undo, nullptr);
    // Drops whatever SetUp may have recorded, so the undo below can only take back the ERASE
    // group.
    undo->clear();
    undo->beginGroup("ERASE");
    ASSERT_EQ(setErased(true), Acad::eOk);
    ASSERT_EQ(undo->endGroup(), Acad::eOk);

    ASSERT_EQ(undo->undo(), Acad::eOk);
    EXPECT_EQ(states(), kAllLive);
    ASSERT_EQ(undo->redo(), Acad::eOk);
    EXPECT_EQ(states(), kAllErased);
    // A second undo after the redo checks that redoing leaves the group ready to be undone again.
    ASSERT_EQ(undo->undo(), Acad::eOk);
    EXPECT_EQ(states(), kAllLive);
}

} // namespace
