// What the Qt backend's tests share: the backend on the offscreen platform,
// code run inside a modal loop, waiting for a modal window to come up, and
// pictures of what was shown saved in the build folder.
#pragma once

#include "platform/ui/Backend.h"
#include "platform/ui/qt/QtBackend.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>
#include <string>

namespace qt_test {

/// Installs a Qt backend on the offscreen platform for each test.
class QtBackendTest : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    ui::qt::QtBackend& qt() { return *m_backend; }
    QWidget* widgetOf(const ui::Control& control) const { return m_backend->widgetOf(control); }
    QWidget* widgetOf(const ui::Window& window) const { return m_backend->widgetOf(window); }

private:
    ui::qt::QtBackend* m_backend = nullptr;
    std::unique_ptr<ui::Backend> m_previous;
    QTimer* m_watchdog = nullptr;
};

/// Runs `code` once the event loop that is about to run (a modal dialog's)
/// is running.
void inLoop(std::function<void()> code);

/// Runs `code` once the active modal widget is a T other than `except`
/// (checked every few milliseconds; a test fails after 10 s).
template <class T>
void whenModal(std::function<void(T*)> code, QWidget* except = nullptr) {
    auto* timer = new QTimer;
    auto started = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, [timer, started, code, except] {
        QWidget* modal = QApplication::activeModalWidget();
        auto* wanted = qobject_cast<T*>(modal);
        if (wanted && modal != except && modal->isVisible()) {
            timer->stop();
            timer->deleteLater();
            code(wanted);
            return;
        }
        if (++*started > 1000) {
            timer->stop();
            timer->deleteLater();
            ADD_FAILURE() << "no modal window of the awaited kind came up";
        }
    });
    timer->start(10);
}

/// Lets pending events (paints, deferred deletes) run.
void settle();
/// Saves a picture of the widget in the build folder and returns it.
QImage savePicture(QWidget* widget, const std::string& name);
/// The widget that has the keyboard focus.
QWidget* focusWidget();

} // namespace qt_test
