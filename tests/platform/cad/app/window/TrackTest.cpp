// What a program reading the pointer with ads_grread sees in the window (a
// rubber band drawn in a loop, keys, typed lines, Escape), and the right
// button as Enter.
#include "tests/platform/cad/app/window/WindowTestSupport.h"

#include "platform/cad/app/window/CommandPanel.h"
#include "platform/cad/db/AcDbObjectPointer.h"
#include "platform/cad/db/entities/AcDbCircle.h"
#include "platform/cad/db/entities/AcDbLine.h"
#include "platform/cad/ed/Selection.h"
#include "platform/cad/ed/ads.h"
#include "platform/cad/lisp/Interpreter.h"
#include "platform/cad/lisp/Printer.h"
#include "platform/cad/rx/adsdef.h"

#include <QCoreApplication>
#include <QImage>
#include <QLineEdit>
#include <QTest>

#include <cmath>
#include <string>
#include <vector>

namespace window_test {
namespace {

struct Read {
    int rc = RTNORM;
    int type = 0;
    AcGePoint3d point;
    int key = 0;
};

Read grread(int track) {
    Read r;
    resbuf result{};
    r.rc = ads_grread(track, &r.type, &result);
    if (result.restype == RT3DPOINT)
        r.point =
            AcGePoint3d(result.resval.rpoint[0], result.resval.rpoint[1], result.resval.rpoint[2]);
    else if (result.restype == RTSHORT)
        r.key = result.resval.rint;
    return r;
}

double distance(const AcGePoint3d& a, const AcGePoint3d& b) {
    return std::hypot(a.x - b.x, a.y - b.y);
}

TEST_F(WindowTest, ARubberBandLoopSeesEachMoveOnceThenTheClick) {
    // A plug-in's loop: grread with tracking until something else than a
    // move comes.
    std::vector<Read> read;
    std::vector<cad::ed::Tracking> asked;
    TestCommand command("BAND", [&] {
        while (read.size() < 20) {
            read.push_back(grread(1));
            if (read.back().rc != RTNORM || read.back().type != 5)
                return;
        }
    });
    auto moveTo = [&](AcGePoint3d world) {
        QTest::mouseMove(&window().view(), pixel(world));
        if (const cad::ed::InputRequest* now = editor().currentRequest())
            asked.push_back(now->tracking);
    };
    type("BAND");
    then([&] { moveTo({2, 1, 0}); });
    // Two moves before the program asks again: it hears where the pointer
    // is now, not where it went through.
    then([&] {
        moveTo({3, 1, 0});
        moveTo({4, 2, 0});
    });
    then([&] { moveTo({5, 3, 0}); });
    click({6, 6, 0});
    run();
    const std::vector<AcGePoint3d> moves = {{2, 1, 0}, {4, 2, 0}, {5, 3, 0}, {6, 6, 0}};
    ASSERT_EQ(read.size(), moves.size() + 1) << transcript();
    for (std::size_t i = 0; i < moves.size(); ++i) {
        EXPECT_EQ(read[i].type, 5) << i;
        EXPECT_LT(distance(read[i].point, moves[i]), pixelSize()) << i;
    }
    EXPECT_EQ(read.back().type, 3);
    EXPECT_LT(distance(read.back().point, {6, 6, 0}), pixelSize());
    for (cad::ed::Tracking t : asked)
        EXPECT_EQ(t, cad::ed::Tracking::Moves);
}

TEST_F(WindowTest, ALispRubberBandDrawsOneVectorThatFollowsThePointer) {
    // The loop a LISP program draws a rubber band with: each move erases
    // the band it drew (drawn again with colour -1) and draws the new one.
    type("(defun c:band (/ g last n) (setq n 0) (while (= 5 (car (setq g (grread T)))) (if last "
         "(grdraw '(0 0) last -1)) (grdraw '(0 0) (cadr g) -1) (setq last (cadr g) n (1+ n))) "
         "(setq *band* (list n (car g))))");
    QImage before, during;
    std::size_t vectorsDuring = 0;
    auto grabBand = [&] {
        // About the middle of the band from (0,0) to (6,3); the crosshair
        // at (6,3) stays out of it.
        return window().view().grab(QRect(pixel({2, 2.5, 0}), pixel({4, 0.5, 0}))).toImage();
    };
    then([&] {
        QTest::mouseMove(&window().view(), pixel({12, 12, 0}));
        before = grabBand();
    });
    type("BAND");
    then([&] { QTest::mouseMove(&window().view(), pixel({3, 9, 0})); });
    then([&] { QTest::mouseMove(&window().view(), pixel({6, 3, 0})); });
    then([&] {
        vectorsDuring = window().vectorCount();
        during = grabBand();
    });
    click({8, 1, 0});
    type("(redraw)");
    run();
    cad::lisp::EvalResult band = editor().lisp().evaluate("*band*");
    EXPECT_EQ(cad::lisp::printValue(band.value, cad::lisp::PrintStyle::Prin1), "(3 3)")
        << transcript();
    EXPECT_EQ(vectorsDuring, 1u);
    int changed = 0;
    ASSERT_EQ(before.size(), during.size());
    for (int y = 0; y < before.height(); ++y)
        for (int x = 0; x < before.width(); ++x)
            changed += before.pixel(x, y) != during.pixel(x, y);
    EXPECT_GT(changed, 10) << "the band is drawn";
    // The last band stays until (redraw) takes it away.
    EXPECT_EQ(window().vectorCount(), 0u);
}

struct GrreadCase {
    const char* name;
    /// What the user does once the program waits.
    enum class Action { KeyOverDrawing, LineTyped, Escape } action;
    Qt::Key key;
    const char* text;
    /// What grread gives: its status, type and key (or point).
    int rc;
    int type;
    int code;
    AcGePoint3d point;
};

class GrreadAnswer : public WindowTest, public testing::WithParamInterface<GrreadCase> {};

TEST_P(GrreadAnswer, AKeyOrALineAnswersATrackingGrread) {
    const GrreadCase& c = GetParam();
    std::vector<Read> read;
    TestCommand command("READKEY", [&] { read.push_back(grread(1)); });
    // The pointer over the drawing before the command starts.
    then([&] { QTest::mouseMove(&window().view(), pixel({3, 3, 0})); });
    type("READKEY");
    then([&] {
        QWidget* view = &window().view();
        QLineEdit* input = window().commandLine().inputLine();
        switch (c.action) {
        case GrreadCase::Action::KeyOverDrawing:
            QTest::keyClick(view, c.key);
            break;
        case GrreadCase::Action::LineTyped: {
            // Off the drawing, the keys make a line in the command line.
            QEvent leave(QEvent::Leave);
            QCoreApplication::sendEvent(view, &leave);
            QTest::keyClicks(input, c.text);
            QTest::keyClick(input, Qt::Key_Return);
            break;
        }
        case GrreadCase::Action::Escape:
            QTest::keyClick(view, Qt::Key_Escape);
            break;
        }
    });
    run();
    ASSERT_EQ(read.size(), 1u) << transcript();
    EXPECT_EQ(read[0].rc, c.rc) << transcript();
    if (c.rc != RTNORM)
        return;
    EXPECT_EQ(read[0].type, c.type) << transcript();
    if (c.type == 2)
        EXPECT_EQ(read[0].key, c.code);
    else
        EXPECT_LT(distance(read[0].point, c.point), 1e-9);
}

using Act = GrreadCase::Action;
INSTANTIATE_TEST_SUITE_P(
    Keys, GrreadAnswer,
    testing::Values(
        GrreadCase{"LetterKey", Act::KeyOverDrawing, Qt::Key_X, "", RTNORM, 2, 'x', {}},
        GrreadCase{"EnterKey", Act::KeyOverDrawing, Qt::Key_Return, "", RTNORM, 2, 13, {}},
        GrreadCase{"SpaceKey", Act::KeyOverDrawing, Qt::Key_Space, "", RTNORM, 2, 32, {}},
        GrreadCase{"TypedPoint", Act::LineTyped, Qt::Key_unknown, "4,5", RTNORM, 3, 0, {4, 5, 0}},
        GrreadCase{"TypedWord", Act::LineTyped, Qt::Key_unknown, "q", RTNORM, 2, 'q', {}},
        GrreadCase{"Escape", Act::Escape, Qt::Key_Escape, "", RTCAN, 0, 0, {}}),
    [](const testing::TestParamInfo<GrreadCase>& info) { return std::string(info.param.name); });

TEST_F(WindowTest, TheRightButtonEndsAPromptAsEnterDoes) {
    type("LINE");
    click({1, 1, 0});
    click({5, 1, 0});
    rightClick({9, 9, 0});
    then([&] {
        const cad::ed::InputRequest* now = editor().currentRequest();
        ASSERT_NE(now, nullptr);
        EXPECT_EQ(now->kind, cad::ed::RequestKind::Command) << transcript();
    });
    run();
    int lines = 0;
    for (AcDbObjectId id : editor().selection().all(nullptr)) {
        AcDbObjectPointer<AcDbLine> line(id, AcDb::kForRead);
        if (line) {
            ++lines;
            EXPECT_LT(distance(line->endPoint(), {5, 1, 0}), pixelSize());
        }
    }
    EXPECT_EQ(lines, 1) << transcript();
}

TEST_F(WindowTest, TheRightButtonAtTheCommandPromptRepeatsTheLastCommand) {
    // Before any command it does nothing.
    rightClick({0, 0, 0});
    type("CIRCLE");
    type("5,5");
    type("2");
    rightClick({0, 0, 0});
    type("12,5");
    type("1");
    run();
    std::vector<double> radii;
    for (AcDbObjectId id : editor().selection().all(nullptr)) {
        AcDbObjectPointer<AcDbCircle> circle(id, AcDb::kForRead);
        if (circle)
            radii.push_back(circle->radius());
    }
    EXPECT_EQ(radii, (std::vector<double>{2, 1})) << transcript();
    EXPECT_EQ(transcript().find("Unknown command"), std::string::npos) << transcript();
}

} // namespace
} // namespace window_test
