// leader_drawing OUTPUT.dwg: the drawing the leader demo annotates. A plate
// with a rounded corner carries hole and part features marked the way the
// family's main plug-in marks them: block references with "QELT_PRG",
// "QELT_SIZ", "QELT_DIA" and "QELT_UN" data (one of them a user-defined
// "usr" size), and a drilled hole drawn as loose entities in a group named
// "QELT_..." whose last entity carries the data. A part-tag block with
// attributes and a plain bracket block carry no feature data; the plate's
// width is dimensioned.
#include "platform/cad/db/db.h"
#include "platform/cad/db/entities/entities.h"

#include <cstdio>
#include <memory>
#include <string>

namespace {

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

AcDbObjectId defineBlock(AcDbDatabase& db, const char* name) {
    AcDbBlockTable* table = nullptr;
    if (db.getBlockTable(table, AcDb::kForWrite) != Acad::eOk)
        return AcDbObjectId::kNull;
    auto record = std::make_unique<AcDbBlockTableRecord>();
    AcDbObjectId id;
    if (record->setName(name) != Acad::eOk || table->add(id, record.get()) != Acad::eOk) {
        table->close();
        return AcDbObjectId::kNull;
    }
    record.release()->close();
    table->close();
    return id;
}

AcDbCircle* circle(double x, double y, double r) {
    return new AcDbCircle(AcGePoint3d(x, y, 0), AcGeVector3d::kZAxis, r);
}

AcDbLine* line(double x1, double y1, double x2, double y2) {
    return new AcDbLine(AcGePoint3d(x1, y1, 0), AcGePoint3d(x2, y2, 0));
}

/// Feature data as the main plug-in writes it: each application's chain is
/// its name, a version item, then the value.
struct Feature {
    const char* program;
    const char* size;
    double diameter;
    const char* units;
};

void markFeature(AcDbObjectId id, const Feature& f) {
    AcDbEntity* entity = nullptr;
    if (acdbOpenObject(entity, id, AcDb::kForWrite) != Acad::eOk)
        return;
    resbuf* data = acutBuildList(AcDb::kDxfRegAppName, "QELT_PRG", 1070, 1, 1000, f.program,
                                 AcDb::kDxfRegAppName, "QELT_SIZ", 1070, 1, 1000, f.size,
                                 AcDb::kDxfRegAppName, "QELT_DIA", 1070, 1, 1040, f.diameter,
                                 AcDb::kDxfRegAppName, "QELT_UN", 1070, 1, 1000, f.units, 0);
    if (entity->setXData(data) != Acad::eOk)
        std::fprintf(stderr, "leader_drawing: the feature data of %s was refused\n", f.program);
    acutRelRb(data);
    entity->close();
}

AcDbObjectId insert(AcDbDatabase& db, AcDbObjectId block, double x, double y) {
    return appendTo(db.modelSpaceId(), new AcDbBlockReference(AcGePoint3d(x, y, 0), block));
}

void addAttribute(AcDbObjectId referenceId, double x, double y, const char* tag,
                  const char* value) {
    AcDbBlockReference* reference = nullptr;
    if (acdbOpenObject(reference, referenceId, AcDb::kForWrite) != Acad::eOk)
        return;
    auto* attribute = new AcDbAttribute(AcGePoint3d(x, y, 0), value, tag);
    attribute->setHeight(0.15);
    if (reference->appendAttribute(attribute) == Acad::eOk)
        attribute->close();
    else
        delete attribute;
    reference->close();
}

void group(AcDbDatabase& db, const char* name, const AcDbObjectIdArray& ids) {
    AcDbDictionary* groups = nullptr;
    if (db.getGroupDictionary(groups, AcDb::kForWrite) != Acad::eOk)
        return;
    auto* g = new AcDbGroup("drilled hole");
    AcDbObjectId id;
    if (groups->setAt(name, g, id) != Acad::eOk) {
        delete g;
        groups->close();
        return;
    }
    if (g->append(ids) != Acad::eOk)
        std::fprintf(stderr, "leader_drawing: group %s is missing members\n", name);
    g->close();
    groups->close();
}

void build(AcDbDatabase& db) {
    for (const char* app : {"QELT_PRG", "QELT_SIZ", "QELT_DIA", "QELT_UN"}) {
        if (acdbRegApp(&db, app) != Acad::eOk)
            std::fprintf(stderr, "leader_drawing: application %s was not registered\n", app);
    }
    db.setDimscale(1.0);
    db.setDimtxt(0.18);
    db.setDimgap(0.09);
    db.setDimasz(0.18);
    db.setDimclrt(5);
    db.setLuprec(3);
    const AcDbObjectId model = db.modelSpaceId();

    // The plate: 12 by 8 with its top right corner rounded.
    appendTo(model, line(0, 0, 12, 0));
    appendTo(model, line(12, 0, 12, 6.5));
    appendTo(model, new AcDbArc(AcGePoint3d(10.5, 6.5, 0), 1.5, 0.0, 3.14159265358979 / 2));
    appendTo(model, line(10.5, 8, 0, 8));
    appendTo(model, line(0, 8, 0, 0));

    // A counterbored hole: the bore and its counterbore.
    AcDbObjectId cbore = defineBlock(db, "CBORE_SYM");
    appendTo(cbore, circle(0, 0, 0.25));
    appendTo(cbore, circle(0, 0, 0.40));
    markFeature(insert(db, cbore, 2.5, 6.0), {"CBORE", "1/4", 0.25, "ENGLISH"});

    // A tapped hole of a size the user typed: its diameter answers the note.
    AcDbObjectId tap = defineBlock(db, "TAP_SYM");
    appendTo(tap, circle(0, 0, 0.30));
    appendTo(tap, line(-0.45, 0, 0.45, 0));
    appendTo(tap, line(0, -0.45, 0, 0.45));
    markFeature(insert(db, tap, 2.5, 2.5), {"TAP", "usr", 0.312, "METRIC"});

    // A drilled hole drawn loose: the circle and its centre mark, grouped,
    // the last entity of the group carrying the data.
    AcDbObjectIdArray drilled;
    drilled.append(appendTo(model, circle(6.0, 5.5, 0.2)));
    drilled.append(appendTo(model, line(5.7, 5.5, 6.3, 5.5)));
    AcDbObjectId mark = appendTo(model, line(6.0, 5.2, 6.0, 5.8));
    drilled.append(mark);
    markFeature(mark, {"DRILL", "#7", 0.201, "ENGLISH"});
    group(db, "QELT_DRL1", drilled);

    // A part tag with attributes, and a bracket: blocks without feature data.
    AcDbObjectId plate = defineBlock(db, "PARTTAG");
    auto* frame = new AcDbPolyline();
    frame->addVertexAt(0, AcGePoint2d(0, 0));
    frame->addVertexAt(1, AcGePoint2d(2.5, 0));
    frame->addVertexAt(2, AcGePoint2d(2.5, 1.0));
    frame->addVertexAt(3, AcGePoint2d(0, 1.0));
    frame->setClosed(true);
    appendTo(plate, frame);
    appendTo(plate, new AcDbAttributeDefinition(AcGePoint3d(0.15, 0.6, 0), "P-0000", "PARTNO",
                                                "Part number?"));
    appendTo(plate, new AcDbAttributeDefinition(AcGePoint3d(0.15, 0.2, 0), "STEEL", "MATERIAL",
                                                "Material?"));
    AcDbObjectId nameplate = insert(db, plate, 7.5, 1.0);
    addAttribute(nameplate, 7.65, 1.6, "PARTNO", "QP-1042");
    addAttribute(nameplate, 7.65, 1.2, "MATERIAL", "6061-T6");

    AcDbObjectId bracket = defineBlock(db, "BRACKET");
    appendTo(bracket, line(0, 0, 1.2, 0));
    appendTo(bracket, line(1.2, 0, 1.2, 0.3));
    appendTo(bracket, line(1.2, 0.3, 0.3, 0.3));
    appendTo(bracket, line(0.3, 0.3, 0.3, 1.2));
    appendTo(bracket, line(0.3, 1.2, 0, 1.2));
    appendTo(bracket, line(0, 1.2, 0, 0));
    insert(db, bracket, 9.5, 3.0);

    // The plate's width, dimensioned below it.
    appendTo(model, new AcDbRotatedDimension(0.0, AcGePoint3d(0, 0, 0), AcGePoint3d(12, 0, 0),
                                             AcGePoint3d(6, -1.0, 0)));
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: leader_drawing OUTPUT.dwg\n");
        return 2;
    }
    AcDbDatabase db;
    build(db);
    if (db.saveAs(argv[1]) != Acad::eOk) {
        std::fprintf(stderr, "leader_drawing: %s\n", db.lastFileError());
        return 1;
    }
    std::printf("saved %s\n", argv[1]);
    return 0;
}
