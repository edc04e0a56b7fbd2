// The Qt backend: one WindowView per open window, nested event loops for
// modal dialogs, and Qt's own message box, file dialog and cursor.
#include "platform/ui/qt/QtBackend.h"

#include "platform/ui/Application.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/DialogResult.h"
#include "platform/ui/Log.h"
#include "platform/ui/qt/FontMapping.h"
#include "platform/ui/qt/HelpViewer.h"
#include "platform/ui/qt/WindowView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPalette>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <cassert>
#include <string>

namespace ui::qt {

namespace {

// A string_view need not end in a zero byte, so its size goes along with the pointer and Qt never
// searches for an end.
QString toQString(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

/// QApplication keeps argc and argv for its whole life.
struct Arguments {
    // argv[0] points into this string's buffer, so the string must stay unchanged for as long as a
    // QApplication reads it.
    std::string name;
    // The second entry stays null because an argv array ends with a null pointer after its argc
    // entries.
    char* argv[2] = {nullptr, nullptr};
    int argc = 1;
};

// Refills one static object on each call, so a backend started after an earlier application has
// ended picks up the current name. The constructor calls it only while no application exists;
// calling it at another time could move the buffer that a live QApplication still points to.
Arguments& arguments() {
    static Arguments a;
    a.name = applicationName().empty() ? std::string("cadhost") : applicationName();
    a.argv[0] = a.name.data();
    // QApplication takes argc by reference and may lower it while removing options it recognises,
    // so the count is set afresh.
    a.argc = 1;
    return a;
}

QMessageBox::Icon toQtIcon(MessageIcon icon) {
    switch (icon) {
    case MessageIcon::None:
        return QMessageBox::NoIcon;
    case MessageIcon::Information:
        return QMessageBox::Information;
    case MessageIcon::Exclamation:
        return QMessageBox::Warning;
    case MessageIcon::Error:
        return QMessageBox::Critical;
    case MessageIcon::Question:
        return QMessageBox::Question;
    }
    return QMessageBox::NoIcon;
}

// Pairs a Qt button with the id that messageBox returns when that button is clicked.
struct BoxButton {
    QMessageBox::StandardButton button;
    int id;
};

// The order carries meaning: messageBox makes the first entry the default button. The list must
// not be empty, since front() is taken from it, so a value that no case names still yields an OK
// button.
std::vector<BoxButton> buttonsOf(MessageButtons buttons) {
    switch (buttons) {
    case MessageButtons::Ok:
        return {{QMessageBox::Ok, kIdOk}};
    case MessageButtons::OkCancel:
        return {{QMessageBox::Ok, kIdOk}, {QMessageBox::Cancel, kIdCancel}};
    case MessageButtons::YesNo:
        return {{QMessageBox::Yes, kIdYes}, {QMessageBox::No, kIdNo}};
    case MessageButtons::YesNoCancel:
        return {
            {QMessageBox::Yes, kIdYes}, {QMessageBox::No, kIdNo}, {QMessageBox::Cancel, kIdCancel}};
    case MessageButtons::RetryCancel:
        return {{QMessageBox::Retry, kIdRetry}, {QMessageBox::Cancel, kIdCancel}};
    }
    return {{QMessageBox::Ok, kIdOk}};
}

/// Filters as Qt's file dialog takes them: "name (pattern pattern)".
QStringList nameFilters(const std::vector<FileFilter>& filters) {
    QStringList out;
    for (const FileFilter& f : filters) {
        // Filters separate their patterns with semicolons, Qt with spaces: "*.a;*.b" under the
        // name "Parts" becomes "Parts (*.a *.b)". SkipEmptyParts drops the empty piece that a
        // trailing or doubled semicolon leaves.
        QStringList patterns = toQString(f.pattern).split(';', Qt::SkipEmptyParts);
        out << toQString(f.name) + " (" + patterns.join(' ') + ")";
    }
    return out;
}

} // namespace

QtBackend::QtBackend() {
    // An application that already exists is used but not owned. m_application is set only when
    // none was there, so the destructor ends only an application this backend started.
    if (!QApplication::instance()) {
        Arguments& a = arguments();
        m_application = std::make_unique<QApplication>(a.argc, a.argv);
    }
    assert(qobject_cast<QApplication*>(QCoreApplication::instance()) &&
           "the Qt backend needs a QApplication, not a core application");
    // Closing a help viewer or the last dialog must not end the program.
    QApplication::setQuitOnLastWindowClosed(false);
    // Context object for the timers of destroyWindow. Qt drops a pending single shot when its
    // context is destroyed, so the lambda cannot run with a dead backend.
    m_context = std::make_unique<QObject>();
    // Called for its side effects: it puts the Escape watch on the application before the first
    // real question is asked, and discards a press noted so far.
    takeEscapePressed();
}

// The order matters: views, help viewer and cursor calls all need a living QApplication, so
// m_application is released last.
QtBackend::~QtBackend() {
    // Windows still open lose their view; they stay valid objects.
    while (!m_views.empty()) {
        Window& w = m_views.back()->window();
        // The view leaves the list before the window is told, so viewOf no longer finds it while
        // detachPeer runs. The window reference was fetched first because the view is gone after
        // this line.
        m_views.pop_back();
        w.detachPeer();
    }
    m_closed.clear();
    m_context.reset();
    m_help.reset();
    // Qt keeps override cursors on a stack, so each one still outstanding needs its own restore.
    // An application the backend does not own would otherwise keep the wait cursor.
    while (m_waitCursors-- > 0)
        QApplication::restoreOverrideCursor();
    m_application.reset();
}

FontMetrics QtBackend::fontMetrics(const Font& font) {
    return metricsOf(font);
}

int QtBackend::textWidth(const Font& font, std::string_view text) {
    return widthOf(font, text);
}

// One style value answers all three scroll bar metrics, as Qt's extent is the thickness of a bar
// in either direction. The base class answers the rest.
int QtBackend::systemMetric(SystemMetric metric) {
    switch (metric) {
    case SystemMetric::VScrollWidth:
    case SystemMetric::HScrollHeight:
    case SystemMetric::HScrollThumbWidth:
        return QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    default:
        return Backend::systemMetric(metric);
    }
}

// The names cross over: SystemColor::Window takes QPalette::Base, the background of entry fields,
// while QPalette::Window, the fill of dialogs, serves as ButtonFace.
Color QtBackend::systemColor(SystemColor color) {
    QPalette p = QApplication::palette();
    QColor q;
    switch (color) {
    case SystemColor::Window:
        q = p.color(QPalette::Base);
        break;
    case SystemColor::WindowText:
        q = p.color(QPalette::Text);
        break;
    case SystemColor::Highlight:
        q = p.color(QPalette::Highlight);
        break;
    case SystemColor::HighlightText:
        q = p.color(QPalette::HighlightedText);
        break;
    case SystemColor::ButtonFace:
        // What dialogs are filled with, so owner-drawn faces blend in.
        q = p.color(QPalette::Window);
        break;
    case SystemColor::ButtonText:
        q = p.color(QPalette::ButtonText);
        break;
    case SystemColor::ButtonShadow:
        q = p.color(QPalette::Dark);
        break;
    case SystemColor::ButtonHighlight:
        q = p.color(QPalette::Light);
        break;
    case SystemColor::GrayText:
        // The Disabled group is named explicitly; without it the palette would answer from its
        // current group, which is normally that of enabled text.
        q = p.color(QPalette::Disabled, QPalette::Text);
        break;
    }
    return Color::rgb(static_cast<std::uint8_t>(q.red()), static_cast<std::uint8_t>(q.green()),
                      static_cast<std::uint8_t>(q.blue()));
}

// Compares addresses, so a null window simply finds nothing, and callers may pass an owner that is
// null. Views waiting in m_closed are not searched and count as gone.
WindowView* QtBackend::viewOf(const Window* window) const {
    for (const auto& v : m_views)
        if (&v->window() == window)
            return v.get();
    return nullptr;
}

namespace {
// The window pointer serves only for comparison and is not followed. The QPointer turns null when
// the widget is destroyed, so a lost host widget reads as none.
struct HostWidget {
    const Window* window = nullptr;
    QPointer<QWidget> widget;
};
HostWidget& hostWidget() {
    static HostWidget held;
    return held;
}
QWidget* hostWidgetOf(const Window* window) {
    const HostWidget& held = hostWidget();
    return window && held.window == window ? held.widget.data() : nullptr;
}
} // namespace

// Replaces the earlier pair. A null widget clears the window pointer too, whichever window was
// passed.
void setHostWidget(const Window& window, QWidget* widget) {
    hostWidget() = widget ? HostWidget{&window, widget} : HostWidget{};
}

// Tries the owner's view, the owner's host widget, the main window's view and the main window's
// host widget, in that order. A null owner therefore falls back to the main window. If nothing
// matches, the result is null and Qt gets no parent.
QWidget* QtBackend::parentFor(Window* owner) const {
    if (WindowView* v = viewOf(owner))
        return v->widget();
    if (QWidget* w = hostWidgetOf(owner))
        return w;
    if (WindowView* v = viewOf(mainWindow()))
        return v->widget();
    return hostWidgetOf(mainWindow());
}

void QtBackend::reactivate(Window* owner) const {
    // The window under a closed modal one takes the keyboard again, also
    // where no window manager hands it back.
    if (QWidget* w = parentFor(owner); w && w->isVisible())
        w->activateWindow();
}

QWidget* QtBackend::widgetOf(const Window& window) const {
    WindowView* v = viewOf(&window);
    return v ? v->widget() : nullptr;
}

QWidget* QtBackend::widgetOf(const Control& control) const {
    for (const auto& v : m_views)
        if (QWidget* w = v->widgetOf(control))
            return w;
    return nullptr;
}

QWidget* QtBackend::helpViewer() const {
    return m_help.get();
}

// Returns only after the dialog has ended. The view must be in m_views before beginModal, so that
// anything the dialog opens from its handlers finds it as a parent.
int QtBackend::runModal(Dialog& dialog, Window* owner) {
    m_views.push_back(std::make_unique<WindowView>(dialog, parentFor(owner)));
    // This pointer stays good while nested windows make m_views grow: the vector moves its
    // unique_ptrs, not the views they own.
    WindowView* view = m_views.back().get();
    dialog.beginModal(view, owner);
    // The dialog may already have ended when beginModal returns; then it is never shown and no
    // event loop is entered.
    if (!dialog.isEnded()) {
        view->show(Modality::Modal);
        view->runUntilEnded();
    }
    view->hide();
    dialog.finishModal();
    // Removed by address and not with pop_back, because modeless windows opened meanwhile may
    // stand behind this view in the list.
    std::erase_if(m_views, [&](const auto& v) { return v.get() == view; });
    reactivate(owner);
    return dialog.result();
}

bool QtBackend::showWindow(Window& window, Window* owner) {
    // A window that already has a view counts as shown; it gets no second view and its owner is
    // left as it was.
    if (viewOf(&window))
        return true;
    m_views.push_back(std::make_unique<WindowView>(window, parentFor(owner)));
    WindowView* view = m_views.back().get();
    window.attachPeer(view, owner);
    view->show(Modality::Modeless);
    // Shown windows are painted at once: a splash window must be seen
    // before the program goes on with its work, so wait (briefly) for the
    // window system to put it on the screen.
    if (QWidget* w = view->widget()) {
        QElapsedTimer waited;
        waited.start();
        // Waits in slices of up to 10 ms and gives up after about 500 ms, so a platform that never
        // reports the window as exposed cannot hold up the program.
        while (w->windowHandle() && !w->windowHandle()->isExposed() && waited.elapsed() < 500)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        w->repaint();
    }
    return true;
}

void QtBackend::destroyWindow(Window& window) {
    WindowView* view = viewOf(&window);
    if (!view)
        return;
    if (auto* dialog = dynamic_cast<Dialog*>(&window); dialog && dialog->isRunning()) {
        // A modal dialog closes through endDialog; its loop still holds it.
        logError("a modal dialog was destroyed while it ran");
    }
    view->hide();
    window.detachPeer();
    auto it = std::find_if(m_views.begin(), m_views.end(),
                           [&](const auto& v) { return v.get() == view; });
    // The view is moved out before its slot is erased, because erasing the slot first would delete
    // it while one of its own events may still be running.
    m_closed.push_back(std::move(*it));
    m_views.erase(it);
    // Several windows closed in one event queue several timers; the first clears the whole list
    // and the others find it empty.
    QTimer::singleShot(0, m_context.get(), [this] { m_closed.clear(); });
}

int QtBackend::messageBox(Window* owner, const MessageBoxRequest& request) {
    QString text = toQString(request.text);
    // Reduced to bare line feeds, which Qt takes as line breaks, so no carriage return is left in
    // the text.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QMessageBox box(toQtIcon(request.icon), toQString(request.caption), text, QMessageBox::NoButton,
                    parentFor(owner));
    std::vector<BoxButton> buttons = buttonsOf(request.buttons);
    for (const BoxButton& b : buttons)
        box.addButton(b.button);
    box.setDefaultButton(buttons.front().button);
    box.exec();
    reactivate(owner);
    QAbstractButton* clicked = box.clickedButton();
    // Matches by button object: in a YesNo box a click on No passes over the first entry, equals
    // the second and returns kIdNo.
    for (const BoxButton& b : buttons)
        if (clicked && clicked == box.button(b.button))
            return b.id;
    // Closed without a button: as its Cancel button, else No, else OK.
    auto has = [&](int id) {
        return std::any_of(buttons.begin(), buttons.end(),
                           [&](const BoxButton& b) { return b.id == id; });
    };
    // Closing a YesNo box thus gives kIdNo, a RetryCancel box kIdCancel and a plain OK box kIdOk.
    return has(kIdCancel) ? kIdCancel : has(kIdNo) ? kIdNo : kIdOk;
}

// Runs the same dialog object again until the user cancels or resolveFileChoice accepts the
// choice, so folder and filter survive a refusal.
FileDialogResult QtBackend::openFile(Window* owner, const FileDialogRequest& request) {
    QFileDialog dialog(parentFor(owner), toQString(request.title));
    // Qt's own dialog, so that the choice reaches this code the same way on
    // every desktop.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    // AnyFile lets the user enter a name that does not exist yet; ExistingFile makes the dialog
    // itself insist on a file that is there.
    dialog.setFileMode(request.flags.has(FileDialogFlag::FileMustExist) ? QFileDialog::ExistingFile
                                                                        : QFileDialog::AnyFile);
    if (!request.filters.empty())
        dialog.setNameFilters(nameFilters(request.filters));
    if (!request.defaultExtension.empty())
        dialog.setDefaultSuffix(toQString(request.defaultExtension));
    if (!request.initialFile.empty())
        dialog.selectFile(toQString(request.initialFile));
    while (true) {
        int outcome = dialog.exec();
        reactivate(owner);
        if (outcome != QDialog::Accepted)
            return {FileDialogOutcome::Cancel, {}};
        QStringList chosen = dialog.selectedFiles();
        if (chosen.isEmpty())
            continue;
        std::string refusal;
        // An empty path means the choice was refused, and refusal then supplies the text of the
        // warning. Taking the first entry is enough, as both file modes select a single file.
        std::string path = resolveFileChoice(request, chosen.front().toStdString(), refusal);
        if (!path.empty())
            return {FileDialogOutcome::Ok, path};
        QMessageBox::warning(&dialog, toQString(request.title), toQString(refusal));
    }
}

HelpResult QtBackend::showHelp(Window*, const std::filesystem::path& file, HelpCommand) {
    // Made at the first request and then kept, so later calls load their file into the same
    // window.
    if (!m_help)
        m_help = std::make_unique<HelpViewer>();
    // m_help is declared as a plain QWidget; the cast holds because only this method fills it,
    // always with a HelpViewer.
    auto* viewer = static_cast<HelpViewer*>(m_help.get());
    if (!viewer->open(file)) {
        logError("help file cannot be read: " + file.string());
        return HelpResult::Failed;
    }
    viewer->show();
    // show() does nothing for a viewer that is already visible, so it is also raised and activated
    // to come out from behind other windows.
    viewer->raise();
    viewer->activateWindow();
    return HelpResult::Shown;
}

// Calls nest: after two with true, two with false are needed. The count makes a surplus false do
// nothing, so override cursors set by other code are not popped.
void QtBackend::setWaitCursor(bool shown) {
    if (shown) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        ++m_waitCursors;
    } else if (m_waitCursors > 0) {
        QApplication::restoreOverrideCursor();
        --m_waitCursors;
    }
}

namespace {

// Sees every key press the application delivers and notes Escape.
class EscapeWatch : public QObject {
public:
    // Stays set until takeEscapePressed clears it, so several presses between two calls count as
    // one.
    bool pressed = false;

protected:
    // Only takes note: the base class returns false, so Escape still reaches the widget it was
    // meant for.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress &&
            static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape)
            pressed = true;
        return QObject::eventFilter(watched, event);
    }
};

// The watch of the running application; a new application (tests make one
// per case) gets a new one, the old went with its application.
EscapeWatch* escapeWatch() {
    // The application owns the watch as its child, so this pointer turns null by itself when that
    // application is destroyed. Callers must make sure an application exists, since app is used
    // unchecked.
    static QPointer<EscapeWatch> watch;
    QCoreApplication* app = QCoreApplication::instance();
    if (!watch || watch->parent() != app) {
        watch = new EscapeWatch;
        watch->setParent(app);
        app->installEventFilter(watch);
    }
    return watch;
}

} // namespace

bool takeEscapePressed() {
    if (!QCoreApplication::instance())
        return false;
    // Fetched before the events run: a watch installed afterwards would miss an Escape still
    // waiting in the queue.
    EscapeWatch* watch = escapeWatch();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    bool pressed = watch->pressed;
    watch->pressed = false;
    return pressed;
}

void processEvents(std::chrono::milliseconds maxTime) {
    if (!QCoreApplication::instance())
        return;
    // Zero, the default, and negative limits mean one run without a time limit, not that no work
    // is done.
    if (maxTime.count() <= 0)
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    else
        QCoreApplication::processEvents(QEventLoop::AllEvents, static_cast<int>(maxTime.count()));
}

} // namespace ui::qt
