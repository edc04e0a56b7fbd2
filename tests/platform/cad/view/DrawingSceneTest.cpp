// The display list of a drawing kept current from its notifications: which
// changes record one entity again and which the whole space, culling, and
// the watch coming off when the scene or the drawing goes.
#include "tests/platform/cad/plot/DrawingFixture.h"

#include "platform/cad/db/entities/AcDbArc.h"
#include "platform/cad/db/entities/AcDbAttribute.h"
#include "platform/cad/db/entities/AcDbBlockReference.h"
#include "platform/cad/db/entities/AcDbCircle.h"
#include "platform/cad/db/entities/AcDbLine.h"
#include "platform/cad/db/entities/AcDbMText.h"
#include "platform/cad/db/entities/AcDbPolyline.h"
#include "platform/cad/db/entities/AcDbText.h"
#include "platform/cad/ge/AcGeMatrix3d.h"
#include "platform/cad/plot/FontRegistry.h"
#include "platform/cad/view/DrawingScene.h"
#include "platform/cad/view/Renderer.h"
#include "platform/cad/view/TransformNotice.h"
#include "platform/cad/view/ViewHistory.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using cad::view::DrawingScene;

// Adds to the space that the scene records, unlike the call with a true second argument in the
// first test below.
AcDbObjectId addLine(plot_test::DrawingFixture& d, double x0, double y0, double x1, double y1) {
    return d.add(new AcDbLine(AcGePoint3d(x0, y0, 0), AcGePoint3d(x1, y1, 0)));
}

TEST(DrawingScene, RecordsEachEntityOfTheSpaceWithItsBox) {
    plot_test::DrawingFixture d;
    AcDbObjectId line = addLine(d, 0, 0, 10, 5);
    // Centre (20, 0) and radius 2 give a box from (18, -2) to (22, 2), which is where the -2 and
    // the 22 expected below come from.
    AcDbObjectId circle = d.add(new AcDbCircle(AcGePoint3d(20, 0, 0), AcGeVector3d::kZAxis, 2));
    d.add(new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(99, 99, 0)), true); // paper space
    DrawingScene scene(d.db(), cad::plot::FontRegistry::shared());
    // The paper space line is left out. Had it been recorded, the extents would also reach x = 99
    // and not 22.
    EXPECT_EQ(scene.list().size(), 2u);
    ASSERT_NE(scene.list().find(line), nullptr);
    const cad::plot::Box2 box = scene.list().find(line)->box;
    EXPECT_DOUBLE_EQ(box.upperRight().x, 10.0);
    EXPECT_DOUBLE_EQ(box.upperRight().y, 5.0);
    ASSERT_NE(scene.list().find(circle), nullptr);
    EXPECT_DOUBLE_EQ(scene.list().find(circle)->box.lowerLeft().y, -2.0);
    EXPECT_DOUBLE_EQ(scene.list().extents().upperRight().x, 22.0);
}

// Each change, and whether it should record the whole space again or the
// given number of entities.
struct Change {
    const char* name;
    // Makes the change on a drawing that already has a scene watching it. Each row uses the ids it
    // needs and ignores the others.
    std::function<void(plot_test::DrawingFixture&, AcDbObjectId line, AcDbObjectId ref,
                       AcDbObjectId blockLine)>
        make;
    bool whole;
    // Compared only when whole is false, so the rows that expect a full walk leave it at 0.
    std::size_t walked;
};

TEST(DrawingScene, AChangeRecordsItsEntityOrTheSpaceWhenItsLookComesFromElsewhere) {
    const Change changes[] = {
        {"a line moved",
         [](auto&, AcDbObjectId line, AcDbObjectId, AcDbObjectId) {
             // The pointer closes the entity when the lambda returns, so the change is complete
             // before the test calls update().
             AcDbObjectPointer<AcDbLine> l(line, AcDb::kForWrite);
             l->setEndPoint(AcGePoint3d(50, 50, 0));
         },
         false, 1},
        {"a line appended",
         [](auto& d, AcDbObjectId, AcDbObjectId, AcDbObjectId) { addLine(d, 1, 1, 2, 2); }, false,
         1},
        {"the reference moved",
         [](auto&, AcDbObjectId, AcDbObjectId ref, AcDbObjectId) {
             AcDbObjectPointer<AcDbBlockReference> r(ref, AcDb::kForWrite);
             r->setPosition(AcGePoint3d(7, 7, 0));
         },
         false, 1},
        {"a line of the block changed",
         [](auto&, AcDbObjectId, AcDbObjectId, AcDbObjectId blockLine) {
             // The reference itself is untouched, yet it draws this line. The change lies outside
             // the recorded space, so no single record can be picked out and the whole space is
             // walked.
             AcDbObjectPointer<AcDbLine> l(blockLine, AcDb::kForWrite);
             l->setEndPoint(AcGePoint3d(3, 3, 0));
         },
         true, 0},
        {"layer 0's colour changed",
         [](auto& d, AcDbObjectId, AcDbObjectId, AcDbObjectId) {
             // Entities that take their colour from the layer change their look without being
             // modified themselves, so the space is recorded again.
             AcDbObjectPointer<AcDbLayerTableRecord> layer(d.db().clayer(), AcDb::kForWrite);
             layer->setColorIndex(1);
         },
         true, 0},
        {"LTSCALE changed",
         [](auto& d, AcDbObjectId, AcDbObjectId, AcDbObjectId) {
             // The global linetype scale reaches the dashes of many entities at once, and none of
             // them reports a change.
             ASSERT_EQ(d.db().setLtscale(3.0), Acad::eOk);
         },
         true, 0},
        {"the view changed",
         [](auto& d, AcDbObjectId, AcDbObjectId, AcDbObjectId) {
             // Where the drawing is looked at from is not part of the records, so this change must
             // cost no walk at all.
             ASSERT_EQ(d.db().setViewsize(3.0), Acad::eOk);
         },
         false, 0},
    };
    for (const Change& change : changes) {
        // A new drawing for each row keeps one change from being counted in the next.
        plot_test::DrawingFixture d;
        AcDbObjectId block = d.block("B");
        AcDbObjectId blockLine =
            d.addTo(block, new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(1, 0, 0)));
        AcDbObjectId line = addLine(d, 0, 0, 10, 0);
        AcDbObjectId ref = d.add(new AcDbBlockReference(AcGePoint3d(5, 5, 0), block));
        // With the line, the reference and these twenty, a full walk visits 22 entities. That
        // keeps it well apart from the single one expected for a local change.
        for (int i = 0; i < 20; ++i)
            addLine(d, i, 10, i, 11);
        DrawingScene scene(d.db(), cad::plot::FontRegistry::shared());
        // The counter has been running since the scene was built, so the test compares the
        // difference.
        const std::size_t walked = scene.entitiesWalked();
        change.make(d, line, ref, blockLine);
        DrawingScene::Update update = scene.update();
        EXPECT_EQ(update.rerecorded, change.whole) << change.name;
        // Building the scene is the first full walk. A local change leaves the count at 1, and a
        // change to the whole space makes it 2.
        EXPECT_EQ(scene.fullWalks(), change.whole ? 2u : 1u) << change.name;
        if (!change.whole) {
            EXPECT_EQ(scene.entitiesWalked() - walked, change.walked) << change.name;
        }
        // The first update() uses up the noted changes, so a second one with nothing in between
        // must be empty.
        EXPECT_FALSE(scene.update().anything()) << change.name << ": noted twice";
    }
}

TEST(DrawingScene, TheRecordOfAMovedLineHasItsNewBoxAndAnErasedOneNone) {
    plot_test::DrawingFixture d;
    AcDbObjectId line = addLine(d, 0, 0, 10, 0);
    DrawingScene scene(d.db(), cad::plot::FontRegistry::shared());
    {
        AcDbObjectPointer<AcDbLine> l(line, AcDb::kForWrite);
        // The line now runs from (0, 40) to (10, 0), so its box reaches from y = 0 to y = 40.
        l->setStartPoint(AcGePoint3d(0, 40, 0));
    }
    DrawingScene::Update update = scene.update();
    EXPECT_DOUBLE_EQ(scene.list().find(line)->box.upperRight().y, 40.0);
    EXPECT_DOUBLE_EQ(update.changedBox.lowerLeft().y, 0.0) << "the old place is repainted too";
    EXPECT_DOUBLE_EQ(update.changedBox.upperRight().y, 40.0);
    {
        AcDbObjectPointer<AcDbLine> l(line, AcDb::kForWrite);
        ASSERT_EQ(l->erase(), Acad::eOk);
    }
    scene.update();
    // The record goes with the entity. As this was the sole entity of the space, the extents fall
    // back to empty.
    EXPECT_EQ(scene.list().find(line), nullptr);
    EXPECT_TRUE(scene.list().extents().isEmpty());
}

/// Where two records of the same entity differ (empty: nowhere).
std::string difference(const cad::view::DisplayList& a, const cad::view::DisplayList& b,
                       AcDbObjectId id) {
    const auto* ra = a.find(id);
    const auto* rb = b.find(id);
    // Missing from both lists counts as equal, which lets an erased entity be compared as well.
    if (ra == nullptr || rb == nullptr)
        return ra == rb ? "" : "one has no record";
    // A shifted record and a freshly walked one reach the same place by different sums, so the
    // last digits may differ. Exact equality would be too strict.
    auto near = [](cad::plot::Point2 p, cad::plot::Point2 q) {
        return std::abs(p.x - q.x) < 1e-9 && std::abs(p.y - q.y) < 1e-9;
    };
    if (!near(ra->box.lowerLeft(), rb->box.lowerLeft()) ||
        !near(ra->box.upperRight(), rb->box.upperRight()))
        return "boxes differ";
    auto opsA = a.ops(*ra), opsB = b.ops(*rb);
    // The sizes are compared first because the loop below indexes both lists by the length of the
    // first.
    if (opsA.size() != opsB.size())
        return "op counts differ";
    for (std::size_t i = 0; i < opsA.size(); ++i) {
        if (opsA[i].kind != opsB[i].kind || opsA[i].count != opsB[i].count ||
            !(opsA[i].color == opsB[i].color))
            return "op " + std::to_string(i) + " differs";
    }
    auto pointsA = a.points(*ra), pointsB = b.points(*rb);
    if (pointsA.size() != pointsB.size())
        return "point counts differ";
    for (std::size_t i = 0; i < pointsA.size(); ++i) {
        if (!near(pointsA[i], pointsB[i]))
            return "point " + std::to_string(i) + " differs";
    }
    return "";
}

/// Transforms the entity as MOVE does (open, transform, close) and tells the
/// views.
void transform(AcDbDatabase& db, AcDbObjectId id, const AcGeMatrix3d& m) {
    {
        // The inner block closes the entity before the views are told. The notice has to describe
        // a change that is already finished.
        AcDbObjectPointer<AcDbEntity> e(id, AcDb::kForWrite);
        // A failed ASSERT leaves only this helper: the notice is not sent, but the calling test
        // goes on.
        ASSERT_TRUE(e);
        ASSERT_EQ(e->transformBy(m), Acad::eOk);
    }
    const AcDbObjectId ids[] = {id};
    cad::view::noteTransformed(db, ids, m);
}

TEST(DrawingScene, AMovedEntityHasItsRecordMovedAndItIsTheRecordOfAWalk) {
    // The shift has a z part as well, while the points and boxes compared here hold only x and y.
    const AcGeMatrix3d shift = AcGeMatrix3d::translation(AcGeVector3d(12.5, -3.25, 4.0));
    struct Case {
        const char* name;
        std::function<AcDbEntity*()> make;
    } cases[] = {
        {"line", [] { return new AcDbLine(AcGePoint3d(1, 2, 0), AcGePoint3d(5, 9, 0)); }},
        {"circle", [] { return new AcDbCircle(AcGePoint3d(3, 3, 0), AcGeVector3d::kZAxis, 2); }},
        {"arc", [] { return new AcDbArc(AcGePoint3d(3, 3, 0), 4, 0.3, 2.2); }},
        {"text",
         [] {
             return new AcDbText(AcGePoint3d(1, 1, 0), "Moved 42", AcDbObjectId::kNull, 2.5, 0.4);
         }},
        {"multiline text",
         [] {
             auto* m = new AcDbMText;
             m->setLocation(AcGePoint3d(-8, 4, 0));
             m->setTextHeight(1.5);
             // \P is the paragraph break of multiline text, so this entity has two lines to move.
             m->setContents("First line\\PSecond");
             return m;
         }},
        {"polyline with a bulge",
         [] {
             auto* p = new AcDbPolyline;
             p->addVertexAt(0, AcGePoint2d(0, 0));
             // The bulge belongs to the segment that starts at this vertex, from (8, 0) to (8, 8).
             // A bulge is the tangent of a quarter of the arc's angle, so 0.5 gives about 106
             // degrees.
             p->addVertexAt(1, AcGePoint2d(8, 0), 0.5);
             p->addVertexAt(2, AcGePoint2d(8, 8));
             p->setClosed(true);
             return p;
         }},
    };
    for (const Case& c : cases) {
        plot_test::DrawingFixture d;
        AcDbObjectId id = d.add(c.make());
        // A second entity that stays where it is, so the count of one moved entity below means
        // something.
        addLine(d, 100, 100, 110, 110);
        DrawingScene scene(d.db(), cad::plot::FontRegistry::shared());
        const std::size_t walked = scene.entitiesWalked();
        transform(d.db(), id, shift);
        const DrawingScene::Update update = scene.update();
        // No entity was walked and one was moved: the stored record was shifted in place and not
        // built again from the geometry.
        EXPECT_EQ(scene.entitiesWalked(), walked) << c.name;
        EXPECT_EQ(scene.entitiesMoved(), 1u) << c.name;
        EXPECT_FALSE(update.rerecorded) << c.name;
        // A scene built now walks the moved drawing from scratch, which makes its record the
        // reference for the shifted one.
        DrawingScene fresh(d.db(), cad::plot::FontRegistry::shared());
        EXPECT_EQ(difference(scene.list(), fresh.list(), id), "") << c.name;
        EXPECT_TRUE(update.changedBox.upperRight().x >= fresh.list().find(id)->box.upperRight().x)
            << c.name << ": the new place is repainted";
    }
}

TEST(DrawingScene, AnEntityChangedOtherwiseThanByTheNoticesIsWalkedAgain) {
    struct Case {
        const char* name;
        std::function<void(plot_test::DrawingFixture&, AcDbObjectId line, AcDbObjectId ref)> make;
        // How many record shifts are expected. 0 means the entity was walked again, or that
        // nothing had to be done.
        std::size_t moved;
    } cases[] = {
        {"a rotation",
         [](auto& d, AcDbObjectId line, AcDbObjectId) {
             // The notice is truthful here, but its matrix is a rotation and not a plain shift, so
             // the record is built anew.
             transform(d.db(), line,
                       AcGeMatrix3d::rotation(0.5, AcGeVector3d::kZAxis, AcGePoint3d(0, 0, 0)));
         },
         0},
        {"a reactor's change after the move",
         [](auto& d, AcDbObjectId line, AcDbObjectId) {
             // The notice accounts for one change, and the colour set afterwards is a second.
             // Shifting the old record would keep the old colour.
             transform(d.db(), line, AcGeMatrix3d::translation(AcGeVector3d(5, 5, 0)));
             AcDbObjectPointer<AcDbLine> l(line, AcDb::kForWrite);
             l->setColorIndex(3);
         },
         0},
        {"a change before the move",
         [](auto& d, AcDbObjectId line, AcDbObjectId) {
             {
                 AcDbObjectPointer<AcDbLine> l(line, AcDb::kForWrite);
                 // The record still ends at (10, 0). Shifting it by (5, 5) would put the end at
                 // (15, 5), while the line really ends at (25, 25).
                 l->setEndPoint(AcGePoint3d(20, 20, 0));
             }
             transform(d.db(), line, AcGeMatrix3d::translation(AcGeVector3d(5, 5, 0)));
         },
         0},
        {"two moves, each the one change its notice names",
         [](auto& d, AcDbObjectId line, AcDbObjectId) {
             // Each notice matches exactly one change, so both shifts can be applied in turn: (5,
             // 5) and then (1, 0), in all (6, 5). Two shifts of one entity count as 2.
             transform(d.db(), line, AcGeMatrix3d::translation(AcGeVector3d(5, 5, 0)));
             transform(d.db(), line, AcGeMatrix3d::translation(AcGeVector3d(1, 0, 0)));
         },
         2},
        {"a move, then another change, then a move",
         [](auto& d, AcDbObjectId line, AcDbObjectId) {
             transform(d.db(), line, AcGeMatrix3d::translation(AcGeVector3d(5, 5, 0)));
             {
                 AcDbObjectPointer<AcDbLine> l(line, AcDb::kForWrite);
                 // This change has no notice, so the record is out of date whatever the moves on
                 // either side say. Neither of them may be applied as a shift.
                 l->setColorIndex(3);
             }
             transform(d.db(), line, AcGeMatrix3d::translation(AcGeVector3d(1, 0, 0)));
         },
         0},
        {"a notice of another drawing",
         [](auto&, AcDbObjectId line, AcDbObjectId) {
             // The line really moves, but the notice is filed under a different drawing. The scene
             // must not take it as its own and has to walk the line.
             plot_test::DrawingFixture other;
             {
                 AcDbObjectPointer<AcDbLine> l(line, AcDb::kForWrite);
                 ASSERT_EQ(l->transformBy(AcGeMatrix3d::translation(AcGeVector3d(5, 5, 0))),
                           Acad::eOk);
             }
             const AcDbObjectId ids[] = {line};
             cad::view::noteTransformed(other.db(), ids,
                                        AcGeMatrix3d::translation(AcGeVector3d(5, 5, 0)));
         },
         0},
        {"a reference whose attribute moves with it",
         [](auto& d, AcDbObjectId, AcDbObjectId ref) {
             // The attribute is an object of its own, and the notice names only the reference, so
             // it does not account for everything that changed.
             transform(d.db(), ref, AcGeMatrix3d::translation(AcGeVector3d(5, 5, 0)));
         },
         0},
        {"a notice of nothing changed",
         [](auto& d, AcDbObjectId line, AcDbObjectId) {
             // The line is not touched. Believing the notice would draw it from (5, 5) while it
             // still starts at (0, 0), so a notice counts only together with a real change.
             const AcDbObjectId ids[] = {line};
             cad::view::noteTransformed(d.db(), ids,
                                        AcGeMatrix3d::translation(AcGeVector3d(5, 5, 0)));
         },
         0},
    };
    for (const Case& c : cases) {
        plot_test::DrawingFixture d;
        AcDbObjectId block = d.block("B");
        d.addTo(block, new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(1, 0, 0)));
        AcDbObjectId line = addLine(d, 0, 0, 10, 0);
        AcDbObjectId ref = d.add(new AcDbBlockReference(AcGePoint3d(5, 5, 0), block));
        {
            // The attribute is attached before the scene is built, so this setup does not show up
            // among the noted changes.
            AcDbObjectPointer<AcDbBlockReference> open(ref, AcDb::kForWrite);
            auto* attribute = new AcDbAttribute(AcGePoint3d(6, 6, 0), "VALUE", "TAG");
            attribute->setHeight(1);
            ASSERT_EQ(open->appendAttribute(attribute), Acad::eOk);
            // The new attribute is still open after it has been appended and needs a close of its
            // own. The reference closes at the end of the block.
            attribute->close();
        }
        DrawingScene scene(d.db(), cad::plot::FontRegistry::shared());
        c.make(d, line, ref);
        scene.update();
        EXPECT_EQ(scene.entitiesMoved(), c.moved) << c.name;
        // Whichever way the scene took, shifting or walking, both entities must end up with the
        // record that a new walk gives.
        DrawingScene fresh(d.db(), cad::plot::FontRegistry::shared());
        EXPECT_EQ(difference(scene.list(), fresh.list(), line), "") << c.name;
        EXPECT_EQ(difference(scene.list(), fresh.list(), ref), "") << c.name;
    }
}

TEST(DisplayList, RecordsOfIdsOfTwoDrawingsWithTheSameNumbersStayApart) {
    // Two new drawings number their objects alike, so the second drawing's
    // ids meet taken places in the list's array by number.
    plot_test::DrawingFixture a, b;
    std::vector<AcDbObjectId> ids;
    for (int i = 0; i < 40; ++i) {
        // The ids alternate: even places hold lines of a, odd places lines of b, and each pair
        // shares a number.
        ids.push_back(addLine(a, i, 0, i, 1));
        ids.push_back(addLine(b, i, 5, i, 6));
    }
    // The whole test rests on this clash of numbers. If it did not occur, the checks below would
    // prove nothing.
    ASSERT_EQ(ids[0].asOldId(), ids[1].asOldId());
    cad::view::DisplayList list;
    for (std::size_t i = 0; i < ids.size(); ++i) {
        // A record is built between begin() and end(): first the operation with its point count,
        // here 1, then that many points, and the box last.
        list.begin(ids[i]);
        list.addOp(cad::view::OpKind::Line, cad::plot::Rgb{}, 1);
        // The x of the single point is the index of the id, so a record found under the wrong id
        // is noticed.
        list.addPoint({static_cast<double>(i), 0.0});
        list.end(cad::plot::Box2({static_cast<double>(i), 0.0}, {i + 0.5, 1.0}));
    }
    ASSERT_EQ(list.size(), ids.size());
    // Every other one goes; the rest keep their own records.
    for (std::size_t i = 0; i < ids.size(); i += 2)
        list.erase(ids[i]);
    // Of 80 records 40 are left. The even places are all the lines of a, so each erased id had a
    // twin in b that must still be found.
    EXPECT_EQ(list.size(), ids.size() / 2);
    for (std::size_t i = 0; i < ids.size(); ++i) {
        const auto* r = list.find(ids[i]);
        if (i % 2 == 0) {
            EXPECT_EQ(r, nullptr) << i;
        } else {
            ASSERT_NE(r, nullptr) << i;
            EXPECT_EQ(r->id, ids[i]);
            EXPECT_DOUBLE_EQ(list.points(*r)[0].x, static_cast<double>(i));
        }
    }
}

TEST(ViewHistory, EachDrawingKeepsItsOwnLastTenViewsAndADrawingThatGoesTakesThem) {
    using cad::view::SavedView;
    // Held by pointer so that the drawing can be destroyed in the middle of the test.
    auto a = std::make_unique<plot_test::DrawingFixture>();
    plot_test::DrawingFixture b;
    for (int i = 1; i <= 12; ++i)
        cad::view::rememberView(a->db(), SavedView{{1.0 * i, 0.0}, 1.0 * i});
    // A repeat of the latest view is not stored. If it were, it would push out view 3, and the
    // loop below would meet 12 twice.
    cad::view::rememberView(a->db(), SavedView{{12.0, 0.0}, 12.0}); // the same again
    cad::view::rememberView(b.db(), SavedView{{-1.0, -1.0}, 50.0});
    EXPECT_EQ(cad::view::previousViewCount(a->db()), cad::view::kPreviousViews);
    // Views come back newest first. Of the twelve remembered, 1 and 2 have been dropped, which
    // leaves 12 down to 3.
    for (int i = 12; i >= 3; --i) {
        auto v = cad::view::takePreviousView(a->db());
        ASSERT_TRUE(v) << i;
        EXPECT_DOUBLE_EQ(v->height, 1.0 * i);
    }
    // Taking a view removes it, so the history is empty after ten. The other drawing still has its
    // own.
    EXPECT_FALSE(cad::view::takePreviousView(a->db()));
    auto v = cad::view::takePreviousView(b.db());
    ASSERT_TRUE(v);
    EXPECT_DOUBLE_EQ(v->height, 50.0);
    // Gives the drawing a view to leave behind, since its history was emptied above.
    cad::view::rememberView(a->db(), SavedView{{0.0, 0.0}, 3.0});
    a.reset();
    // A new drawing, wherever it is made, starts with no earlier views.
    plot_test::DrawingFixture c;
    // The new drawing may get the memory that a has just freed. Views still kept under that
    // address would turn up here.
    EXPECT_EQ(cad::view::previousViewCount(c.db()), 0u);
}

TEST(DrawingScene, CullingLeavesWhatIsOffScreenUndrawn) {
    plot_test::DrawingFixture d;
    for (int i = 0; i < 100; ++i)
        addLine(d, i * 10.0, 0, i * 10.0 + 5, 5);
    DrawingScene scene(d.db(), cad::plot::FontRegistry::shared());
    std::vector<std::uint32_t> pixels(100 * 50);
    cad::view::Canvas canvas{pixels.data(), 100, 50, 100};
    struct Case {
        double centerX, height;
        std::size_t drawn;
    };
    // 2 pixels a unit: from x -1 to 49 shows five lines whole or in part.
    for (Case c : {Case{24.0, 25.0, 5}, Case{500.0, 1000.0, 100}, Case{-500.0, 25.0, 0}}) {
        // The scale is 50 pixels over the height. A height of 1000 shows 2000 units, x from -500
        // to 1500, and so all 100 lines. Around x = -500 with height 25 the view spans -525 to
        // -475, where there is none.
        cad::view::ViewTransform view({c.centerX, 2.5}, c.height, 100, 50);
        cad::view::RenderStats stats = cad::view::render(
            scene.list(), view, cad::view::Background::Dark, canvas, {0, 0, 100, 50});
        EXPECT_EQ(stats.records, c.drawn) << c.centerX;
    }
}

TEST(DrawingScene, TheWatchComesOffWhenTheSceneGoesAndWhenTheDrawingGoes) {
    // Held by pointer so that the drawing can go while a scene is still watching it.
    auto d = std::make_unique<plot_test::DrawingFixture>();
    AcDbObjectId line = addLine(*d, 0, 0, 10, 0);
    { DrawingScene scene(d->db(), cad::plot::FontRegistry::shared()); }
    {
        // A reactor left behind would be called here after it was deleted.
        AcDbObjectPointer<AcDbLine> l(line, AcDb::kForWrite);
        l->setEndPoint(AcGePoint3d(5, 5, 0));
    }
    DrawingScene scene(d->db(), cad::plot::FontRegistry::shared());
    // This time the drawing goes first. The scene has to drop its pointer to it, or its own
    // destructor would later reach into freed memory.
    d.reset();
    EXPECT_EQ(scene.database(), nullptr);
    // The loss is reported as a full re-record with an empty list, so a view that repaints on
    // updates clears what it showed.
    EXPECT_TRUE(scene.update().rerecorded);
    EXPECT_EQ(scene.list().size(), 0u);
}

} // namespace
