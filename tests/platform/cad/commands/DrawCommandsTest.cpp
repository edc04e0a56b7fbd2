// LINE, CIRCLE, ARC, PLINE, TEXT, ATTDEF, LAYER and STYLE through scripts:
// the answers in the order users type them, the entities they leave.
#include "CommandHarness.h"

#include "platform/cad/db/AcDbLayerTable.h"
#include "platform/cad/db/AcDbTextStyleTable.h"
#include "platform/cad/db/entities/AcDbArc.h"
#include "platform/cad/db/entities/AcDbAttributeDefinition.h"
#include "platform/cad/db/entities/AcDbCircle.h"
#include "platform/cad/db/entities/AcDbLine.h"
#include "platform/cad/db/entities/AcDbPolyline.h"
#include "platform/cad/db/entities/AcDbText.h"

#include <cmath>
#include <gtest/gtest.h>
#include <numbers>

namespace {

using commands_test::CommandHarness;

// Opens for reading; the pointer closes the object when it goes out of scope, or earlier through
// close().
template <class T>
AcDbObjectPointer<T> open(AcDbObjectId id) {
    return AcDbObjectPointer<T>(id, AcDb::kForRead);
}

TEST(DrawCommands, LineTakesPointsUntilEnterAndUndoesAndCloses) {
    CommandHarness h;
    // U takes back the segment to 10,10, so the one to 20,20 starts at 10,0. C then draws from the
    // last point, 0,20, to the first.
    std::string out = h.run("LINE 0,0 10,0 10,10 U 20,20 0,20 C\n");
    EXPECT_NE(out.find("Command: LINE\nFrom point: 0,0\nTo point: 10,0\nTo point: 10,10\n"
                       "To point: U\nTo point: 20,20"),
              std::string::npos)
        << out;
    auto ids = h.modelSpace();
    ASSERT_EQ(ids.size(), 4u); // 0,0-10,0  10,0-20,20  20,20-0,20  0,20-0,0
    auto closing = open<AcDbLine>(ids.back());
    ASSERT_TRUE(closing);
    EXPECT_EQ(closing->startPoint(), AcGePoint3d(0, 20, 0));
    EXPECT_EQ(closing->endPoint(), AcGePoint3d(0, 0, 0));
}

TEST(DrawCommands, CircleByCentreRadiusDiameterAndPoints) {
    CommandHarness h;
    // D takes a diameter, so 6 gives radius 3. The two points of 2P are the ends of a diameter:
    // 0,0 and 4,0 put the centre at 2,0 with radius 2. The three points of 3P lie on the unit
    // circle.
    h.run("CIRCLE 5,5 2\nCIRCLE 0,0 D 6\nCIRCLE 2P 0,0 4,0\nCIRCLE 3P 1,0 0,1 -1,0\n");
    auto ids = h.modelSpace();
    ASSERT_EQ(ids.size(), 4u);
    struct Expect {
        AcGePoint3d centre;
        double radius;
    } expected[] = {{{5, 5, 0}, 2}, {{0, 0, 0}, 3}, {{2, 0, 0}, 2}, {{0, 0, 0}, 1}};
    // Circles are compared by drawing order, and the size asserted above keeps the index within
    // the four expected entries.
    for (std::size_t i = 0; i < ids.size(); ++i) {
        auto c = open<AcDbCircle>(ids[i]);
        ASSERT_TRUE(c);
        EXPECT_NEAR(c->center().x, expected[i].centre.x, 1e-9) << i;
        EXPECT_NEAR(c->center().y, expected[i].centre.y, 1e-9) << i;
        EXPECT_NEAR(c->radius(), expected[i].radius, 1e-9) << i;
    }
}

// No circle passes through three points of one straight line. The command must say so and end as
// failed without leaving an entity.
TEST(DrawCommands, ThreePointCircleOfPointsInLineIsRefused) {
    CommandHarness h;
    std::string out = h.run("CIRCLE 3P 0,0 1,1 2,2\n");
    EXPECT_NE(out.find("in line"), std::string::npos) << out;
    EXPECT_TRUE(h.modelSpace().empty());
    EXPECT_EQ(h.recorder.only({"commandFailed"}).size(), 1u);
}

TEST(DrawCommands, ArcRunsThroughItsSecondPointEitherWay) {
    CommandHarness h;
    // Clockwise as typed (over the top from the left): stored counterclockwise
    // from the end point.
    h.run("ARC -1,0 0,1 1,0\nARC -1,0 0,-1 1,0\n");
    auto ids = h.modelSpace();
    ASSERT_EQ(ids.size(), 2u);
    auto top = open<AcDbArc>(ids[0]);
    // This one already runs counterclockwise, from the left through 0,-1 to the right, so it keeps
    // its typed direction.
    auto bottom = open<AcDbArc>(ids[1]);
    ASSERT_TRUE(top && bottom);
    EXPECT_NEAR(top->radius(), 1.0, 1e-9);
    EXPECT_NEAR(top->startAngle(), 0.0, 1e-9);
    EXPECT_NEAR(top->endAngle(), std::numbers::pi, 1e-9);
    // The left end of the circle may be stored as plus or minus pi, and both are accepted.
    EXPECT_NEAR(std::fabs(bottom->startAngle()), std::numbers::pi, 1e-9);
    EXPECT_NEAR(bottom->endPoint().x, 1.0, 1e-9);
}

TEST(DrawCommands, PlineWithWidthAndClose) {
    CommandHarness h;
    // W is answered between two points, and the width then holds for the polyline as a whole.
    std::string out = h.run("PLINE 0,0 W 0.5 10,0 10,10 C\n");
    EXPECT_NE(out.find("Current line-width is 0.0000"), std::string::npos) << out;
    EXPECT_NE(out.find("Close/Undo/Width/<Endpoint of line>: "), std::string::npos);
    auto ids = h.modelSpace();
    ASSERT_EQ(ids.size(), 1u);
    auto p = open<AcDbPolyline>(ids[0]);
    ASSERT_TRUE(p);
    // C sets the closed flag and adds no vertex, so the three typed points are all there is.
    EXPECT_EQ(p->numVerts(), 3u);
    EXPECT_TRUE(p->isClosed());
    EXPECT_DOUBLE_EQ(p->constantWidth(), 0.5);
}

TEST(DrawCommands, TextStartHeightRotationString) {
    CommandHarness h;
    // A space ends each of the first answers, but the string runs to the end of the line and keeps
    // its comma and spaces.
    std::string out = h.run("TEXT 1,2 0.5 90 Hello, drawing world\n");
    EXPECT_NE(out.find("Justify/Style/<Start point>: 1,2\nHeight <0.2000>: 0.5\n"
                       "Rotation angle <0>: 90\nText: Hello, drawing world"),
              std::string::npos)
        << out;
    auto ids = h.modelSpace();
    ASSERT_EQ(ids.size(), 1u);
    auto t = open<AcDbText>(ids[0]);
    ASSERT_TRUE(t);
    EXPECT_STREQ(t->textStringConst(), "Hello, drawing world");
    EXPECT_DOUBLE_EQ(t->height(), 0.5);
    // The angle is typed in degrees and stored in radians, so 90 becomes pi / 2.
    EXPECT_NEAR(t->rotation(), std::numbers::pi / 2, 1e-12);
    EXPECT_EQ(t->position(), AcGePoint3d(1, 2, 0));
}

TEST(DrawCommands, JustifiedTextIsPlacedByItsAlignmentPoint) {
    CommandHarness h;
    h.run("TEXT J MC 5,5 1 0 Centre\n");
    auto t = open<AcDbText>(h.modelSpace().at(0));
    ASSERT_TRUE(t);
    EXPECT_EQ(t->horizontalMode(), AcDb::kTextCenter);
    EXPECT_EQ(t->verticalMode(), AcDb::kTextVertMid);
    // For justified text the typed point is the alignment point. The start position depends on how
    // wide the letters are, so it is not compared.
    EXPECT_EQ(t->alignmentPoint(), AcGePoint3d(5, 5, 0));
}

TEST(DrawCommands, AttdefModesTagPromptValueAndPlacement) {
    CommandHarness h;
    h.run("ATTDEF I\n\npartno\nPart number\nP-1\n0,0 0.25 0\n");
    auto def = open<AcDbAttributeDefinition>(h.modelSpace().at(0));
    ASSERT_TRUE(def);
    // The tag is stored in capitals; the prompt keeps its case.
    EXPECT_STREQ(def->tagConst(), "PARTNO");
    EXPECT_STREQ(def->promptConst(), "Part number");
    EXPECT_STREQ(def->textStringConst(), "P-1");
    EXPECT_TRUE(def->isInvisible());
    EXPECT_FALSE(def->isConstant());
}

TEST(TableCommands, LayerMakeColourOffAndNewEntitiesOnIt) {
    CommandHarness h;
    // LAYER keeps asking for options until an empty line. M creates walls and makes it current, C
    // and OFF act on the layer named after them, and N takes several names separated by commas.
    std::string out = h.run("LAYER M walls C red walls OFF walls N doors,windows\n\n"
                            "LINE 0,0 1,1\n\nLAYER ? *\n\n");
    AcDbObjectPointer<AcDbLayerTable> table(h.db().layerTableId(), AcDb::kForRead);
    ASSERT_TRUE(table);
    // Both spellings are tried because layer names are looked up without regard to case.
    for (const char* name : {"WALLS", "walls", "DOORS", "windows"})
        EXPECT_TRUE(table->has(name)) << name;
    AcDbObjectId walls;
    EXPECT_EQ(table->getAt("walls", walls), Acad::eOk);
    table.close();
    auto layer = open<AcDbLayerTableRecord>(walls);
    // Red is colour index 1.
    EXPECT_EQ(layer->colorIndex(), 1);
    EXPECT_TRUE(layer->isOff());
    layer.close();
    // Switching the current layer off leaves it current, so the line drawn afterwards still lands
    // on it.
    EXPECT_EQ(h.db().clayer(), walls);
    auto line = open<AcDbLine>(h.modelSpace().at(0));
    EXPECT_EQ(line->layerId(), walls);
    EXPECT_NE(out.find("Current layer: walls"), std::string::npos) << out;
}

TEST(TableCommands, LayerRefusesToFreezeTheCurrentLayerAndToSetAMissingOne) {
    CommandHarness h;
    // A refused option does not end the command: S is still asked for and answered after F has
    // failed, so both messages appear in one run.
    std::string out = h.run("LAYER F 0 S nosuch\n\n");
    EXPECT_NE(out.find("Cannot freeze layer 0. It is the CURRENT layer."), std::string::npos)
        << out;
    EXPECT_NE(out.find("Cannot find layer nosuch."), std::string::npos) << out;
}

TEST(TableCommands, StyleMakesAStyleCurrentAndTextUsesItsHeight) {
    CommandHarness h;
    // The answers to STYLE are the name, the font, the height, the width factor and the slant in
    // degrees. TEXT then gets its point, its rotation and its string, with no answer for a height.
    std::string out = h.run("STYLE notes\nromans\n2.5\n0.8\n15\nTEXT 0,0\n0 Styled\n");
    EXPECT_NE(out.find("NOTES is now the current text style."), std::string::npos) << out;
    // A style of fixed height does not ask for the height.
    EXPECT_EQ(out.find("Height <", out.find("Command: TEXT")), std::string::npos) << out;
    auto t = open<AcDbText>(h.modelSpace().at(0));
    ASSERT_TRUE(t);
    EXPECT_DOUBLE_EQ(t->height(), 2.5);
    auto style = open<AcDbTextStyleTableRecord>(t->textStyle());
    ASSERT_TRUE(style);
    // The name was typed in lower case and is stored in capitals.
    EXPECT_EQ(style->nameRef(), "NOTES");
    EXPECT_NEAR(style->obliquingAngle(), 15 * std::numbers::pi / 180, 1e-12);
    EXPECT_DOUBLE_EQ(style->xScale(), 0.8);
    // The text takes the style's width and slant, as it is drawn with them.
    EXPECT_DOUBLE_EQ(t->widthFactor(), 0.8);
    EXPECT_NEAR(t->oblique(), 15 * std::numbers::pi / 180, 1e-12);
}

TEST(DrawCommands, TheHeightGivenToTextIsOfferedNextTime) {
    CommandHarness h;
    // The empty line in the second TEXT accepts the height on offer, which is the 2.5 of the first
    // and no longer the built-in 0.2.
    std::string out = h.run("TEXT 0,0 2.5 0 First\nTEXT 0,5\n\n0 Second\n");
    EXPECT_NE(out.find("Height <2.5000>: "), std::string::npos) << out;
    auto ids = h.modelSpace();
    ASSERT_EQ(ids.size(), 2u);
    EXPECT_DOUBLE_EQ(open<AcDbText>(ids[1])->height(), 2.5);
}

TEST(DrawCommands, CancelInTheMiddleLeavesNothingAndIsReported) {
    CommandHarness h;
    // CIRCLE is stopped when it has its centre but no radius, TEXT when it has its height but no
    // rotation. Each ^C ends only the running command, and the script goes on with the next line.
    h.run("CIRCLE 0,0\n^C\nTEXT 0,0 1\n^C\n");
    EXPECT_TRUE(h.modelSpace().empty());
    EXPECT_EQ(h.recorder.only({"commandCancelled"}),
              (std::vector<std::string>{"commandCancelled:CIRCLE", "commandCancelled:TEXT"}));
}

} // namespace
