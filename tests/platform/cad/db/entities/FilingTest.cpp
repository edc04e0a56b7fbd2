// Every entity class files out and back in through the DWG copy filer and
// the DXF filer without losing a field: the copy files out the same again,
// and what DWG filing brings back shows the same DXF fields as the original,
// so a field dropped from both the DWG write and the DWG read shows too.
#include "tests/platform/cad/db/entities/EntityFixture.h"

#include "platform/cad/db/MemoryDwgFiler.h"
#include "platform/cad/db/MemoryDxfFiler.h"
#include "platform/cad/rx/AcRxClass.h"

#include <cmath>
#include <functional>
#include <memory>
#include <numbers>
#include <ostream>
#include <set>
#include <string>

namespace {

// The maker gets the test fixture because a block reference needs a block defined in its drawing
// first. The entity it returns belongs to the caller, which appends it or holds it in a
// unique_ptr.
struct EntityCase {
    const char* name;
    std::function<AcDbEntity*(EntityTest&)> make;
};

// The fields get values that are unlikely to be defaults, since a field lost in filing comes back
// as its default and would go unnoticed if the original had that value too. The string also holds
// bytes outside ASCII.
AcDbEntity* makeText(EntityTest&) {
    auto* text = new AcDbText(AcGePoint3d(1, 2, 0), "PLOT TIME: \xC3\x98 12\xC2\xB0");
    text->setHeight(2.5);
    text->setRotation(0.5);
    text->setWidthFactor(0.8);
    text->setOblique(0.1);
    text->setHorizontalMode(AcDb::kTextRight);
    text->setVerticalMode(AcDb::kTextTop);
    text->setAlignmentPoint(AcGePoint3d(10, 2, 0));
    text->setColorIndex(3);
    return text;
}

// A normal off the Z axis makes the object coordinates differ from world coordinates, so the
// points pass through a rotation on their way. The vector is about 0.94 long, not a unit vector.
AcDbEntity* makeTiltedText(EntityTest&) {
    auto* text = new AcDbText(AcGePoint3d(1, 2, 3), "tilted");
    text->setNormal(AcGeVector3d(0.3, -0.4, 0.8));
    return text;
}

AcDbEntity* makeAttdef(EntityTest&) {
    auto* def = new AcDbAttributeDefinition(AcGePoint3d(0, 1, 0), "default", "PART_NO", "Part?");
    def->setVerticalMode(AcDb::kTextVertMid);
    def->setHorizontalMode(AcDb::kTextCenter);
    def->setConstant(true);
    def->setFieldLength(12);
    return def;
}

// Linetype and linetype scale are common to entities of every class; this case covers a named
// linetype and is the only one with a scale of its own.
AcDbEntity* makeLine(EntityTest&) {
    auto* line = new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(3, 4, 5));
    EXPECT_EQ(line->setLinetype("hidden"), Acad::eOk);
    EXPECT_EQ(line->setLinetypeScale(2.5), Acad::eOk);
    return line;
}

// The normal is tilted and not of unit length, and the linetype is one of the two special names
// instead of a named type.
AcDbEntity* makeCircle(EntityTest&) {
    auto* circle = new AcDbCircle(AcGePoint3d(5, 5, 0), AcGeVector3d(0, 1, 1), 2.0);
    EXPECT_EQ(circle->setLinetype("BYBLOCK"), Acad::eOk);
    return circle;
}

AcDbEntity* makeArc(EntityTest&) {
    return new AcDbArc(AcGePoint3d(1, 1, 0), 3.0, 0.25, 2.5);
}

// The vertices differ on purpose: the first has a bulge, the second a start and an end width, the
// third neither, so values filed against the wrong vertex are noticed.
AcDbEntity* makePolyline(EntityTest&) {
    auto* pline = new AcDbPolyline();
    pline->addVertexAt(0, AcGePoint2d(0, 0), 0.5);
    pline->addVertexAt(1, AcGePoint2d(4, 0), 0.0, 0.1, 0.2);
    pline->addVertexAt(2, AcGePoint2d(4, 3));
    pline->setClosed(true);
    pline->setElevation(1.5);
    return pline;
}

AcDbEntity* makeLeader(EntityTest&) {
    auto* leader = new AcDbLeader();
    leader->appendVertex(AcGePoint3d(0, 0, 0));
    leader->appendVertex(AcGePoint3d(2, 2, 0));
    leader->appendVertex(AcGePoint3d(4, 2, 0));
    leader->setToSplineLeader();
    leader->disableArrowHead();
    leader->setAnnoSize(0.18, 3.0);
    return leader;
}

AcDbEntity* makeMText(EntityTest&) {
    auto* mtext = new AcDbMText();
    // DXF cuts MTEXT contents into pieces of 250 characters, so 300 characters and more force a
    // split that reading has to join again.
    std::string contents(300, 'x');
    contents += "\\Psecond paragraph \xC2\xB1";
    mtext->setContents(contents.c_str());
    mtext->setLocation(AcGePoint3d(2, 3, 0));
    mtext->setTextHeight(0.25);
    mtext->setWidth(5.0);
    mtext->setAttachment(AcDbMText::kBottomRight);
    mtext->setRotation(std::numbers::pi / 2);
    mtext->setColorIndex(1);
    return mtext;
}

AcDbEntity* makeDimension(EntityTest&) {
    return new AcDbRotatedDimension(0.0, AcGePoint3d(0, 0, 0), AcGePoint3d(10, 0, 0),
                                    AcGePoint3d(5, 2, 0), "10 \xC2\xB1 0.1");
}

// Leaves the text out and switches the measurement to the distance between the points, here 10 for
// (0,0) to (6,8), so the setting itself has to survive filing.
AcDbEntity* makeAlignedDimension(EntityTest&) {
    auto* dim = new AcDbRotatedDimension(0.5, AcGePoint3d(0, 0, 0), AcGePoint3d(6, 8, 0),
                                         AcGePoint3d(-1, 9, 0));
    EXPECT_EQ(dim->setMeasured(AcDbRotatedDimension::Measured::kBetweenPoints), Acad::eOk);
    return dim;
}

// The block has to exist before the reference, which stores its id. The negative Y scale makes it
// a mirrored insert, so a lost sign shows.
AcDbEntity* makeBlockReference(EntityTest& t) {
    AcDbObjectId block =
        t.defineBlock("PART", {new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(1, 0, 0))});
    auto* ref = new AcDbBlockReference(AcGePoint3d(5, 6, 0), block);
    ref->setScaleFactors(AcGeScale3d(2, -2, 1));
    ref->setRotation(0.75);
    return ref;
}

// The normal is at right angles to the major axis, as an ellipse needs: (0, 0.6, 0.8) times (4, 0,
// 0) gives 0. The two last numbers make it an arc and not a full ellipse.
AcDbEntity* makeEllipseArc(EntityTest&) {
    auto* ellipse = new AcDbEllipse(AcGePoint3d(1, 2, 3), AcGeVector3d(0, 0.6, 0.8),
                                    AcGeVector3d(4, 0, 0), 0.25, 0.5, 4.0);
    ellipse->setColorIndex(5);
    return ellipse;
}

AcDbEntity* makePoint(EntityTest&) {
    auto* point = new AcDbPoint(AcGePoint3d(7, -2, 1));
    point->setThickness(0.5);
    point->setEcsRotation(0.3);
    return point;
}

// The normal points down, so object and world coordinates differ, and the fourth corner breaks the
// symmetry so that swapped corners show.
AcDbEntity* makeSolid(EntityTest&) {
    auto* solid = new AcDbSolid(AcGePoint3d(0, 0, 1), AcGePoint3d(2, 0, 1), AcGePoint3d(0, 2, 1),
                                AcGePoint3d(2, 3, 1));
    solid->setNormal(AcGeVector3d(0, 0, -1));
    solid->setThickness(0.25);
    return solid;
}

AcDbEntity* makeTrace(EntityTest&) {
    return new AcDbTrace(AcGePoint3d(0, 0, 0), AcGePoint3d(0, 1, 0), AcGePoint3d(5, 0, 0),
                         AcGePoint3d(5, 1, 0));
}

AcDbEntity* makeFace(EntityTest&) {
    auto* face = new AcDbFace(AcGePoint3d(0, 0, 0), AcGePoint3d(1, 0, 2), AcGePoint3d(1, 1, 3));
    face->makeEdgeInvisibleAt(1);
    return face;
}

AcDbEntity* makeSpline(EntityTest&) {
    auto* spline = new AcDbSpline();
    // Degree 2 with 3 control points needs 3 + 2 + 1 = 6 knots. The middle weight of 0.7 makes the
    // curve rational, so the weights have to be filed as well.
    spline->setNurbsData(2, {AcGePoint3d(1, 0, 0), AcGePoint3d(1, 1, 0), AcGePoint3d(0, 1, 2)},
                         {0, 0, 0, 1, 1, 1}, {1, 0.7, 1});
    // Fit points and end tangents are kept beside the control points, so both descriptions of the
    // curve must survive.
    spline->setFitData({AcGePoint3d(1, 0, 0), AcGePoint3d(0, 1, 2)}, AcGeVector3d(0, 1, 0),
                       AcGeVector3d(-1, 0, 0));
    return spline;
}

// One hatch with both kinds of boundary: a polyline loop with a bulge, and a loop with one edge of
// each of the four kinds, since each kind files different fields.
AcDbEntity* makeHatch(EntityTest&) {
    auto* hatch = new AcDbHatch();
    AcDbHatch::Loop outer;
    outer.type = AcDbHatch::kExternal | AcDbHatch::kPolyline;
    outer.vertices = {
        {AcGePoint2d(0, 0), 0.5}, {AcGePoint2d(10, 0), 0.0}, {AcGePoint2d(10, 8), 0.0}};
    hatch->appendLoop(outer);
    AcDbHatch::Loop edges;
    // Without the kPolyline flag the loop is described by its edges and not by vertices.
    edges.type = AcDbHatch::kOutermost;
    // The four edges join up: the line ends at (4,2), the circular arc around (4,3) with radius 1
    // leads to (4,4), the ellipse around (3,4) to (2,4), and the spline back to (2,2), where the
    // line starts.
    AcDbHatch::Edge line;
    line.start = AcGePoint2d(2, 2);
    line.end = AcGePoint2d(4, 2);
    AcDbHatch::Edge arc;
    arc.kind = AcDbHatch::EdgeKind::kCircularArc;
    arc.start = AcGePoint2d(4, 3);
    arc.radius = 1.0;
    arc.startAngle = 270;
    arc.endAngle = 90;
    arc.sense = AcDbHatch::Sense::kClockwise;
    // For an elliptical edge, end holds the major axis as seen from the centre in start, and
    // radius the ratio of the minor axis to it.
    AcDbHatch::Edge ellipse;
    ellipse.kind = AcDbHatch::EdgeKind::kEllipticalArc;
    ellipse.start = AcGePoint2d(3, 4);
    ellipse.end = AcGePoint2d(1, 0);
    ellipse.radius = 0.5;
    ellipse.startAngle = 0;
    ellipse.endAngle = 180;
    // Again 3 control points of degree 2 with 6 knots; weights, fit points and tangents are filled
    // in so that the optional parts of a spline edge are filed too.
    AcDbHatch::Edge spline;
    spline.kind = AcDbHatch::EdgeKind::kSpline;
    spline.degree = 2;
    spline.knots = {0, 0, 0, 1, 1, 1};
    spline.controlPoints = {AcGePoint2d(2, 4), AcGePoint2d(1, 3), AcGePoint2d(2, 2)};
    spline.weights = {1, 0.5, 1};
    spline.fitPoints = {AcGePoint2d(2, 4), AcGePoint2d(2, 2)};
    spline.startTangent = AcGeVector2d(-1, 0);
    spline.endTangent = AcGeVector2d(1, 0);
    edges.edges = {line, arc, ellipse, spline};
    hatch->appendLoop(edges);
    hatch->setPatternScale(2.0);
    hatch->setPatternAngle(0.25);
    hatch->setPattern(AcDbHatch::kPreDefined, "ANSI37");
    hatch->setElevation(1.5);
    hatch->setNormal(AcGeVector3d(0, 0, -1));
    return hatch;
}

// No vertices are added, because those are entities of their own with their own cases below; this
// one covers the fields of the polyline itself.
AcDbEntity* makePolyline2d(EntityTest&) {
    auto* pline = new AcDb2dPolyline();
    pline->setElevation(2.0);
    pline->setNormal(AcGeVector3d(0, 1, 0));
    pline->setDefaultStartWidth(0.5);
    pline->makeClosed();
    return pline;
}

AcDbEntity* makePolyline3d(EntityTest&) {
    auto* pline = new AcDb3dPolyline();
    pline->makeClosed();
    return pline;
}

AcDbEntity* make2dVertex(EntityTest&) {
    return new AcDb2dVertex(AcGePoint3d(1, 2, 0), 0.5, 0.1, 0.2);
}

AcDbEntity* make3dVertex(EntityTest&) {
    return new AcDb3dPolylineVertex(AcGePoint3d(1, 2, 3));
}

// The class adds no settings here beyond the common ones, so a colour is what can be seen to
// survive.
AcDbEntity* makeSequenceEnd(EntityTest&) {
    auto* end = new AcDbSequenceEnd();
    end->setColorIndex(2);
    return end;
}

// A centred text needs its alignment point, so both are set, along with the attribute's own flags
// and field length.
AcDbEntity* makeAttribute(EntityTest&) {
    auto* attribute = new AcDbAttribute(AcGePoint3d(4, 5, 0), "M8 x 1.25", "THREAD");
    attribute->setHeight(0.35);
    attribute->setRotation(0.2);
    attribute->setHorizontalMode(AcDb::kTextCenter);
    attribute->setAlignmentPoint(AcGePoint3d(6, 5, 0));
    EXPECT_EQ(attribute->setInvisible(true), Acad::eOk);
    EXPECT_EQ(attribute->setFieldLength(9), Acad::eOk);
    attribute->setColorIndex(5);
    return attribute;
}

// Each row runs through every EntityFiling test. The names become part of the test names, so they
// have to be unique and use only letters, digits and underscores.
const EntityCase kCases[] = {
    {"text", makeText},
    {"tilted_text", makeTiltedText},
    {"attdef", makeAttdef},
    {"line", makeLine},
    {"circle", makeCircle},
    {"arc", makeArc},
    {"polyline", makePolyline},
    {"leader", makeLeader},
    {"mtext", makeMText},
    {"dimension", makeDimension},
    {"aligned_dimension", makeAlignedDimension},
    {"block_reference", makeBlockReference},
    {"ellipse_arc", makeEllipseArc},
    {"point", makePoint},
    {"solid", makeSolid},
    {"trace", makeTrace},
    {"face", makeFace},
    {"spline", makeSpline},
    {"hatch", makeHatch},
    {"polyline_2d", makePolyline2d},
    {"polyline_3d", makePolyline3d},
    {"vertex_2d", make2dVertex},
    {"vertex_3d", make3dVertex},
    {"attribute", makeAttribute},
    {"sequence_end", makeSequenceEnd},
};

/// The groups from the first subclass marker on: what the entity classes
/// file, without the handle and owner that differ between copies.
std::vector<cad::DxfItem> subclassGroups(const std::vector<cad::DxfItem>& items) {
    // Code 100 is the DXF subclass marker. If there is none, the search ends at end() and the
    // result is empty.
    auto first = std::find_if(items.begin(), items.end(),
                              [](const cad::DxfItem& item) { return item.code == 100; });
    return std::vector<cad::DxfItem>(first, items.end());
}

/// Equal groups; reals within a relative 1e-12, since object coordinates
/// make a round trip through a rotation.
void expectSameGroups(const std::vector<cad::DxfItem>& actual,
                      const std::vector<cad::DxfItem>& expected) {
    // The sizes are asserted first because the loop indexes both lists by the length of one. A
    // failure here leaves only this function, not the calling test.
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < actual.size(); ++i) {
        const cad::DxfItem& a = actual[i];
        const cad::DxfItem& e = expected[i];
        EXPECT_EQ(a.code, e.code) << "group " << i;
        EXPECT_EQ(a.integer, e.integer) << "group " << i << " code " << e.code;
        EXPECT_EQ(a.text, e.text) << "group " << i << " code " << e.code;
        EXPECT_EQ(a.id, e.id) << "group " << i << " code " << e.code;
        // The 1.0 added keeps the tolerance from vanishing at zero: an expected 0 allows 1e-12, an
        // expected 1000 about 1e-9.
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(a.real[k], e.real[k], 1e-12 * (1.0 + std::abs(e.real[k])))
                << "group " << i << " code " << e.code;
    }
}

// GoogleTest finds this by the argument type and prints the case name in failures; without it a
// case would show as raw bytes.
void PrintTo(const EntityCase& c, std::ostream* os) {
    *os << c.name;
}

// Joins the drawing of EntityTest with a row of the table, so each test can build its entity and
// file it in the same database.
class EntityFiling : public EntityTest, public ::testing::WithParamInterface<EntityCase> {};

// Writes the entity, reads the data into a new object and writes that again; the two buffers must
// match byte for byte.
TEST_P(EntityFiling, DwgCopyFilesTheSame) {
    AcDbObjectId id = append(GetParam().make(*this));
    Opened<AcDbEntity> original(id);
    cad::MemoryDwgFiler out(m_db.get());
    ASSERT_EQ(original->dwgOutFields(&out), Acad::eOk);

    // Creates a default object of the entity's actual class, whatever the row made. It is not
    // added to the drawing, so the unique_ptr owns it.
    std::unique_ptr<AcDbEntity> copy(AcDbEntity::cast(original->isA()->create()));
    ASSERT_TRUE(copy);
    cad::MemoryDwgFiler in(m_db.get());
    in.setBuffer(out.buffer());
    ASSERT_EQ(copy->dwgInFields(&in), Acad::eOk);
    // Catches a value that is written but not read, which the comparison of the buffers could miss
    // if the value happens to be a default.
    EXPECT_EQ(in.readPosition(), out.buffer().size()) << "every filed value is read back";

    cad::MemoryDwgFiler again(m_db.get());
    ASSERT_EQ(copy->dwgOutFields(&again), Acad::eOk);
    EXPECT_EQ(again.buffer(), out.buffer());
}

// The DWG copy compared with the original through what each shows in DXF:
// a field that DWG filing loses on both sides comes back as its default.
TEST_P(EntityFiling, WhatDwgFilingBringsBackShowsTheSameDxfFields) {
    AcDbObjectId id = append(GetParam().make(*this));
    Opened<AcDbEntity> original(id);
    cad::MemoryDwgFiler out(m_db.get());
    ASSERT_EQ(original->dwgOutFields(&out), Acad::eOk);
    std::unique_ptr<AcDbEntity> copy(AcDbEntity::cast(original->isA()->create()));
    ASSERT_TRUE(copy);
    cad::MemoryDwgFiler in(m_db.get());
    in.setBuffer(out.buffer());
    ASSERT_EQ(copy->dwgInFields(&in), Acad::eOk);

    // Original and copy are written by the same DXF code, so a difference can only come from what
    // the DWG round trip did to the copy.
    cad::MemoryDxfFiler shown(m_db.get());
    ASSERT_EQ(original->dxfOutFields(&shown), Acad::eOk);
    cad::MemoryDxfFiler copied(m_db.get());
    ASSERT_EQ(copy->dxfOutFields(&copied), Acad::eOk);
    expectSameGroups(subclassGroups(copied.items()), subclassGroups(shown.items()));
}

// The DXF counterpart of the DWG copy test, with a foreign group put among the entity's data on
// the way in.
TEST_P(EntityFiling, DxfFilesTheSameAndSkipsUnknownGroups) {
    AcDbObjectId id = append(GetParam().make(*this));
    Opened<AcDbEntity> original(id);
    cad::MemoryDxfFiler out(m_db.get());
    ASSERT_EQ(original->dxfOutFields(&out), Acad::eOk);

    // A group nobody knows in the middle of the entity's own subclass must
    // be skipped, not end the reading.
    std::vector<cad::DxfItem> items = out.items();
    auto secondMarker = std::find_if(items.begin() + 1, items.end(),
                                     [](const cad::DxfItem& i) { return i.code == 100; });
    // Has to stop the test, as the insertion below steps one past this position, which is not
    // allowed at end().
    ASSERT_NE(secondMarker, items.end());
    cad::DxfItem unknown;
    unknown.code = 281;
    unknown.integer = 1;
    items.insert(secondMarker + 1, unknown);

    std::unique_ptr<AcDbEntity> copy(AcDbEntity::cast(original->isA()->create()));
    cad::MemoryDxfFiler in(m_db.get());
    in.setItems(items);
    ASSERT_EQ(copy->dxfInFields(&in), Acad::eOk);

    cad::MemoryDxfFiler again(m_db.get());
    ASSERT_EQ(copy->dxfOutFields(&again), Acad::eOk);
    // Compared with the groups as first written, without the added one, so the unknown group must
    // not come out again either.
    expectSameGroups(subclassGroups(again.items()), subclassGroups(out.items()));
}

// Names each test after its row, as in Entities/EntityFiling.DwgCopyFilesTheSame/text, instead of
// by its number.
INSTANTIATE_TEST_SUITE_P(Entities, EntityFiling, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The table above covers every entity class the host registers, so a new
// class cannot be left out of the filing checks.
TEST_F(EntityTest, EveryRegisteredEntityClassHasAFilingCase) {
    // Collects the actual class names from the objects made. It is a set because several rows can
    // share a class, such as text and tilted_text.
    std::set<std::string> covered;
    for (const EntityCase& c : kCases) {
        // Not appended to the drawing, so the object is freed at the end of each pass.
        std::unique_ptr<AcDbEntity> made(c.make(*this));
        covered.insert(made->isA()->name());
    }
    std::unique_ptr<AcRxDictionaryIterator> it(acrxClassDictionary->newIterator());
    for (; !it->done(); it->next()) {
        auto* cls = AcRxClass::cast(it->object());
        // The class dictionary also holds classes that are not entities; those have no place in
        // the table.
        if (cls == nullptr || !cls->isDerivedFrom(AcDbEntity::desc()))
            continue;
        std::unique_ptr<AcRxObject> made(cls->create());
        if (made == nullptr || AcDbProxyEntity::cast(made.get()) != nullptr)
            continue; // abstract, or stands in for a class nobody registered
        // Expected and not asserted, so a single run lists all the classes that lack a case.
        EXPECT_TRUE(covered.count(cls->name())) << cls->name() << " has no filing case";
    }
}

// These are the names found in DXF files, some quite unlike the class names, such as INSERT for
// AcDbBlockReference. A reader needs them to lead to a class that can be created.
TEST_F(EntityTest, ClassesAreFoundByTheirDxfNames) {
    for (const char* dxf : {"TEXT", "ATTDEF", "ATTRIB", "INSERT", "LINE", "CIRCLE", "ARC",
                            "LWPOLYLINE", "LEADER", "MTEXT", "DIMENSION", "ELLIPSE", "POINT",
                            "SOLID", "TRACE", "3DFACE", "SPLINE", "HATCH"}) {
        AcRxClass* cls = cad::rx::findClassByDxfName(dxf);
        ASSERT_NE(cls, nullptr) << dxf;
        std::unique_ptr<AcRxObject> made(cls->create());
        EXPECT_TRUE(made && made->isKindOf(AcDbEntity::desc())) << dxf;
    }
}

// The first marker is right, so the common entity part is accepted; the second names a circle
// where the line expects its own, and the line must refuse it and not read on.
TEST_F(EntityTest, DxfInputWithoutTheSubclassMarkerIsRefused) {
    cad::MemoryDxfFiler in(m_db.get());
    cad::DxfItem marker;
    marker.code = 100;
    marker.text = "AcDbEntity";
    in.append(marker);
    cad::DxfItem wrong;
    wrong.code = 100;
    wrong.text = "AcDbCircle";
    in.append(wrong);
    AcDbLine line;
    EXPECT_EQ(line.dxfInFields(&in), Acad::eBadDxfSequence);
}

// Other programs leave out the style group of texts in the standard style,
// and name styles in any letter case.
TEST_F(EntityTest, TextsWithoutAStyleGroupAreInTheStandardStyle) {
    AcDbTextStyleTable* table = nullptr;
    ASSERT_EQ(m_db->getTextStyleTable(table, AcDb::kForRead), Acad::eOk);
    AcDbObjectId standard;
    // Looked up in capitals while the group below says "Standard", so both spellings have to lead
    // to the same record.
    ASSERT_EQ(table->getAt("STANDARD", standard), Acad::eOk);
    table->close();

    auto group = [](short code, const char* text) {
        cad::DxfItem item;
        item.code = code;
        item.text = text;
        return item;
    };
    struct Case {
        const char* subclass;
        std::function<AcDbEntity*()> make;
        // Each class has its own textStyle(), so every row brings the cast that reaches it.
        std::function<AcDbObjectId(AcDbEntity*)> style;
    };
    const Case cases[] = {
        {"AcDbText", [] { return new AcDbText(); },
         [](AcDbEntity* e) { return AcDbText::cast(e)->textStyle(); }},
        {"AcDbMText", [] { return new AcDbMText(); },
         [](AcDbEntity* e) { return AcDbMText::cast(e)->textStyle(); }},
    };
    for (const Case& c : cases) {
        // The first pass leaves the group out, the second writes it. The cast is needed because a
        // bare nullptr and a string literal have no common type from which the list could be
        // deduced.
        for (const char* styleGroup : {static_cast<const char*>(nullptr), "Standard"}) {
            cad::MemoryDxfFiler in(m_db.get());
            // Builds the smallest input by hand: code 8 is the layer, 1 the text and 7 the style
            // name, each after the marker of the class that reads it.
            in.append(group(100, "AcDbEntity"));
            in.append(group(8, "0"));
            in.append(group(100, c.subclass));
            in.append(group(1, "words"));
            if (styleGroup != nullptr)
                in.append(group(7, styleGroup));
            std::unique_ptr<AcDbEntity> entity(c.make());
            ASSERT_EQ(entity->dxfInFields(&in), Acad::eOk) << c.subclass;
            EXPECT_EQ(c.style(entity.get()), standard)
                << c.subclass << " with style group " << (styleGroup ? styleGroup : "(none)");
        }
    }
}

// Follows one attribute through its life: appended to the reference, owned by it and not by model
// space, found by its iterator, and erased along with it.
TEST_F(EntityTest, BlockReferenceOwnsItsAttributesThroughFilingAndErase) {
    AcDbObjectId block = defineBlock("TAG", {});
    auto* ref = new AcDbBlockReference(AcGePoint3d(1, 1, 0), block);
    AcDbObjectId refId = append(ref);
    AcDbObjectId attId;
    {
        // Each step has a scope of its own so that the reference is closed again before the next
        // step opens it in another mode.
        Opened<AcDbBlockReference> open(refId, AcDb::kForWrite);
        auto* att = new AcDbAttribute(AcGePoint3d(1, 1, 0), "A-12", "PART_NO");
        ASSERT_EQ(open->appendAttribute(attId, att), Acad::eOk);
        att->close();
    }
    {
        Opened<AcDbAttribute> att(attId);
        EXPECT_EQ(att->ownerId(), refId);
    }
    {
        Opened<AcDbBlockReference> open(refId);
        std::unique_ptr<AcDbObjectIterator> it(open->attributeIterator());
        ASSERT_FALSE(it->done());
        EXPECT_EQ(it->objectId(), attId);
        // One step must end the iteration, so the attribute is listed exactly once.
        it->step();
        EXPECT_TRUE(it->done());
    }
    {
        Opened<AcDbBlockReference> open(refId, AcDb::kForWrite);
        ASSERT_EQ(open->erase(), Acad::eOk);
    }
    EXPECT_TRUE(attId.isErased()) << "erasing a reference erases its attributes";
}

} // namespace

namespace {

// Appending fills in the layer, which the caller left alone, but must not overwrite the colour set
// before.
TEST_F(EntityTest, AppendingGivesTheCurrentLayerAndKeepsTheCallersColour) {
    auto* text = new AcDbText(AcGePoint3d(0, 0, 0), "note");
    text->setColorIndex(2);
    AcDbObjectId id = append(text);
    Opened<AcDbText> open(id);
    EXPECT_EQ(open->colorIndex(), 2);
    EXPECT_EQ(open->layerId(), m_db->clayer());
}

// What an entity's linetype may be set to, as the name comes back, and
// that CELTYPE and CELTSCALE give new entities theirs.
TEST_F(EntityTest, LinetypeNamesAreCheckedAndNewEntitiesTakeTheCurrentOnes) {
    struct Case {
        const char* given;
        Acad::ErrorStatus status;
        const char* kept;
    };
    const Case cases[] = {
        {"ByLayer", Acad::eOk, "ByLayer"},   {"BYLAYER", Acad::eOk, "ByLayer"},
        {"byblock", Acad::eOk, "ByBlock"},   {"CONTINUOUS", Acad::eOk, "CONTINUOUS"},
        {"Dashed", Acad::eOk, "Dashed"},     {"NOSUCHTYPE", Acad::eKeyNotFound, "ByLayer"},
        {"", Acad::eKeyNotFound, "ByLayer"},
    };
    for (const Case& c : cases) {
        // A new line for each name, so "ByLayer" after a refused name is the line's untouched
        // default and not left over from an earlier row.
        AcDbLine line(AcGePoint3d(0, 0, 0), AcGePoint3d(1, 0, 0));
        EXPECT_EQ(line.setLinetype(c.given), c.status) << c.given;
        // The name comes back as a string the caller owns and has to free with acutDelString, as
        // is done after the check.
        char* name = line.linetype();
        EXPECT_STREQ(name, c.kept) << c.given;
        acutDelString(name);
    }
    AcDbLine line(AcGePoint3d(0, 0, 0), AcGePoint3d(1, 0, 0));
    // NaN is listed on its own because each ordered comparison with it is false, so a plain test
    // for "zero or less" would let it through.
    for (double bad : {0.0, -1.0, std::nan("")})
        EXPECT_EQ(line.setLinetypeScale(bad), Acad::eInvalidInput) << bad;
    EXPECT_EQ(line.linetypeScale(), 1.0);

    // A refused setting must leave the drawing's current one in place; the valid values follow
    // only after that is checked.
    EXPECT_EQ(m_db->setCeltype("NOSUCHTYPE"), Acad::eKeyNotFound);
    EXPECT_STREQ(m_db->celtype(), "ByLayer");
    EXPECT_EQ(m_db->setCeltscale(0.0), Acad::eInvalidInput);
    ASSERT_EQ(m_db->setCeltype("CENTER"), Acad::eOk);
    ASSERT_EQ(m_db->setCeltscale(0.25), Acad::eOk);
    auto* fresh = new AcDbCircle(AcGePoint3d(0, 0, 0), AcGeVector3d::kZAxis, 1.0);
    // Takes the current linetype and scale over from the drawing, so it comes after setCeltype and
    // setCeltscale and before the checks on the appended circle.
    fresh->setDatabaseDefaults(m_db.get());
    AcDbObjectId id = append(fresh);
    Opened<AcDbCircle> open(id);
    char* name = open->linetype();
    EXPECT_STREQ(name, "CENTER");
    acutDelString(name);
    EXPECT_EQ(open->linetypeScale(), 0.25);
    EXPECT_TRUE(open->linetypeId().isNull()) << "a standard linetype without a record";
}

} // namespace
