// The mouse answering the requests of plug-ins and the point requests with
// object snap: ads_nentselp's innermost entity by a click, ads_grread's
// pointer while it tracks, END/MID/CEN/NEA typed or running.
#include "tests/platform/cad/app/window/WindowTestSupport.h"

#include "platform/cad/db/AcDbBlockTable.h"
#include "platform/cad/db/AcDbDatabase.h"
#include "platform/cad/db/AcDbObjectPointer.h"
#include "platform/cad/db/db.h"
#include "platform/cad/db/entities/entities.h"
#include "platform/cad/ed/CommandStack.h"
#include "platform/cad/ed/Selection.h"
#include "platform/cad/ed/ads.h"
#include "platform/cad/rx/adsdef.h"

#include <QTest>

#include <cmath>
#include <memory>
#include <optional>
#include <string>

namespace window_test {
namespace {

// Runs commands in a drawing window by scripted typing and mouse input, then checks the entities,
// points and lines they produced. A test first lines up its steps with type, click and then; run()
// plays them in that order, so results are read after it returns. Drawing helpers fill the
// database before the script starts. Mouse positions are whole pixels, which is why raw pointer
// answers are compared within a pixel, while snapped points must match to 1e-9.
AcDbObjectId append(AcDbObjectId blockId, AcDbEntity* entity) {
    AcDbObjectPointer<AcDbBlockTableRecord> block(blockId, AcDb::kForWrite);
    AcDbObjectId id;
    if (!block || block->appendAcDbEntity(id, entity) != Acad::eOk) {
        delete entity;
        return {};
    }
    entity->close();
    return id;
}

// The table refers to a record by its name, so the name is set before add. Until add succeeds the
// unique_ptr owns the record and frees it on failure; afterwards the database owns it, so it is
// released and closed instead. A null id reports failure.
AcDbObjectId defineBlock(AcDbDatabase& db, const char* name) {
    AcDbObjectPointer<AcDbBlockTable> table(db.blockTableId(), AcDb::kForWrite);
    auto record = std::make_unique<AcDbBlockTableRecord>();
    AcDbObjectId id;
    if (!table || record->setName(name) != Acad::eOk || table->add(id, record.get()) != Acad::eOk)
        return {};
    record.release()->close();
    return id;
}

// Measures in plan: z is left out, so two points one above the other count as equal.
double distance(const AcGePoint3d& a, const AcGePoint3d& b) {
    return std::hypot(a.x - b.x, a.y - b.y);
}

/// The start of the line that ends at `end`.
std::optional<AcGePoint3d> startOfLineTo(cad::ed::Editor& editor, const AcGePoint3d& end) {
    // Looks through the entities of the drawing and returns the first match, so callers end their
    // line at a point no other line ends at.
    for (AcDbObjectId id : editor.selection().all(nullptr)) {
        // Opening as AcDbLine fails for a circle or another kind of entity, which leaves the
        // pointer false and skips it.
        AcDbObjectPointer<AcDbLine> line(id, AcDb::kForRead);
        if (line && distance(line->endPoint(), end) < 1e-9)
            return line->startPoint();
    }
    return std::nullopt;
}

TEST_F(WindowTest, AClickAnswersNentselpWithTheCircleInsideTheBlockAndItsReference) {
    AcDbDatabase& db = *editor().database();
    AcDbObjectId hole = defineBlock(db, "HOLE");
    AcDbObjectId inner =
        append(hole, new AcDbCircle(AcGePoint3d(0, 0, 0), AcGeVector3d::kZAxis, 1));
    // A second entity in the block, so the pick has to choose. Placed at (10,5) it runs from (7,2)
    // to (13,2), three units below the click at (11,5).
    append(hole, new AcDbLine(AcGePoint3d(-3, -3, 0), AcGePoint3d(3, -3, 0)));
    AcDbObjectId reference = append(db.modelSpaceId(), new AcDbBlockReference({10, 5, 0}, hole));
    ASSERT_FALSE(inner.isNull());
    ASSERT_FALSE(reference.isNull());

    // Starts as an error so that a command that never runs cannot pass the RTNORM check.
    int rc = RTERROR;
    AcDbObjectId picked;
    std::vector<AcDbObjectId> containers;
    // The body writes to the locals above through references; they are declared before the command
    // and so outlive it.
    TestCommand command("PICKNESTED", [&] {
        ads_name name;
        ads_point at;
        ads_matrix xform;
        resbuf* chain = nullptr;
        // Pick flag 0 makes the call ask the user for the point; a nonzero flag would take the
        // point already in `at`.
        rc = ads_nentselp("\nPick: ", name, at, 0, xform, &chain);
        // The name is filled in only by a successful pick, so it is not converted after a cancel
        // or a miss.
        if (rc == RTNORM)
            (void)acdbGetObjectId(picked, name);
        // The chain names the block references around the picked entity, innermost first; here one
        // reference holds the circle.
        for (resbuf* rb = chain; rb; rb = rb->rbnext) {
            AcDbObjectId id;
            // The type is tested first because rlname is the valid member of the union only for an
            // RTENAME node.
            if (rb->restype == RTENAME && acdbGetObjectId(id, rb->resval.rlname) == Acad::eOk)
                containers.push_back(id);
        }
        // The caller owns the chain that the pick returns and has to release it once the ids are
        // copied out.
        ads_relrb(chain);
    });
    type("PICKNESTED");
    // Runs between the typed command and the click, while the command is still waiting, which is
    // the moment its request can be inspected.
    then([&] {
        ASSERT_NE(editor().currentRequest(), nullptr);
        EXPECT_EQ(editor().currentRequest()->kind, cad::ed::RequestKind::NestedEntity);
    });
    // On the circle, at the reference's (10,5) plus the radius.
    click({11, 5, 0});
    run();
    EXPECT_EQ(rc, RTNORM) << transcript();
    EXPECT_EQ(picked, inner);
    // Stops the test on a wrong count, so that the index below stays in range.
    ASSERT_EQ(containers.size(), 1u);
    EXPECT_EQ(containers[0], reference);
}

TEST_F(WindowTest, GrreadTrackingWaitsForTheNextMoveAndAClickEndsIt) {
    std::vector<std::pair<int, AcGePoint3d>> read;
    TestCommand command("TRACK", [&] {
        // The first read tracks and is answered by a move; the second does not track, so it waits
        // for the click.
        for (int track : {1, 0}) {
            int kind = 0;
            resbuf result{};
            // Leaving early keeps the list short, and the size check after run() then reports the
            // failure with the transcript.
            if (ads_grread(track, &kind, &result) != RTNORM)
                return;
            read.push_back({kind, AcGePoint3d(result.resval.rpoint[0], result.resval.rpoint[1],
                                              result.resval.rpoint[2])});
        }
    });
    // Where the pointer was before the program asked is not the answer:
    // grread waits for it to move.
    then([&] { QTest::mouseMove(&window().view(), pixel({6, 4, 0})); });
    type("TRACK");
    then([&] { QTest::mouseMove(&window().view(), pixel({7, 3, 0})); });
    click({9, 2, 0});
    run();
    ASSERT_EQ(read.size(), 2u) << transcript();
    // A pointer position is rounded to a pixel, so it may differ from the requested point by less
    // than this. The earlier move to (6,4) lies about 1.41 from (7,3).
    double slack = pixelSize();
    EXPECT_EQ(read[0].first, 5) << "a pointer position while tracking";
    EXPECT_LT(distance(read[0].second, {7, 3, 0}), slack);
    EXPECT_EQ(read[1].first, 3) << "a click";
    EXPECT_LT(distance(read[1].second, {9, 2, 0}), slack);
}

// One snap request: how the snap is chosen, where the point has to land and how far off the click
// is.
struct SnapCase {
    const char* name;
    /// Typed before the click ("" for none), and OSMODE.
    const char* typed;
    int osmode;
    /// Where the point snaps to, and how many pixels away from it the click is.
    AcGePoint3d expected;
    // Counted in pixels so that the click stays equally close on screen at any zoom. It is added
    // to both x and y: 4 means about 5.7 pixels along the diagonal.
    double offsetPixels;
};

class ObjectSnap : public WindowTest, public testing::WithParamInterface<SnapCase> {};

// Draws a line from (0,0) to (10,0) and a circle of radius 2 about (5,8), then starts a second
// line with the snapped click and reads back where it begins.
TEST_P(ObjectSnap, TheClickedPointSnaps) {
    const SnapCase& c = GetParam();
    type("LINE");
    type("0,0");
    type("10,0");
    type("");
    type("CIRCLE");
    type("5,8");
    type("2");
    type("OSMODE");
    type(std::to_string(c.osmode));
    // A line from the snapped point to (20,20).
    type("LINE");
    // An empty string is sent as a bare Enter, which would answer LINE's point request, so
    // running-snap cases type nothing here.
    if (*c.typed)
        type(c.typed);
    // The click is worked out when its turn comes, so pixelSize() and pixel() use the view as it
    // is at that moment. For the centre case it starts from (7,8), the circle's rightmost point: 5
    // plus the radius 2.
    then([&] {
        double d = c.offsetPixels * pixelSize();
        // CEN is asked on the curve, the others beside the point itself.
        AcGePoint3d near = std::string(c.name) == "TypedCentre"
                               ? AcGePoint3d(7 + d, 8 + d, 0)
                               : AcGePoint3d(c.expected.x + d, c.expected.y + d, 0);
        QTest::mouseClick(&window().view(), Qt::LeftButton, {}, pixel(near));
    });
    type("20,20");
    type("");
    run();
    std::optional<AcGePoint3d> from = startOfLineTo(editor(), {20, 20, 0});
    ASSERT_TRUE(from.has_value()) << transcript();
    // The tolerance is far below a pixel, so the unsnapped click would not pass.
    EXPECT_LT(distance(*from, c.expected), 1e-9) << transcript();
}

INSTANTIATE_TEST_SUITE_P(Snaps, ObjectSnap,
                         testing::Values(SnapCase{"TypedEnd", "end", 0, {10, 0, 0}, 4},
                                         SnapCase{"TypedMiddle", "MID", 0, {5, 0, 0}, 4},
                                         SnapCase{"TypedCentre", "cen", 0, {5, 8, 0}, 2},
                                         SnapCase{"RunningEnd", "", 1, {0, 0, 0}, 3},
                                         // The typed override wins over the running mode.
                                         SnapCase{"TypedOverRunning", "mid", 1, {5, 0, 0}, 3}),
                         [](const testing::TestParamInfo<SnapCase>& info) {
                             // The name becomes part of the test's name, so it must be unique and
                             // hold only letters, digits and underscores.
                             return std::string(info.param.name);
                         });

TEST_F(WindowTest, NearestSnapLandsOnTheLine) {
    type("LINE");
    type("0,0");
    type("10,0");
    type("");
    type("LINE");
    type("nea");
    // Clicks three pixels above the line at x = 3; the nearest point on the line is straight
    // below.
    then([&] {
        QTest::mouseClick(&window().view(), Qt::LeftButton, {}, pixel({3, 3 * pixelSize(), 0}));
    });
    type("20,20");
    type("");
    run();
    std::optional<AcGePoint3d> from = startOfLineTo(editor(), {20, 20, 0});
    ASSERT_TRUE(from.has_value()) << transcript();
    EXPECT_NEAR(from->y, 0.0, 1e-9) << transcript();
    // Along the line the result follows the click, which is rounded to a pixel, so x gets a loose
    // tolerance while y must be exactly on the line.
    EXPECT_NEAR(from->x, 3.0, 2 * pixelSize()) << transcript();
}

} // namespace
} // namespace window_test
