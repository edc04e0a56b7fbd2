// Coordinates and measurement through the ads functions: UCS and world
// conversions (also of typed points), ads_trans, ads_angle, ads_polar,
// ads_distance, ads_textbox against the plot's own measurement, ads_grread,
// ads_rtos and ads_angtos with the drawing's units, ads_findfile.
#include "EditorHarness.h"

#include "platform/cad/db/AcDbDatabase.h"
#include "platform/cad/ed/CommandStack.h"
#include "platform/cad/ed/Ucs.h"
#include "platform/cad/ed/ads.h"
#include "platform/cad/plot/TextBox.h"
#include "platform/win/UserFolders.h"
#include "tests/support/TempDir.h"

#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <numbers>

namespace {

using testing_support::EditorHarness;

TEST(Coordinates, UcsToWorldAndBack) {
    EditorHarness host;
    // Origin 10,0,0, x along world y: a quarter turn.
    ASSERT_TRUE(host.editor.ucs().set(AcGePoint3d(10, 0, 0), AcGeVector3d(0, 1, 0),
                                      AcGeVector3d(-1, 0, 0)));
    ads_point p = {1, 2, 3}, w, back;
    ASSERT_TRUE(acdbUcs2Wcs(p, w, false));
    EXPECT_NEAR(w[0], 8, 1e-12);
    EXPECT_NEAR(w[1], 1, 1e-12);
    EXPECT_NEAR(w[2], 3, 1e-12);
    ASSERT_TRUE(acdbWcs2Ucs(w, back, false));
    EXPECT_NEAR(back[0], 1, 1e-12);
    EXPECT_NEAR(back[1], 2, 1e-12);
    ads_point z = {0, 0, 1}, zw;
    ASSERT_TRUE(acdbUcs2Wcs(z, zw, true)); // a direction: no origin
    EXPECT_NEAR(zw[2], 1, 1e-12);
    EXPECT_NEAR(zw[0], 0, 1e-12);
    resbuf ucs{nullptr, RTSHORT, {}}, world{nullptr, RTSHORT, {}};
    ucs.resval.rint = 1;
    world.resval.rint = 0;
    ads_point t;
    ASSERT_EQ(ads_trans(p, &ucs, &world, 0, t), RTNORM);
    EXPECT_NEAR(t[0], 8, 1e-12);
    EXPECT_NEAR(t[1], 1, 1e-12);
    resbuf value;
    ASSERT_EQ(ads_getvar("UCSORG", &value), RTNORM);
    EXPECT_EQ(value.resval.rpoint[0], 10);
    // "*x,y" is typed in world coordinates and comes back in the UCS.
    std::string out;
    cad::ed::CommandStack::instance().add("EDTESTS", "TESTUCS", "TESTUCS", 0, [] {
        ads_point q;
        if (ads_getpoint(nullptr, "\nPoint: ", q) == RTNORM)
            ads_printf("\n=> %g,%g,%g", q[0], q[1], q[2]);
    });
    out = host.run("TESTUCS *8,1,3\n");
    EXPECT_NE(out.find("=> 1,2,3"), std::string::npos) << out;
}

TEST(Coordinates, AnglePolarDistance) {
    ads_point a = {1, 1, 5}, b = {1, 3, 0};
    EXPECT_NEAR(ads_angle(a, b), std::numbers::pi / 2, 1e-12);
    EXPECT_NEAR(ads_angle(b, a), 3 * std::numbers::pi / 2, 1e-12);
    ads_point p;
    ads_polar(a, std::numbers::pi, 2, p);
    EXPECT_NEAR(p[0], -1, 1e-12);
    EXPECT_NEAR(p[1], 1, 1e-12);
    EXPECT_EQ(p[2], 5); // z stays
    EXPECT_NEAR(ads_distance(a, b), std::sqrt(4.0 + 25.0), 1e-12);
}

TEST(TextBox, MeasuresAsThePlotDraws) {
    EditorHarness host;
    resbuf* list = acutBuildList(RTDXF0, "TEXT", 1, "REV A", 40, 2.0, 41, 1.0, 0);
    ads_point lo, hi;
    ASSERT_EQ(ads_textbox(list, lo, hi), RTNORM);
    auto expected = cad::plot::textBox("txt", "REV A", 2.0, 1.0, 0.0);
    ASSERT_TRUE(expected);
    EXPECT_NEAR(hi[0] - lo[0], expected->upperRight.x - expected->lowerLeft.x, 1e-9);
    EXPECT_NEAR(hi[1], expected->upperRight.y, 1e-9);
    acutRelRb(list);
    // Twice the width factor, twice the width.
    resbuf* wide = acutBuildList(RTDXF0, "TEXT", 1, "REV A", 40, 2.0, 41, 2.0, 0);
    ads_point lo2, hi2;
    ASSERT_EQ(ads_textbox(wide, lo2, hi2), RTNORM);
    EXPECT_NEAR(hi2[0] - lo2[0], 2 * (hi[0] - lo[0]), 1e-9);
    acutRelRb(wide);
    resbuf* bad = acutBuildList(RTDXF0, "TEXT", 1, "X", 40, -1.0, 0);
    EXPECT_EQ(ads_textbox(bad, lo, hi), RTERROR);
    acutRelRb(bad);
}

// Without a pointer, tracking reports the resting place once and then waits
// for an answer, so a loop that tracks until a click ends at a typed point.
TEST(Grread, ThePointerRestsAtTheLastPointOnceThenAnAnswerIsAwaited) {
    EditorHarness host;
    cad::ed::CommandStack::instance().add("EDTESTS", "TESTGR", "TESTGR", 0, [] {
        ads_point q;
        ads_getpoint(nullptr, "\nPoint: ", q);
        int type = 0;
        resbuf rb;
        for (int round = 0; round < 5 && type != 3; ++round) {
            if (ads_grread(1, &type, &rb) != RTNORM)
                break;
            ads_printf("\n=> %d %g,%g", type, rb.resval.rpoint[0], rb.resval.rpoint[1]);
        }
    });
    std::string out = host.run("TESTGR 4,7\n1,2\n");
    const std::size_t rest = out.find("=> 5 4,7");
    ASSERT_NE(rest, std::string::npos) << out;
    EXPECT_EQ(out.find("=> 5", rest + 1), std::string::npos) << out;
    EXPECT_NE(out.find("=> 3 1,2", rest), std::string::npos) << out;
}

TEST(Units, RtosAndAngtosTakeTheDrawingsUnits) {
    EditorHarness host;
    char text[128];
    host.editor.database()->setLuprec(2);
    ASSERT_EQ(ads_rtos(0.2, 2, -1, text), RTNORM);
    EXPECT_STREQ(text, "0.20");
    host.editor.database()->setLunits(4);
    ASSERT_EQ(ads_rtos(17.5, -1, 4, text), RTNORM);
    EXPECT_STREQ(text, "1'-5 1/2\"");
    EXPECT_EQ(ads_rtos(1.0, 9, 2, text), RTERROR);
    host.editor.database()->setAuprec(4);
    ASSERT_EQ(ads_angtos(std::numbers::pi / 2, 0, -1, text), RTNORM);
    EXPECT_STREQ(text, "90.0000");
    ads_real v = 0;
    ASSERT_EQ(ads_distof("1'2\"", 4, &v), RTNORM);
    EXPECT_EQ(v, 14.0);
    ASSERT_EQ(ads_angtof("180", 0, &v), RTNORM);
    EXPECT_NEAR(v, std::numbers::pi, 1e-12);
}

// The host never writes past kMaxUnitsText + 1 bytes; a text that does not
// fit is refused whole, the caller's buffer untouched.
TEST(Units, RtosAndAngtosStayInsideTheDocumentedBuffer) {
    EditorHarness host;
    struct Case {
        ads_real value;
        int unit, prec;
        int expected;
        std::size_t length; // of the text when RTNORM
    };
    const Case cases[] = {
        {1e300, 2, 8, RTERROR, 0},  // 301 digits, a point and 8 decimals
        {1e260, 2, 0, RTERROR, 0},  // 261 digits
        {1e200, 2, 0, RTNORM, 200}, // the double just below 10^200: 200 digits
        {1e250, 2, 4, RTNORM, 255}, // 250 digits, a point, 4 decimals: exactly fits
        {1e250, 2, 5, RTERROR, 0},  // one byte too many
        {-1e300, 1, 8, RTNORM, 0},  // scientific stays short
    };
    for (const Case& c : cases) {
        char buffer[kMaxUnitsText + 1 + 16];
        std::memset(buffer, '#', sizeof buffer);
        int rc = ads_rtos(c.value, c.unit, c.prec, buffer);
        EXPECT_EQ(rc, c.expected) << c.value << " mode " << c.unit << " prec " << c.prec;
        for (std::size_t i = kMaxUnitsText + 1; i < sizeof buffer; ++i)
            ASSERT_EQ(buffer[i], '#') << "written past the buffer at " << i << " for " << c.value;
        if (rc == RTERROR) {
            EXPECT_EQ(buffer[0], '#') << "a refused text leaves the buffer as it was";
        } else if (c.length != 0) {
            EXPECT_EQ(std::strlen(buffer), c.length) << c.value;
        }
    }
    char buffer[kMaxUnitsText + 1];
    EXPECT_EQ(ads_angtos(1e300, 0, 8, buffer), RTNORM);
    EXPECT_LE(std::strlen(buffer), static_cast<std::size_t>(kMaxUnitsText));
}

TEST(FindFile, PerUserFolderFirstAndNeverTheCurrentFolder) {
    EditorHarness host;
    testing_support::TempDir here;
    testing_support::writeFile(here / "only-here.lsp", "(princ)");
    std::filesystem::path old = std::filesystem::current_path();
    std::filesystem::current_path(here.path());
    char path[kMaxFindFilePath + 1];
    EXPECT_EQ(ads_findfile("only-here.lsp", path), RTERROR);
    testing_support::writeFile(win::cadhostHome() / "Support.LSP", "(princ)");
    testing_support::TempDir drawing;
    testing_support::writeFile(drawing / "support.lsp", "(princ)");
    host.editor.setDrawingPath(drawing / "plan.dwg");
    ASSERT_EQ(ads_findfile("support.lsp", path), RTNORM);
    // The per-user folder comes before the drawing's, matched without regard
    // to letter case.
    EXPECT_EQ(std::filesystem::path(path), win::cadhostHome() / "Support.LSP");
    ASSERT_EQ(ads_findfile((drawing / "support.lsp").c_str(), path), RTNORM);
    ASSERT_EQ(ads_findfile("ACAD.EXE", path), RTNORM);
    EXPECT_EQ(std::filesystem::path(path).parent_path(), win::cadhostHome());
    std::filesystem::current_path(old);
    std::filesystem::remove(win::cadhostHome() / "Support.LSP");
}

} // namespace
