// drawing_demo OUTPUT.dwg: builds a drawing with a small title block (lines,
// texts, a block with attributes, a named dictionary), saves it, reads the
// file into a new database and lists what came back.
#include "platform/cad/db/db.h"
#include "platform/cad/db/entities/entities.h"

#include <cstdio>
#include <memory>
#include <string>

namespace {

// Builds a drawing in memory, saves it, then reads the file into a second database and prints that
// one, so the listing shows what the file holds and not the objects built. The steps hand each
// other object ids; each opens what it needs and closes it before a later step opens it again.
// appendTo takes over the entity it is given, which ends up either closed inside the block or
// deleted, so callers keep only the returned id. The first database is destroyed before the second
// is created.
AcDbObjectId appendTo(AcDbObjectId blockId, AcDbEntity* entity) {
    AcDbBlockTableRecord* block = nullptr;
    AcDbObjectId id;
    if (acdbOpenObject(block, blockId, AcDb::kForWrite) != Acad::eOk) {
        delete entity;
        return id;
    }
    if (block->appendAcDbEntity(id, entity) == Acad::eOk)
        entity->close();
    else
        delete entity;
    block->close();
    return id;
}

AcDbObjectId defineTitleBlock(AcDbDatabase& db) {
    AcDbBlockTable* table = nullptr;
    if (db.getBlockTable(table, AcDb::kForWrite) != Acad::eOk)
        return AcDbObjectId::kNull;
    // The pointer owns the record until the table accepts it, so both failures below delete it on
    // return.
    auto record = std::make_unique<AcDbBlockTableRecord>();
    AcDbObjectId blockId;
    if (record->setName("TITLE") != Acad::eOk || table->add(blockId, record.get()) != Acad::eOk) {
        table->close();
        return AcDbObjectId::kNull;
    }
    // The table owns the record once add succeeds, so release drops the pointer without deleting.
    // Closing the record lets appendTo open it for write below.
    record.release()->close();
    table->close();
    auto* frame = new AcDbPolyline();
    frame->addVertexAt(0, AcGePoint2d(0, 0));
    frame->addVertexAt(1, AcGePoint2d(180, 0));
    frame->addVertexAt(2, AcGePoint2d(180, 40));
    frame->addVertexAt(3, AcGePoint2d(0, 40));
    // Four vertices give three sides; the closed flag adds the fourth, from (0,40) back to (0,0).
    frame->setClosed(true);
    appendTo(blockId, frame);
    appendTo(blockId, new AcDbLine(AcGePoint3d(0, 20, 0), AcGePoint3d(180, 20, 0)));
    // The line at y=20 halves the 40-high frame. A baseline at 25 with height 8 reaches 33, so the
    // title stays within the upper half.
    auto* title = new AcDbAttributeDefinition(AcGePoint3d(5, 25, 0), "UNTITLED", "TITLE", "Title?");
    title->setHeight(8.0);
    appendTo(blockId, title);
    return blockId;
}

void listDrawing(AcDbDatabase& db) {
    AcDbBlockTableRecord* model = nullptr;
    if (acdbOpenObject(model, db.modelSpaceId(), AcDb::kForRead) != Acad::eOk)
        return;
    AcDbBlockTableRecordIterator it(*model, true, true);
    // Stepping in the loop header lets continue pass over an entity that cannot be opened.
    for (; !it.done(); it.step()) {
        AcDbEntity* entity = nullptr;
        if (it.getEntity(entity, AcDb::kForRead) != Acad::eOk)
            continue;
        AcDbHandle handle;
        entity->getAcDbHandle(handle);
        std::printf("  %-20s handle %-4s", entity->isA()->name(), handle.text().c_str());
        // The cast gives null for other classes, so the circle prints only its class and handle.
        if (auto* text = AcDbText::cast(entity))
            std::printf(" \"%s\" at %.1f,%.1f", text->textStringConst(), text->position().x,
                        text->position().y);
        if (auto* ref = AcDbBlockReference::cast(entity)) {
            std::printf(" at %.1f,%.1f", ref->position().x, ref->position().y);
            // Attributes belong to their reference and not to model space's own list, so the
            // iterator does not meet them and they are opened by id here.
            for (AcDbObjectId attId : ref->attributeIds()) {
                AcDbAttribute* att = nullptr;
                if (acdbOpenObject(att, attId, AcDb::kForRead) == Acad::eOk) {
                    std::printf(" %s=\"%s\"", att->tagConst(), att->textStringConst());
                    att->close();
                }
            }
        }
        std::printf("\n");
        entity->close();
    }
    model->close();
    AcDbDictionary* named = nullptr;
    if (db.getNamedObjectsDictionary(named, AcDb::kForRead) == Acad::eOk) {
        std::printf("  named objects:");
        AcDbDictionaryIterator* entries = named->newIterator();
        for (; entries && !entries->done(); entries->next())
            std::printf(" %s", entries->name());
        delete entries;
        std::printf("\n");
        named->close();
    }
    // main set 10.0 before saving, so 10.0 here shows that the header value survived the round
    // trip.
    std::printf("  DIMSCALE %.1f\n", db.dimscale());
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: drawing_demo OUTPUT.dwg\n");
        return 2;
    }
    const char* path = argv[1];
    {
        AcDbDatabase db;
        db.setDimscale(10.0);
        AcDbObjectId titleBlock = defineTitleBlock(db);
        auto* ref = new AcDbBlockReference(AcGePoint3d(200, 0, 0), titleBlock);
        AcDbObjectId refId = appendTo(db.modelSpaceId(), ref);
        AcDbBlockReference* open = nullptr;
        // Reopened by id because appendTo has closed the reference, or deleted it on failure; ref
        // must not be used after that call.
        if (acdbOpenObject(open, refId, AcDb::kForWrite) == Acad::eOk) {
            // An attribute's position is not relative to the insertion point: 200,0 plus the
            // definition's 5,25 gives 205,25.
            auto* value = new AcDbAttribute(AcGePoint3d(205, 25, 0), "PUMP HOUSING", "TITLE");
            value->setHeight(8.0);
            if (open->appendAttribute(value) == Acad::eOk)
                value->close();
            else
                delete value;
            open->close();
        }
        appendTo(db.modelSpaceId(), new AcDbText(AcGePoint3d(205, 5, 0), "DWG NAME: DEMO.dwg",
                                                 AcDbObjectId::kNull, 3.5));
        appendTo(db.modelSpaceId(),
                 new AcDbCircle(AcGePoint3d(100, 100, 0), AcGeVector3d::kZAxis, 25));
        if (db.saveAs(path) != Acad::eOk) {
            std::fprintf(stderr, "drawing_demo: %s\n", db.lastFileError());
            return 1;
        }
        std::printf("saved %s\n", path);
    }
    // False leaves out the default drawing contents, as a database about to be filled by
    // readDwgFile requires.
    AcDbDatabase loaded(false);
    if (loaded.readDwgFile(path) != Acad::eOk) {
        std::fprintf(stderr, "drawing_demo: %s\n", loaded.lastFileError());
        return 1;
    }
    std::printf("loaded %s:\n", path);
    listDrawing(loaded);
    return 0;
}
