// Entities that other programs write and the host draws: each read from a
// hand-made DXF fragment and from a file ezdxf writes, boxed where it lies,
// plotted there, moved, copied and erased by the commands, and written back
// to DXF (which ezdxf audits) and to the native file.
#include "CommandHarness.h"

#include "platform/cad/db/AcDbEntity.h"
#include "platform/cad/db/AcDbExtents.h"
#include "platform/cad/plot/Plot.h"
#include "platform/cad/rx/AcRxClass.h"
#include "tests/platform/cad/dxf/DxfTestSupport.h"
#include "tests/platform/cad/plot/PlotOutput.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <ostream>

namespace {

namespace fs = std::filesystem;
using commands_test::CommandHarness;
using testing_support::TempDir;

// One entity described twice, as raw DXF groups and as Python, with a single set of expected
// values for both, so the two descriptions must agree. The blank point comes last and has
// defaults, so a case without a hole leaves it out.
struct DrawnCase {
    const char* name;
    const char* dxfName;
    /// The entity's groups after "0 <dxfName>", as a writer of another
    /// program puts them.
    const char* groups;
    /// Python adding the same entity to ezdxf's model space `msp`.
    const char* ezdxf;
    /// Its box in the plan view.
    double x0, y0, x1, y1;
    /// A drawing point its plot inks.
    double inkX, inkY;
    /// A point inside its box that stays blank (a hole; -1: none).
    double blankX = -1, blankY = -1;
};

// GoogleTest finds this function through the namespace of the type and prints the case by name
// instead of dumping its bytes.
void PrintTo(const DrawnCase& c, std::ostream* os) {
    *os << c.name;
}

// Boxes follow from the geometry, not from the control points. The spline's control points reach y
// 60, but the curve peaks at 20 + 0.75 * 40 = 50. The bulge of 1 in polyline_2d is a half circle
// from 60,20 to 60,50, of radius 15, so it reaches x 75; the line width is not counted. The
// elliptic edge of hatch_pattern has a half width of 20 * 0.5 = 10 and reaches x 90. The corners
// of solid go across, not around: the third lies above the first. Heights drop out of the plan
// view.
const DrawnCase kCases[] = {
    {"ellipse", "ELLIPSE",
     "100\nAcDbEntity\n8\n0\n100\nAcDbEllipse\n10\n50\n20\n40\n30\n0\n11\n30\n21\n0\n31\n0\n"
     "40\n0.5\n41\n0\n42\n6.283185307179586\n",
     "msp.add_ellipse((50, 40), major_axis=(30, 0), ratio=0.5)", 20, 25, 80, 55, 80, 40},
    {"ellipse_arc", "ELLIPSE",
     "100\nAcDbEntity\n8\n0\n100\nAcDbEllipse\n10\n50\n20\n40\n30\n0\n11\n0\n21\n20\n31\n0\n"
     "40\n0.5\n41\n0\n42\n3.141592653589793\n",
     "msp.add_ellipse((50, 40), major_axis=(0, 20), ratio=0.5, start_param=0, "
     "end_param=3.141592653589793)",
     40, 20, 50, 60, 40, 40},
    {"point", "POINT", "100\nAcDbEntity\n8\n0\n100\nAcDbPoint\n10\n60\n20\n30\n30\n0\n",
     "msp.add_point((60, 30))", 60, 30, 60, 30, 60, 30},
    {"solid", "SOLID",
     "100\nAcDbEntity\n8\n0\n100\nAcDbTrace\n10\n20\n20\n20\n30\n0\n11\n60\n21\n20\n31\n0\n"
     "12\n20\n22\n50\n32\n0\n13\n60\n23\n50\n33\n0\n",
     "msp.add_solid([(20, 20), (60, 20), (20, 50), (60, 50)])", 20, 20, 60, 50, 40, 35},
    {"trace", "TRACE",
     "100\nAcDbEntity\n8\n0\n100\nAcDbTrace\n10\n20\n20\n20\n30\n0\n11\n20\n21\n30\n31\n0\n"
     "12\n70\n22\n20\n32\n0\n13\n70\n23\n30\n33\n0\n",
     "msp.add_trace([(20, 20), (20, 30), (70, 20), (70, 30)])", 20, 20, 70, 30, 45, 25},
    {"face", "3DFACE",
     "100\nAcDbEntity\n8\n0\n100\nAcDbFace\n10\n20\n20\n20\n30\n0\n11\n80\n21\n20\n31\n5\n"
     "12\n80\n22\n60\n32\n5\n13\n80\n23\n60\n33\n5\n",
     "msp.add_3dface([(20, 20, 0), (80, 20, 5), (80, 60, 5)])", 20, 20, 80, 60, 50, 20},
    {"spline", "SPLINE",
     "100\nAcDbEntity\n8\n0\n100\nAcDbSpline\n70\n8\n71\n3\n72\n8\n73\n4\n74\n0\n"
     "40\n0\n40\n0\n40\n0\n40\n0\n40\n1\n40\n1\n40\n1\n40\n1\n"
     "10\n20\n20\n20\n30\n0\n10\n20\n20\n60\n30\n0\n10\n80\n20\n60\n30\n0\n"
     "10\n80\n20\n20\n30\n0\n",
     "msp.add_open_spline([(20, 20), (20, 60), (80, 60), (80, 20)], degree=3)", 20, 20, 80, 50,
     50, 50},
    {"spline_fit_points", "SPLINE",
     "100\nAcDbEntity\n8\n0\n100\nAcDbSpline\n70\n8\n71\n3\n72\n0\n73\n0\n74\n3\n"
     "11\n20\n21\n20\n31\n0\n11\n50\n21\n50\n31\n0\n11\n80\n21\n20\n31\n0\n",
     "msp.add_spline(fit_points=[(20, 20), (50, 50), (80, 20)])", 20, 20, 80, 50, 50, 50},
    {"hatch_solid_with_hole", "HATCH",
     "100\nAcDbEntity\n8\n0\n100\nAcDbHatch\n10\n0\n20\n0\n30\n0\n210\n0\n220\n0\n230\n1\n"
     "2\nSOLID\n70\n1\n71\n0\n91\n2\n"
     "92\n3\n72\n0\n73\n1\n93\n4\n10\n20\n20\n20\n10\n80\n20\n20\n10\n80\n20\n60\n"
     "10\n20\n20\n60\n97\n0\n"
     "92\n16\n93\n1\n72\n2\n10\n50\n20\n40\n40\n10\n50\n0\n51\n360\n73\n1\n97\n0\n"
     "75\n0\n76\n1\n98\n0\n",
     "h = msp.add_hatch()\n"
     "h.paths.add_polyline_path([(20, 20), (80, 20), (80, 60), (20, 60)], is_closed=True)\n"
     "e = h.paths.add_edge_path()\n"
     "e.add_arc((50, 40), 10, 0, 360)",
     20, 20, 80, 60, 25, 25, 50, 40},
    {"hatch_pattern", "HATCH",
     "100\nAcDbEntity\n8\n0\n100\nAcDbHatch\n10\n0\n20\n0\n30\n0\n210\n0\n220\n0\n230\n1\n"
     "2\nANSI31\n70\n0\n71\n0\n91\n1\n92\n1\n93\n4\n"
     "72\n1\n10\n20\n20\n20\n11\n80\n21\n20\n"
     "72\n3\n10\n80\n20\n40\n11\n0\n21\n20\n40\n0.5\n50\n180\n51\n360\n73\n1\n"
     "72\n1\n10\n80\n20\n60\n11\n20\n21\n60\n"
     "72\n1\n10\n20\n20\n60\n11\n20\n21\n20\n97\n0\n"
     "75\n1\n76\n1\n52\n0\n41\n1\n77\n0\n78\n1\n53\n45\n43\n0\n44\n0\n45\n-2.245\n"
     "46\n2.245\n79\n0\n98\n0\n",
     "h = msp.add_hatch()\n"
     "h.set_pattern_fill('ANSI31', scale=1)\n"
     "e = h.paths.add_edge_path()\n"
     "e.add_line((20, 20), (80, 20))\n"
     "e.add_ellipse((80, 40), (0, 20), 0.5, 180, 360)\n"
     "e.add_line((80, 60), (20, 60))\n"
     "e.add_line((20, 60), (20, 20))",
     20, 20, 90, 60, 50, 40},
    {"polyline_2d", "POLYLINE",
     "100\nAcDbEntity\n8\n0\n100\nAcDb2dPolyline\n66\n1\n10\n0\n20\n0\n30\n0\n70\n0\n40\n1\n41\n1\n"
     "0\nVERTEX\n5\nFFF3\n100\nAcDbEntity\n8\n0\n100\nAcDbVertex\n100\nAcDb2dVertex\n10\n20\n20\n20\n30\n0\n70\n0\n"
     "0\nVERTEX\n5\nFFF4\n100\nAcDbEntity\n8\n0\n100\nAcDbVertex\n100\nAcDb2dVertex\n10\n60\n20\n20\n30\n0\n42\n1\n70\n0\n"
     "0\nVERTEX\n5\nFFF5\n100\nAcDbEntity\n8\n0\n100\nAcDbVertex\n100\nAcDb2dVertex\n10\n60\n20\n50\n30\n0\n70\n0\n0\nSEQEND\n5\nFFFA\n100\nAcDbEntity\n8\n0\n",
     "msp.add_polyline2d([(20, 20, 1, 1, 0), (60, 20, 1, 1, 1), (60, 50, 1, 1, 0)], "
     "format='xyseb')",
     20, 20, 75, 50, 75, 35},
    {"polyline_3d", "POLYLINE",
     "100\nAcDbEntity\n8\n0\n100\nAcDb3dPolyline\n66\n1\n10\n0\n20\n0\n30\n0\n70\n8\n"
     "0\nVERTEX\n5\nFFF3\n100\nAcDbEntity\n8\n0\n100\nAcDbVertex\n100\nAcDb3dPolylineVertex\n10\n20\n20\n20\n30\n0\n70\n32\n"
     "0\nVERTEX\n5\nFFF4\n100\nAcDbEntity\n8\n0\n100\nAcDbVertex\n100\nAcDb3dPolylineVertex\n10\n80\n20\n20\n30\n5\n70\n32\n"
     "0\nVERTEX\n5\nFFF5\n100\nAcDbEntity\n8\n0\n100\nAcDbVertex\n100\nAcDb3dPolylineVertex\n10\n80\n20\n60\n30\n10\n70\n32\n0\nSEQEND\n5\nFFFA\n100\nAcDbEntity\n8\n0\n",
     "msp.add_polyline3d([(20, 20, 0), (80, 20, 5), (80, 60, 10)])", 20, 20, 80, 60, 50, 20},
};

/// Our own export of an empty drawing with the case's entity put in, as the
/// other program would have written it.
void writeFragmentFile(CommandHarness& h, const DrawnCase& c, const fs::path& path) {
    // NEW comes first so that the export has no entities of its own. It also replaces the drawing
    // in the harness, so the caller has to open the finished file afterwards.
    fs::path empty = path.parent_path() / "empty.dxf";
    h.run("NEW\nDXFOUT " + empty.string() + "\n");
    std::string text = testing_support::readFile(empty);
    std::size_t entities = text.find("  2\nENTITIES\n");
    // A failed ASSERT leaves only this function, not the test that called it.
    ASSERT_NE(entities, std::string::npos);
    // The searched text is 13 characters long, 4 for the group code line and 9 for the section
    // name, so the entity goes in as the first of its section. Its handle FFF2 differs from those
    // written in the groups of the polyline cases, FFF3 to FFF5 and FFFA.
    text.insert(entities + 13, std::string("0\n") + c.dxfName + "\n5\nFFF2\n" + c.groups);
    testing_support::writeFile(path, text);
}

// Each test below runs once for every entry of kCases, and GetParam returns the entry at hand.
class DrawnEntity : public ::testing::TestWithParam<DrawnCase> {
protected:
    /// The one entity of model space: its class and plan box.
    void expectOneEntity(CommandHarness& h, double dx, double dy, const std::string& when) {
        // dx and dy say how far the entity should have moved from the place given in the case, and
        // the text names the step in a failure message. Calling this after every command shows
        // which step lost or displaced the entity.
        std::vector<AcDbObjectId> ids = h.modelSpace();
        ASSERT_EQ(ids.size(), 1u) << when << "\n" << h.output;
        AcDbObjectPointer<AcDbEntity> e(ids[0], AcDb::kForRead);
        ASSERT_TRUE(e) << when;
        EXPECT_STREQ(e->isA()->dxfName(), GetParam().dxfName) << when;
        AcDbExtents box;
        ASSERT_EQ(e->getGeomExtents(box), Acad::eOk) << when;
        const DrawnCase& c = GetParam();
        EXPECT_NEAR(box.minPoint().x, c.x0 + dx, 1e-6) << when;
        EXPECT_NEAR(box.minPoint().y, c.y0 + dy, 1e-6) << when;
        EXPECT_NEAR(box.maxPoint().x, c.x1 + dx, 1e-6) << when;
        EXPECT_NEAR(box.maxPoint().y, c.y1 + dy, 1e-6) << when;
    }
};

TEST_P(DrawnEntity, ReadsFromAFragmentOfAnotherWriter) {
    TempDir dir;
    CommandHarness h;
    // The fragment needs no Python, so this test still covers reading on a machine where the next
    // one is skipped.
    writeFragmentFile(h, GetParam(), dir / "fragment.dxf");
    std::string out = h.run("OPEN " + (dir / "fragment.dxf").string() + "\n");
    EXPECT_EQ(out.find("not model"), std::string::npos) << out;
    expectOneEntity(h, 0, 0, "fragment");
}

TEST_P(DrawnEntity, ReadsWhatEzdxfWritesPlotsMovesCopiesErasesAndWritesItBack) {
    // A machine without ezdxf skips the test and does not fail it.
    if (!dxf_test::haveEzdxf())
        GTEST_SKIP() << "/usr/bin/python3 has no ezdxf (Debian package python3-ezdxf)";
    const DrawnCase& c = GetParam();
    TempDir dir;
    int status = -1;
    // The case's Python is put between the opening lines and the save. Its lines start at the left
    // margin, because they become top-level statements of the script. The path is passed as an
    // argument and so needs no quoting inside the Python text.
    std::string made = dxf_test::runPython(std::string("import sys, ezdxf\n"
                                                       "doc = ezdxf.new('R2000')\n"
                                                       "msp = doc.modelspace()\n") +
                                               c.ezdxf + "\ndoc.saveas(sys.argv[1])\n",
                                           (dir / "theirs.dxf").string(), status);
    ASSERT_EQ(status, 0) << made;
    CommandHarness h;
    h.run("OPEN " + (dir / "theirs.dxf").string() + "\n");
    expectOneEntity(h, 0, 0, "read");

    // The plot inks the entity's place and nothing far from its box.
    cad::plot::PlotSettings settings;
    settings.area = cad::plot::PlotArea::Window;
    settings.windowCorner1 = {0, 0};
    settings.windowCorner2 = {200, 100};
    settings.scale = cad::plot::PlotScale::fixed(1.25);
    settings.pngDotsPerInch = 50;
    cad::plot::DrawingPlotResult plotted = cad::plot::plot(h.db(), settings, dir / (std::string(c.name) + ".png"));
    ASSERT_TRUE(plotted.ok()) << plotted.message;
    // Exactly one entity counted as drawn means that it was neither passed over nor split into
    // several.
    EXPECT_EQ(plotted.counts.drawn, 1u);
    plot_test::keepForViewing(dir / (std::string(c.name) + ".png"));
    plot_test::PngImage png(dir / (std::string(c.name) + ".png"));
    ASSERT_TRUE(png.isValid());
    // Turns a drawing point into a pixel. The plot's own transform gives millimetres on paper, and
    // 50 / 25.4 turns those into dots, so 25.4 mm are 50 pixels. The 50 has to stay equal to
    // pngDotsPerInch above.
    auto pixel = [&](double x, double y) {
        cad::plot::Point2 mm = plotted.toPaperMm.apply({x, y});
        return mm * (50 / 25.4);
    };
    cad::plot::Point2 at = pixel(c.inkX, c.inkY);
    // A few pixels around the point are searched, since a thin line may be rounded to the pixel
    // next to it.
    EXPECT_GT(png.inkAround(at.x, at.y, 2), 0) << "ink where the entity is";
    // The margin of 4 drawing units leaves room for the thickness of the lines, which the box does
    // not include.
    cad::plot::Point2 lo = pixel(c.x0 - 4, c.y0 - 4), hi = pixel(c.x1 + 4, c.y1 + 4);
    int inside = png.inkIn(lo.x, lo.y, hi.x, hi.y);
    cad::plot::Point2 a = pixel(0, 0), b = pixel(200, 100);
    // The ink of the whole window equals the ink near the box only if there is none elsewhere.
    EXPECT_EQ(png.inkIn(a.x, a.y, b.x, b.y), inside) << "no ink outside its box";
    // The default of -1 skips this check. In hatch_solid_with_hole the point is 50,40, the centre
    // of the inner circle of radius 10, which has to stay unfilled.
    if (c.blankX >= 0) {
        cad::plot::Point2 hole = pixel(c.blankX, c.blankY);
        EXPECT_EQ(png.inkAround(hole.x, hole.y, 3), 0) << "a hole stays blank";
    }

    // L picks the entity and the empty line ends the selection. The two points shift it by 100 in
    // X, so every later check expects dx 100.
    h.run("MOVE L\n\n0,0 100,0\n");
    expectOneEntity(h, 100, 0, "moved");
    h.run("COPY L\n\n0,0 0,-50\n");
    EXPECT_EQ(h.modelSpace().size(), 2u) << h.output;
    // L is now the copy, the entity added last. Had the original gone instead, the box would lie
    // 50 lower and the next check would fail.
    h.run("ERASE L\n\n");
    expectOneEntity(h, 100, 0, "the copy erased");

    h.run("DXFOUT " + (dir / "back.dxf").string() + "\n");
    // The script prints the number of errors and then the types found in model space. The exact
    // comparison below therefore also catches an entity that was dropped, doubled or written under
    // another type.
    std::string audit = dxf_test::runPython(
        "import sys, ezdxf\n"
        "doc = ezdxf.readfile(sys.argv[1])\n"
        "auditor = doc.audit()\n"
        "print('errors %d' % len(auditor.errors))\n"
        "print(' '.join(e.dxftype() for e in doc.modelspace()))\n",
        (dir / "back.dxf").string(), status);
    ASSERT_EQ(status, 0) << audit;
    EXPECT_EQ(audit, std::string("errors 0\n") + c.dxfName + "\n");
    // The drawing read back here is the one saved natively below, so the last check covers both
    // formats in a row, and this one tells which of them lost something.
    h.run("OPEN " + (dir / "back.dxf").string() + "\n");
    expectOneEntity(h, 100, 0, "DXF round trip");

    h.run("SAVEAS " + (dir / "native.dwg").string() + "\nOPEN " + (dir / "native.dwg").string() +
          "\n");
    expectOneEntity(h, 100, 0, "native round trip");
}

// The case name becomes the end of the test name, so it must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Entities, DrawnEntity, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
