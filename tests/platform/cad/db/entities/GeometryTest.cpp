// Transform, extents and explode of the entities, where a wrong sign or a
// forgotten point shows up as a text in the wrong place after MOVE, ROTATE
// or MIRROR, or a block that explodes elsewhere than it was drawn.
#include "tests/platform/cad/db/entities/EntityFixture.h"

#include "platform/cad/ge/AcGeMatrix3d.h"
#include "platform/cad/ge/AcGePlane.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

namespace {

// Checks how entities answer transformBy, explode and getGeomExtents, against coordinates worked
// out by hand or points mapped through the same matrix; leaders and multiline texts are also
// tested for vertex editing, arrow size, attachment and height. Entities that depend on database
// settings or on other objects are appended to the fixture's m_db and reopened by id, while others
// are local objects in no database. Texts, ellipses and splines run as parameterised suites: a
// case struct carries the input and one test body judges its cases. Pieces returned by explode
// belong to the caller, so the tests move them into unique_ptr.
constexpr double kPi = std::numbers::pi;

// The plane passes through the origin with the X axis as its normal, so x changes sign and y and z
// stay: (2,1,0) goes to (-2,1,0). The matrix reverses orientation, which is what the mirror cases
// below rely on.
AcGeMatrix3d mirrorInYAxis() {
    return AcGeMatrix3d::mirroring(AcGePlane(AcGePoint3d::kOrigin, AcGeVector3d::kXAxis));
}

// The last three fields are the values expected after xform, for a text that starts at (2,1,0)
// with height 1 and no rotation. The name becomes part of the test's name, so it must be unique
// and hold only letters, digits and underscores.
struct TextTransformCase {
    const char* name;
    AcGeMatrix3d xform;
    AcGePoint3d position;
    double rotation;
    double height;
};

class TextTransform : public EntityTest, public ::testing::WithParamInterface<TextTransformCase> {};

TEST_P(TextTransform, MovesPointsAndKeepsTheTextReadable) {
    const TextTransformCase& c = GetParam();
    AcDbText text(AcGePoint3d(2, 1, 0), "ABC");
    text.setHeight(1.0);
    text.setHorizontalMode(AcDb::kTextCenter);
    // Insertion and alignment point start at the same place, so one expected position serves for
    // both, and a transform that moves just one of them fails.
    text.setAlignmentPoint(AcGePoint3d(2, 1, 0));
    ASSERT_EQ(text.transformBy(c.xform), Acad::eOk);
    expectNear(text.position(), c.position);
    expectNear(text.alignmentPoint(), c.position);
    EXPECT_NEAR(text.rotation(), c.rotation, 1e-9);
    EXPECT_NEAR(text.height(), c.height, 1e-9);
    EXPECT_NEAR(text.widthFactor(), 1.0, 1e-9);
    // A mirror must not be absorbed by turning the normal to -z, which would show the text from
    // behind; the normal stays +z in the other cases too.
    EXPECT_NEAR(text.normal().z, 1.0, 1e-12);
}

// The quarter turn sends (x,y) to (-y,x), so (2,1) becomes (-1,2). The uniform scale doubles the
// height and leaves the width factor at 1, since that factor is relative to the height. The mirror
// moves the point but keeps rotation 0, so the text still reads from left to right.
INSTANTIATE_TEST_SUITE_P(
    Cases, TextTransform,
    ::testing::Values(
        TextTransformCase{"move", AcGeMatrix3d::translation(AcGeVector3d(3, 4, 0)),
                          AcGePoint3d(5, 5, 0), 0.0, 1.0},
        TextTransformCase{"rotate", AcGeMatrix3d::rotation(kPi / 2, AcGeVector3d::kZAxis),
                          AcGePoint3d(-1, 2, 0), kPi / 2, 1.0},
        TextTransformCase{"scale", AcGeMatrix3d::scaling(2.0), AcGePoint3d(4, 2, 0), 0.0, 2.0},
        TextTransformCase{"mirror", mirrorInYAxis(), AcGePoint3d(-2, 1, 0), 0.0, 1.0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(EntityTest, WithMirrtextOnAMirroredTextIsTheMirrorImage) {
    // The setting belongs to the database, so the text has to be appended to m_db for it to count;
    // the mirror case above uses a text outside any database.
    m_db->setMirrtext(true);
    AcDbObjectId id = append(new AcDbText(AcGePoint3d(2, 1, 0), "ABC"));
    Opened<AcDbText> text(id, AcDb::kForWrite);
    ASSERT_EQ(text->transformBy(mirrorInYAxis()), Acad::eOk);
    expectNear(text->position(), AcGePoint3d(-2, 1, 0));
    EXPECT_TRUE(text->isMirroredInX()) << "drawn backwards";
    EXPECT_NEAR(text->rotation(), 0.0, 1e-9);
    // Its glyphs run from the insertion point towards the left, as the
    // reflection of "ABC" does.
    AcGeVector3d along = text->direction();
    // The direction still points along +x, in step with the rotation of 0. The reversal is carried
    // by the mirrored flag alone, so code that needs the way the glyphs run must look at both.
    EXPECT_NEAR(along.x, 1.0, 1e-12);
}

TEST_F(EntityTest, UnevenScaleStretchesTheWidthFactorOfAText) {
    AcDbText text(AcGePoint3d(0, 0, 0), "W");
    text.setHeight(1.0);
    // A new matrix is the identity, so setting one element gives a pure stretch of x by 3. The
    // baseline lies along x, so the width factor goes from 1 to 3, while the height, measured
    // along y, stays 1.
    AcGeMatrix3d stretch;
    stretch(0, 0) = 3.0;
    ASSERT_EQ(text.transformBy(stretch), Acad::eOk);
    EXPECT_NEAR(text.widthFactor(), 3.0, 1e-12);
    EXPECT_NEAR(text.height(), 1.0, 1e-12);
}

TEST_F(EntityTest, CircleRefusesUnevenScaleAndMirroredArcKeepsItsSide) {
    AcDbCircle circle(AcGePoint3d(1, 0, 0), AcGeVector3d::kZAxis, 1.0);
    AcGeMatrix3d stretch;
    stretch(0, 0) = 2.0;
    EXPECT_EQ(circle.transformBy(stretch), Acad::eCannotScaleNonUniformly);
    // The tolerance of 0 asks for the exact old radius: the refusal has to come before any member
    // is written.
    EXPECT_NEAR(circle.radius(), 1.0, 0.0) << "a refused transform changes nothing";

    // The upper half of a circle about (1,0) mirrored in the Y axis is the
    // upper half of a circle about (-1,0).
    AcDbArc arc(AcGePoint3d(1, 0, 0), 1.0, 0.0, kPi / 2);
    // The arc runs from (2,0) to (1,1), and its mirrored ends are (-2,0) and (-1,1). As the normal
    // stays +z and an arc runs counter-clockwise about it, the ends must change places: the new
    // start is the image of the old end.
    ASSERT_EQ(arc.transformBy(mirrorInYAxis()), Acad::eOk);
    expectNear(arc.center(), AcGePoint3d(-1, 0, 0));
    EXPECT_NEAR(arc.normal().z, 1.0, 1e-12);
    expectNear(arc.startPoint(), AcGePoint3d(-1, 1, 0));
    expectNear(arc.endPoint(), AcGePoint3d(-2, 0, 0));
}

TEST_F(EntityTest, BlockTransformRoundTripsThroughRotationScaleAndMirror) {
    // A base point away from the origin makes the test notice a block transform that leaves it
    // out; with (0,0,0) such a mistake would not show.
    AcDbObjectId block = defineBlock("B", {}, AcGePoint3d(1, 1, 0));
    auto* ref = new AcDbBlockReference(AcGePoint3d(10, 0, 0), block);
    ref->setRotation(0.3);
    ref->setScaleFactors(AcGeScale3d(2, 2, 2));
    AcDbObjectId id = append(ref);
    Opened<AcDbBlockReference> open(id, AcDb::kForWrite);
    // Taken before transformBy, because the reference's own matrix is replaced there and the old
    // one is needed for the expected points.
    AcGeMatrix3d before = open->blockTransform();
    AcGePoint3d probe(3, 4, 0);
    // The right-hand factor acts first, so the reference is rotated by 1.1 and then mirrored. The
    // mirror makes the determinant negative, so the new scale factors cannot all be positive
    // unless the normal flips.
    AcGeMatrix3d xform = mirrorInYAxis() * AcGeMatrix3d::rotation(1.1, AcGeVector3d::kZAxis);
    ASSERT_EQ(open->transformBy(xform), Acad::eOk);
    // Whatever the decomposition into scale and rotation, the reference must
    // draw every point of its block where the transform sends it.
    expectNear(open->blockTransform() * probe, xform * (before * probe));
    // The block's base point (1,1,0) is drawn at the insertion point (10,0,0), so after the
    // transform it has to lie at the image of that point.
    expectNear(open->blockTransform() * AcGePoint3d(1, 1, 0), xform * AcGePoint3d(10, 0, 0));
}

TEST_F(EntityTest, ExplodedBlockReferenceGivesItsEntitiesInPlace) {
    AcDbObjectId inner =
        defineBlock("INNER", {new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(1, 0, 0))});
    AcDbObjectId outer = defineBlock(
        "OUTER", {new AcDbBlockReference(AcGePoint3d(5, 0, 0), inner),
                  new AcDbAttributeDefinition(AcGePoint3d(0, 2, 0), "", "TAG", "Tag?")});
    // Turned by 90 degrees and placed at (0,10), the reference sends (x,y) to (-y, 10+x). The
    // nested reference at (5,0) thus lands at (0,15) and the attribute definition at (0,2) lands
    // at (-2,10).
    auto* ref = new AcDbBlockReference(AcGePoint3d(0, 10, 0), outer);
    ref->setRotation(kPi / 2);
    AcDbObjectId id = append(ref);

    Opened<AcDbBlockReference> open(id);
    AcDbVoidPtrArray pieces;
    ASSERT_EQ(open->explode(pieces), Acad::eOk);
    ASSERT_EQ(pieces.length(), 2);
    // The pieces come in the order of the block's entities, and the caller owns them. The length
    // is asserted first because the two indexes below depend on it.
    std::unique_ptr<AcDbEntity> nested(static_cast<AcDbEntity*>(pieces[0]));
    std::unique_ptr<AcDbEntity> attdef(static_cast<AcDbEntity*>(pieces[1]));
    auto* nestedRef = AcDbBlockReference::cast(nested.get());
    ASSERT_NE(nestedRef, nullptr) << "explode goes one level deep";
    EXPECT_EQ(nestedRef->blockTableRecord(), inner);
    expectNear(nestedRef->position(), AcGePoint3d(0, 15, 0));
    EXPECT_NEAR(nestedRef->rotation(), kPi / 2, 1e-9);
    ASSERT_NE(AcDbAttributeDefinition::cast(attdef.get()), nullptr);
    expectNear(AcDbText::cast(attdef.get())->position(), AcGePoint3d(-2, 10, 0));
}

// A bulge is the tangent of a quarter of the arc's angle, so 1 is a half circle counter-clockwise
// and -1 one clockwise. The open polyline has three vertices and therefore two segments, one
// bowing below the x axis and one above.
TEST_F(EntityTest, PolylineExplodesIntoLinesAndTheArcsOfItsBulges) {
    AcDbPolyline pline;
    pline.addVertexAt(0, AcGePoint2d(0, 0), 1.0); // a half circle, counter-clockwise
    pline.addVertexAt(1, AcGePoint2d(2, 0), -1.0);
    pline.addVertexAt(2, AcGePoint2d(4, 0));
    AcDbVoidPtrArray pieces;
    ASSERT_EQ(pline.explode(pieces), Acad::eOk);
    ASSERT_EQ(pieces.length(), 2);
    std::unique_ptr<AcDbArc> first(AcDbArc::cast(static_cast<AcDbEntity*>(pieces[0])));
    std::unique_ptr<AcDbArc> second(AcDbArc::cast(static_cast<AcDbEntity*>(pieces[1])));
    ASSERT_TRUE(first && second);
    expectNear(first->center(), AcGePoint3d(1, 0, 0));
    EXPECT_NEAR(first->radius(), 1.0, 1e-12);
    // Counter-clockwise from (0,0) to (2,0) about (1,0) passes below.
    expectNear(first->startPoint(), AcGePoint3d(0, 0, 0));
    expectNear(first->endPoint(), AcGePoint3d(2, 0, 0));
    AcDbExtents box;
    ASSERT_EQ(pline.getGeomExtents(box), Acad::eOk);
    // The vertices all have y = 0, so a box built from them alone would be flat; the limits -1 and
    // 1 come from the middles of the two arcs.
    EXPECT_NEAR(box.minPoint().y, -1.0, 1e-9);
    EXPECT_NEAR(box.maxPoint().y, 1.0, 1e-9);
}

// A hatch explodes as other CAD programs explode one: a pattern into the
// pieces of its lines inside the loops, a solid fill into its loops.
TEST_F(EntityTest, HatchExplodesIntoItsPatternLinesOrItsLoops) {
    AcDbHatch::Loop square; // 10 x 10, with a 4 x 4 hole in the middle
    square.type = AcDbHatch::kPolyline | AcDbHatch::kExternal;
    // The first element names std::pair so that the type of the list can be deduced; the bare
    // braces after it are converted to that type.
    for (auto [x, y] : {std::pair{0, 0}, {10, 0}, {10, 10}, {0, 10}})
        square.vertices.push_back({AcGePoint2d(x, y), 0.0});
    AcDbHatch::Loop hole;
    hole.type = AcDbHatch::kPolyline;
    for (auto [x, y] : {std::pair{3, 3}, {7, 3}, {7, 7}, {3, 7}})
        hole.vertices.push_back({AcGePoint2d(x, y), 0.0});
    // Builds the same two-loop hatch for both halves of the test, with a pattern only when solid
    // is false. It checks with EXPECT because ASSERT returns without a value, which a lambda that
    // returns a pointer does not allow.
    auto make = [&](bool solid) {
        auto hatch = std::make_unique<AcDbHatch>();
        EXPECT_EQ(hatch->appendLoop(square), Acad::eOk);
        EXPECT_EQ(hatch->appendLoop(hole), Acad::eOk);
        hatch->setElevation(2.0);
        hatch->setColorIndex(5);
        EXPECT_EQ(hatch->setLinetype("DASHED"), Acad::eOk);
        if (!solid) {
            EXPECT_EQ(hatch->setPattern(AcDbHatch::kUserDefined, "_USER"), Acad::eOk);
            // Horizontal lines every 2 units from y = 1: y = 1, 3, 5, 7, 9.
            AcDbHatch::PatternLine line;
            line.base = AcGePoint2d(0, 1);
            // The offset leads from one line of the family to the next, so the base at y = 1 and a
            // step of 2 give the lines listed above.
            line.offset = AcGeVector2d(0, 2);
            EXPECT_EQ(hatch->setPatternLines({line}), Acad::eOk);
        }
        return hatch;
    };

    std::unique_ptr<AcDbHatch> pattern = make(false);
    AcDbVoidPtrArray pieces;
    ASSERT_EQ(pattern->explode(pieces), Acad::eOk);
    // Takes over the pieces before anything is checked, so that an ASSERT that leaves the test
    // early still frees them.
    std::vector<std::unique_ptr<AcDbEntity>> owned;
    for (int i = 0; i < pieces.length(); ++i)
        owned.emplace_back(static_cast<AcDbEntity*>(pieces[i]));
    // y = 1 and 9 cross the square whole, y = 5 is cut by the hole; y = 3
    // and 7 run along the hole's edges (drawn whole or beside the hole).
    std::vector<std::string> lines;
    for (const auto& piece : owned) {
        auto* line = AcDbLine::cast(piece.get());
        ASSERT_NE(line, nullptr) << piece->isA()->name();
        EXPECT_EQ(line->colorIndex(), 5);
        // The linetype name comes back as a copy that the caller must release with acutDelString.
        char* linetype = line->linetype();
        EXPECT_STREQ(linetype, "DASHED");
        acutDelString(linetype);
        EXPECT_NEAR(line->startPoint().z, 2.0, 1e-12) << "at the hatch's elevation";
        char text[64];
        // Turns a line into the text "left x,y-right x", whichever end it starts from: a line from
        // (10,5) to (7,5) gives "7,5-10". That way pieces can be looked up without knowing their
        // order or direction.
        std::snprintf(text, sizeof text, "%g,%g-%g",
                      std::min(line->startPoint().x, line->endPoint().x), line->startPoint().y,
                      std::max(line->startPoint().x, line->endPoint().x));
        lines.push_back(text);
    }
    std::string all;
    for (const std::string& line : lines)
        all += line + " ";
    for (const char* expected : {"0,1-10", "0,5-3", "7,5-10", "0,9-10"})
        EXPECT_NE(std::find(lines.begin(), lines.end(), expected), lines.end())
            << expected << " in " << all;
    // Exactly two pieces may lie at y = 5, the ones left and right of the hole. A third would mean
    // that a line was also drawn across it or twice.
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& l) { return l.find(",5-") != l.npos; }),
              2)
        << "nothing of y = 5 inside the hole: " << all;
    // The lines y = 1, 5 and 9 account for four pieces, which leaves at most three for y = 3 and y
    // = 7 together.
    EXPECT_LE(lines.size(), 7u) << all;

    std::unique_ptr<AcDbHatch> solid = make(true);
    AcDbVoidPtrArray loops;
    ASSERT_EQ(solid->explode(loops), Acad::eOk);
    // One outline for each loop, the hole included. Each is closed by its flag and has four
    // vertices, so the first corner is not repeated at the end.
    ASSERT_EQ(loops.length(), 2);
    for (int i = 0; i < loops.length(); ++i) {
        std::unique_ptr<AcDbEntity> piece(static_cast<AcDbEntity*>(loops[i]));
        auto* outline = AcDbPolyline::cast(piece.get());
        ASSERT_NE(outline, nullptr);
        EXPECT_TRUE(outline->isClosed());
        EXPECT_EQ(outline->numVerts(), 4u);
        EXPECT_EQ(outline->elevation(), 2.0);
        EXPECT_EQ(outline->colorIndex(), 5);
    }
}

// Valid indexes run from 0 to numVertices() - 1, so 3 is refused with three vertices, and an empty
// leader has nothing to remove. Vertex 1 is changed before the last one is removed, so
// lastVertex() then shows the edited point.
TEST_F(EntityTest, LeaderVertexEditing) {
    AcDbLeader leader;
    EXPECT_EQ(leader.removeLastVertex(), Acad::eInvalidIndex);
    leader.appendVertex(AcGePoint3d(0, 0, 0));
    leader.appendVertex(AcGePoint3d(1, 1, 0));
    leader.appendVertex(AcGePoint3d(2, 1, 0));
    EXPECT_EQ(leader.setVertexAt(3, AcGePoint3d(9, 9, 0)), Acad::eInvalidIndex);
    ASSERT_EQ(leader.setVertexAt(1, AcGePoint3d(1, 2, 0)), Acad::eOk);
    ASSERT_EQ(leader.removeLastVertex(), Acad::eOk);
    ASSERT_EQ(leader.numVertices(), 2);
    expectNear(leader.lastVertex(), AcGePoint3d(1, 2, 0));
}

TEST_F(EntityTest, LeaderArrowSizeFollowsTheDimensionVariables) {
    auto* leader = new AcDbLeader();
    leader->appendVertex(AcGePoint3d(0, 0, 0));
    leader->appendVertex(AcGePoint3d(1, 1, 0));
    AcDbObjectId id = append(leader);
    // Set after the leader was appended, so arrowSize() must read the variables at the time of the
    // call and not keep a size from creation: 0.25 * 48 = 12.
    m_db->setDimasz(0.25);
    m_db->setDimscale(48.0);
    EXPECT_NEAR(Opened<AcDbLeader>(id)->arrowSize(), 12.0, 1e-12);
    // A DIMSCALE of 0 counts as a factor of 1 here; multiplying by it would make the arrow vanish.
    m_db->setDimscale(0.0);
    EXPECT_NEAR(Opened<AcDbLeader>(id)->arrowSize(), 0.25, 1e-12);
}

// Attaching moves the text vertically until the middle of its block is level with the leader's
// last vertex at y = 1, and leaves x alone. One leader serves for all rows, so each attachment
// also has to replace the annotation before it.
TEST_F(EntityTest, AttachingAMultilineTextCentresItsBlockAcrossTheLeadersEnd) {
    auto text = [&](const char* contents, AcDbMText::AttachmentPoint at, AcGePoint3d where) {
        auto* t = new AcDbMText();
        t->setTextHeight(1.0);
        t->setContents(contents);
        t->setAttachment(at);
        t->setLocation(where);
        return append(t);
    };
    auto* l = new AcDbLeader();
    l->appendVertex(AcGePoint3d(0, 0, 0));
    l->appendVertex(AcGePoint3d(2, 1, 0));
    const AcDbObjectId leader = append(l);
    struct Case {
        const char* contents;
        AcDbMText::AttachmentPoint at;
        // Negative when the middle lies below the location, as for a top attachment, and positive
        // for a bottom one.
        double rowToMiddle; ///< from the location to the block's middle, in block heights
    };
    for (const Case& c : {Case{"one", AcDbMText::kTopLeft, -0.5},
                          Case{"one\\Ptwo\\Pthree", AcDbMText::kTopLeft, -0.5},
                          Case{"one\\Ptwo", AcDbMText::kBottomRight, 0.5},
                          Case{"one\\Ptwo", AcDbMText::kMiddleCenter, 0.0}}) {
        const AcDbObjectId id = text(c.contents, c.at, AcGePoint3d(2.1, 1.5, 0));
        ASSERT_EQ(Opened<AcDbLeader>(leader, AcDb::kForWrite)->attachAnnotation(id), Acad::eOk);
        // Opened only after the attachment, since a text that is already open is not moved, as the
        // end of this test shows.
        Opened<AcDbMText> t(id);
        const double height = t->actualHeight();
        EXPECT_NEAR(t->location().x, 2.1, 1e-12) << c.contents;
        // For "one" the block is 1 high, so a top at 1.5 already has its middle at 1.0 and stays.
        // The three-paragraph block is more than 3 high, so its top must rise above 2.5.
        EXPECT_NEAR(t->location().y + c.rowToMiddle * height, 1.0, 1e-9) << c.contents;
        Opened<AcDbLeader> linked(leader);
        EXPECT_EQ(linked->annotationObjId(), id);
        EXPECT_NEAR(linked->annoHeight(), height, 1e-12);
        EXPECT_NEAR(linked->annoWidth(), t->actualWidth(), 1e-12);
    }
    // A text someone holds open is linked where it stands.
    const AcDbObjectId held = text("one\\Ptwo", AcDbMText::kTopLeft, AcGePoint3d(2.1, 1.5, 0));
    // The reader stays open across the attachment, so the link is made but y remains 1.5, although
    // centring this two-paragraph block would need a higher location.
    Opened<AcDbMText> reader(held);
    ASSERT_EQ(Opened<AcDbLeader>(leader, AcDb::kForWrite)->attachAnnotation(held), Acad::eOk);
    EXPECT_EQ(reader->location().y, 1.5);
    EXPECT_EQ(Opened<AcDbLeader>(leader)->annotationObjId(), held);
}

// In the contents, backslash and P end a paragraph. The same object is measured twice, so the
// height has to follow the new contents and not a value kept from the first call.
TEST_F(EntityTest, MTextHeightCountsItsParagraphs) {
    AcDbMText mtext;
    mtext.setTextHeight(1.0);
    mtext.setContents("one");
    double one = mtext.actualHeight();
    mtext.setContents("one\\Ptwo\\Pthree");
    double three = mtext.actualHeight();
    EXPECT_NEAR(one, 1.0, 1e-9);
    EXPECT_GT(three, 3.0 * one) << "paragraphs are spaced wider than the text height";
}

} // namespace

namespace {

AcGeMatrix3d unevenScale() {
    AcGeMatrix3d m;
    m(0, 0) = 3.0;
    m(1, 1) = 0.5;
    return m;
}

// Maps x to x + 1.5y - 4 and leaves y alone, so (2,1) goes to (-0.5,1). Axes at right angles do
// not stay so under a shear, so an ellipse cannot simply map its two axes and keep them.
AcGeMatrix3d shear() {
    AcGeMatrix3d m;
    m(0, 1) = 1.5;
    m(0, 3) = -4.0;
    return m;
}

// Holds no expected values: the test derives them by sending points of an untouched ellipse
// through xform.
struct EllipseTransformCase {
    const char* name;
    AcGeMatrix3d xform;
};

class EllipseTransform : public EntityTest,
                         public ::testing::WithParamInterface<EllipseTransformCase> {};

// Every point of the arc maps onto the transformed arc, its ends onto the
// new ends and nothing beyond them, and the box is the tight one.
TEST_P(EllipseTransform, MapsEveryPointOntoTheNewArc) {
    const AcGeMatrix3d& m = GetParam().xform;
    AcDbEllipse before(AcGePoint3d(2, 1, 0), AcGeVector3d::kZAxis, AcGeVector3d(3, 4, 0), 0.4, 0.3,
                       2.2);
    AcDbEllipse after(AcGePoint3d(2, 1, 0), AcGeVector3d::kZAxis, AcGeVector3d(3, 4, 0), 0.4, 0.3,
                      2.2);
    ASSERT_EQ(after.transformBy(m), Acad::eOk);
    // An uneven scale can make the old minor direction the longer one. The axes must then be
    // chosen anew, so that the ratio stays at or below 1 and the major axis stays in the ellipse's
    // plane.
    EXPECT_LE(after.radiusRatio(), 1.0);
    EXPECT_NEAR(after.majorAxis().dotProduct(after.normal()), 0.0, 1e-9);
    // The start maps to the start for the mirror too, unlike the arc above, whose ends change
    // places. The parameters themselves may shift, which is why the new ones are read from the
    // ellipse.
    expectNear(after.pointAtParam(after.startParam()), m * before.pointAtParam(0.3), 1e-9);
    expectNear(after.pointAtParam(after.startParam() + after.sweep()), m * before.pointAtParam(2.2),
               1e-9);
    AcDbExtents box;
    ASSERT_EQ(after.getGeomExtents(box), Acad::eOk);
    // Starts inside out, so that the first sample replaces both corners.
    AcGePoint3d lo(1e300, 1e300, 1e300), hi(-1e300, -1e300, -1e300);
    for (int k = 0; k <= 400; ++k) {
        AcGePoint3d q = m * before.pointAtParam(0.3 + (2.2 - 0.3) * k / 400);
        // Along the new arc by the new parameter of q.
        AcGeVector3d d = q - after.center();
        // Dividing the projection on an axis by the axis's squared length gives the cosine or sine
        // of the parameter. Their squares add up to 1 exactly when the sample's projection lies on
        // the new ellipse.
        double c = d.dotProduct(after.majorAxis()) / after.majorAxis().lengthSqrd();
        double s = d.dotProduct(after.minorAxis()) / after.minorAxis().lengthSqrd();
        EXPECT_NEAR(c * c + s * s, 1.0, 1e-9) << "sample " << k;
        double t = std::atan2(s, c);
        // Distance from the start parameter, brought into one turn. fmod keeps the sign of its
        // first argument, so 8 pi is added to make it positive: t = -3 with a start of 0.3 gives
        // -3.3 + 25.13 = 21.83, and so 2.98.
        double from = std::fmod(t - after.startParam() + 8 * kPi, 2 * kPi);
        EXPECT_LE(from, after.sweep() + 1e-9) << "sample " << k << " lies on the arc";
        lo = AcGePoint3d(std::min(lo.x, q.x), std::min(lo.y, q.y), std::min(lo.z, q.z));
        hi = AcGePoint3d(std::max(hi.x, q.x), std::max(hi.y, q.y), std::max(hi.z, q.z));
    }
    // Looser than the other checks because the samples, 0.00475 apart in the parameter, can step
    // over the true extreme; the loss is below 1e-4 at this size.
    expectNear(box.minPoint(), lo, 1e-3);
    expectNear(box.maxPoint(), hi, 1e-3);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EllipseTransform,
    ::testing::Values(
        EllipseTransformCase{"move", AcGeMatrix3d::translation(AcGeVector3d(3, -4, 2))},
        EllipseTransformCase{"rotate", AcGeMatrix3d::rotation(1.0, AcGeVector3d(1, 1, 1))},
        EllipseTransformCase{"mirror", mirrorInYAxis()},
        EllipseTransformCase{"uneven_scale", unevenScale()},
        EllipseTransformCase{"shear", shear()}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(EntityTest, CornerEntitiesMoveTheirCornersAndBoxTheirThickness) {
    // Three corners make a triangle whose fourth corner equals the third, so index 3 is valid and
    // must move along with index 2.
    AcDbSolid solid(AcGePoint3d(0, 0, 0), AcGePoint3d(2, 0, 0), AcGePoint3d(0, 1, 0));
    ASSERT_EQ(solid.setThickness(3.0), Acad::eOk);
    ASSERT_EQ(solid.transformBy(AcGeMatrix3d::rotation(kPi / 2, AcGeVector3d::kXAxis)), Acad::eOk);
    AcGePoint3d corner;
    ASSERT_EQ(solid.getPointAt(2, corner), Acad::eOk);
    expectNear(corner, AcGePoint3d(0, 0, 1));
    ASSERT_EQ(solid.getPointAt(3, corner), Acad::eOk);
    expectNear(corner, AcGePoint3d(0, 0, 1)); // a triangle stays one
    EXPECT_EQ(solid.getPointAt(4, corner), Acad::eInvalidIndex);
    AcDbExtents box;
    ASSERT_EQ(solid.getGeomExtents(box), Acad::eOk);
    // The turn about X sends (x,y,z) to (x,-z,y), so the thickness of 3 along +z now points along
    // -y. The box reaches from y = -3 to 0 and, through the third corner, up to z = 1.
    expectNear(box.minPoint(), AcGePoint3d(0, -3, 0));
    expectNear(box.maxPoint(), AcGePoint3d(2, 0, 1));
}

} // namespace

namespace {

struct SplineCase {
    const char* name;
    std::function<void(AcDbSpline&)> make;
    /// What every sample of the curve must satisfy; empty when all is well.
    std::function<std::string(const AcGePoint3d&)> check;
    // Points that sample(16) must hit to within 1e-9; lying on the curve between two samples is
    // not enough.
    std::vector<AcGePoint3d> passesThrough;
};

class SplineCurve : public EntityTest, public ::testing::WithParamInterface<SplineCase> {};

TEST_P(SplineCurve, EvaluatesOnItsCurveAndFollowsUnevenScales) {
    AcDbSpline spline;
    // A failed ASSERT inside make returns from make alone and not from this test, which then goes
    // on to the samples.
    GetParam().make(spline);
    std::vector<AcGePoint3d> samples = spline.sample(16);
    ASSERT_GT(samples.size(), 2u);
    for (const AcGePoint3d& p : samples)
        EXPECT_EQ(GetParam().check(p), "") << p.x << "," << p.y << "," << p.z;
    for (const AcGePoint3d& through : GetParam().passesThrough) {
        double nearest = 1e300;
        for (const AcGePoint3d& p : samples)
            nearest = std::min(nearest, p.distanceTo(through));
        EXPECT_LT(nearest, 1e-9) << through.x << "," << through.y;
    }
    // A NURBS curve maps under an affine map as its points do.
    AcGeMatrix3d stretch;
    // Sends (x,y) to (3x, y+2). The samples are compared index by index, so sample() must choose
    // its parameters independently of the curve's size, and a curve through fit points must keep
    // its shape relative to them under the stretch.
    stretch(0, 0) = 3.0;
    stretch(1, 3) = 2.0;
    ASSERT_EQ(spline.transformBy(stretch), Acad::eOk);
    std::vector<AcGePoint3d> after = spline.sample(16);
    ASSERT_EQ(after.size(), samples.size());
    for (std::size_t i = 0; i < after.size(); ++i)
        expectNear(after[i], stretch * samples[i], 1e-9);
}

// The radius alone would accept the whole circle, so x and y must also be non-negative, with a
// little slack for rounding at the two ends.
std::string onUnitCircle(const AcGePoint3d& p) {
    return std::abs(std::hypot(p.x, p.y) - 1.0) < 1e-12 && p.x >= -1e-12 && p.y >= -1e-12
               ? ""
               : "off the quarter circle";
}

std::string onSegments(const AcGePoint3d& p) {
    // The polygon (0,0) - (2,0) - (2,2).
    bool first = std::abs(p.y) < 1e-12 && p.x >= -1e-12 && p.x <= 2 + 1e-12;
    bool second = std::abs(p.x - 2) < 1e-12 && p.y >= -1e-12 && p.y <= 2 + 1e-12;
    return first || second ? "" : "off the control polygon";
}

// Fit points do not say how the curve runs between them, so that case rests on passesThrough
// alone.
std::string anywhere(const AcGePoint3d&) {
    return "";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SplineCurve,
    ::testing::Values(
        SplineCase{"rational_quarter_circle",
                   [](AcDbSpline& s) {
                       // The middle weight is the cosine of 45 degrees, which makes this quadratic
                       // an exact circular arc. At parameter 0.5 both coordinates are (0.25 +
                       // 0.3536) / 0.8536 = 0.7071, the third point listed below.
                       ASSERT_EQ(s.setNurbsData(2,
                                                {AcGePoint3d(1, 0, 0), AcGePoint3d(1, 1, 0),
                                                 AcGePoint3d(0, 1, 0)},
                                                {0, 0, 0, 1, 1, 1}, {1, std::sqrt(0.5), 1}),
                                 Acad::eOk);
                   },
                   onUnitCircle,
                   {AcGePoint3d(1, 0, 0), AcGePoint3d(0, 1, 0),
                    AcGePoint3d(std::sqrt(0.5), std::sqrt(0.5), 0)}},
        SplineCase{"degree_one",
                   [](AcDbSpline& s) {
                       // The knot spans have lengths 1 and 2, and the corner (2,0) sits at knot 1.
                       // Sixteen equal steps over 0 to 3 would miss it, so sampling has to take in
                       // the inner knots.
                       ASSERT_EQ(s.setNurbsData(1,
                                                {AcGePoint3d(0, 0, 0), AcGePoint3d(2, 0, 0),
                                                 AcGePoint3d(2, 2, 0)},
                                                {0, 0, 1, 3, 3}),
                                 Acad::eOk);
                   },
                   onSegments,
                   {AcGePoint3d(2, 0, 0), AcGePoint3d(2, 2, 0)}},
        SplineCase{"fit_points_only",
                   [](AcDbSpline& s) {
                       ASSERT_EQ(s.setFitData({AcGePoint3d(0, 0, 0), AcGePoint3d(3, 4, 0),
                                               AcGePoint3d(7, 1, 0), AcGePoint3d(9, 9, 1)}),
                                 Acad::eOk);
                   },
                   anywhere,
                   {AcGePoint3d(0, 0, 0), AcGePoint3d(3, 4, 0), AcGePoint3d(7, 1, 0),
                    AcGePoint3d(9, 9, 1)}}),
    [](const auto& info) { return std::string(info.param.name); });

// A valid curve needs points + degree + 1 knots that do not decrease, more points than its degree,
// and positive weights. Each call breaks one of these rules; the degree 3 call, for example, has
// the right 3 + 3 + 1 = 7 knots but too few points.
TEST_F(EntityTest, SplineRefusesNurbsDataThatMakesNoCurve) {
    AcDbSpline spline;
    const std::vector<AcGePoint3d> three{AcGePoint3d(0, 0, 0), AcGePoint3d(1, 1, 0),
                                         AcGePoint3d(2, 0, 0)};
    EXPECT_EQ(spline.setNurbsData(2, three, {0, 0, 1, 1, 1}), Acad::eInvalidInput) << "knots";
    EXPECT_EQ(spline.setNurbsData(2, three, {0, 0, 0, 1, 0.5, 1}), Acad::eInvalidInput)
        << "decreasing";
    EXPECT_EQ(spline.setNurbsData(3, three, {0, 0, 0, 0, 1, 1, 1}), Acad::eInvalidInput)
        << "degree";
    EXPECT_EQ(spline.setNurbsData(2, three, {0, 0, 0, 1, 1, 1}, {1, 0, 1}), Acad::eInvalidInput)
        << "weight";
    // Refused data must leave nothing behind, not even the control points, which were well formed
    // in these calls.
    EXPECT_EQ(spline.numControlPoints(), 0);
}

} // namespace
