// What the window's tests share: an editor with the built-in commands, the
// main window over it on the offscreen platform, and a user who acts one
// step each time the editor waits (types a line, clicks at a drawing point,
// drags, presses Escape).
#pragma once

#include "platform/cad/app/window/HostWindow.h"
#include "platform/cad/app/window/MainWindow.h"
#include "platform/cad/ed/Editor.h"
#include "tests/platform/ui/qt/QtTestSupport.h"

#include <deque>
#include <functional>
#include <memory>
#include <string>

namespace window_test {

/// A test command, registered while it lives.
class TestCommand {
public:
    TestCommand(const char* name, std::function<void()> handler);
    ~TestCommand();
    TestCommand(const TestCommand&) = delete;
    TestCommand& operator=(const TestCommand&) = delete;
};

class WindowTest : public qt_test::QtBackendTest {
protected:
    void SetUp() override;
    void TearDown() override;

    cad::ed::Editor& editor() { return *m_editor; }
    cad::app::window::MainWindow& window() const { return m_host->window(); }
    /// Finds the plug-ins, the libraries and the resources of the build.
    void useBuiltModules();

    /// Steps run one each time the editor waits for the user; once they
    /// are done the input ends.
    void then(std::function<void()> step) { m_steps.push_back(std::move(step)); }
    void type(const std::string& line);
    void click(const AcGePoint3d& world);
    void drag(const AcGePoint3d& from, const AcGePoint3d& to);
    void escape();
    /// A click of the right button at a drawing point.
    void rightClick(const AcGePoint3d& world);
    /// Runs the command loop over the steps.
    void run();

    /// The pixel of a world point in the view.
    QPoint pixel(const AcGePoint3d& world) const;
    /// The drawing units of one pixel of the view.
    double pixelSize() const;
    std::string transcript() const;

private:
    std::unique_ptr<cad::ed::Editor> m_editor;
    std::unique_ptr<cad::app::window::HostWindow> m_host;
    std::deque<std::function<void()>> m_steps;
};

} // namespace window_test
