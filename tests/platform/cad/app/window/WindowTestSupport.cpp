// The window fixture and its simulated user.
#include "tests/platform/cad/app/window/WindowTestSupport.h"

#include "platform/cad/app/window/CommandPanel.h"
#include "platform/cad/commands/BuiltinCommands.h"
#include "platform/cad/ed/HostCommands.h"

#include <QLineEdit>
#include <QTest>

namespace window_test {

void WindowTest::SetUp() {
    qt_test::QtBackendTest::SetUp();
    m_editor = std::make_unique<cad::ed::Editor>();
    cad::ed::registerHostCommands();
    cad::commands::registerBuiltinCommands();
    m_window = std::make_unique<cad::app::window::MainWindow>(*m_editor);
    cad::app::window::MainWindow* shown = m_window.get();
    m_editor->setOutput([shown](std::string_view text) { shown->showOutput(text); });
    m_editor->input().appendSource(m_window->inputSource());
    m_window->resize(900, 700);
    m_window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_window.get()));
    // A view 20 drawing units high about the origin's quadrant.
    m_window->view().zoomWindow(AcGePoint3d(-5, -5, 0), AcGePoint3d(25, 15, 0));
    m_window->input().setWaitHook([this] {
        if (m_steps.empty()) {
            m_window->input().close();
            return;
        }
        std::function<void()> step = std::move(m_steps.front());
        m_steps.pop_front();
        step();
    });
}

void WindowTest::TearDown() {
    m_window.reset();
    m_editor.reset();
    qt_test::QtBackendTest::TearDown();
}

void WindowTest::type(const std::string& line) {
    then([this, line] {
        QLineEdit* input = m_window->commandLine().inputLine();
        QTest::keyClicks(input, QString::fromStdString(line));
        QTest::keyClick(input, Qt::Key_Return);
    });
}

void WindowTest::click(const AcGePoint3d& world) {
    then([this, world] {
        QWidget* view = &m_window->view();
        QTest::mouseMove(view, pixel(world));
        QTest::mouseClick(view, Qt::LeftButton, {}, pixel(world));
    });
}

void WindowTest::drag(const AcGePoint3d& from, const AcGePoint3d& to) {
    then([this, from, to] {
        QWidget* view = &m_window->view();
        QTest::mouseMove(view, pixel(from));
        QTest::mousePress(view, Qt::LeftButton, {}, pixel(from));
        QTest::mouseMove(view, pixel(to));
        QTest::mouseRelease(view, Qt::LeftButton, {}, pixel(to));
    });
}

void WindowTest::escape() {
    then([this] { QTest::keyClick(&m_window->view(), Qt::Key_Escape); });
}

void WindowTest::run() {
    m_editor->run();
}

QPoint WindowTest::pixel(const AcGePoint3d& world) const {
    return m_window->view().toPixel(world).toPoint();
}

double WindowTest::pixelSize() const {
    return m_window->view().unitsPerPixel();
}

std::string WindowTest::transcript() const {
    return m_window->commandLine().transcript();
}

} // namespace window_test
