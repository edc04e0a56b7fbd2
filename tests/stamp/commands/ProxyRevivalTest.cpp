// Stamps of a drawing opened before the plug-in was loaded: they are read as
// proxies, become stamps again when the plug-in registers its classes, and a
// DXF round trip through a host without the plug-in keeps them.
#include "tests/stamp/commands/PluginRun.h"

using namespace vistag_test;
using testing_support::readFile;

namespace {

/// Two stamps, saved in the native format and as DXF.
void makeStampedDrawings(const std::string& dwg, const std::string& dxf) {
    HostRun made = cadhost(kLoad +
                           "PSCREATE None\n\n0,0\n1\n0\n"
                           "PSCREATE Drawing\n\n0,5\n1\n0\nSAVEAS " +
                           dwg + "\nDXFOUT " + dxf + "\n");
    ASSERT_TRUE(std::filesystem::exists(dwg)) << made.out;
    ASSERT_TRUE(std::filesystem::exists(dxf)) << made.out;
}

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
        std::string list = between(log, "Command: LISTDICT", "Command: ");
        EXPECT_EQ(count(list, "\n        PSId = "), 2) << drawing << "\n" << log;
        EXPECT_NE(log.find("(sslength (PSFIND))\n2"), std::string::npos) << drawing << "\n" << log;
        EXPECT_EQ(log.find("was not written"), std::string::npos) << drawing << "\n" << log;
        std::string written = readFile(out);
        EXPECT_EQ(count(written, "\n  0\nVISTAGOBJ\n"), 2) << drawing;
    }
}

TEST(VistagProxies, ADxfRoundTripWithoutThePlugInKeepsTheStamps) {
    testing_support::TempDir dir("proxydxf");
    const std::string dwg = (dir / "stamped.dwg").string();
    const std::string dxf = (dir / "stamped.dxf").string();
    makeStampedDrawings(dwg, dxf);
    const std::string through = (dir / "through.dxf").string();
    HostRun plain = cadhost("OPEN " + dxf + "\nDXFOUT " + through + "\n");
    EXPECT_EQ(plain.out.find("was not written"), std::string::npos) << plain.out;
    std::string log = stampsAfterLoad(through, (dir / "again.dxf").string());
    std::string list = between(log, "Command: LISTDICT", "Command: ");
    EXPECT_EQ(count(list, "\n        PSId = "), 2) << log;
    EXPECT_NE(log.find("(sslength (PSFIND))\n2"), std::string::npos) << log;
}
