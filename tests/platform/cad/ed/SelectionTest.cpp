// Entity selection: picks with the aperture, "L" and AutoLISP at entity
// prompts, nested picks into block references, object snap "NEA", ssget
// modes and filters, the previous selection set, and the set functions.
#include "DrawingFixture.h"
#include "EditorHarness.h"

#include "platform/cad/db/AcDbOpenObject.h"
#include "platform/cad/ed/CommandStack.h"
#include "platform/cad/ed/Prompts.h"
#include "platform/cad/ed/Selection.h"
#include "platform/cad/ed/ads.h"

#include <gtest/gtest.h>

namespace {

using namespace testing_support;

// Goes from the ads_name through the object id to the handle text, the form in which the tests
// compare entities. A name that stands for no object gives "?".
std::string handleOfName(const ads_name name) {
    AcDbObjectId id;
    if (acdbGetObjectId(id, name) != Acad::eOk)
        return "?";
    return handleOf(id);
}

// Prints the handle of the picked entity. Every result other than RTNORM and RTCAN is shown as
// RTERROR, which is how a pick in empty space appears.
void pickCommand() {
    ads_name e;
    ads_point p;
    int rc = ads_entsel("\nSelect object: ", e, p);
    if (rc == RTNORM)
        ads_printf("\n=> %s", handleOfName(e).c_str());
    else
        ads_printf("\n=> %s", rc == RTCAN ? "RTCAN" : "RTERROR");
}

void nestedCommand() {
    ads_name e;
    ads_point p;
    ads_matrix m;
    resbuf* containers = nullptr;
    // The 0 is the pick flag: the point is asked from the user, and p is filled in rather than
    // read.
    int rc = ads_nentselp("\nSelect item: ", e, p, 0, m, &containers);
    if (rc != RTNORM) {
        ads_printf("\n=> %d", rc);
        return;
    }
    ads_printf("\n=> %s in", handleOfName(e).c_str());
    // The chain runs from the innermost block reference outwards. It is empty for an entity that
    // lies directly in the drawing, and then nothing follows "in".
    for (resbuf* rb = containers; rb; rb = rb->rbnext)
        ads_printf(" %s", handleOfName(rb->resval.rlname).c_str());
    // The fourth column of the matrix is the displacement from the block's coordinates to the
    // drawing's.
    ads_printf(" move %g,%g", m[0][3], m[1][3]);
    // The list belongs to the caller, so it is released here, after its names have been printed.
    ads_relrb(containers);
}

// Calls the prompt object directly instead of ads_ssget, so the test sees the dialogue of "Select
// objects:" itself. Prints the size of the set and its handles, or -1 when the request did not end
// with RTNORM.
void selectCommand() {
    cad::ed::SelectionSet set;
    int rc = cad::ed::Editor::current().prompts().selectObjects(set);
    ads_printf("\n=> %d:", rc == RTNORM ? static_cast<int>(set.size()) : -1);
    for (AcDbObjectId id : set.ids())
        ads_printf(" %s", handleOf(id).c_str());
}

class Selection : public testing::Test {
protected:
    // The tests rely on the order of creation: line, circle, text and the reference to PART are
    // the four entities of model space, with the reference last. The contents of HOLE and PART lie
    // in their blocks and are not counted there.
    void SetUp() override {
        auto& stack = cad::ed::CommandStack::instance();
        stack.add("EDTESTS", "TESTPICK", "TESTPICK", 0, pickCommand);
        stack.add("EDTESTS", "TESTNEST", "TESTNEST", 0, nestedCommand);
        stack.add("EDTESTS", "TESTSEL", "TESTSEL", 0, selectCommand);
        AcDbDatabase& db = *host.editor.database();
        line = addLine(db, AcGePoint3d(0, 0, 0), AcGePoint3d(10, 0, 0));
        circle = addCircle(db, AcGePoint3d(20, 0, 0), 2.0);
        text = addText(db, AcGePoint3d(0, 5, 0), "NOTE", 1.0);
        // A block with a circle, inside a block that is inserted.
        inner = addBlock(db, "HOLE");
        innerCircle = addCircle(db, AcGePoint3d(0, 0, 0), 1.0, inner);
        outer = addBlock(db, "PART");
        // HOLE sits at 5,0 in PART and PART at 100,100 in the drawing, so the inner circle appears
        // around 105,100.
        innerRef = addInsert(db, inner, AcGePoint3d(5, 0, 0), outer);
        outerRef = addInsert(db, outer, AcGePoint3d(100, 100, 0));
    }
    EditorHarness host;
    // Ids, not open objects: a test opens an entity only for as long as it changes it.
    AcDbObjectId line, circle, text, inner, innerCircle, outer, innerRef, outerRef;
};

TEST_F(Selection, PicksWithinTheAperture) {
    // 0.01 above the line is within the aperture, 22,0 lies on the circle of radius 2 around 20,0,
    // and nothing is near 50,50. The AutoLISP answer names its entity without any point.
    std::string out = host.run("TESTPICK 5,0.01\nTESTPICK 22,0\nTESTPICK 50,50\nTESTPICK L\n"
                               "TESTPICK (handent \"" +
                               handleOf(circle) + "\")\nTESTPICK ^C\n");
    EXPECT_NE(out.find("5,0.01\n=> " + handleOf(line)), std::string::npos) << out;
    EXPECT_NE(out.find("22,0\n=> " + handleOf(circle)), std::string::npos) << out;
    EXPECT_NE(out.find("50,50\n=> RTERROR"), std::string::npos) << out;
    // "L" is the entity added last, the reference to PART from SetUp.
    EXPECT_NE(out.find("L\n=> " + handleOf(outerRef)), std::string::npos) << out;
    EXPECT_NE(out.find("\")\n=> " + handleOf(circle)), std::string::npos) << out;
    EXPECT_NE(out.find("=> RTCAN"), std::string::npos) << out;
}

TEST_F(Selection, ApertureFollowsPickbox) {
    cad::ed::Selection& sel = host.editor.selection();
    double small = sel.aperture();
    // The same line is tried at 0.9 and at 3 times the aperture above it, so the limit itself is
    // tested and not a fixed distance.
    EXPECT_TRUE(sel.pick(AcGePoint3d(5, small * 0.9, 0), small).isValid());
    EXPECT_TRUE(sel.pick(AcGePoint3d(5, small * 3, 0), small).isNull());
    host.run("PICKBOX 10\n");
    // PICKBOX starts at 3 and the aperture grows in proportion to it, so 10 gives 10/3 of the
    // first value.
    EXPECT_NEAR(sel.aperture(), small * 10 / 3, 1e-12);
}

TEST_F(Selection, NestedPickGivesTheInnermostEntityAndItsContainers) {
    // 106,100 is on the rim of the inner circle: centre 105,100 plus radius 1.
    std::string out = host.run("TESTNEST 106,100\nTESTNEST 0,0\n");
    // The circle of HOLE at 5,0 in PART at 100,100: radius 1 around 105,100.
    EXPECT_NE(out.find("=> " + handleOf(innerCircle) + " in " + handleOf(innerRef) + " " +
                       handleOf(outerRef) + " move 105,100"),
              std::string::npos)
        << out;
    // The line is in no block, so the list of containers is empty and the displacement is zero.
    EXPECT_NE(out.find("0,0\n=> " + handleOf(line) + " in move 0,0"), std::string::npos) << out;
}

TEST_F(Selection, ObjectSnapNearest) {
    // Within APERTURE (10 pixels of a 9-unit view 750 pixels high).
    ads_point p = {20, 2.1, 0}, q;
    // The point is 0.1 above the top of the circle at 20,2. The aperture is 10 * 9 / 750 = 0.12,
    // so the circle is just within reach.
    ASSERT_EQ(ads_osnap(p, "NEA", q), RTNORM);
    EXPECT_NEAR(q[0], 20, 1e-9);
    EXPECT_NEAR(q[1], 2, 1e-9);
    ads_point far = {60, 60, 0};
    EXPECT_EQ(ads_osnap(far, "NEA", q), RTERROR);
    // The same point fails for end points: the circle is near enough but has none.
    EXPECT_EQ(ads_osnap(p, "END", q), RTERROR);
}

TEST_F(Selection, EntnextWalksTheDrawingInOrderPassingOverErasedOnes) {
    cad::ed::Selection& sel = host.editor.selection();
    // Starts with a null name for the first entity and then asks for the one after each, until the
    // result is no longer RTNORM.
    auto walk = [] {
        std::vector<std::string> handles;
        ads_name at, next;
        int rc = ads_entnext(nullptr, at);
        while (rc == RTNORM) {
            handles.push_back(handleOfName(at));
            rc = ads_entnext(at, next);
            // An ads_name is an array and cannot be assigned, so the two parts are copied one by
            // one to step on.
            at[0] = next[0];
            at[1] = next[1];
        }
        return handles;
    };
    std::vector<std::string> expected;
    for (AcDbObjectId id : sel.all(nullptr))
        expected.push_back(handleOf(id));
    // Entities inside HOLE and PART must not appear, or there would be six.
    ASSERT_EQ(expected.size(), 4u);
    EXPECT_EQ(walk(), expected);
    {
        // The pointer closes the entity at the end of this block, so the erasure is complete
        // before the drawing is walked again.
        AcDbObjectPointer<AcDbEntity> circleOpen(circle, AcDb::kForWrite);
        ASSERT_EQ(circleOpen->erase(), Acad::eOk);
    }
    std::vector<std::string> without = expected;
    // Index 1 is the circle, the second entity created in SetUp.
    without.erase(without.begin() + 1);
    EXPECT_EQ(walk(), without);
    // From an erased entity, or one inside a block, there is no next one.
    ads_name from, next;
    ASSERT_EQ(acdbGetAdsName(from, circle), Acad::eOk);
    EXPECT_EQ(ads_entnext(from, next), RTERROR);
    ASSERT_EQ(acdbGetAdsName(from, innerCircle), Acad::eOk);
    EXPECT_EQ(ads_entnext(from, next), RTERROR);
    // Nor from an entity of another drawing than the current one.
    AcDbDatabase other(true);
    AcDbObjectId elsewhere = addLine(other, AcGePoint3d(0, 0, 0), AcGePoint3d(1, 0, 0));
    // A second line gives the first one a successor in its own drawing. The refusal below
    // therefore comes from the drawing being a different one, not from the end of the list.
    addLine(other, AcGePoint3d(0, 1, 0), AcGePoint3d(1, 1, 0));
    ASSERT_EQ(acdbGetAdsName(from, elsewhere), Acad::eOk);
    EXPECT_EQ(ads_entnext(from, next), RTERROR);
    // Group 5 holds the handle. With the circle erased, the second entity found is the text, and
    // after the reference to PART nothing follows, which AutoLISP shows as nil.
    std::string out = host.run("(cdr (assoc 5 (entget (entnext))))\n"
                               "(cdr (assoc 5 (entget (entnext (entnext)))))\n"
                               "(entnext (handent \"" +
                               handleOf(outerRef) + "\"))\n");
    EXPECT_NE(out.find("\"" + without[0] + "\""), std::string::npos) << out;
    EXPECT_NE(out.find("\"" + without[1] + "\""), std::string::npos) << out;
    EXPECT_NE(out.find("\nnil"), std::string::npos) << out;
}

TEST_F(Selection, ObjectSnapOfEveryModeAndFromLisp) {
    // One snap request and its expected result; x and y count only for RTNORM. The rows cover
    // upper and lower case, the "_" prefix, longer spellings such as "CENter", and lists. At
    // 9.9,0.05 "nea, end" gives the end 10,0 although the nearest point 9.9,0 is closer. An
    // unknown mode, an empty one and an empty entry after a comma are errors.
    struct Case {
        ads_point at;
        const char* modes;
        int rc;
        double x, y;
    } cases[] = {
        {{9.9, 0.05, 0}, "END", RTNORM, 10, 0},
        {{5.1, 0.05, 0}, "_mid", RTNORM, 5, 0},
        {{21.9, 0.1, 0}, "cen", RTNORM, 20, 0},
        // The circle of HOLE at 5,0 in PART at 100,100.
        {{106, 100.1, 0}, "CENter", RTNORM, 105, 100},
        {{9.9, 0.05, 0}, "nea, end", RTNORM, 10, 0},
        {{20.1, 2.05, 0}, "end,qua", RTNORM, 20, 2},
        {{9.9, 0.05, 0}, "bogus", RTERROR, 0, 0},
        {{9.9, 0.05, 0}, "end,", RTERROR, 0, 0},
        {{9.9, 0.05, 0}, "", RTERROR, 0, 0},
        {{60, 60, 0}, "end,mid,cen", RTERROR, 0, 0},
    };
    for (const Case& c : cases) {
        ads_point q = {0, 0, 0};
        // The mode string is added to the message because all rows share this one line.
        ASSERT_EQ(ads_osnap(c.at, c.modes, q), c.rc) << c.modes;
        if (c.rc != RTNORM)
            continue;
        EXPECT_NEAR(q[0], c.x, 1e-9) << c.modes;
        EXPECT_NEAR(q[1], c.y, 1e-9) << c.modes;
    }
    // A point of two numbers is accepted, but the answer has three. A miss is nil, not an error.
    std::string out = host.run("(osnap '(9.9 0.05) \"end\")\n(osnap '(60 60) \"end\")\n");
    EXPECT_NE(out.find("(10.0 0.0 0.0)"), std::string::npos) << out;
    EXPECT_NE(out.find("\nnil"), std::string::npos) << out;
}

TEST_F(Selection, SsgetModesAndFilters) {
    // A filter of one entry on the stack: group 0 is the entity type, and the comma separates
    // alternatives. The cast is needed because rstring is not const; the literal must be neither
    // written to nor freed.
    resbuf filter{nullptr, 0, {}};
    filter.resval.rstring = const_cast<char*>("CIRCLE,TEXT");
    ads_name ss;
    ASSERT_EQ(ads_ssget("X", nullptr, nullptr, &filter, ss), RTNORM);
    long n = 0;
    ASSERT_EQ(ads_sslength(ss, &n), RTNORM);
    EXPECT_EQ(n, 2); // model space only: the circle inside the block is not an entity of it
    ads_name first;
    // Positions count from 0 in drawing order, so 0 is the circle, 1 the text, and 2 is already
    // past the end.
    ASSERT_EQ(ads_ssname(ss, 0, first), RTNORM);
    EXPECT_EQ(handleOfName(first), handleOf(circle));
    EXPECT_EQ(ads_ssname(ss, 2, first), RTERROR);
    EXPECT_EQ(ads_ssfree(ss), RTNORM);
    // ads_ssfree ends the life of the name, and later calls with it are refused.
    EXPECT_EQ(ads_sslength(ss, &n), RTERROR);

    // Windows: wholly inside, or crossing.
    ads_point a = {-1, -1, 0}, b = {19, 1, 0};
    // The window reaches from -1,-1 to 19,1. The line from 0 to 10 is wholly inside, the circle
    // from 18 to 22 is not, and the text at y 5 is above it.
    ASSERT_EQ(ads_ssget("W", a, b, nullptr, ss), RTNORM);
    ads_sslength(ss, &n);
    EXPECT_EQ(n, 1);
    ads_ssfree(ss);
    ASSERT_EQ(ads_ssget("C", a, b, nullptr, ss), RTNORM);
    ads_sslength(ss, &n);
    EXPECT_EQ(n, 2); // the circle's left edge at 18 crosses
    ads_ssfree(ss);
    // A crossing window in the empty middle of the circle finds nothing.
    ads_point c1 = {19.5, -0.5, 0}, c2 = {20.5, 0.5, 0};
    // The corners of this window are about 0.71 from the centre, well within the radius 2, so the
    // rim is not touched. No set is made, so there is nothing to free.
    EXPECT_EQ(ads_ssget("C", c1, c2, nullptr, ss), RTERROR);

    // Four entries that together mean: on layer 0 and not a TEXT. Group -4 carries the operators,
    // and "<NOT" and "NOT>" enclose the condition they negate.
    resbuf layer{nullptr, 8, {}};
    layer.resval.rstring = const_cast<char*>("0");
    resbuf notText{nullptr, -4, {}};
    notText.resval.rstring = const_cast<char*>("<NOT");
    resbuf type{nullptr, 0, {}};
    type.resval.rstring = const_cast<char*>("TEXT");
    resbuf close{nullptr, -4, {}};
    close.resval.rstring = const_cast<char*>("NOT>");
    // The order of the chain is the meaning of the filter. The null rbnext of the last entry ends
    // it.
    layer.rbnext = &notText;
    notText.rbnext = &type;
    type.rbnext = &close;
    ASSERT_EQ(ads_ssget("X", nullptr, nullptr, &layer, ss), RTNORM);
    ads_sslength(ss, &n);
    EXPECT_EQ(n, 3); // line, circle, block reference
    ads_ssfree(ss);
}

TEST_F(Selection, FiltersBuiltAsPluginsBuildThem) {
    // A plug-in writes group 0 as RTDXF0 in acutBuildList; AutoLISP writes
    // (0 . "TEXT").
    resbuf* filter = acutBuildList(RTDXF0, "TEXT", 0);
    ads_name ss;
    ASSERT_EQ(ads_ssget("X", nullptr, nullptr, filter, ss), RTNORM);
    long n = 0;
    ads_sslength(ss, &n);
    EXPECT_EQ(n, 1);
    ads_ssfree(ss);
    // The filter stays with the caller after ads_ssget; the list and the set are released
    // separately.
    acutRelRb(filter);
    std::string out = host.run("(sslength (ssget \"X\" '((0 . \"LINE\"))))\n"
                               "(cdr (assoc 0 (entget (entlast))))\n"
                               "(cdr (assoc 5 (entget (entlast))))\n");
    // The parentheses are the end of the echoed input, so the 1 is the value printed for it and
    // not some other 1 in the output.
    EXPECT_NE(out.find("))))\n1"), std::string::npos) << out;
    EXPECT_NE(out.find("(entget (entlast))))\n\"INSERT\""), std::string::npos) << out;
    EXPECT_NE(out.find("\"" + handleOf(outerRef) + "\""), std::string::npos) << out;
}

TEST_F(Selection, ASetMadeInTheAnswersExpressionIsTaken) {
    // The set comes into being while the request for objects is already open. The empty line after
    // it ends the selection.
    std::string out = host.run("TESTSEL (ssget \"X\")\n\n");
    EXPECT_EQ(out.find(" 0 found"), std::string::npos) << out;
    EXPECT_NE(out.find(" found"), std::string::npos) << out;
}

TEST_F(Selection, EntgetGivesTheHandleOnce) {
    // Counts the group 5 entries of the block reference. The final (+ n 0) prints the count behind
    // an echo that occurs only once in the output.
    std::string out = host.run("(setq n 0)\n"
                               "(foreach g (entget (entlast)) (if (= (car g) 5) (setq n (1+ n))))\n"
                               "(+ n 0)\n");
    EXPECT_NE(out.find("(+ n 0)\n1\n"), std::string::npos) << out;
}

TEST_F(Selection, SelectObjectsSetsThePreviousSet) {
    // 5,0 takes the line. The crossing window finds line and circle, one of them already chosen.
    // "R" switches to removing, and 5,0 takes the line out again, so the circle alone is left and
    // becomes the previous set. The blank at the end of each line finishes the selection.
    std::string out = host.run("TESTSEL 5,0 C -1,-1 30,1 R 5,0 \nTESTSEL P \n"
                               "(setq s (ssget \"P\"))\n(sslength s)\nTESTSEL s \n");
    EXPECT_NE(out.find("=> 1: " + handleOf(circle)), std::string::npos) << out;
    EXPECT_NE(out.find("\n2 found (1 duplicate)"), std::string::npos) << out;
    EXPECT_NE(out.find("\n1 found, 1 removed"), std::string::npos) << out;
    EXPECT_EQ(host.editor.selection().previous().size(), 1u);
    EXPECT_NE(out.find("(sslength s)\n1"), std::string::npos) << out;
    EXPECT_NE(out.find("Select objects: s"), std::string::npos) << out;
}

TEST_F(Selection, ThePickFirstSetAnswersTheNextRequestForObjectsOnly) {
    cad::ed::Selection& sel = host.editor.selection();
    // Chosen before the command: taken without asking, then gone.
    (void)sel.pickfirst().add(circle);
    // The first TESTSEL has no answer in the script and does not need one; the second finds the
    // chosen set used up and asks.
    std::string out = host.run("TESTSEL\nTESTSEL 5,0 \n");
    EXPECT_NE(out.find("TESTSEL\n=> 1: " + handleOf(circle)), std::string::npos) << out;
    EXPECT_NE(out.find("Select objects: 5,0"), std::string::npos) << out;
    EXPECT_NE(out.find("=> 1: " + handleOf(line)), std::string::npos) << out;
    EXPECT_TRUE(sel.pickfirst().empty());

    // "I" gives it, AutoLISP at "Command: " keeps it, a command that asks
    // for no objects lets go of it.
    (void)sel.pickfirst().add(line);
    (void)sel.pickfirst().add(text);
    // The order counts: the first expression must find both entities, and TESTPICK in between is
    // what makes the second one give nil.
    out = host.run("(sslength (ssget \"I\"))\nTESTPICK 22,0\n(ssget \"I\")\n");
    EXPECT_NE(out.find("(sslength (ssget \"I\"))\n2"), std::string::npos) << out;
    EXPECT_NE(out.find("(ssget \"I\")\nnil"), std::string::npos) << out;

    // PICKFIRST 0: the command asks as ever.
    ASSERT_EQ(host.editor.sysvars().set("PICKFIRST", cad::ed::VarValue(0L)),
              cad::ed::SetStatus::Ok);
    (void)sel.pickfirst().add(circle);
    // The circle was chosen beforehand, yet the line is the result, so the set was not used.
    out = host.run("TESTSEL 5,0 \n");
    EXPECT_NE(out.find("Select objects: 5,0"), std::string::npos) << out;
    EXPECT_NE(out.find("=> 1: " + handleOf(line)), std::string::npos) << out;
}

TEST_F(Selection, SetFunctions) {
    ads_name ss, e, result;
    // Two null names make a new, empty set.
    ASSERT_EQ(ads_ssadd(nullptr, nullptr, ss), RTNORM);
    ASSERT_EQ(ads_entlast(e), RTNORM);
    // The entity is added to ss itself; the checks below go on using ss and not result.
    EXPECT_EQ(ads_ssadd(e, ss, result), RTNORM);
    EXPECT_EQ(ads_ssmemb(e, ss), RTNORM);
    long n = 0;
    ads_sslength(ss, &n);
    EXPECT_EQ(n, 1);
    EXPECT_EQ(ads_ssdel(e, ss), RTNORM);
    EXPECT_EQ(ads_ssmemb(e, ss), RTERROR);
    EXPECT_EQ(ads_ssfree(ss), RTNORM);
    // A second release of the same set is refused rather than carried out again.
    EXPECT_EQ(ads_ssfree(ss), RTERROR);
    ads_name bogus = {12345, 1};
    // A name that stands for no entity gives an error instead of a new set.
    EXPECT_EQ(ads_ssadd(bogus, nullptr, result), RTERROR);
}

TEST_F(Selection, IndexFollowsChangesOfTheDrawing) {
    cad::ed::Selection& sel = host.editor.selection();
    // This pick before the change is needed: it makes the selection look at the drawing once, so
    // the next pick shows whether a line added afterwards is noticed.
    EXPECT_EQ(sel.pick(AcGePoint3d(40, 40, 0), 0.1), AcDbObjectId());
    AcDbObjectId added =
        addLine(*host.editor.database(), AcGePoint3d(40, 40, 0), AcGePoint3d(41, 41, 0));
    EXPECT_EQ(sel.pick(AcGePoint3d(40, 40, 0), 0.1), added);
    {
        // The change counts once the entity is closed, so each edit has a block of its own that
        // ends before the next pick.
        AcDbObjectPointer<AcDbLine> l(added, AcDb::kForWrite);
        l->setStartPoint(AcGePoint3d(60, 60, 0));
        l->setEndPoint(AcGePoint3d(61, 61, 0));
    }
    // The old place must be empty as well as the new one occupied; a stale entry would still
    // answer here.
    EXPECT_EQ(sel.pick(AcGePoint3d(40, 40, 0), 0.1), AcDbObjectId());
    EXPECT_EQ(sel.pick(AcGePoint3d(60.5, 60.5, 0), 0.1), added);
    {
        AcDbObjectPointer<AcDbLine> l(added, AcDb::kForWrite);
        EXPECT_EQ(l->erase(), Acad::eOk);
    }
    EXPECT_EQ(sel.pick(AcGePoint3d(60.5, 60.5, 0), 0.1), AcDbObjectId());
}

} // namespace
