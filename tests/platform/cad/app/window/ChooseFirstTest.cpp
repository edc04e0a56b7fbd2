// Objects chosen at "Command: " before a command (noun then verb): a click
// or a window or crossing box chooses and highlights, the next command's
// "Select objects: " takes them without asking, ads_ssget "I" gives them,
// Escape lets go.
#include "tests/platform/cad/app/window/WindowTestSupport.h"

#include "platform/cad/db/AcDbObjectPointer.h"
#include "platform/cad/db/entities/AcDbCircle.h"
#include "platform/cad/db/entities/AcDbLine.h"
#include "platform/cad/ed/Selection.h"
#include "platform/cad/ed/ads.h"
#include "platform/cad/rx/adsdef.h"

#include <QImage>
#include <QTest>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace window_test {
namespace {

// The tests play a user at the drawing window: type, click, drag, escape and then give the steps
// in order, run() works through them, and the results are mostly checked afterwards. The drawing
// is read back through the editor with contentsOf() and compared point by point with samePoints().
// Highlighting is judged by comparing pictures of the view taken between the steps. Nearly all
// tests start from the circle and the line of drawTwo(), so their coordinates depend on those two
// objects.
double distance(const AcGePoint3d& a, const AcGePoint3d& b) {
    return std::hypot(a.x - b.x, a.y - b.y);
}

/// What the drawing holds: circles by centre, lines by start.
struct Contents {
    std::vector<AcGePoint3d> circles, lines;
};

// An object that is neither a circle nor a line is passed over. Both lists keep the order in which
// the selection gives the objects.
Contents contentsOf(cad::ed::Editor& editor) {
    Contents out;
    for (AcDbObjectId id : editor.selection().all(nullptr)) {
        if (AcDbObjectPointer<AcDbCircle> circle(id, AcDb::kForRead); circle)
            out.circles.push_back(circle->center());
        else if (AcDbObjectPointer<AcDbLine> line(id, AcDb::kForRead); line)
            out.lines.push_back(line->startPoint());
    }
    return out;
}

// Compares index by index, so the expected points must be listed in the drawing's order, an
// original before its copy. The tolerance can be this small because the objects are placed by
// typed coordinates, not by clicks.
bool samePoints(const std::vector<AcGePoint3d>& got, const std::vector<AcGePoint3d>& want) {
    if (got.size() != want.size())
        return false;
    for (std::size_t i = 0; i < got.size(); ++i)
        if (distance(got[i], want[i]) > 1e-9)
            return false;
    return true;
}

/// A circle at (5,5) radius 2 and a line from (12,2) to (18,2).
void drawTwo(const std::function<void(const std::string&)>& type) {
    // The empty last line ends LINE, which would otherwise go on asking for points.
    for (const char* line : {"CIRCLE", "5,5", "2", "LINE", "12,2", "18,2", ""})
        type(line);
}

enum class Choose { Click, ShiftClick, Drag };
// A click uses only the first point; the second is for a drag, whose direction decides between
// window and crossing.
struct Step {
    Choose how;
    AcGePoint3d at, to;
};

struct ChooseCase {
    const char* name;
    std::vector<Step> steps;
    /// The command and its answers after the choice.
    std::vector<const char*> command;
    Contents after;
};

class ChooseFirst : public WindowTest, public testing::WithParamInterface<ChooseCase> {};

TEST_P(ChooseFirst, TheCommandTakesWhatWasChosenWithoutAsking) {
    const ChooseCase& c = GetParam();
    drawTwo([this](const std::string& line) { type(line); });
    for (const Step& s : c.steps) {
        switch (s.how) {
        case Choose::Click:
            click(s.at);
            break;
        case Choose::ShiftClick:
            // The step is copied into the lambda, so it does not depend on the loop variable when
            // it is carried out.
            then([this, s] {
                QTest::mouseClick(&window().view(), Qt::LeftButton, Qt::ShiftModifier, pixel(s.at));
            });
            break;
        case Choose::Drag:
            drag(s.at, s.to);
            break;
        }
    }
    for (const char* line : c.command)
        type(line);
    run();
    const std::string text = transcript();
    // Keeps only the text from the last start of the command on, so that earlier prompts do not
    // count. If the command never started, rfind gives npos and substr throws, which fails the
    // test.
    std::string afterCommand = text.substr(text.rfind(std::string("Command: ") + c.command[0]));
    EXPECT_EQ(afterCommand.find("Select objects"), std::string::npos) << text;
    Contents now = contentsOf(editor());
    EXPECT_TRUE(samePoints(now.circles, c.after.circles)) << text;
    EXPECT_TRUE(samePoints(now.lines, c.after.lines)) << text;
    // The command has used up the choice, so the next one must not find it again.
    EXPECT_TRUE(editor().selection().pickfirst().empty());
}

// The circle spans 3 to 7 both ways, so (7,5) and (3,5) lie on its curve. The window from (2,-1)
// to (20,8) encloses both objects, and moving by (1,1) gives (6,6) and (13,3). The crossing box
// covers x 10 to 16: the line from 12 to 18 passes its edge, the circle ends at 7, and the copy
// starts at (12,7). In the last case shift removes the circle from the choice, so ERASE takes only
// the line.
INSTANTIATE_TEST_SUITE_P(Choices, ChooseFirst,
                         testing::Values(ChooseCase{"ClickThenErase",
                                                    {{Choose::Click, {7, 5, 0}, {}}},
                                                    {"ERASE"},
                                                    {{}, {{12, 2, 0}}}},
                                         // Left to right: what lies wholly inside.
                                         ChooseCase{"WindowThenMove",
                                                    {{Choose::Drag, {2, -1, 0}, {20, 8, 0}}},
                                                    {"MOVE", "0,0", "1,1"},
                                                    {{{6, 6, 0}}, {{13, 3, 0}}}},
                                         // Right to left: what it touches, the line only.
                                         ChooseCase{"CrossingThenCopy",
                                                    {{Choose::Drag, {16, 4, 0}, {10, 0, 0}}},
                                                    {"COPY", "0,0", "0,5", ""},
                                                    {{{5, 5, 0}}, {{12, 2, 0}, {12, 7, 0}}}},
                                         // Shift puts back what a click took.
                                         ChooseCase{"ShiftClickPutsBack",
                                                    {{Choose::Click, {7, 5, 0}, {}},
                                                     {Choose::Click, {15, 2, 0}, {}},
                                                     {Choose::ShiftClick, {3, 5, 0}, {}}},
                                                    {"ERASE"},
                                                    {{{5, 5, 0}}, {}}}),
                         [](const testing::TestParamInfo<ChooseCase>& info) {
                             // gtest uses this as the last part of the test's name, so each case
                             // needs a unique name of letters and digits.
                             return std::string(info.param.name);
                         });

TEST_F(WindowTest, EscapeLetsGoOfTheChoiceAndTheCommandAsksAgain) {
    drawTwo([this](const std::string& line) { type(line); });
    click({7, 5, 0});
    // Makes sure there was a choice, otherwise the Escape after it would prove nothing.
    then([&] { EXPECT_EQ(editor().selection().pickfirst().size(), 1u); });
    escape();
    type("ERASE");
    then([&] {
        ASSERT_NE(editor().currentRequest(), nullptr);
        EXPECT_EQ(editor().currentRequest()->kind, cad::ed::RequestKind::Selection);
    });
    // This second Escape cancels ERASE itself, so the circle must still be there at the end.
    escape();
    run();
    EXPECT_EQ(contentsOf(editor()).circles.size(), 1u) << transcript();
}

TEST_F(WindowTest, SsgetImpliedGivesTheChoiceAndACommandEndingDropsIt) {
    std::vector<int> statuses;
    std::vector<long> lengths;
    TestCommand command("IMPLIED", [&] {
        ads_name set;
        int rc = ads_ssget("I", nullptr, nullptr, nullptr, set);
        statuses.push_back(rc);
        long n = 0;
        // The set is valid only after RTNORM, so only then is it measured and freed; otherwise the
        // recorded length stays 0.
        if (rc == RTNORM) {
            (void)ads_sslength(set, &n);
            (void)ads_ssfree(set);
        }
        lengths.push_back(n);
    });
    drawTwo([this](const std::string& line) { type(line); });
    // Left to right around both objects, so the first command must get a set of 2.
    drag({2, -1, 0}, {20, 8, 0});
    type("IMPLIED");
    // The first command had it; the second finds nothing chosen.
    type("IMPLIED");
    run();
    // The command only reads the choice and changes nothing, yet the second call gets RTERROR: the
    // end of any command drops the choice, not just one that used it up.
    EXPECT_EQ(statuses, (std::vector<int>{RTNORM, RTERROR})) << transcript();
    EXPECT_EQ(lengths, (std::vector<long>{2, 0}));
}

/// The pixels of the view about the circle at (5,5), with the pointer away
/// from it so that the crosshair is not in the picture.
QImage grabCircle(cad::app::window::MainWindow& window,
                  const std::function<QPoint(AcGePoint3d)>& pixel) {
    QTest::mouseMove(&window.view(), pixel({22, 13, 0}));
    // Drawing y grows upwards and pixel y downwards, so (2.5,7.5) is the top left corner. The
    // square leaves half a unit around the circle.
    return window.view().grab(QRect(pixel({2.5, 7.5, 0}), pixel({7.5, 2.5, 0}))).toImage();
}

int pixelsChanged(const QImage& a, const QImage& b) {
    // -1 fails both kinds of check made on the result, more than 40 and exactly 0, so a picture
    // that could not be taken never passes as a match.
    if (a.isNull() || a.size() != b.size())
        return -1;
    int changed = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            changed += a.pixel(x, y) != b.pixel(x, y);
    return changed;
}

TEST_F(WindowTest, WhatIsChosenIsHighlightedUntilEscape) {
    drawTwo([this](const std::string& line) { type(line); });
    QImage before, chosen, after;
    auto at = [this](AcGePoint3d p) { return pixel(p); };
    then([&] { before = grabCircle(window(), at); });
    click({7, 5, 0});
    then([&] { chosen = grabCircle(window(), at); });
    escape();
    then([&] { after = grabCircle(window(), at); });
    run();
    // A dashed circle of radius 2 is some dozens of pixels long at this zoom.
    EXPECT_GT(pixelsChanged(before, chosen), 40);
    // Not one pixel may differ: Escape has to restore the plain drawing completely.
    EXPECT_EQ(pixelsChanged(before, after), 0);
}

TEST_F(WindowTest, WhatSelectObjectsHasTakenIsHighlightedWhileItAsks) {
    drawTwo([this](const std::string& line) { type(line); });
    QImage before, taken, done;
    auto at = [this](AcGePoint3d p) { return pixel(p); };
    // MOVE is started before the first picture, so before and taken both show the "Select objects"
    // prompt and differ only by the click.
    type("MOVE");
    then([&] { before = grabCircle(window(), at); });
    click({7, 5, 0});
    then([&] { taken = grabCircle(window(), at); });
    // The empty line ends the selection and brings up the base point's prompt.
    type("");
    then([&] { done = grabCircle(window(), at); });
    // Cancels MOVE at the base point, so the circle is never moved.
    escape();
    run();
    EXPECT_GT(pixelsChanged(before, taken), 40) << transcript();
    // At the base point's prompt the selection is over.
    EXPECT_EQ(pixelsChanged(before, done), 0);
}

} // namespace
} // namespace window_test
