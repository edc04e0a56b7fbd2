// The view saved with the drawing: the *ACTIVE viewport record and
// $VIEWCTR/$VIEWSIZE in DXF (ours, ezdxf's and the corpus's), the native
// file, and cadhost opening a drawing where it was left.
#include "platform/cad/db/AcDbDatabase.h"
#include "platform/cad/db/AcDbProxyObject.h"
#include "platform/cad/db/entities/AcDbLine.h"
#include "platform/cad/dxf/Dxf.h"
#include "tests/platform/cad/dxf/DxfTestSupport.h"
#include "tests/platform/cad/plot/DrawingFixture.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace {

using namespace testing_support;

// The centre in world coordinates and the height in drawing units, the values that $VIEWCTR and
// $VIEWSIZE carry.
struct View {
    double x;
    double y;
    double height;
};

void expectView(const AcDbDatabase& db, const View& v, const std::string& what) {
    EXPECT_DOUBLE_EQ(db.viewctr().x, v.x) << what;
    EXPECT_DOUBLE_EQ(db.viewctr().y, v.y) << what;
    EXPECT_DOUBLE_EQ(db.viewsize(), v.height) << what;
}

// A failed ASSERT ends only this helper, and the calling test goes on.
void setView(AcDbDatabase& db, const View& v) {
    ASSERT_EQ(db.setViewctr(AcGePoint3d(v.x, v.y, 0.0)), Acad::eOk);
    ASSERT_EQ(db.setViewsize(v.height), Acad::eOk);
}

const char* const kHeaderView = "  9\n$VIEWCTR\n 10\n1.0\n 20\n2.0\n  9\n$VIEWSIZE\n 40\n30.0\n";

/// A VPORT record: its name, then whatever groups follow.
std::string vport(const char* name, const char* groups) {
    // DXF is made of pairs of lines, a group code and then its value, so the groups passed in must
    // be whole pairs that end in a newline.
    return std::string("  0\nVPORT\n  2\n") + name + "\n 70\n0\n" + groups;
}

// Builds the smallest DXF text the cases need. With no records the TABLES section is left out
// altogether, so a case can have a header view, a viewport, both or neither.
std::string drawing(const char* header, const std::string& records) {
    std::string text = "  0\nSECTION\n  2\nHEADER\n";
    text += header;
    text += "  0\nENDSEC\n";
    if (!records.empty()) {
        text += "  0\nSECTION\n  2\nTABLES\n  0\nTABLE\n  2\nVPORT\n 70\n1\n" + records +
                "  0\nENDTAB\n  0\nENDSEC\n";
    }
    return text + "  0\nEOF\n";
}

TEST(SavedView, ADxfDrawingOpensAtTheViewOfItsActiveViewport) {
    // In a VPORT record groups 12 and 22 are the centre, 40 the height and 41 the aspect of width
    // to height. Groups 17, 27 and 37 give the target, which is added to the centre: 5 + 100 = 105
    // and 6 + 200 = 206.
    const char* const plain = " 12\n5.0\n 22\n6.0\n 40\n7.0\n 41\n1.5\n";
    struct Case {
        const char* name;
        std::string text;
        View view;
    } cases[] = {
        {"the header alone", drawing(kHeaderView, ""), {1, 2, 30}},
        {"the viewport alone", drawing("", vport("*ACTIVE", plain)), {5, 6, 7}},
        {"the viewport wins over the header",
         drawing(kHeaderView, vport("*ACTIVE", plain)),
         {5, 6, 7}},
        {"the centre is measured from the target",
         drawing("", vport("*ACTIVE", " 12\n5.0\n 22\n6.0\n 17\n100.0\n 27\n200.0\n 37\n0.0\n "
                                      "40\n7.0\n")),
         {105, 206, 7}},
        {"the name in any case", drawing("", vport("*Active", plain)), {5, 6, 7}},
        {"a height of zero is no view",
         drawing(kHeaderView, vport("*ACTIVE", " 12\n5.0\n 22\n6.0\n 40\n0.0\n")),
         {1, 2, 30}},
        {"the first of two active records",
         drawing("",
                 vport("*ACTIVE", plain) + vport("*ACTIVE", " 12\n50.0\n 22\n60.0\n 40\n70.0\n")),
         {5, 6, 7}},
        {"a named viewport is not the view",
         drawing("", vport("SAVED", " 12\n50.0\n 22\n60.0\n 40\n70.0\n") + vport("*ACTIVE", plain)),
         {5, 6, 7}},
        {"no view at all keeps a new drawing's", drawing("", ""), {6, 4.5, 9}},
    };
    for (const Case& c : cases) {
        // A new database for each case, so that no view is carried over from the case before.
        AcDbDatabase db(false);
        cad::dxf::DxfReport report = cad::dxf::readDxfText(c.text, db);
        ASSERT_TRUE(report.ok) << c.name << ": " << report.message;
        expectView(db, c.view, c.name);
    }
}

/// How many records named *ACTIVE (in any case) a DXF text has.
std::size_t activeRecords(const std::string& text) {
    std::size_t n = 0;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        // getline leaves the carriage return on lines that end in CR LF, and the comparison below
        // needs the bare text.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        std::string upper;
        for (char ch : line)
            upper += static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        // Whole lines are compared without looking at group codes, which is enough for the
        // drawings written in these tests.
        n += upper == "*ACTIVE" ? 1 : 0;
    }
    return n;
}

/// The value of group `code` in the first *ACTIVE viewport of a DXF text, or
/// NaN.
double activeGroup(const std::string& text, short code) {
    std::istringstream lines(text);
    std::string line;
    bool inActive = false;
    std::string codeLine;
    // Reads a code line and a value line together, so a value that looks like a group code is not
    // taken for one.
    while (std::getline(lines, codeLine) && std::getline(lines, line)) {
        const int c = std::atoi(codeLine.c_str());
        // The name in group 2 switches the search on or off, and the 0 that opens the next record
        // ends it. The name has to come before the wanted group in the record.
        if (c == 2)
            inActive = line == "*ACTIVE" || line == "*Active";
        else if (c == 0)
            inActive = false;
        else if (inActive && c == code)
            return std::atof(line.c_str());
    }
    // NaN equals nothing, itself included, so a missing group fails any EXPECT_DOUBLE_EQ on the
    // result.
    return std::nan("");
}

TEST(SavedView, TheViewComesBackFromOurDxfAndNativeFilesAndAKeptViewportShowsTheNewView) {
    TempDir dir;
    // Values unlike a new drawing's view of 9 units about (6, 4.5), so a view that was lost on the
    // way cannot pass for one that came back.
    const View view{12.5, -7.25, 42.0};
    plot_test::DrawingFixture d;
    d.add(new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(100, 50, 0)));
    setView(d.db(), view);

    std::string ours;
    ASSERT_TRUE(cad::dxf::writeDxfText(d.db(), ours).ok);
    // Exactly one record: none would lose the view, and two would leave readers to choose.
    EXPECT_EQ(activeRecords(ours), 1u);
    AcDbDatabase fromDxf(false);
    ASSERT_TRUE(cad::dxf::readDxfText(ours, fromDxf).ok);
    expectView(fromDxf, view, "our DXF");

    const std::string native = (dir / "view.dwg").string();
    ASSERT_EQ(d.db().saveAs(native.c_str()), Acad::eOk);
    AcDbDatabase fromNative(false);
    ASSERT_EQ(fromNative.readDwgFile(native.c_str()), Acad::eOk);
    expectView(fromNative, view, "our native file");

    // Another program's viewport record is kept with its own groups (the
    // aspect 2.5, the target), and shows the view of the drawing now, also
    // after a trip through the native file.
    const std::string theirs =
        drawing("", vport("*Active", " 12\n5.0\n 22\n6.0\n 17\n1.0\n 27\n1.0\n 37\n0.0\n 40\n7.0\n "
                                     "41\n2.5\n 42\n50.0\n"));
    AcDbDatabase kept(false);
    ASSERT_TRUE(cad::dxf::readDxfText(theirs, kept).ok);
    // Set after reading, so the kept record still carries the old centre and height while the
    // drawing has the new view. Writing has to bring the two together.
    setView(kept, view);
    const std::string keptNative = (dir / "kept.dwg").string();
    ASSERT_EQ(kept.saveAs(keptNative.c_str()), Acad::eOk);
    AcDbDatabase keptAgain(false);
    ASSERT_EQ(keptAgain.readDwgFile(keptNative.c_str()), Acad::eOk);
    // Both the drawing as read and its copy out of the native file must write the same viewport.
    for (const AcDbDatabase* db : {&kept, &keptAgain}) {
        std::string out;
        ASSERT_TRUE(cad::dxf::writeDxfText(*db, out).ok);
        EXPECT_EQ(activeRecords(out), 1u) << out;
        // The aspect is not part of the view set above, so 2.5 can only come from the other
        // program's record.
        EXPECT_DOUBLE_EQ(activeGroup(out, 41), 2.5);
        // The kept target is (1, 1), so the centre is written as 12.5 - 1 = 11.5. Reading adds the
        // target again and gives 12.5.
        EXPECT_DOUBLE_EQ(activeGroup(out, 12), view.x - 1.0); // from the target
        EXPECT_DOUBLE_EQ(activeGroup(out, 40), view.height);
        AcDbDatabase back(false);
        ASSERT_TRUE(cad::dxf::readDxfText(out, back).ok);
        expectView(back, view, "a kept viewport written again");
    }
}

TEST(SavedView, ADrawingOfTheFormatBeforeTheViewOpensWithANewDrawingsView) {
    const std::filesystem::path file =
        sourceDir() / "tests/platform/cad/db/persist/data/version2-drawing.dwg";
    AcDbDatabase db(false);
    ASSERT_EQ(db.readDwgFile(file.string().c_str()), Acad::eOk);
    // The file has no view to give, so the values expected are those of a new drawing, the same as
    // in the DXF case without any view.
    expectView(db, {6, 4.5, 9}, "version 2");
}

// A macro and not a function, because GTEST_SKIP returns from the function it stands in and has to
// leave the test body itself.
#define REQUIRE_EZDXF()                                                                            \
    if (!dxf_test::haveEzdxf())                                                                    \
    GTEST_SKIP() << "/usr/bin/python3 has no ezdxf (Debian package python3-ezdxf)"

/// Prints, for each file named, the *ACTIVE viewport's centre plus target
/// and its height, the header's view, and the audit's error count.
const char* const kViewOf = R"PY(
import sys, ezdxf
for name in sys.argv[1:]:
    doc = ezdxf.readfile(name)
    v = doc.viewports.get("*ACTIVE")
    v = v[0] if isinstance(v, list) else v
    c, t = v.dxf.center, v.dxf.target
    h = doc.header
    hc = h.get("$VIEWCTR", (0, 0))
    print("%r %r %r %r %r %r %d" % (c[0] + t[0], c[1] + t[1], v.dxf.height,
          hc[0], hc[1], h.get("$VIEWSIZE", 0.0), len(doc.audit().errors)))
)PY";

// Runs the script above once for all files and returns one row for each line it prints, in the
// order of the files. A failed run is reported here, but the rows are still returned, so callers
// check their number before using them.
std::vector<std::vector<double>> ezdxfViews(const std::vector<std::string>& files) {
    std::string args;
    // Each path is quoted for the shell and followed by a blank to part it from the next.
    for (const std::string& f : files)
        args += "'" + f + "' ";
    int status = 0;
    const std::string out = dxf_test::runPython(kViewOf, args, status);
    EXPECT_EQ(status, 0) << out;
    std::vector<std::vector<double>> views;
    std::istringstream lines(out);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream values(line);
        std::vector<double> v;
        double x = 0;
        // Reading stops at the first word that is not a number, so a line of other output gives a
        // short row, which the callers' check for 7 values catches.
        while (values >> x)
            v.push_back(x);
        views.push_back(v);
    }
    return views;
}

TEST(SavedView, EzdxfAndWeReadTheSameViewFromEachOthersFiles) {
    REQUIRE_EZDXF();
    TempDir dir;
    const std::string theirs = (dir / "theirs.dxf").string();
    int status = 0;
    const std::string made = dxf_test::runPython(
        "import sys, ezdxf\ndoc = ezdxf.new('R2000')\n"
        "doc.modelspace().add_line((0, 0), (10, 10))\n"
        "doc.set_modelspace_vport(25.0, center=(40, -3))\ndoc.saveas(sys.argv[1])\n",
        theirs, status);
    ASSERT_EQ(status, 0) << made;
    AcDbDatabase db(false);
    ASSERT_TRUE(cad::dxf::readDxf(theirs, db).ok);
    // The first direction: what ezdxf was told to store, centre (40, -3) and height 25, is the
    // view we read.
    expectView(db, {40, -3, 25}, "ezdxf's file");

    // Theirs written back with a new view, and a drawing of ours.
    setView(db, {-8.5, 3.25, 61.0});
    const std::string back = (dir / "back.dxf").string();
    ASSERT_TRUE(cad::dxf::writeDxf(db, back).ok);
    plot_test::DrawingFixture d;
    d.add(new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(100, 50, 0)));
    setView(d.db(), {12.5, -7.25, 42.0});
    const std::string ours = (dir / "ours.dxf").string();
    ASSERT_TRUE(cad::dxf::writeDxf(d.db(), ours).ok);

    const auto views = ezdxfViews({back, ours});
    ASSERT_EQ(views.size(), 2u);
    // Seven values a file: centre x and y with the target added, and height, from the viewport;
    // the same three from the header; then the audit's error count, which must be 0.
    const std::vector<double> expected[] = {{-8.5, 3.25, 61.0, -8.5, 3.25, 61.0, 0},
                                            {12.5, -7.25, 42.0, 12.5, -7.25, 42.0, 0}};
    for (std::size_t i = 0; i < 2; ++i) {
        ASSERT_EQ(views[i].size(), 7u) << i;
        for (std::size_t k = 0; k < 7; ++k)
            EXPECT_DOUBLE_EQ(views[i][k], expected[i][k]) << "file " << i << " value " << k;
    }
}

TEST(SavedView, TheCorpusDrawingsOpenAtTheViewEzdxfFindsInThem) {
    REQUIRE_EZDXF();
    // Drawings of LibreCAD's library (a Debian data package ./run installs),
    // each with an *ACTIVE viewport of its own.
    const char* const names[] = {"elektro/transformer/t5.dxf", "elektro/transformer/t13.dxf",
                                 "elektro/transformer/t51.dxf"};
    std::vector<std::string> files;
    for (const char* name : names) {
        const std::string path = std::string("/usr/share/librecad/library/") + name;
        // A drawing that is not there is left out, and the test is skipped only when none is
        // found.
        if (std::filesystem::exists(path))
            files.push_back(path);
    }
    if (files.empty())
        GTEST_SKIP() << "LibreCAD's library is not installed";
    const auto views = ezdxfViews(files);
    // The rows are matched to the files by position, so a missing or extra line would compare a
    // drawing with another one's view.
    ASSERT_EQ(views.size(), files.size());
    for (std::size_t i = 0; i < files.size(); ++i) {
        ASSERT_EQ(views[i].size(), 7u) << files[i];
        AcDbDatabase db(false);
        ASSERT_TRUE(cad::dxf::readDxf(files[i], db).ok) << files[i];
        EXPECT_NEAR(db.viewctr().x, views[i][0], 1e-9) << files[i];
        EXPECT_NEAR(db.viewctr().y, views[i][1], 1e-9) << files[i];
        EXPECT_NEAR(db.viewsize(), views[i][2], 1e-9) << files[i];
    }
}

// Within single quotes the shell takes everything literally, so a path may contain blanks, but not
// a single quote of its own.
std::string quoted(const std::string& s) {
    return "'" + s + "'";
}

TEST(SavedView, CadhostOpensADrawingWhereItWasLeftAndZoomsFromThere) {
    TempDir dir;
    // Saved by one session after a ZOOM, opened by the next, which zooms
    // further from the saved view and saves the native file.
    const std::string first =
        "LINE 0,0 100,50\n\nZOOM C 30,20 10\nDXFOUT " + (dir / "left.dxf").string() + "\nQUIT\n";
    // The two SETVAR lines print the view before ZOOM 2x changes it, so this session shows what
    // was loaded. The zoom then halves the height from 10 to 5 and SAVEAS stores that.
    const std::string second = "SETVAR VIEWCTR\nSETVAR VIEWSIZE\nZOOM 2x\nSAVEAS " +
                               (dir / "left.dwg").string() + "\nQUIT\n";
    const std::string third = "SETVAR VIEWCTR\nSETVAR VIEWSIZE\nQUIT\n";
    // Runs one cadhost session and returns what it printed. The script and output files are
    // written over each time. drawingFile goes into the command as it is, so the caller quotes it,
    // and an empty one starts the program without a drawing.
    auto run = [&](const std::string& script, const std::string& drawingFile) {
        writeFile(dir / "s.scr", script);
        // Input comes from /dev/null, so a script that ends too early meets the end of input and
        // does not wait for a user.
        const std::string cmd = quoted((binaryDir() / "bin" / "cadhost").string()) +
                                " --ui text -b " + quoted((dir / "s.scr").string()) + " " +
                                drawingFile + " </dev/null >" + quoted((dir / "out").string()) +
                                " 2>&1";
        const int rc = std::system(cmd.c_str());
        // std::system returns a wait status and not the exit code, so it has to be taken apart; a
        // program ended by a signal fails here too.
        EXPECT_TRUE(WIFEXITED(rc) && WEXITSTATUS(rc) == 0);
        return readFile(dir / "out");
    };
    run(first, "");
    std::string out = run(second, quoted((dir / "left.dxf").string()));
    // The first session zoomed to centre (30, 20) and height 10, and both must come back from the
    // DXF file.
    EXPECT_NE(out.find("VIEWCTR = 30.0000,20.0000,0.0000"), std::string::npos) << out;
    EXPECT_NE(out.find("VIEWSIZE = 10.0000"), std::string::npos) << out;
    out = run(third, quoted((dir / "left.dwg").string()));
    EXPECT_NE(out.find("VIEWCTR = 30.0000,20.0000,0.0000"), std::string::npos) << out;
    // The height after the second session's zoom, now read from the native file; the centre
    // checked above stayed where it was.
    EXPECT_NE(out.find("VIEWSIZE = 5.0000"), std::string::npos) << out;
}

} // namespace
