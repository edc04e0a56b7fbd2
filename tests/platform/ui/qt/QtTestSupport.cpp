// The Qt test fixture.
#include "QtTestSupport.h"

#include "tests/support/TempDir.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QPixmap>

#include <cstdio>
#include <cstdlib>

namespace qt_test {

void QtBackendTest::SetUp() {
    // Tests open no windows on a real display, unless a person running
    // them asks for a platform to watch them on (QELT_QT_TEST_PLATFORM=xcb).
    const char* watch = std::getenv("QELT_QT_TEST_PLATFORM");
    setenv("QT_QPA_PLATFORM", watch && *watch ? watch : "offscreen", 1);
    auto backend = std::make_unique<ui::qt::QtBackend>();
    m_backend = backend.get();
    m_previous = ui::setBackend(std::move(backend));
    // A test whose steps failed before they closed the dialog would wait
    // for input for ever; it ends, failing, instead.
    m_watchdog = new QTimer;
    m_watchdog->setSingleShot(true);
    QObject::connect(m_watchdog, &QTimer::timeout, [] {
        std::fprintf(stderr, "the test waited too long for its dialogs to close\n");
        std::fflush(stderr);
        std::abort();
    });
    m_watchdog->start(20000);
}

void QtBackendTest::TearDown() {
    delete m_watchdog;
    settle();
    ui::setBackend(std::move(m_previous));
    m_backend = nullptr;
}

void inLoop(std::function<void()> code) {
    QTimer::singleShot(0, std::move(code));
}

void settle() {
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
}

QImage savePicture(QWidget* widget, const std::string& name) {
    QImage image = widget->grab().toImage();
    std::filesystem::path path = testing_support::binaryDir() / (name + ".png");
    image.save(QString::fromStdString(path.string()));
    return image;
}

QWidget* focusWidget() {
    return QApplication::focusWidget();
}

} // namespace qt_test
