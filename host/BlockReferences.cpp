// BlockContains and RefreshReferencesTo: walks of block definitions.
#include "host/BlockReferences.h"

#include "platform/cad/db/AcDbBlockTable.h"
#include "platform/cad/db/AcDbDatabase.h"
#include "platform/cad/db/AcDbHostApplicationServices.h"
#include "platform/cad/db/AcDbObjectPointer.h"
#include "platform/cad/db/entities/AcDbBlockReference.h"
#include "platform/cad/db/entities/AcDbText.h"
#include "platform/cad/ed/ads.h"

#include <memory>

// Finds the block references in model space that show given texts and flags them for redrawing.
// The list form of RefreshReferencesTo walks the current drawing's model space once and asks
// BlockContains about each reference it can open. BlockContains walks the definition and calls
// itself for nested references, so a hit at any depth travels back up as true; so does a
// definition that cannot be opened or iterated. Texts are matched by object id, not by their
// wording.
bool BlockContains(const AcDbBlockReference* reference, AcDbObjectId textId) {
    AcDbObjectPointer<AcDbBlockTableRecord> block(reference->blockTableRecord(), AcDb::kForRead);
    if (!block) {
        ads_printf("\nFailed to open block record with %d.", static_cast<int>(block.openStatus()));
        return true;
    }
    AcDbBlockTableRecordIterator* rawIt = nullptr;
    Acad::ErrorStatus es = block->newIterator(rawIt);
    // Owning the iterator at once frees it on every return, including those inside the loop.
    std::unique_ptr<AcDbBlockTableRecordIterator> it(rawIt);
    if (es != Acad::eOk || !it) {
        ads_printf("\nFailed to create iterator with %d.", static_cast<int>(es));
        return true;
    }
    for (; !it->done(); it->step()) {
        AcDbEntity* raw = nullptr;
        es = it->getEntity(raw, AcDb::kForRead);
        if (es != Acad::eOk) {
            ads_printf("\nFailed to open entity with %d.", static_cast<int>(es));
            continue;
        }
        AcDbObjectPointer<AcDbEntity> entity(raw);
        // The cast also accepts classes derived from AcDbText, such as attribute definitions; the
        // id then decides.
        if (AcDbText::cast(entity.object()) != nullptr && entity->objectId() == textId)
            return true;
        // Outer definitions stay open during the recursion, which works because an object can be
        // open for read several times.
        if (auto* nested = AcDbBlockReference::cast(entity.object()))
            if (BlockContains(nested, textId))
                return true;
    }
    return false;
}

void RefreshReferencesTo(AcDbObjectId textId) {
    RefreshReferencesTo(std::vector<AcDbObjectId>{textId});
}

void RefreshReferencesTo(const std::vector<AcDbObjectId>& textIds) {
    if (textIds.empty())
        return;
    AcDbDatabase* db = acdbCurDwg();
    AcDbBlockTable* rawTable = nullptr;
    // A missing drawing becomes an error code, so it takes the same reporting path as a failed
    // open.
    Acad::ErrorStatus es =
        db != nullptr ? db->getBlockTable(rawTable, AcDb::kForRead) : Acad::eNoDatabase;
    if (es != Acad::eOk) {
        ads_printf("\nFailed to get block table with %d.", static_cast<int>(es));
        return;
    }
    AcDbObjectPointer<AcDbBlockTable> table(rawTable);
    AcDbBlockTableRecord* rawSpace = nullptr;
    es = table->getAt("*MODEL_SPACE", rawSpace, AcDb::kForRead);
    if (es != Acad::eOk) {
        ads_printf("\nFailed to get model space record with %d.", static_cast<int>(es));
        return;
    }
    AcDbObjectPointer<AcDbBlockTableRecord> space(rawSpace);
    // The table was needed only for the lookup; the space record stays open without it.
    table.close();

    AcDbBlockTableRecordIterator* rawIt = nullptr;
    es = space->newIterator(rawIt);
    std::unique_ptr<AcDbBlockTableRecordIterator> it(rawIt);
    if (es != Acad::eOk || !it) {
        ads_printf("\nFailed to create iterator with %d.", static_cast<int>(es));
        return;
    }
    for (; !it->done(); it->step()) {
        AcDbEntity* raw = nullptr;
        es = it->getEntity(raw, AcDb::kForRead);
        if (es != Acad::eOk) {
            ads_printf("\nFailed to open entity with %d.", static_cast<int>(es));
            continue;
        }
        AcDbObjectPointer<AcDbEntity> entity(raw);
        auto* reference = AcDbBlockReference::cast(entity.object());
        if (reference == nullptr)
            continue;
        bool holds = false;
        // One hit is enough: if the first of two texts is found, the second is not looked for.
        for (AcDbObjectId textId : textIds)
            if ((holds = BlockContains(reference, textId)))
                break;
        if (!holds)
            continue;
        // Entities are read first and upgraded only when they need redrawing. A reference that
        // cannot be upgraded stays unflagged, without a message.
        if (entity->upgradeOpen() == Acad::eOk)
            entity->recordGraphicsModified(true);
    }
}
