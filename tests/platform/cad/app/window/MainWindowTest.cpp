// The drawing window answering the editor's requests with real mouse and
// key events: points by clicks, entities by the pick box, selections by
// window and crossing drags, keywords by their buttons, Escape as "^C".
#include "tests/platform/cad/app/window/WindowTestSupport.h"

#include "platform/cad/app/window/CommandPanel.h"
#include "platform/cad/db/AcDbEntity.h"
#include "platform/cad/db/AcDbObjectPointer.h"
#include "platform/cad/db/entities/AcDbCircle.h"
#include "platform/cad/db/entities/AcDbLine.h"
#include "platform/cad/ed/Selection.h"

#include <QPushButton>
#include <QTest>

#include <cmath>
#include <regex>
#include <vector>

namespace window_test {
namespace {

struct Segment {
    AcGePoint3d from, to;
};

std::vector<Segment> linesOf(cad::ed::Editor& editor) {
    std::vector<Segment> out;
    for (AcDbObjectId id : editor.selection().all(nullptr)) {
        AcDbObjectPointer<AcDbLine> line(id, AcDb::kForRead);
        if (line)
            out.push_back({line->startPoint(), line->endPoint()});
    }
    return out;
}

std::vector<AcGePoint3d> circleCentres(cad::ed::Editor& editor) {
    std::vector<AcGePoint3d> out;
    for (AcDbObjectId id : editor.selection().all(nullptr)) {
        AcDbObjectPointer<AcDbCircle> circle(id, AcDb::kForRead);
        if (circle)
            out.push_back(circle->center());
    }
    return out;
}

double distance(const AcGePoint3d& a, const AcGePoint3d& b) {
    return std::hypot(a.x - b.x, a.y - b.y);
}

TEST_F(WindowTest, ALineIsDrawnByTwoClicksWithItsRubberBandFromTheFirst) {
    std::optional<AcGePoint3d> bandBase;
    type("LINE");
    click({1, 1, 0});
    then([&] {
        // The second point's request carries the first as its base.
        const cad::ed::InputRequest* now = editor().currentRequest();
        ASSERT_NE(now, nullptr);
        EXPECT_EQ(now->kind, cad::ed::RequestKind::Point);
        bandBase = now->base;
    });
    click({12, 7, 0});
    type("");
    run();
    std::vector<Segment> lines = linesOf(editor());
    ASSERT_EQ(lines.size(), 1u) << transcript();
    double slack = pixelSize();
    EXPECT_LT(distance(lines[0].from, {1, 1, 0}), slack);
    EXPECT_LT(distance(lines[0].to, {12, 7, 0}), slack);
    ASSERT_TRUE(bandBase.has_value());
    EXPECT_LT(distance(*bandBase, {1, 1, 0}), slack);
    // The clicks went in as typed coordinates, to the pixel, so the history
    // shows them as a user would type them.
    EXPECT_TRUE(std::regex_search(transcript(),
                                  std::regex("From point: [01]\\.\\d{1,3},[01](\\.\\d{1,3})?,0\n")))
        << transcript();
}

TEST_F(WindowTest, ACircleIsPickedByAClickOnItForErase) {
    type("CIRCLE");
    type("5,5");
    type("2");
    type("LINE");
    type("15,0");
    type("20,0");
    type("");
    type("ERASE");
    // On the circle's right, a pixel off its curve: inside the pick box.
    click({7 + pixelSize(), 5, 0});
    type("");
    run();
    EXPECT_TRUE(circleCentres(editor()).empty()) << transcript();
    EXPECT_EQ(linesOf(editor()).size(), 1u);
    EXPECT_NE(transcript().find("1 found"), std::string::npos) << transcript();
}

TEST_F(WindowTest, OnlyAClickPicksWithTheScreensPickBox) {
    type("CIRCLE");
    type("7,5");
    type("1");
    // Zoomed far out: the pick box of the screen covers many drawing units.
    then([&] { window().view().zoomWindow({-3000, -2000, 0}, {3000, 2000, 0}); });
    // Typed, a point two units off the circle picks as it does at the
    // terminal (nothing); clicked, the same point is inside the pick box.
    type("ERASE");
    type("10,5");
    type("");
    then([&] { EXPECT_EQ(circleCentres(editor()).size(), 1u) << transcript(); });
    type("ERASE");
    click({10, 5, 0});
    type("");
    run();
    EXPECT_TRUE(circleCentres(editor()).empty()) << transcript();
}

struct DragCase {
    const char* name;
    AcGePoint3d from, to;
    /// Which of the circles at (2,2) and (8,2), radius 1, move.
    bool firstMoves, secondMoves;
};

class WindowSelection : public WindowTest, public testing::WithParamInterface<DragCase> {};

TEST_P(WindowSelection, ADragSelectsForMove) {
    const DragCase& c = GetParam();
    type("CIRCLE");
    type("2,2");
    type("1");
    type("CIRCLE");
    type("8,2");
    type("1");
    type("MOVE");
    drag(c.from, c.to);
    type("");
    click({0, 0, 0});
    click({0, 10, 0});
    run();
    std::vector<AcGePoint3d> centres = circleCentres(editor());
    ASSERT_EQ(centres.size(), 2u) << transcript();
    double slack = 2 * pixelSize();
    EXPECT_LT(distance(centres[0], {2, c.firstMoves ? 12.0 : 2.0, 0}), slack) << transcript();
    EXPECT_LT(distance(centres[1], {8, c.secondMoves ? 12.0 : 2.0, 0}), slack) << transcript();
}

INSTANTIATE_TEST_SUITE_P(
    Drags, WindowSelection,
    testing::Values(
        // Left to right: a window; only what lies wholly inside.
        DragCase{"WindowTakesTheInsideOnly", {0, 0, 0}, {8, 4, 0}, true, false},
        // Right to left: a crossing; also what the border crosses.
        DragCase{"CrossingTakesWhatItTouches", {8, 4, 0}, {0, 0, 0}, true, true},
        DragCase{"WindowAroundBoth", {0, 0, 0}, {10, 4, 0}, true, true}),
    [](const testing::TestParamInfo<DragCase>& info) { return std::string(info.param.name); });

TEST_F(WindowTest, EscapeCancelsThePromptAsCtrlCDoes) {
    type("LINE");
    click({1, 1, 0});
    escape();
    then([&] {
        const cad::ed::InputRequest* now = editor().currentRequest();
        ASSERT_NE(now, nullptr);
        EXPECT_EQ(now->kind, cad::ed::RequestKind::Command);
    });
    run();
    EXPECT_TRUE(linesOf(editor()).empty());
    EXPECT_NE(transcript().find("*Cancel*"), std::string::npos) << transcript();
}

TEST_F(WindowTest, AKeywordIsChosenByAClickOnItsButton) {
    type("LINE");
    click({0, 0, 0});
    click({10, 0, 0});
    click({10, 10, 0});
    then([&] {
        // After two segments the prompt takes Close and Undo.
        std::vector<QWidget*> buttons = window().commandLine().keywordButtons();
        ASSERT_EQ(buttons.size(), 2u);
        // The buttons of the earlier prompt ("Undo" alone) are gone.
        EXPECT_EQ(window().commandLine().findChildren<QPushButton*>().size(), 2);
        auto* close = qobject_cast<QPushButton*>(buttons[0]);
        ASSERT_NE(close, nullptr);
        EXPECT_EQ(close->text(), "Close");
        QTest::mouseClick(close, Qt::LeftButton);
    });
    run();
    std::vector<Segment> lines = linesOf(editor());
    ASSERT_EQ(lines.size(), 3u) << transcript();
    EXPECT_LT(distance(lines[2].to, lines[0].from), 1e-9);
    EXPECT_NE(transcript().find("To point: Close"), std::string::npos) << transcript();
}

TEST_F(WindowTest, ClosingTheWindowIsQuitAndAsksBeforeChangesAreLost) {
    type("LINE");
    click({1, 1, 0});
    // Closed in the middle of a command: the prompt is cancelled, then QUIT
    // asks about the new line.
    then([&] { window().close(); });
    then([&] {
        EXPECT_TRUE(window().isVisible()) << "the window waits for the answer";
        std::vector<QWidget*> buttons = window().commandLine().keywordButtons();
        ASSERT_FALSE(buttons.empty()) << transcript();
        QTest::mouseClick(buttons.front(), Qt::LeftButton);
    });
    EXPECT_EQ(editor().run(), cad::ed::RunOutcome::Quit);
    EXPECT_NE(transcript().find("*Cancel*\nCommand: QUIT\nThe drawing has unsaved changes. "
                                "Discard them and quit? Yes/<No>: Yes"),
              std::string::npos)
        << transcript();
}

} // namespace
} // namespace window_test
