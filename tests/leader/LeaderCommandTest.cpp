// BRQLDR end to end: cadhost with the real brqldr13.arx on the plate that
// leader_drawing builds (hole features on block references and in a QELT_
// group, a part tag with attributes, a dimension, a rounded corner), the
// sample databases, and the dialogs answered through the text backend.
#include "tests/leader/PlateRun.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace {

using leader_test::count;
using leader_test::HostRun;

/// An entity as entget printed it: each group code with its values.
struct Entity {
    std::multimap<int, std::vector<std::string>> groups;

    std::string text(int code) const {
        auto it = groups.find(code);
        if (it == groups.end() || it->second.empty())
            return {};
        std::string v = it->second.front();
        if (v.size() >= 2 && v.front() == '"')
            v = v.substr(1, v.size() - 2);
        return v;
    }
    double real(int code) const { return std::stod(text(code)); }
    /// Every point of a group code (leader vertices are all 10).
    std::vector<std::array<double, 3>> points(int code) const {
        std::vector<std::array<double, 3>> out;
        auto [from, to] = groups.equal_range(code);
        for (auto it = from; it != to; ++it)
            if (it->second.size() == 3)
                out.push_back({std::stod(it->second[0]), std::stod(it->second[1]),
                               std::stod(it->second[2])});
        return out;
    }
};

/// The groups of one printed entity list, "((-1 . <Entity name: 1a>) (0 . ...) ...)".
Entity parseEntity(const std::string& list) {
    Entity e;
    std::size_t i = 1;
    while (i < list.size()) {
        std::size_t open = list.find('(', i);
        if (open == std::string::npos)
            break;
        // A group ends at its closing parenthesis outside a string.
        std::size_t j = open + 1;
        bool quoted = false;
        for (; j < list.size(); ++j) {
            if (list[j] == '"' && list[j - 1] != '\\')
                quoted = !quoted;
            else if (list[j] == ')' && !quoted)
                break;
        }
        std::string body = list.substr(open + 1, j - open - 1);
        i = j + 1;
        std::size_t sp = body.find(' ');
        if (sp == std::string::npos)
            continue;
        int code = std::stoi(body.substr(0, sp));
        std::string rest = body.substr(sp + 1);
        std::vector<std::string> values;
        if (rest.rfind(". ", 0) == 0) {
            values.push_back(rest.substr(2));
        } else {
            std::size_t at = 0;
            while (at < rest.size()) {
                std::size_t next = rest.find(' ', at);
                values.push_back(rest.substr(at, next - at));
                if (next == std::string::npos)
                    break;
                at = next + 1;
            }
        }
        e.groups.emplace(code, values);
    }
    return e;
}

/// The entities of a kind that the script's (dump "KIND") printed last.
std::vector<Entity> dumped(const std::string& out, const std::string& kind) {
    std::vector<Entity> found;
    const std::string marker = "(0 . \"" + kind + "\")";
    for (std::size_t at = out.find("\n((-1 . "); at != std::string::npos;
         at = out.find("\n((-1 . ", at + 1)) {
        std::size_t end = out.find('\n', at + 1);
        std::string line = out.substr(at + 1, end == std::string::npos ? end : end - at - 1);
        if (line.find(marker) != std::string::npos)
            found.push_back(parseEntity(line));
    }
    return found;
}

/// Prints every entity of a kind, one entget list a line.
const std::string kDump = "(defun dump (kind / ss i) (setq ss (ssget \"X\" (list (cons 0 kind))) "
                          "i 0) (if ss (repeat (sslength ss) (print (entget (ssname ss i))) "
                          "(setq i (1+ i)))) kind)\n";
const std::string kShow = "(dump \"LEADER\")\n(dump \"MTEXT\")\n";

double distance(const std::array<double, 3>& p, double x, double y) {
    return std::hypot(p[0] - x, p[1] - y);
}

class Brqldr : public leader_test::PlateRun {
protected:
    HostRun brqldr(const std::string& answers) { return run(kDump + answers + kShow); }
};

TEST_F(Brqldr, HoleNoteOnACounterboreBlockLandsOnItsCircle) {
    // The outer circle of the counterbore (radius 0.4 about 2.5,6), a leader
    // running left and up to a three-line hole note.
    HostRun run = brqldr("BRQLDR\n2.9,6\n-0.5,8.8\n\nDLG CLICK 1\n");
    EXPECT_NE(run.out.find("1001 label \"Hole/Part Type\""), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("1004 edit \"CBORE\" caret 0 disabled"), std::string::npos);
    EXPECT_NE(run.out.find("1007 edit \"0.266 DRILL THRU\\n0.438 C'BORE X 0.250 DP\\nFOR "
                           "1/4-20 SHCS\""),
              std::string::npos)
        << run.out;
    std::vector<Entity> leaders = dumped(run.out, "LEADER");
    std::vector<Entity> texts = dumped(run.out, "MTEXT");
    ASSERT_EQ(leaders.size(), 1u) << run.out;
    ASSERT_EQ(texts.size(), 1u) << run.out;
    const Entity& leader = leaders[0];
    const Entity& text = texts[0];
    const auto v = leader.points(10);
    ASSERT_EQ(v.size(), 2u);
    EXPECT_NEAR(distance(v[0], 2.5, 6.0), 0.4, 1e-4) << "the arrow is on the circle";
    EXPECT_EQ(text.text(1), "0.266 DRILL THRU\\\\P0.438 C'BORE X 0.250 DP\\\\PFOR 1/4-20 SHCS");
    EXPECT_EQ(leader.text(340), text.text(-1)) << "the leader's annotation is the text";
    EXPECT_NEAR(text.real(40), 0.18, 1e-9) << "DIMTXT x DIMSCALE";
    EXPECT_EQ(text.text(62), "5") << "DIMCLRT";
    EXPECT_EQ(text.text(71), "3") << "the leader runs left: top right";
    const auto at = text.points(10);
    ASSERT_EQ(at.size(), 1u);
    EXPECT_NEAR(at[0][0], -0.5 - 0.09, 1e-4) << "a DIMGAP away from the end";
    // The first line is centred on the leader's end.
    EXPECT_NEAR(at[0][1] - 0.09, v[1][1], 1e-4);
    EXPECT_GT(v[1][1], 8.8) << "the end moved up to the first line of three";
}

TEST_F(Brqldr, UserSizedHoleAndGroupFeatureWithTheFormatOptions) {
    // The tapped hole typed as "usr": its diameter answers every size
    // column. Then the drilled hole drawn loose in its QELT_ group, with a
    // spline leader without an arrow, which keeps its arrow where it was
    // picked.
    HostRun run = brqldr("BRQLDR\n2.712,2.712\n-0.5,1.2\n\nDLG CLICK 1\n"
                         "BRQLDR\n6.141,5.641\n7.2,6.5\nFormat\nSpline\nNone\nSTraight\n"
                         "Spline\n\n8,6.7\nAnnotation\nDLG CLICK 1\n");
    EXPECT_NE(run.out.find("\"0.312-0.312H TAP X 0.312 DP\\n0.312 DRILL X XXX DP\" selected "
                           "42-45 focus"),
              std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find("1004 edit \"DRILL\""), std::string::npos) << run.out;
    EXPECT_EQ(count(run.out, "Spline/STraight/Arrow/None/<Exit>: "), 5) << run.out;
    std::vector<Entity> leaders = dumped(run.out, "LEADER");
    ASSERT_EQ(leaders.size(), 2u) << run.out;
    EXPECT_NEAR(distance(leaders[0].points(10)[0], 2.5, 2.5), 0.3, 1e-4);
    EXPECT_EQ(leaders[0].text(71), "1");
    const Entity& spline = leaders[1];
    EXPECT_EQ(spline.text(72), "1") << "spline";
    EXPECT_EQ(spline.text(71), "0") << "no arrow";
    const auto v = spline.points(10);
    ASSERT_EQ(v.size(), 3u);
    EXPECT_NEAR(v[0][0], 6.141, 1e-3) << "the spline is not fitted";
    EXPECT_NEAR(v[0][1], 5.641, 1e-3);
    std::vector<Entity> texts = dumped(run.out, "MTEXT");
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[1].text(1), "0.201 DRILL THRU");
}

TEST_F(Brqldr, ANewBlockNoteIsAddedAndFoundAgainWithItsQuotes) {
    HostRun run = brqldr("BRQLDR\n8.5,1\n12.8,0.3\n\n"
                         "DLG SET 1006 Tag \"A\"\n"
                         "DLG SET 1007 SAY \"HI\" {at_PARTNO}\\n{at_MATERIAL}\n"
                         "DLG CLICK 1\nDLG YES\n"
                         "BRQLDR\n8.5,2\n12.8,2.5\n\nDLG CLICK 1\n");
    EXPECT_EQ(count(run.out, "[message box \"Save?\""), 1) << run.out;
    // The second pick finds the stored note: read-only, Add hidden.
    EXPECT_NE(run.out.find("1006 edit \"Tag \\\"A\\\"\" caret 0 disabled"), std::string::npos)
        << run.out;
    std::vector<Entity> texts = dumped(run.out, "MTEXT");
    ASSERT_EQ(texts.size(), 2u) << run.out;
    for (const Entity& t : texts)
        EXPECT_EQ(t.text(1), "SAY \\\"HI\\\" QP-1042\\\\P6061-T6");
}

TEST_F(Brqldr, EmptySpaceAndDimensionsGetGeneralNotesAtThePointer) {
    // Nothing under the first pick: the pointer gives the point. The second
    // pick is the plate's width dimension, which counts as no entity.
    HostRun run = brqldr("BRQLDR\n5,3.5\n3.8,4.3\n\nDLG SELECT 1010 \"Finish\"\n"
                         "DLG SELECT 1009 \"Black oxide\"\nDLG CLICK 1\n"
                         "BRQLDR\n6,-1\n7,-2\n\nDLG CLICK 1\n");
    EXPECT_EQ(count(run.out, "[dialog 131 \"BRQ Leader Editor\"]"), 2) << run.out;
    EXPECT_EQ(run.out.find("[dialog 130"), std::string::npos);
    EXPECT_EQ(run.out.find("Nothing selected"), std::string::npos);
    // The general dialog offers the note chosen last first.
    EXPECT_NE(run.out.find("1006 edit \"Black oxide\" caret 0 disabled"), std::string::npos);
    std::vector<Entity> leaders = dumped(run.out, "LEADER");
    ASSERT_EQ(leaders.size(), 2u) << run.out;
    const auto first = leaders[0].points(10)[0];
    EXPECT_NEAR(first[0], 5.0, 1e-9);
    EXPECT_NEAR(first[1], 3.5, 1e-9);
    for (const Entity& t : dumped(run.out, "MTEXT"))
        EXPECT_EQ(t.text(1), "BLACK OXIDE FINISH");
}

TEST_F(Brqldr, UndoAndTheVertexLoop) {
    // Undo back to one vertex (a further Undo changes nothing), a point makes
    // two again; an answer that is neither point nor keyword asks again.
    HostRun run = brqldr("BRQLDR\n5,3.5\n6,4\n7,4\nUndo\nUndo\nUndo\nFooBar\n8,5\n\n"
                         "DLG CLICK 1\n");
    std::vector<Entity> leaders = dumped(run.out, "LEADER");
    ASSERT_EQ(leaders.size(), 1u) << run.out;
    const auto v = leaders[0].points(10);
    ASSERT_EQ(v.size(), 2u) << run.out;
    EXPECT_NEAR(v[1][0], 8.0, 1e-9);
    EXPECT_EQ(count(run.out, "Format/Annotation/Undo/<Annotation>: "), 7) << run.out;
}

TEST_F(Brqldr, PointsAreGivenInTheUserCoordinateSystem) {
    // The UCS origin at 100,0: the points typed are the world's 5,3.5 (empty),
    // 6,4 and 7,5; after an Undo the rubber band starts from 6,4 again.
    HostRun run = brqldr("UCS\nO\n100,0\nBRQLDR\n-95,3.5\n-94,4\n-93,5\nUndo\n@1,0\n\n"
                         "DLG CLICK 1\n");
    std::vector<Entity> leaders = dumped(run.out, "LEADER");
    ASSERT_EQ(leaders.size(), 1u) << run.out;
    const auto v = leaders[0].points(10);
    ASSERT_EQ(v.size(), 3u) << run.out;
    EXPECT_NEAR(v[0][0], 5.0, 1e-9);
    EXPECT_NEAR(v[1][0], 6.0, 1e-9);
    EXPECT_NEAR(v[2][0], 7.0, 1e-9);
    EXPECT_NEAR(v[2][1], 4.0, 1e-9) << "relative to the vertex Undo left";
}

TEST_F(Brqldr, EveryWayOutLeavesNoLeader) {
    HostRun run = brqldr("BRQLDR\n^C\n"
                         "BRQLDR\n5,3.5\n^C\n"
                         "BRQLDR\n5,3.5\n6,4\n7,4\n^C\n"
                         "BRQLDR\n5,3.5\n6,4\n\nDLG CLICK 2\n"
                         "BRQLDR\n2.9,6\n-0.5,8.8\n\nDLG CLICK 2\n");
    // The dialogs' Cancel says so; ^C at a request is the host's own.
    EXPECT_EQ(count(run.out, "(Cancel)]*Cancel*\n"), 2) << run.out;
    EXPECT_EQ(run.out.find("Illegal"), std::string::npos) << run.out;
    EXPECT_TRUE(dumped(run.out, "LEADER").empty()) << run.out;
    EXPECT_TRUE(dumped(run.out, "MTEXT").empty()) << run.out;
}

TEST_F(Brqldr, TextSizeFollowsDimscaleAndIncludeLeaderOffKeepsOnlyTheText) {
    HostRun run = brqldr("DIMSCALE 0\nDIMTXT 0.25\nDIMGAP 0.1\n"
                         "BRQLDR\n5,3.5\n6,4\n\nDLG CHECK 1019 OFF\nDLG CLICK 1\n"
                         "DIMSCALE 2\nBRQLDR\n5,1\n4,1.5\n\nDLG CHECK 1019 ON\nDLG CLICK 1\n");
    std::vector<Entity> texts = dumped(run.out, "MTEXT");
    ASSERT_EQ(texts.size(), 2u) << run.out;
    EXPECT_NEAR(texts[0].real(40), 0.25, 1e-9) << "DIMSCALE 0: DIMTXT itself";
    const auto at = texts[0].points(10)[0];
    EXPECT_NEAR(at[0], 6.1, 1e-9) << "where the leader's end put it";
    EXPECT_NEAR(at[1], 4.125, 1e-9);
    EXPECT_NEAR(texts[1].real(40), 0.5, 1e-9);
    EXPECT_NEAR(texts[1].points(10)[0][0], 4 - 0.2, 1e-9);
    // Only the second leader stays.
    std::vector<Entity> leaders = dumped(run.out, "LEADER");
    ASSERT_EQ(leaders.size(), 1u) << run.out;
    EXPECT_NEAR(leaders[0].points(10)[0][1], 1.0, 1e-9);
}

TEST_F(Brqldr, ArrowsFitArcsWithinTheirEnds) {
    // The rounded corner: centre 10.5,6.5, radius 1.5, from 0 to 90 degrees.
    // Towards the upper right the arrow lands on the arc along the leader;
    // towards the upper left (beyond the arc's end) it stays where it was
    // picked; from inside the counterbore it stays too.
    HostRun run = brqldr("BRQLDR\n11.56,7.56\n13,8.8\n\nDLG CLICK 1\n"
                         "BRQLDR\n11.56,7.56\n9,9.5\n\nDLG CLICK 1\n"
                         "BRQLDR\n2.9,6\n2.6,6.1\n-1,7\n\nDLG CLICK 1\n");
    std::vector<Entity> leaders = dumped(run.out, "LEADER");
    ASSERT_EQ(leaders.size(), 3u) << run.out;
    const auto fitted = leaders[0].points(10);
    EXPECT_NEAR(distance(fitted[0], 10.5, 6.5), 1.5, 1e-4);
    // Aimed an arrow's length (DIMASZ 0.18) short of the second vertex.
    const double aim = std::atan2(8.8 - 6.5, 13 - 0.18 - 10.5);
    EXPECT_NEAR(std::atan2(fitted[0][1] - 6.5, fitted[0][0] - 10.5), aim, 1e-4);
    const auto beyond = leaders[1].points(10);
    const auto inside = leaders[2].points(10);
    // Both keep the picked point, snapped onto the curve.
    EXPECT_NEAR(distance(beyond[0], 10.5, 6.5), 1.5, 1e-4);
    EXPECT_NEAR(std::atan2(beyond[0][1] - 6.5, beyond[0][0] - 10.5), std::atan2(1.06, 1.06),
                1e-2);
    EXPECT_NEAR(inside[0][0], 2.9, 1e-4);
    EXPECT_NEAR(inside[0][1], 6.0, 1e-4);
}

// Another program reads what BRQLDR made: ezdxf (Debian's python3-ezdxf)
// loads the drawing's DXF without audit errors and finds each leader's
// annotation, path and arrow as the command set them.
TEST_F(Brqldr, EzdxfReadsTheLeadersWithTheirTexts) {
    if (std::system("/usr/bin/python3 -c 'import ezdxf' >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "/usr/bin/python3 has no ezdxf (Debian package python3-ezdxf)";
    HostRun run = brqldr("BRQLDR\n2.9,6\n-0.5,8.8\n\nDLG CLICK 1\n"
                         "BRQLDR\n6.141,5.641\n7.2,6.5\nFormat\nSpline\nNone\n\n8,6.7\n\n"
                         "DLG CLICK 1\nDXFOUT\nplate.dxf\n");
    ASSERT_TRUE(std::filesystem::exists(dir / "plate.dxf")) << run.out;
    testing_support::writeFile(dir / "check.py", R"(import sys
from ezdxf import recover
doc, auditor = recover.readfile(sys.argv[1])
for error in auditor.errors:
    print("error:", error.message)
for leader in doc.modelspace().query("LEADER"):
    text = doc.entitydb.get(leader.dxf.get("annotation_handle", "0"))
    print("leader", len(leader.vertices), leader.dxf.path_type, leader.dxf.has_arrowhead,
          text.dxftype() if text else None, text.text if text else "")
)");
    const std::string cmd = "/usr/bin/python3 '" + (dir / "check.py").string() + "' '" +
                            (dir / "plate.dxf").string() + "' 2>&1";
    std::string out;
    if (FILE* pipe = popen(cmd.c_str(), "r")) {
        char buffer[512];
        while (fgets(buffer, sizeof buffer, pipe))
            out += buffer;
        pclose(pipe);
    }
    EXPECT_EQ(out.find("error:"), std::string::npos) << out;
    EXPECT_NE(out.find("leader 2 0 1 MTEXT 0.266 DRILL THRU\\P0.438 C'BORE X 0.250 DP\\PFOR "
                       "1/4-20 SHCS\n"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("leader 3 1 0 MTEXT 0.201 DRILL THRU\n"), std::string::npos) << out;
}

} // namespace
