// System variables through ads_getvar / ads_setvar: their result-buffer
// types, defaults, read-only refusals, the drawing's header variables, and
// variables typed as commands.
#include "EditorHarness.h"

#include "platform/cad/db/AcDbDatabase.h"
#include "platform/cad/ed/FileSearch.h"
#include "platform/cad/ed/ads.h"
#include "platform/win/UserFolders.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <vector>

namespace {

using testing_support::EditorHarness;

struct VarCase {
    const char* name;
    short type;
    const char* shown; // value as text ("" to skip)
};

// Each row of the table below becomes a test with its own harness, so no row sees a value set by
// another.
class SysVarTypes : public testing::TestWithParam<VarCase> {
protected:
    EditorHarness host;
};

// restype tells which member of the union is valid, so only that one is read. A string is returned
// as a copy, and the caller can release the buffer's own afterwards.
std::string shown(const resbuf& rb) {
    char buffer[128];
    switch (rb.restype) {
    case RTSHORT:
        return std::to_string(rb.resval.rint);
    case RTLONG:
        return std::to_string(rb.resval.rlong);
    case RTREAL:
        std::snprintf(buffer, sizeof buffer, "%g", rb.resval.rreal);
        return buffer;
    case RTSTR:
        return rb.resval.rstring;
    case RTPOINT:
    case RT3DPOINT:
        std::snprintf(buffer, sizeof buffer, "%g,%g,%g", rb.resval.rpoint[0], rb.resval.rpoint[1],
                      rb.resval.rpoint[2]);
        return buffer;
    default:
        return "?";
    }
}

TEST_P(SysVarTypes, HaveTheirTypeAndDefault) {
    const VarCase& c = GetParam();
    resbuf rb;
    // ASSERT, because rb has no initial value and must not be looked at when the call fails.
    ASSERT_EQ(ads_getvar(c.name, &rb), RTNORM) << c.name;
    EXPECT_EQ(rb.restype, c.type) << c.name;
    if (*c.shown) {
        EXPECT_EQ(shown(rb), c.shown) << c.name;
    }
    // The string of an RTSTR result is allocated for the caller, who has to release it. The other
    // types own nothing.
    if (rb.restype == RTSTR)
        acutDelString(rb.resval.rstring);
}

// The names are looked up without regard to case, as the row "lastpoint" shows. CMDACTIVE is 0
// because no command is running when the value is read.
INSTANTIATE_TEST_SUITE_P(
    Defaults, SysVarTypes,
    testing::Values(VarCase{"CMDNAMES", RTSTR, ""}, VarCase{"CMDACTIVE", RTSHORT, "0"},
                    VarCase{"CMDDIA", RTSHORT, "1"}, VarCase{"FILEDIA", RTSHORT, "1"},
                    VarCase{"DIASTAT", RTSHORT, "1"}, VarCase{"DBMOD", RTSHORT, "0"},
                    VarCase{"DWGNAME", RTSTR, "UNNAMED"}, VarCase{"DWGPREFIX", RTSTR, ""},
                    VarCase{"LOGINNAME", RTSTR, ""}, VarCase{"TEXTSIZE", RTREAL, "0.2"},
                    VarCase{"TEXTSTYLE", RTSTR, "STANDARD"}, VarCase{"LUPREC", RTSHORT, "4"},
                    VarCase{"LUNITS", RTSHORT, "2"}, VarCase{"AUPREC", RTSHORT, "0"},
                    VarCase{"AUNITS", RTSHORT, "0"}, VarCase{"ANGBASE", RTREAL, "0"},
                    VarCase{"ANGDIR", RTSHORT, "0"}, VarCase{"TILEMODE", RTSHORT, "1"},
                    VarCase{"CVPORT", RTSHORT, "2"}, VarCase{"DIMSCALE", RTREAL, "1"},
                    VarCase{"DIMTXT", RTREAL, ""}, VarCase{"DIMGAP", RTREAL, ""},
                    VarCase{"DIMASZ", RTREAL, ""}, VarCase{"DIMCLRT", RTSHORT, "0"},
                    VarCase{"PICKBOX", RTSHORT, "3"}, VarCase{"OSMODE", RTSHORT, "0"},
                    VarCase{"CLAYER", RTSTR, "0"}, VarCase{"UCSORG", RT3DPOINT, "0,0,0"},
                    VarCase{"lastpoint", RT3DPOINT, "0,0,0"}));

TEST(SysVars, LoginNameIsTheUsersAndCanBeSet) {
    EditorHarness host;
    resbuf rb;
    ASSERT_EQ(ads_getvar("LOGINNAME", &rb), RTNORM);
    EXPECT_EQ(std::string(rb.resval.rstring), win::logonUserName());
    // Released before rb is used for the next ads_getvar, which overwrites the pointer.
    acutDelString(rb.resval.rstring);
    // The string going in is a literal and stays the caller's; only strings that came out of
    // ads_getvar are given to acutDelString.
    resbuf set{nullptr, RTSTR, {}};
    set.resval.rstring = const_cast<char*>("drafter");
    EXPECT_EQ(ads_setvar("LOGINNAME", &set), RTNORM);
    ASSERT_EQ(ads_getvar("LOGINNAME", &rb), RTNORM);
    EXPECT_STREQ(rb.resval.rstring, "drafter");
    acutDelString(rb.resval.rstring);
}

TEST(SysVars, HeaderVariablesAreTheDrawings) {
    EditorHarness host;
    resbuf v{nullptr, RTSHORT, {}};
    v.resval.rint = 2;
    ASSERT_EQ(ads_setvar("LUPREC", &v), RTNORM);
    // Read from the database directly, so the value is shown to have reached the drawing and not
    // just a table of the editor.
    EXPECT_EQ(host.editor.database()->luprec(), 2);
    v.resval.rint = 9; // out of 0..8
    EXPECT_EQ(ads_setvar("LUPREC", &v), RTERROR);
    // A refused value leaves the old one in place.
    EXPECT_EQ(host.editor.database()->luprec(), 2);
    resbuf r{nullptr, RTREAL, {}};
    r.resval.rreal = 48.0;
    ASSERT_EQ(ads_setvar("DIMSCALE", &r), RTNORM);
    EXPECT_EQ(host.editor.database()->dimscale(), 48.0);
    // A setvar is a change of the drawing.
    resbuf mod;
    ASSERT_EQ(ads_getvar("DBMOD", &mod), RTNORM);
    EXPECT_NE(mod.resval.rint, 0);
}

TEST(SysVars, ReadOnlyAndUnknownAreRefused) {
    EditorHarness host;
    // One string buffer serves for the read-only names here and, further down, as the wrong type
    // for CMDDIA.
    resbuf s{nullptr, RTSTR, {}};
    s.resval.rstring = const_cast<char*>("X");
    EXPECT_EQ(ads_setvar("DWGNAME", &s), RTERROR);
    EXPECT_EQ(ads_setvar("CMDNAMES", &s), RTERROR);
    resbuf i{nullptr, RTSHORT, {}};
    i.resval.rint = 0;
    EXPECT_EQ(ads_setvar("DIASTAT", &i), RTERROR);
    EXPECT_EQ(ads_setvar("NOSUCHVAR", &i), RTERROR);
    resbuf out;
    EXPECT_EQ(ads_getvar("NOSUCHVAR", &out), RTERROR);
    // A string for a number, or a number no integer holds, is a bad value,
    // not a crash.
    EXPECT_EQ(ads_setvar("CMDDIA", &s), RTERROR);
    resbuf huge{nullptr, RTREAL, {}};
    // Far beyond any integer type. The range has to be checked on the real number, since
    // converting such a value to an integer is undefined in C++.
    huge.resval.rreal = 1e300;
    EXPECT_EQ(ads_setvar("PICKBOX", &huge), RTERROR);
}

TEST(SysVars, TypedAsCommands) {
    EditorHarness host;
    // LUPREC takes its answer from the same line. CMDDIA turns down 5 and asks again, so 0 is the
    // value that stays. DWGNAME asks for nothing, and so the line after it is a command again.
    std::string out = host.run("LUPREC 2\nCMDDIA\n5\n0\nDWGNAME\nSETVAR TEXTSIZE 2.5\n");
    EXPECT_NE(out.find("Command: LUPREC\nEnter new value for LUPREC <4>: 2"), std::string::npos)
        << out;
    EXPECT_NE(out.find("Enter new value for CMDDIA <1>: 5\nValue must be between 0 and 1."
                       "\nEnter new value for CMDDIA <1>: 0"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("DWGNAME = \"UNNAMED\" (read only)"), std::string::npos) << out;
    EXPECT_EQ(host.editor.database()->luprec(), 2);
    // The fallback -1 keeps a failed lookup apart from the real value 0.
    EXPECT_EQ(host.editor.sysvars().getInt("CMDDIA", -1), 0);
    EXPECT_DOUBLE_EQ(host.editor.database()->textsize(), 2.5);
}

TEST(SysVars, DrawingNameIsTheFullPathWithoutTheDrawingFormatsExtension) {
    struct Case {
        const char* file;
        const char* name;
    };
    // A relative path is completed from the current folder, so the expected text is made from it
    // at run time.
    const std::string here = std::filesystem::current_path().string();
    // Only the extensions dwg and dxf are dropped, in any mix of case; ".v2" stays as part of the
    // name. "/data/jobs/../A12.Dwg" is first resolved to "/data/A12.Dwg". A file called just
    // ".dwg" keeps its name, as nothing would be left without it.
    const Case cases[] = {
        {"/data/jobs/Plan 1.dwg", "/data/jobs/Plan 1"},
        {"/data/jobs/w1.DXF", "/data/jobs/w1"},
        {"/data/jobs/../A12.Dwg", "/data/A12"},
        {"/data/notes.v2", "/data/notes.v2"},
        {"/data/.dwg", "/data/.dwg"},
    };
    for (const Case& c : cases) {
        EditorHarness host;
        host.editor.setDrawingPath(c.file);
        EXPECT_EQ(host.editor.sysvars().getString("DWGNAME"), c.name) << c.file;
    }
    EditorHarness host;
    host.editor.setDrawingPath("/data/jobs/Plan 1.dwg");
    // The prefix ends in a slash, so a file name can be appended to it directly.
    EXPECT_EQ(host.editor.sysvars().getString("DWGPREFIX"), "/data/jobs/");
    host.editor.setDrawingPath("rel.dwg");
    // "rel.dwg" becomes the current folder, a slash and "rel".
    EXPECT_EQ(host.editor.sysvars().getString("DWGNAME"), here + "/rel");
    // A relative drawing path still puts its folder on the search path.
    const std::vector<std::filesystem::path> folders = host.editor.fileSearch().folders();
    EXPECT_NE(std::find(folders.begin(), folders.end(), std::filesystem::path(here)),
              folders.end());
}

} // namespace
