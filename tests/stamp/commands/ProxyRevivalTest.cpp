// Stamps of a drawing opened before the plug-in was loaded: they are read as
// proxies, become stamps again when the plug-in registers its classes, and a
// DXF round trip through a host without the plug-in keeps them.
#include "tests/stamp/commands/PluginRun.h"

using namespace vistag_test;
using testing_support::readFile;

namespace {

/// Two stamps, saved in the native format and as DXF.
void makeStampedDrawings(const std::string& dwg, const std::string& dxf) {
    // The empty line after each kind ends its options; then come the point, the height 1 and the
    // rotation 0. Both files are written from this one session, so they hold the same two stamps,
    // at 0,0 and 0,5.
    HostRun made = cadhost(kLoad +
                           "PSCREATE None\n\n0,0\n1\n0\n"
                           "PSCREATE Drawing\n\n0,5\n1\n0\nSAVEAS " +
                           dwg + "\nDXFOUT " + dxf + "\n");
    // ASSERT_TRUE returns without a value, so this helper has to stay void. The log is printed
    // because a missing file alone does not tell which command failed.
    ASSERT_TRUE(std::filesystem::exists(dwg)) << made.out;
    ASSERT_TRUE(std::filesystem::exists(dxf)) << made.out;
}

// Opens the drawing first and loads the plug-in second, so the stamps are read while their classes
// are still unknown. The returned log holds the LISTDICT listing and the PSFIND count; dxfOut
// receives the drawing as it stands after the load.
std::string stampsAfterLoad(const std::string& drawing, const std::string& dxfOut) {
    HostRun run = cadhost("OPEN " + drawing + "\n" + kLoad +
                          "LISTDICT\n(sslength (PSFIND))\nDXFOUT " + dxfOut + "\n");
    return run.out;
}

} // namespace

TEST(VistagProxies, StampsOfADrawingOpenedBeforeTheLoadAreStampsAfterIt) {
    testing_support::TempDir dir("revive");
    const std::string dwg = (dir / "stamped.dwg").string();
    const std::string dxf = (dir / "stamped.dxf").string();
    makeStampedDrawings(dwg, dxf);
    for (const std::string& drawing : {dwg, dxf}) {
        const std::string out = (dir / "out.dxf").string();
        std::string log = stampsAfterLoad(drawing, out);
        // The cut ends at the next prompt, so PSId lines printed by a later command would not be
        // counted.
        std::string list = between(log, "Command: LISTDICT", "Command: ");
        EXPECT_EQ(count(list, "\n        PSId = "), 2) << drawing << "\n" << log;
        EXPECT_NE(log.find("(sslength (PSFIND))\n2"), std::string::npos) << drawing << "\n" << log;
        EXPECT_EQ(log.find("was not written"), std::string::npos) << drawing << "\n" << log;
        std::string written = readFile(out);
        // Group code 0 starts an object in DXF. With the line breaks around it, the needle matches
        // the type of an object and not the class name in the CLASSES section, which stands under
        // group 1.
        EXPECT_EQ(count(written, "\n  0\nVISTAGOBJ\n"), 2) << drawing;
    }
}

TEST(VistagProxies, ADxfRoundTripWithoutThePlugInKeepsTheStamps) {
    testing_support::TempDir dir("proxydxf");
    const std::string dwg = (dir / "stamped.dwg").string();
    const std::string dxf = (dir / "stamped.dxf").string();
    makeStampedDrawings(dwg, dxf);
    const std::string through = (dir / "through.dxf").string();
    // There is no kLoad in this input: the host has to carry the stamps from one DXF file to the
    // other without knowing their classes.
    HostRun plain = cadhost("OPEN " + dxf + "\nDXFOUT " + through + "\n");
    EXPECT_EQ(plain.out.find("was not written"), std::string::npos) << plain.out;
    std::string log = stampsAfterLoad(through, (dir / "again.dxf").string());
    std::string list = between(log, "Command: LISTDICT", "Command: ");
    EXPECT_EQ(count(list, "\n        PSId = "), 2) << log;
    EXPECT_NE(log.find("(sslength (PSFIND))\n2"), std::string::npos) << log;
}

TEST(VistagProxies, StampsReadFromANativeDrawingWithoutThePlugInAreWrittenAsProxyObjects) {
    testing_support::TempDir dir("proxyobj");
    const std::string dwg = (dir / "stamped.dwg").string();
    const std::string dxf = (dir / "stamped.dxf").string();
    makeStampedDrawings(dwg, dxf);
    const std::string through = (dir / "through.dxf").string();
    HostRun plain = cadhost("OPEN " + dwg + "\nDXFOUT " + through + "\n");
    EXPECT_EQ(plain.out.find("was not written"), std::string::npos) << plain.out;
    const std::string text = readFile(through);
    // One proxy for each stamp is the least that may be there; further proxies do not fail the
    // test.
    EXPECT_GE(count(text, "\n  0\nACAD_PROXY_OBJECT\n"), 2) << plain.out;

    // Other readers keep them, and find nothing to repair.
    testing_support::writeFile(dir / "audit.py",
                               "import sys, ezdxf\n"
                               "doc = ezdxf.readfile(sys.argv[1])\n"
                               "a = doc.audit()\n"
                               "n = len(doc.objects.query('ACAD_PROXY_OBJECT'))\n"
                               "print('errors %d proxies %d' % (len(a.errors), n))\n");
    const std::string cmd = "/usr/bin/python3 '" + (dir / "audit.py").string() + "' '" + through +
                            "' >'" + (dir / "audit.out").string() + "' 2>&1";
    // The audit runs where python3 can import ezdxf. Elsewhere the block is passed over and the
    // test rests on cadhost alone.
    if (std::system("/usr/bin/python3 -c 'import ezdxf' 2>/dev/null") == 0) {
        EXPECT_EQ(std::system(cmd.c_str()), 0) << readFile(dir / "audit.out");
        const std::string audit = readFile(dir / "audit.out");
        EXPECT_EQ(audit.rfind("errors 0 proxies ", 0), 0u) << audit;
        // A count of zero fails here, while a count such as 10 passes, since "proxies 10" does not
        // contain "proxies 0".
        EXPECT_EQ(audit.find("proxies 0"), std::string::npos) << audit;
    }

    // Read back with the plug-in, loaded after the drawing and before it.
    std::string after = stampsAfterLoad(through, (dir / "again.dxf").string());
    EXPECT_EQ(count(between(after, "Command: LISTDICT", "Command: "), "\n        PSId = "), 2)
        << after;
    // The order is turned round here: the classes are registered before the drawing is read, so
    // the proxy objects in the file have to become stamps during OPEN itself.
    HostRun before = cadhost(kLoad + "OPEN " + through + "\nLISTDICT\n(sslength (PSFIND))\n");
    EXPECT_EQ(count(between(before.out, "Command: LISTDICT", "Command: "), "\n        PSId = "), 2)
        << before.out;
    EXPECT_NE(before.out.find("(sslength (PSFIND))\n2"), std::string::npos) << before.out;
}
