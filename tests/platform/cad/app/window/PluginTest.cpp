// The plug-ins in the drawing window: the plot-stamp plug-in's PSCREATE
// with its start point clicked and its stamp redrawn at PLOT, the leader
// plug-in's BRQLDR picking a circle inside a block, their dialogs owned by
// the window; and a graphics flush repainting the view at once.
#include "tests/platform/cad/app/window/WindowTestSupport.h"

#include "platform/cad/db/AcDbDatabase.h"
#include "platform/cad/db/AcDbObjectPointer.h"
#include "platform/cad/db/AcTransactionManager.h"
#include "platform/cad/db/entities/entities.h"
#include "platform/cad/ed/CommandStack.h"
#include "platform/cad/ed/Selection.h"
#include "tests/leader/LeaderRun.h"
#include "tests/support/TempDir.h"

#include <QDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <string>

namespace window_test {
namespace {

using qt_test::whenModal;

double distance(const AcGePoint3d& a, const AcGePoint3d& b) {
    return std::hypot(a.x - b.x, a.y - b.y);
}

/// Pixels that differ between two frames inside the box of two world points.
int differingPixels(const QImage& a, const QImage& b, QPointF p, QPointF q) {
    QRect box = QRectF(p, q).normalized().toAlignedRect().intersected(a.rect());
    int count = 0;
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x)
            count += a.pixel(x, y) != b.pixel(x, y) ? 1 : 0;
    return count;
}

/// Presses the dialog's button of that control id.
void press(QDialog* dialog, int id) {
    auto* button = dialog->findChild<QPushButton*>(QStringLiteral("control%1").arg(id));
    ASSERT_NE(button, nullptr) << "no button " << id;
    QTest::mouseClick(button, Qt::LeftButton);
}

TEST_F(WindowTest, ThePlotStampsStartPointIsClickedAndItsTextRedrawnAtPlot) {
    useBuiltModules();
    testing_support::TempDir dir("window-stamp");
    QDialog* offer = nullptr;
    then([&] {
        // The plug-in offers to load itself at every start; declined.
        whenModal<QDialog>([&](QDialog* shown) {
            offer = shown;
            EXPECT_EQ(shown->parentWidget(), &window()) << "the window owns the dialogs";
            press(shown, 2);
        });
    });
    type("(arxload \"vistag13\")");
    type("CMDDIA");
    type("0");
    type("LINE");
    for (const char* p : {"0,0", "120,0", "120,80", "0,80", "C"})
        type(p);
    then([&] { window().view().zoomWindow({-10, -20, 0}, {130, 90, 0}); });
    type("PSCREATE");
    type("PlotTime");
    type("");
    click({0, -6, 0});
    type("2.5");
    type("0");
    QImage before, during;
    then([&] { before = window().view().frame().copy(); });
    type("PLOT");
    // At PLOT's first question the stamp shows the time of this plot.
    then([&] { during = window().view().frame().copy(); });
    type((dir / "stamped.pdf").string());
    type("Yes");
    run();
    ASSERT_NE(offer, nullptr) << transcript();

    AcDbObjectPointer<AcDbText> stamp(editor().selection().last(), AcDb::kForRead);
    ASSERT_TRUE(stamp) << transcript();
    EXPECT_LT(distance(stamp->position(), {0, -6, 0}), pixelSize()) << transcript();
    EXPECT_TRUE(std::regex_search(std::string(stamp->textStringConst()),
                                  std::regex("^PLOT TIME: \\d\\d/\\d\\d/\\d\\d ")))
        << stamp->textStringConst();
    // The prefix stays; what follows it was blank before the plot.
    ASSERT_FALSE(before.isNull());
    ASSERT_FALSE(during.isNull());
    const auto& view = window().view();
    EXPECT_GT(differingPixels(before, during, view.toPixel({30, -7, 0}), view.toPixel({70, -2, 0})),
              40);
    EXPECT_EQ(differingPixels(before, during, view.toPixel({1, -6, 0}), view.toPixel({20, -4, 0})),
              0);
    EXPECT_TRUE(std::filesystem::exists(dir / "stamped.pdf"));
    qt_test::savePicture(&window(), "window_plotstamp");
}

TEST_F(WindowTest, AGraphicsFlushRepaintsTheViewBeforeTheCommandEnds) {
    AcDbObjectId line;
    QImage before, flushed;
    cad::ed::CommandStack::instance().add("WINDOWTEST", "MOVEANDFLUSH", "MOVEANDFLUSH", 0, [&] {
        before = window().view().frame().copy();
        {
            AcDbObjectPointer<AcDbLine> open(line, AcDb::kForWrite);
            ASSERT_TRUE(open);
            open->setEndPoint(AcGePoint3d(10, 10, 0));
        }
        ASSERT_NE(actrTransactionManager, nullptr);
        (void)actrTransactionManager->flushGraphics();
        // No event has run since: only the flush can have drawn this.
        flushed = window().view().frame().copy();
    });
    type("LINE");
    type("0,0");
    type("10,0");
    type("");
    then([&] { line = editor().selection().last(); });
    type("MOVEANDFLUSH");
    run();
    cad::ed::CommandStack::instance().removeGroup("WINDOWTEST");
    ASSERT_FALSE(flushed.isNull()) << transcript();
    const auto& view = window().view();
    EXPECT_GT(differingPixels(before, flushed, view.toPixel({3, 3, 0}), view.toPixel({7, 7, 0})), 5)
        << "the moved line is drawn at the flush";
}

TEST_F(WindowTest, BrqldrPicksTheCircleInsideTheHoleBlock) {
    useBuiltModules();
    testing_support::TempDir dir("window-leader");
    for (const char* file : {"BRQ3.MDB", "BRQ3CUST.MDB"})
        std::filesystem::copy_file(leader_test::sampleData(file), dir / file);
    leader_test::writeSetting("DataPath", (dir / "BRQ3CUST.MDB").string());
    const std::filesystem::path plate = dir / "plate.dwg";
    const std::string build = "'" +
                              (testing_support::binaryDir() / "bin" / "leader_drawing").string() +
                              "' '" + plate.string() + "' >/dev/null";
    ASSERT_EQ(std::system(build.c_str()), 0);
    auto db = std::make_unique<AcDbDatabase>(false);
    ASSERT_EQ(db->readDwgFile(plate.c_str()), Acad::eOk);
    editor().replaceDrawing(std::move(db), plate);

    QDialog* note = nullptr;
    then([&] { window().view().zoomWindow({-2, -1, 0}, {14, 10, 0}); });
    type("(arxload \"brqldr13\")");
    type("BRQLDR");
    // The counterbored hole: a block reference at (2.5,6) whose block holds
    // circles of radius 0.25 and 0.4; the click is on the outer one.
    click({2.9, 6, 0});
    click({-0.5, 8.8, 0});
    then([&] {
        whenModal<QDialog>([&](QDialog* shown) {
            note = shown;
            EXPECT_EQ(shown->parentWidget(), &window()) << "the window owns the dialogs";
            auto* type = shown->findChild<QLineEdit*>("control1004");
            ASSERT_NE(type, nullptr);
            EXPECT_EQ(type->text(), "CBORE") << "the hole type of the block the circle is in";
            // The dialog fills the note from the size table once it is up.
            auto* text = shown->findChild<QPlainTextEdit*>("control1007");
            ASSERT_NE(text, nullptr);
            EXPECT_TRUE(QTest::qWaitFor([&] { return !text->toPlainText().isEmpty(); }));
            press(shown, 1);
        });
    });
    type("");
    run();
    ASSERT_NE(note, nullptr) << transcript();

    std::string contents;
    AcGePoint3d arrow;
    int leaders = 0;
    for (AcDbObjectId id : editor().selection().all(nullptr)) {
        if (AcDbObjectPointer<AcDbMText> text(id, AcDb::kForRead); text)
            contents = text->contentsConst();
        if (AcDbObjectPointer<AcDbLeader> leader(id, AcDb::kForRead); leader) {
            ++leaders;
            arrow = leader->vertexAt(0);
        }
    }
    EXPECT_EQ(leaders, 1) << transcript();
    EXPECT_EQ(contents, "0.266 DRILL THRU\\P0.438 C'BORE X 0.250 DP\\PFOR 1/4-20 SHCS")
        << transcript();
    EXPECT_NEAR(distance(arrow, {2.5, 6, 0}), 0.4, 1e-3) << "the arrow is on the picked circle";
}

} // namespace
} // namespace window_test
