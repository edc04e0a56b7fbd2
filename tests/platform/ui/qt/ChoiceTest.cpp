// Which backend a program gets from its command line and environment, and
// that the Qt backend is loaded from beside the dialog layer when chosen.
#include "platform/ui/qt/BackendChoice.h"

#include "platform/ui/Dialog.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

/// A stand-in for the text backend, so the test sees which one it got.
class FakeText : public ui::Backend {
public:
    // The tests compare this name to tell the fake from the real Qt backend, which calls itself
    // "qt".
    std::string_view name() const override { return "fake text"; }
    // The tests only ask which backend was chosen, so this and the other overrides return fixed
    // values and exist to make the class concrete.
    int runModal(ui::Dialog&, ui::Window*) override { return ui::kDialogFailed; }
    bool showWindow(ui::Window&, ui::Window*) override { return false; }
    void destroyWindow(ui::Window&) override {}
    int messageBox(ui::Window*, const ui::MessageBoxRequest&) override { return ui::kIdOk; }
    ui::FileDialogResult openFile(ui::Window*, const ui::FileDialogRequest&) override { return {}; }
    ui::HelpResult showHelp(ui::Window*, const std::filesystem::path&, ui::HelpCommand) override {
        return ui::HelpResult::Failed;
    }
    void setWaitCursor(bool) override {}
};

// Passed to chooseBackend as a function, so the choice itself decides whether a text backend is
// made.
std::unique_ptr<ui::Backend> makeFake() {
    return std::make_unique<FakeText>();
}

/// Sets the display variables for a scope and clears them after.
class Environment {
public:
    // Null removes a variable, while an empty string sets it to empty; the table below tests both.
    // All three are written each time, so the display of the machine running the tests has no
    // influence.
    Environment(const char* display, const char* wayland, const char* platform) {
        set("DISPLAY", display);
        set("WAYLAND_DISPLAY", wayland);
        set("QT_QPA_PLATFORM", platform);
    }
    // Leaves the variables unset rather than putting earlier values back, so a test that needs a
    // display has to make its own Environment.
    ~Environment() {
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            unsetenv(name);
    }

private:
    static void set(const char* name, const char* value) {
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
};

// Builds an argc and argv pair like that of main, with the program's name first. The pointers lead
// into the strings of m_words, so those must not change afterwards, and a copy of an Args would
// still point into the original.
struct Args {
    explicit Args(std::vector<std::string> words) : m_words(std::move(words)) {
        m_pointers.push_back("prog");
        for (const auto& w : m_words)
            m_pointers.push_back(w.c_str());
    }
    int argc() const { return static_cast<int>(m_pointers.size()); }
    const char* const* argv() const { return m_pointers.data(); }

private:
    std::vector<std::string> m_words;
    std::vector<const char*> m_pointers;
};

TEST(BackendChoice, TheCommandLineAndTheDisplayDecide) {
    struct Case {
        std::vector<std::string> args;
        const char* display;
        const char* wayland;
        const char* platform;
        ui::BackendKind expected;
    };
    // A real display gives Qt, and so does a platform such as "xcb" alone. "offscreen" alone gives
    // text, since nobody would see the dialogs, but it is enough once --ui qt asks for it. Empty
    // variables count as unset. The last --ui wins, an --ui without a value is ignored, and asking
    // for Qt with no display at all still gives text.
    const Case cases[] = {
        {{}, ":0", nullptr, nullptr, ui::BackendKind::Qt},
        {{}, nullptr, "wayland-0", nullptr, ui::BackendKind::Qt},
        {{}, nullptr, nullptr, "xcb", ui::BackendKind::Qt},
        {{}, nullptr, nullptr, "offscreen", ui::BackendKind::Text},
        {{"--ui", "qt"}, nullptr, nullptr, "offscreen", ui::BackendKind::Qt},
        {{}, ":0", nullptr, "offscreen", ui::BackendKind::Qt},
        {{"--ui=qt"}, nullptr, nullptr, "minimal", ui::BackendKind::Qt},
        {{}, nullptr, nullptr, nullptr, ui::BackendKind::Text},
        {{}, "", "", "", ui::BackendKind::Text},
        {{"--ui", "text"}, ":0", nullptr, nullptr, ui::BackendKind::Text},
        {{"--ui=text"}, ":0", nullptr, nullptr, ui::BackendKind::Text},
        {{"--ui", "qt"}, nullptr, nullptr, nullptr, ui::BackendKind::Text},
        {{"--ui", "qt", "--ui", "text"}, ":0", nullptr, nullptr, ui::BackendKind::Text},
        {{"drawing.dwg", "--ui=qt"}, ":0", nullptr, nullptr, ui::BackendKind::Qt},
        {{"--ui"}, ":0", nullptr, nullptr, ui::BackendKind::Qt},
    };
    for (const Case& c : cases) {
        // Made anew for each row, so no variable of one row reaches the next.
        Environment env(c.display, c.wayland, c.platform);
        Args args(c.args);
        // Rows have no names, so the failure message shows the arguments and the display instead.
        std::string shown;
        for (const auto& a : c.args)
            shown += a + " ";
        EXPECT_EQ(ui::preferredBackend(args.argc(), args.argv()), c.expected)
            << "arguments: " << shown << "display: " << (c.display ? c.display : "-");
    }
}

TEST(BackendChoice, TextIsUsedWithoutANoteWhenAskedFor) {
    Environment env(":0", nullptr, nullptr);
    Args args({"--ui", "text"});
    ui::BackendChoice choice = ui::chooseBackend(args.argc(), args.argv(), makeFake);
    EXPECT_EQ(choice.kind, ui::BackendKind::Text);
    ASSERT_NE(choice.backend, nullptr);
    EXPECT_EQ(choice.backend->name(), "fake text");
    // The note is there to explain a fallback; text that was asked for needs none.
    EXPECT_EQ(choice.note, "");
    // The function takes no argument and so answers for the whole process. The test that loads Qt
    // stands last in this file, and GoogleTest keeps that order unless told to shuffle.
    EXPECT_FALSE(ui::qtBackendLoaded());
}

TEST(BackendChoice, QtWithoutADisplayFallsBackToTextAndSaysSo) {
    Environment env(nullptr, nullptr, nullptr);
    Args args({"--ui", "qt"});
    ui::BackendChoice choice = ui::chooseBackend(args.argc(), args.argv(), makeFake);
    EXPECT_EQ(choice.kind, ui::BackendKind::Text);
    EXPECT_EQ(choice.backend->name(), "fake text");
    // The same note is expected with and without Qt in the build, so the missing display is
    // reported ahead of a missing backend.
    EXPECT_EQ(choice.note, "no display for the Qt backend; using the text backend");
}

TEST(BackendChoice, AnUnreachableDisplayFallsBackToText) {
    // Qt would end the process on this display; the check in a child
    // process keeps this one alive.
    Environment env(":987", nullptr, "xcb");
    // No arguments: Qt is preferred because DISPLAY is set, and only the attempt to reach it shows
    // that it is of no use.
    Args args({});
    ui::BackendChoice choice = ui::chooseBackend(args.argc(), args.argv(), makeFake);
    EXPECT_EQ(choice.kind, ui::BackendKind::Text);
    EXPECT_EQ(choice.backend->name(), "fake text");
#ifdef QELT_HAVE_QT_BACKEND
    EXPECT_EQ(choice.note, "the Qt backend cannot reach the display; using the text backend");
#else
    EXPECT_EQ(choice.note, "the Qt backend is not part of this build; using the text backend");
#endif
}

TEST(BackendChoice, TheQtBackendIsLoadedWhenChosen) {
    // The offscreen platform needs no screen, so this also runs on a machine without one. It has
    // to go with --ui qt, because alone it would give the text backend.
    Environment env(nullptr, nullptr, "offscreen");
    Args args({"--ui", "qt"});
    ui::BackendChoice choice = ui::chooseBackend(args.argc(), args.argv(), makeFake);
#ifdef QELT_HAVE_QT_BACKEND
    EXPECT_EQ(choice.kind, ui::BackendKind::Qt);
    // Stops before the calls through the pointer below.
    ASSERT_NE(choice.backend, nullptr);
    EXPECT_EQ(choice.backend->name(), "qt");
    EXPECT_EQ(choice.note, "");
    EXPECT_TRUE(ui::qtBackendLoaded());
    // Its metrics are a real font's, and events can be pumped.
    ui::FontMetrics m = choice.backend->fontMetrics(ui::Font{});
    EXPECT_GT(m.height, 0);
    EXPECT_GT(m.averageCharWidth, 0);
    // Nothing is asserted about this call; it is enough that it returns.
    ui::processEvents(std::chrono::milliseconds(5));
#else
    EXPECT_EQ(choice.kind, ui::BackendKind::Text);
    EXPECT_EQ(choice.note, "the Qt backend is not part of this build; using the text backend");
#endif
}

} // namespace
