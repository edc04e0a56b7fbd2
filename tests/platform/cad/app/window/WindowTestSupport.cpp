// The window fixture and its simulated user.
#include "tests/platform/cad/app/window/WindowTestSupport.h"

#include "platform/cad/app/window/CommandPanel.h"
#include "platform/cad/commands/BuiltinCommands.h"
#include "platform/cad/ed/CommandStack.h"
#include "platform/cad/ed/FileSearch.h"
#include "platform/cad/ed/HostCommands.h"
#include "platform/ui/Resources.h"
#include "platform/win/ModuleSearch.h"
#include "tests/support/TempDir.h"

#include <QLineEdit>
#include <QTest>

namespace window_test {

// Drives a real window through a scripted user. Tests queue steps with then(), type(), click() and
// the like, which only append to m_steps; nothing happens until run() enters the editor's loop.
// Each time the editor waits for input, the hook set in SetUp takes one step off the front and
// runs it, and an empty queue closes the input. Script first, then call run(), then check the
// results.
TestCommand::TestCommand(const char* name, std::function<void()> handler) {
    cad::ed::CommandStack::instance().add("WINDOWTEST", name, name, 0, std::move(handler));
}

// Handlers may capture the test's locals by reference, so the command must be unregistered before
// those go out of scope.
TestCommand::~TestCommand() {
    cad::ed::CommandStack::instance().removeGroup("WINDOWTEST");
}

void WindowTest::SetUp() {
    qt_test::QtBackendTest::SetUp();
    m_editor = std::make_unique<cad::ed::Editor>();
    cad::ed::registerHostCommands();
    cad::commands::registerBuiltinCommands();
    m_host = std::make_unique<cad::app::window::HostWindow>(
        *m_editor, cad::app::window::WindowCommands::Window);
    window().resize(900, 700);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window()));
    // The view about the origin's quadrant, 30 by 20 drawing units.
    window().view().zoomWindow(AcGePoint3d(-5, -5, 0), AcGePoint3d(25, 15, 0));
    window().input().setWaitHook([this] {
        if (m_steps.empty()) {
            window().input().close();
            return;
        }
        // Taken off the queue before it runs, so a wait that starts inside the step gets the next
        // step, not this one again.
        std::function<void()> step = std::move(m_steps.front());
        m_steps.pop_front();
        step();
    });
}

void WindowTest::TearDown() {
    // The host was built on a reference to the editor, so it goes first.
    m_host.reset();
    m_editor.reset();
    qt_test::QtBackendTest::TearDown();
}

// Needs m_editor, so call it after SetUp.
void WindowTest::useBuiltModules() {
    std::filesystem::path modules = testing_support::binaryDir() / "lib";
    win::addLibraryFolder(modules);
    m_editor->fileSearch().addModuleFolder(modules);
    ui::Resources::global().addFolder(modules / "resources");
}

// An empty line sends Return alone, which is how a test ends a prompt.
void WindowTest::type(const std::string& line) {
    then([this, line] {
        QLineEdit* input = window().commandLine().inputLine();
        QTest::keyClicks(input, QString::fromStdString(line));
        QTest::keyClick(input, Qt::Key_Return);
    });
}

void WindowTest::click(const AcGePoint3d& world) {
    // Captured by value, as the step outlives this call; pixel() is worked out when the step runs,
    // so earlier zooms count.
    then([this, world] {
        QWidget* view = &window().view();
        QTest::mouseMove(view, pixel(world));
        QTest::mouseClick(view, Qt::LeftButton, {}, pixel(world));
    });
}

void WindowTest::drag(const AcGePoint3d& from, const AcGePoint3d& to) {
    then([this, from, to] {
        QWidget* view = &window().view();
        QTest::mouseMove(view, pixel(from));
        QTest::mousePress(view, Qt::LeftButton, {}, pixel(from));
        QTest::mouseMove(view, pixel(to));
        QTest::mouseRelease(view, Qt::LeftButton, {}, pixel(to));
    });
}

void WindowTest::rightClick(const AcGePoint3d& world) {
    then([this, world] {
        QWidget* view = &window().view();
        QTest::mouseMove(view, pixel(world));
        QTest::mouseClick(view, Qt::RightButton, {}, pixel(world));
    });
}

void WindowTest::escape() {
    then([this] { QTest::keyClick(&window().view(), Qt::Key_Escape); });
}

void WindowTest::run() {
    m_editor->run();
}

// Rounds to a whole pixel, so compare picked points within pixelSize(), not exactly.
QPoint WindowTest::pixel(const AcGePoint3d& world) const {
    return window().view().toPixel(world).toPoint();
}

double WindowTest::pixelSize() const {
    return window().view().unitsPerPixel();
}

std::string WindowTest::transcript() const {
    return window().commandLine().transcript();
}

} // namespace window_test
