// The splash library: its picture, the shared program list and pending
// count, the window that shows while programs start, what it paints, and
// one copy serving every loader of "qeltdll.dll".
#include "splash/Splash.h"
#include "platform/ui/Window.h"
#include "platform/ui/text/Automation.h"
#include "platform/win/Module.h"
#include "platform/win/ModuleSearch.h"
#include "splash/CDib.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using testing_support::readFile;
using testing_support::sourceDir;

namespace {

// Checks the bitmap class with the shipped picture and the splash library through the functions it
// exports. AddProgram lists a name, raises the pending count and opens the window if needed;
// InitDone lowers the count, and the window closes at zero, while the names stay listed until
// DeleteProgram takes them off. List, count and window belong to the library and outlive a test,
// so the Splash fixture clears them afterwards. Painting is checked from the recorded operations,
// not from pixels.
std::vector<std::uint8_t> shippedPicture() {
    std::string bytes = readFile(sourceDir() / "resources" / "splash" / "qelt-splash.bmp");
    return {bytes.begin(), bytes.end()};
}

TEST(CDib, StartsAsASmallGreyScalePicture) {
    CDIB dib;
    EXPECT_EQ(dib.width(), 16);
    EXPECT_EQ(dib.height(), 16);
    EXPECT_EQ(dib.bitCount(), 8);
    EXPECT_EQ(dib.numColors(), 256);
    // The starting colour table is a grey ramp, so index 200 is the grey with 200 in each channel,
    // and the last pixel below, which is black, has index 0.
    EXPECT_EQ(dib.color(200), ui::Color::rgb(200, 200, 200));
    ui::DibView view = dib.view();
    ASSERT_TRUE(view.isValid());
    EXPECT_EQ(view.pixel(15, 15), ui::Color::rgb(0, 0, 0));
}

TEST(CDib, TakesTheShippedPictureWithItsUsedColours) {
    // Has to outlive dib: the picture is not copied, and the view checked below points into these
    // bytes.
    std::vector<std::uint8_t> bmp = shippedPicture();
    CDIB dib;
    ASSERT_TRUE(dib.attach(bmp));
    EXPECT_EQ(dib.width(), 531);
    EXPECT_EQ(dib.height(), 165) << "bottom-up";
    EXPECT_EQ(dib.bitCount(), 8);
    EXPECT_EQ(dib.numColors(), 236);
    ui::DibView view = dib.view();
    ASSERT_TRUE(view.isValid());
    // Bytes 10 and 11 of a bitmap file are the low half of the offset of its pixels, low byte
    // first. Bytes of 0x36 and 0x04, for example, would give 0x0436, or 1078.
    EXPECT_EQ(view.pixels.data(), bmp.data() + (bmp[10] | (bmp[11] << 8)))
        << "the rows are viewed where they lie";
    EXPECT_EQ(view.pixel(530, 0), ui::Color::rgb(255, 255, 255))
        << "the names are written over a white corner";
}

TEST(CDib, RefusesWhatItCannotShowAndKeepsItsPicture) {
    std::vector<std::uint8_t> good = shippedPicture();
    struct Case {
        const char* what;
        std::size_t at;
        std::uint8_t value;
    };
    // The file header takes 14 bytes, so 14 + 12 is the plane count and 14 + 16 the compression of
    // the header after it. Setting byte 11 to 0xFF moves the pixels to 65280 or later, too far on
    // for 165 rows of 532 bytes to fit.
    const Case cases[] = {
        {"not a bitmap", 0, 'X'},
        {"compressed", 14 + 16, 1},
        {"two planes", 14 + 12, 2},
        {"pixels beyond the end", 11, 0xFF},
    };
    for (const Case& c : cases) {
        std::vector<std::uint8_t> bad = good;
        bad[c.at] = c.value;
        CDIB dib;
        EXPECT_FALSE(dib.attach(bad)) << c.what;
        // The width is still that of the starting picture, so a refused file leaves the object
        // usable.
        EXPECT_EQ(dib.width(), 16) << c.what;
    }
    CDIB dib;
    // The two headers take 54 bytes, so 60 bytes stop inside the colour table.
    EXPECT_FALSE(dib.attach(std::span(good).first(60))) << "cut short";
}

TEST(CDib, FindsThePictureAmongTheLibrarysResources) {
    HMODULE library = GetModuleHandle("libqeltdll.so");
    ASSERT_NE(library, nullptr);
    CDIB dib;
    // A number the library does not have fails without harm, and the same object can load the
    // right one next.
    EXPECT_FALSE(dib.loadResource(library, 135));
    ASSERT_TRUE(dib.loadResource(library, 134));
    EXPECT_EQ(dib.width(), 531);
}

/// Each test leaves the shared state as it found it: nothing pending, no
/// names.
class Splash : public ::testing::Test {
protected:
    // Reports come before deletions, because InitDone ignores a name that is no longer listed and
    // the count could then not be brought down. Reporting the first name again and again is
    // enough, since each report of a listed name lowers the count by one.
    ~Splash() override {
        while (qeltdll::pendingCount() > 0 && !qeltdll::programNames().empty())
            InitDone(qeltdll::programNames().front().c_str());
        while (!qeltdll::programNames().empty())
            DeleteProgram(qeltdll::programNames().front().c_str());
    }

    /// The names of the splash window's last paint, with their colours.
    std::vector<std::pair<std::string, ui::Color>> lastPaintedNames() const {
        // Empty when the window has not painted yet; otherwise the last paint is used, as earlier
        // ones show a shorter list.
        auto paints = m_ui.paintsOf("QELT Splash", 0);
        std::vector<std::pair<std::string, ui::Color>> names;
        if (paints.empty())
            return names;
        for (const ui::text::PaintOp& op : paints.back()->ops)
            if (op.kind == ui::text::PaintOpKind::Text)
                names.emplace_back(op.text, op.color);
        return names;
    }

    ui::text::Automation m_ui;
};

constexpr ui::Color kBlack = ui::Color::rgb(0, 0, 0);
constexpr ui::Color kBlue = ui::Color::rgb(0, 0, 255);

TEST_F(Splash, ShowsEveryStartingProgramAndClosesWhenAllAreDone) {
    AddProgram("Vistag13", nullptr);
    ASSERT_NE(qeltdll::splashWindow(), nullptr);
    EXPECT_TRUE(qeltdll::splashWindow()->isOpen());
    AddProgram("BrqLdr13", nullptr);
    EXPECT_EQ(qeltdll::pendingCount(), 2);

    auto names = lastPaintedNames();
    ASSERT_EQ(names.size(), 2u);
    EXPECT_EQ(names[0], std::make_pair(std::string("Vistag13"), kBlack));
    // The program announced last is blue and the one before it black.
    EXPECT_EQ(names[1], std::make_pair(std::string("BrqLdr13"), kBlue));
    auto paints = m_ui.paintsOf("QELT Splash", 0);
    const auto& ops = paints.back()->ops;
    EXPECT_EQ(ops.front().kind, ui::text::PaintOpKind::Image) << "the picture comes first";
    // The result is used without a check against end(): two painted names were already asserted
    // above, so a text operation exists.
    auto text = std::find_if(ops.begin(), ops.end(),
                             [](const auto& op) { return op.kind == ui::text::PaintOpKind::Text; });
    EXPECT_EQ(text->format.horizontal, ui::HAlign::Right);
    // An ampersand in a program name is drawn as it is and does not underline the next letter.
    EXPECT_EQ(text->format.ampersand, ui::Ampersand::Literal);

    InitDone("Vistag13");
    EXPECT_NE(qeltdll::splashWindow(), nullptr);
    InitDone("BrqLdr13");
    EXPECT_EQ(qeltdll::splashWindow(), nullptr);
    EXPECT_EQ(qeltdll::programNames().size(), 2u) << "the names stay listed";
}

// The list is no set: each announcement adds an entry and a pending start of its own, so one
// report takes the count from 2 to 1 and the window stays.
TEST_F(Splash, AProgramAnnouncedTwiceNeedsTwoReports) {
    AddProgram("Vistag13", nullptr);
    AddProgram("Vistag13", nullptr);
    EXPECT_EQ(
        std::count(qeltdll::programNames().begin(), qeltdll::programNames().end(), "Vistag13"), 2);
    InitDone("Vistag13");
    EXPECT_NE(qeltdll::splashWindow(), nullptr);
    InitDone("Vistag13");
    EXPECT_EQ(qeltdll::splashWindow(), nullptr);
}

TEST_F(Splash, ReportsAfterClosingAndUnknownNamesChangeNothing) {
    AddProgram("Vistag13", nullptr);
    InitDone("Nobody");
    EXPECT_EQ(qeltdll::pendingCount(), 1);
    InitDone("Vistag13");
    // Vistag13 is still listed here but nothing is pending, and the count has to stay at 0 and not
    // fall below it.
    InitDone("Vistag13");
    EXPECT_EQ(qeltdll::pendingCount(), 0);
    EXPECT_EQ(qeltdll::splashWindow(), nullptr);
    DeleteProgram("Nobody");
    EXPECT_EQ(qeltdll::programNames().size(), 1u);
}

// A finished program stays in the list, so the window that opens for the next one paints both
// names, the old one first.
TEST_F(Splash, ALaterProgramOpensTheWindowAgainBelowTheEarlierNames) {
    AddProgram("Vistag13", nullptr);
    InitDone("Vistag13");
    AddProgram("BrqLdr13", nullptr);
    ASSERT_NE(qeltdll::splashWindow(), nullptr);
    auto names = lastPaintedNames();
    ASSERT_EQ(names.size(), 2u);
    EXPECT_EQ(names[0].first, "Vistag13");
    EXPECT_EQ(names[1], std::make_pair(std::string("BrqLdr13"), kBlue));
}

// From A, B, A only the first A goes, which leaves B, A in their old order.
TEST_F(Splash, DeleteProgramRemovesTheFirstListingOnly) {
    AddProgram("A", nullptr);
    AddProgram("B", nullptr);
    AddProgram("A", nullptr);
    DeleteProgram("A");
    EXPECT_EQ(qeltdll::programNames(), (std::vector<std::string>{"B", "A"}));
}

TEST_F(Splash, OneCopyServesEveryLoaderOfTheWindowsName) {
    // The folder must be known before LoadLibrary runs, since the request gives a bare file name.
    win::addLibraryFolder(testing_support::binaryDir() / "lib");
    HMODULE loaded = LoadLibrary("qeltdll.dll");
    ASSERT_NE(loaded, nullptr) << win::lastLoadError();
    auto add = reinterpret_cast<AddProgramFunction>(GetProcAddress(loaded, "AddProgram"));
    auto done = reinterpret_cast<InitDoneFunction>(GetProcAddress(loaded, "InitDone"));
    ASSERT_NE(add, nullptr);
    ASSERT_NE(done, nullptr);
    ASSERT_NE(GetProcAddress(loaded, "DeleteProgram"), nullptr);
    // Called through the looked-up pointer and checked through the linked function: a second copy
    // of the library would have a count of its own, and this one would still be 0.
    add("Vistag13", nullptr);
    EXPECT_EQ(qeltdll::pendingCount(), 1) << "the library the test links is the one loaded";
    // Brings the count back to 0, so the window is closed before the library is released.
    done("Vistag13");
    EXPECT_TRUE(FreeLibrary(loaded));
}

} // namespace
