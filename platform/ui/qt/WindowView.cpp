// Widgets for the model's controls, and the traffic between them: model
// changes are pushed into the widgets with their signals blocked (so that a
// change made by the program is never fed back as user input), and what the
// user does comes back through Dialog::perform, which runs the handlers the
// text backend runs for the same act.
#include "platform/ui/qt/WindowView.h"

#include "platform/ui/Backend.h"
#include "platform/ui/Button.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/Edit.h"
#include "platform/ui/ListBox.h"
#include "platform/ui/ListView.h"
#include "platform/ui/Log.h"
#include "platform/ui/StaticText.h"
#include "platform/ui/Window.h"
#include "platform/ui/qt/FontMapping.h"
#include "platform/ui/qt/KeyMapping.h"
#include "platform/ui/qt/QtPainter.h"
#include "platform/ui/qt/TextPositions.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDialog>
#include <QEventLoop>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollBar>
#include <QTextBlock>
#include <QTimer>
#include <QTreeWidget>

#include <functional>
#include <optional>

namespace ui::qt {

namespace {

// The length is passed explicitly because a string_view need not end in a null.
QString toQString(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

/// Static text shows "&x" as x and "&&" as "&"; QLabel would show the
/// ampersands of a label that has no buddy.
QString labelText(const std::string& text) {
    QString in = toQString(text), out;
    for (qsizetype i = 0; i < in.size(); ++i) {
        // The marker is skipped and the character after it copied without a look, so "Save &&
        // E&xit" becomes "Save & Exit". An ampersand at the very end marks nothing and is kept.
        if (in[i] == '&' && i + 1 < in.size())
            ++i;
        out += in[i];
    }
    return out;
}

// Centre wins when both styles are set. The result is horizontal only; callers add the vertical
// part.
Qt::Alignment alignmentOf(const Control& c) {
    if (c.has(ControlStyle::AlignCenter))
        return Qt::AlignHCenter;
    if (c.has(ControlStyle::AlignRight))
        return Qt::AlignRight;
    return Qt::AlignLeft;
}

Qt::Alignment toQtAlignment(HAlign align) {
    switch (align) {
    case HAlign::Left:
        return Qt::AlignLeft;
    case HAlign::Centre:
        return Qt::AlignHCenter;
    case HAlign::Right:
        return Qt::AlignRight;
    }
    return Qt::AlignLeft;
}

/// The dialog's window: Escape, Enter and the close box go to the model
/// instead of QDialog's own handling; a custom-painted window paints
/// through the model.
class TopWidget : public QDialog {
public:
    TopWidget(WindowView& view, QWidget* parent) : QDialog(parent), m_view(view) {}

    // QDialog calls this for Escape. The base version would hide the window at once; here it stays
    // up until the model has decided.
    void reject() override { m_view.closeRequested(); }

protected:
    void paintEvent(QPaintEvent* event) override {
        if (m_view.window().isCustomPainted()) {
            QPainter painter(this);
            m_view.paintWindow(painter);
        } else {
            QDialog::paintEvent(event);
        }
        // Queued after either kind of paint. The handlers themselves run later, outside the paint
        // event.
        m_view.schedulePainted();
    }
    // The base handler is not called, so Qt neither clicks a default button on Enter nor rejects
    // on Escape.
    void keyPressEvent(QKeyEvent* event) override { m_view.keyOnWindow(*event); }
    void closeEvent(QCloseEvent* event) override {
        // An accepted close event would hide the window before the model had its say, and the
        // model may refuse to close.
        event->ignore();
        m_view.closeRequested();
    }

private:
    WindowView& m_view;
};

/// Owner-drawn controls, pictures and a program's custom controls.
class OwnerDrawnWidget : public QWidget {
public:
    OwnerDrawnWidget(WindowView& view, Control& control, QWidget* parent)
        : QWidget(parent), m_view(view), m_control(&control) {}
    // The widget outlives its control until deleteLater takes effect, and may still get paint or
    // mouse events in between. With the pointer cleared it ignores them.
    void forget() { m_control = nullptr; }

protected:
    void paintEvent(QPaintEvent*) override {
        if (!m_control)
            return;
        QPainter painter(this);
        m_view.paintControl(*m_control, painter);
    }
    void mousePressEvent(QMouseEvent* e) override { forward(*e); }
    void mouseReleaseEvent(QMouseEvent* e) override { forward(*e); }
    void mouseDoubleClickEvent(QMouseEvent* e) override { forward(*e); }

private:
    // Press, release and double-click arrive here; moves are not forwarded.
    void forward(const QMouseEvent& e) {
        if (m_control)
            m_view.mouseOn(*m_control, e);
    }
    WindowView& m_view;
    Control* m_control;
};

/// Check boxes and radios whose state only the model changes: the model
/// toggles a check box and checks a radio (clearing its group) on a click.
template <class Base>
class ModelCheckWidget : public Base {
public:
    using Base::Base;

protected:
    // Qt calls this before it emits clicked. Left empty, the click changes no state but is still
    // reported; the new state comes back from the model as Change::Check.
    void nextCheckState() override {}
};

/// A combo whose list opening and closing the model hears of.
class ComboWidget : public QComboBox {
public:
    ComboWidget(WindowView& view, Control& control, QWidget* parent)
        : QComboBox(parent), m_view(view), m_control(&control) {}
    void forget() { m_control = nullptr; }

    /// Opens or closes the list because the model says so.
    void setOpenFromModel(bool open) {
        // While the flag is set, an override reached from inside Qt does only Qt's part and tells
        // the model nothing, so the model's own opening or closing is not echoed to it.
        m_fromModel = true;
        if (open && !view()->isVisible())
            QComboBox::showPopup();
        else if (!open && view()->isVisible())
            QComboBox::hidePopup();
        m_fromModel = false;
    }

    void showPopup() override {
        if (m_fromModel || !m_control) {
            QComboBox::showPopup();
            return;
        }
        // The model hears first and may open the list itself through setOpenFromModel, hence the
        // look at visibility before opening it here.
        m_view.comboOpened(*m_control);
        if (!view()->isVisible())
            QComboBox::showPopup();
    }
    void hidePopup() override {
        QComboBox::hidePopup();
        if (!m_fromModel && m_control)
            m_view.comboClosed(this);
    }

private:
    WindowView& m_view;
    Control* m_control;
    bool m_fromModel = false;
};

/// Blocks the widget's signals and marks the view as syncing for a scope.
class Syncing {
public:
    // The blocker silences one object only. The counter also covers signals of other objects, such
    // as a tree's header, and focus events, which are not signals. It is a count and not a flag
    // because scopes nest: refresh holds it while applyFocus raises and lowers it again.
    Syncing(int& counter, QObject* object) : m_counter(counter), m_blocker(object) { ++m_counter; }
    ~Syncing() { --m_counter; }
    Syncing(const Syncing&) = delete;
    Syncing& operator=(const Syncing&) = delete;

private:
    int& m_counter;
    QSignalBlocker m_blocker;
};

Lines linesOf(const Edit& edit) {
    return edit.isMultiLine() ? Lines::Multi : Lines::Single;
}

} // namespace

// The cast gives null for a window that is not a Dialog. No control widgets are then built here,
// and act and eventFilter pass nothing on.
WindowView::WindowView(Window& window, QWidget* parent)
    : m_window(window), m_dialog(dynamic_cast<Dialog*>(&window)) {
    auto* top = new TopWidget(*this, parent);
    m_top = top;
    WindowStyles s = window.styles();
    Qt::WindowFlags flags = Qt::Dialog;
    if (s.has(WindowStyle::MainWindow))
        flags = Qt::Window;
    // Without a caption, a pop-up loses its system frame, and so does a window that is not a
    // dialog. A dialog with neither style keeps its frame.
    if (!s.has(WindowStyle::Caption) && (s.has(WindowStyle::Popup) || !m_dialog))
        flags |= Qt::FramelessWindowHint;
    if (s.has(WindowStyle::ToolWindow))
        flags |= Qt::Tool;
    // Once a title hint is named, Qt stops adding its default decorations, so the close button has
    // to be asked for separately.
    flags |= Qt::WindowTitleHint;
    if (s.has(WindowStyle::SysMenu))
        flags |= Qt::WindowCloseButtonHint;
    top->setWindowFlags(flags);
    top->setWindowTitle(toQString(window.caption()));
    // A pop-up without a caption has no frame from the window system; its
    // own frame and client edge are drawn around the client area.
    if (!m_dialog && window.isCustomPainted()) {
        // The frame must be summed before the size is set below. It stays 0 for dialogs and for
        // windows that are not custom-painted.
        if (s.has(WindowStyle::DialogFrame) && !s.has(WindowStyle::Caption))
            m_frame += systemMetric(SystemMetric::DialogFrameWidth);
        if (s.has(WindowStyle::ClientEdge))
            m_frame += systemMetric(SystemMetric::EdgeWidth);
    }
    // The frame is added on both sides: widths of 3 and 2 would give an m_frame of 5, and a client
    // 200 wide would need a widget 210 wide. windowChanged repeats this sum when the geometry
    // changes.
    top->setFixedSize(window.clientSize().width + 2 * m_frame,
                      window.clientSize().height + 2 * m_frame);
    if (m_dialog) {
        top->setFont(toQFont(m_dialog->definition().font));
        for (Control* c : m_dialog->controls())
            build(*c, top);
        // Frames lie beneath the controls they group, whatever their place in
        // the template.
        for (auto& [control, view] : m_views)
            if (view.kind == ViewKind::Group)
                view.widget->lower();
    }
    // Starts the timers the model set before this view existed.
    syncTimers();
}

WindowView::~WindowView() {
    // Set before anything is torn down: destroying widgets can still send events, and act,
    // eventFilter, syncTimers and the queued calls check this flag before they touch the model.
    m_closing = true;
    for (auto& [control, timer] : m_timers)
        timer.timer->stop();
    m_views.clear();
    m_owners.clear();
    // The control widgets are children of the top widget, or of one another, and are deleted with
    // it.
    delete m_top.data();
}

QWidget* WindowView::widgetOf(const Control& control) const {
    auto it = m_views.find(&control);
    return it == m_views.end() ? nullptr : it->second.widget;
}

// Null means the control has no widget here. Look the view up again after a call that runs
// handlers, since they may remove the control.
WindowView::View* WindowView::viewOf(const Control& control) {
    auto it = m_views.find(&control);
    return it == m_views.end() ? nullptr : &it->second;
}

// Gives null once controlRemoved has dropped the entry. The signal handlers hold only the widget
// and ask here each time, which is how they notice that its control has gone.
Control* WindowView::controlOf(QObject* object) const {
    auto it = m_owners.find(object);
    return it == m_owners.end() ? nullptr : it->second;
}

// Several objects can stand for one control: the widget, an editable combo's field, a scroll
// area's viewport. Events from each of them then lead to the same control.
void WindowView::watch(QObject* object, Control& control) {
    m_owners[object] = &control;
    object->installEventFilter(this);
}

// Being owner-drawn is tested first and overrides the control's kind. Each path sets the out
// parameter, on which the static casts elsewhere rely: it must match the widget class returned.
QWidget* WindowView::makeWidget(Control& c, QWidget* parent, ViewKind& kind) {
    if (c.isOwnerDrawn()) {
        kind = ViewKind::OwnerDrawn;
        // The control's class decides whether a click takes the focus.
        auto* w = new OwnerDrawnWidget(*this, c, parent);
        w->setFocusPolicy(Qt::TabFocus);
        return w;
    }
    switch (c.kind()) {
    case ControlKind::PushButton:
    case ControlKind::DefPushButton: {
        kind = ViewKind::Button;
        auto* w = new QPushButton(parent);
        // The model presses the default button on Enter; Qt only draws it.
        w->setDefault(c.kind() == ControlKind::DefPushButton);
        // Push buttons inside a QDialog are auto-default otherwise, and would take the default
        // look from the real default button when focused.
        w->setAutoDefault(false);
        return w;
    }
    case ControlKind::CheckBox: {
        kind = ViewKind::Check;
        auto* w = new ModelCheckWidget<QCheckBox>(parent);
        // Needed so that the indeterminate state can be shown. Clicks cannot cycle into it,
        // because nextCheckState does nothing.
        w->setTristate(true);
        return w;
    }
    case ControlKind::RadioButton: {
        kind = ViewKind::Check;
        auto* w = new ModelCheckWidget<QRadioButton>(parent);
        // Qt would otherwise uncheck sibling radios by itself, and would keep the last checked one
        // from being cleared. The model does the grouping.
        w->setAutoExclusive(false);
        return w;
    }
    case ControlKind::GroupBox: {
        kind = ViewKind::Group;
        auto* w = new QGroupBox(parent);
        // The frame takes no clicks, so it cannot block what it overlaps.
        w->setAttribute(Qt::WA_TransparentForMouseEvents);
        w->setFocusPolicy(Qt::NoFocus);
        return w;
    }
    case ControlKind::StaticText: {
        kind = ViewKind::Label;
        auto* w = new QLabel(parent);
        w->setWordWrap(true);
        w->setAlignment(alignmentOf(c) | Qt::AlignTop);
        // By default QLabel guesses the format, and text that looks like markup would be rendered
        // as rich text.
        w->setTextFormat(Qt::PlainText);
        return w;
    }
    case ControlKind::Edit:
        if (c.has(ControlStyle::MultiLine)) {
            kind = ViewKind::TextEdit;
            auto* w = new QPlainTextEdit(parent);
            w->setTabChangesFocus(true);
            w->setLineWrapMode(c.has(ControlStyle::AutoHScroll) ? QPlainTextEdit::NoWrap
                                                                : QPlainTextEdit::WidgetWidth);
            w->setVerticalScrollBarPolicy(c.has(ControlStyle::VScroll) ? Qt::ScrollBarAsNeeded
                                                                       : Qt::ScrollBarAlwaysOff);
            w->setHorizontalScrollBarPolicy(c.has(ControlStyle::HScroll) ? Qt::ScrollBarAsNeeded
                                                                         : Qt::ScrollBarAlwaysOff);
            return w;
        } else {
            kind = ViewKind::LineEdit;
            auto* w = new QLineEdit(parent);
            w->setAlignment(alignmentOf(c) | Qt::AlignVCenter);
            return w;
        }
    case ControlKind::ComboDropDown:
    case ControlKind::ComboDropDownList: {
        kind = ViewKind::Combo;
        auto* w = new ComboWidget(*this, c, parent);
        // Only an editable combo has a lineEdit(). The tests for one throughout this class tell
        // the two kinds of combo apart that way.
        w->setEditable(c.kind() == ControlKind::ComboDropDown);
        // Pressing Enter in the field must not add the typed text to the list; the items belong to
        // the model.
        w->setInsertPolicy(QComboBox::NoInsert);
        // Qt gives an editable combo a completer, which would change the text while the user
        // types.
        if (w->lineEdit())
            w->setCompleter(nullptr);
        return w;
    }
    case ControlKind::ListBox: {
        kind = ViewKind::List;
        auto* w = new QListWidget(parent);
        w->setSelectionMode(QAbstractItemView::SingleSelection);
        w->setUniformItemSizes(true);
        return w;
    }
    case ControlKind::ListView: {
        kind = ViewKind::Tree;
        auto* w = new QTreeWidget(parent);
        w->setRootIsDecorated(false);
        w->setItemsExpandable(false);
        w->setUniformRowHeights(true);
        w->setSelectionMode(QAbstractItemView::SingleSelection);
        w->setSelectionBehavior(c.has(ControlStyle::FullRowSelect)
                                    ? QAbstractItemView::SelectRows
                                    : QAbstractItemView::SelectItems);
        w->setAllColumnsShowFocus(c.has(ControlStyle::FullRowSelect));
        w->setHeaderHidden(c.has(ControlStyle::NoHeader));
        w->header()->setSectionsClickable(!c.has(ControlStyle::NoSortHeader));
        // A stretched last section would ignore the width the model gave that column.
        w->header()->setStretchLastSection(false);
        w->header()->setSectionsMovable(false);
        w->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        return w;
    }
    // Kinds without a case above get a plain widget that the model paints.
    default:
        break;
    }
    kind = ViewKind::OwnerDrawn;
    auto* w = new OwnerDrawnWidget(*this, c, parent);
    w->setFocusPolicy(Qt::TabFocus);
    return w;
}

void WindowView::build(Control& c, QWidget* parent) {
    ViewKind kind = ViewKind::Label;
    QWidget* w = makeWidget(c, parent, kind);
    w->setObjectName(QStringLiteral("control%1").arg(c.id()));
    // Tab moves are the model's: routesKey sends Tab to it for each kind of view. Owner-drawn
    // widgets got their policy in makeWidget, and frames and labels keep theirs.
    if (kind != ViewKind::Group && kind != ViewKind::Label && kind != ViewKind::OwnerDrawn)
        w->setFocusPolicy(Qt::ClickFocus);
    View& view = m_views[&c];
    view.control = &c;
    view.widget = w;
    view.kind = kind;
    watch(w, c);
    if (auto* combo = qobject_cast<QComboBox*>(w); combo && combo->lineEdit())
        watch(combo->lineEdit(), c);
    // Mouse events of a scroll area go to its viewport, so a filter on the area alone would not
    // see them.
    if (auto* area = qobject_cast<QAbstractScrollArea*>(w))
        watch(area->viewport(), c);
    // The signals are connected before the first fill. That is harmless, because refresh blocks
    // them and raises m_syncing.
    connectSignals(view);
    refreshAll(view);
    // Children come after their parent, whose widget they are placed in. Their geometry is
    // therefore relative to it.
    for (const auto& child : c.children())
        build(*child, w);
}

// The handlers capture the widget, not the control, and look the control up on each signal. They
// also check m_syncing, since some signals come from objects the refresh does not block.
void WindowView::connectSignals(View& view) {
    QWidget* w = view.widget;
    switch (view.kind) {
    case ViewKind::Button:
    case ViewKind::Check:
        connect(static_cast<QAbstractButton*>(w), &QAbstractButton::clicked, this, [this, w] {
            if (Control* c = controlOf(w); c && !m_syncing)
                act(Action::click(c->id()));
        });
        break;
    case ViewKind::LineEdit: {
        auto* edit = static_cast<QLineEdit*>(w);
        // textEdited fires for the user's edits only, not for setText. The other two signals
        // report moves of the cursor or the selection.
        connect(edit, &QLineEdit::textEdited, this, [this, w] { editFromWidget(w, true); });
        connect(edit, &QLineEdit::selectionChanged, this, [this, w] { editFromWidget(w, false); });
        connect(edit, &QLineEdit::cursorPositionChanged, this,
                [this, w] { editFromWidget(w, false); });
        break;
    }
    case ViewKind::TextEdit: {
        auto* edit = static_cast<QPlainTextEdit*>(w);
        // Unlike textEdited above, textChanged also fires when the program sets the text, so only
        // the blocked signals and m_syncing keep that from coming back as input.
        connect(edit, &QPlainTextEdit::textChanged, this, [this, w] { editFromWidget(w, true); });
        connect(edit, &QPlainTextEdit::cursorPositionChanged, this,
                [this, w] { editFromWidget(w, false); });
        break;
    }
    case ViewKind::Combo: {
        auto* combo = static_cast<QComboBox*>(w);
        // activated fires for the user's choice only, even if the same entry is chosen again; an
        // index set by the program does not raise it.
        connect(combo, &QComboBox::activated, this, [this, w](int index) {
            if (Control* c = controlOf(w); c && !m_syncing)
                act(Action::select(c->id(), index));
        });
        if (QLineEdit* line = combo->lineEdit())
            connect(line, &QLineEdit::textEdited, this, [this, w](const QString& text) {
                if (Control* c = controlOf(w); c && !m_syncing)
                    act(Action::setText(c->id(), text.toStdString()));
            });
        break;
    }
    case ViewKind::List: {
        auto* list = static_cast<QListWidget*>(w);
        // Row -1 means the list lost its current row, which is no choice by the user.
        connect(list, &QListWidget::currentRowChanged, this, [this, w](int row) {
            if (Control* c = controlOf(w); c && !m_syncing && row >= 0)
                act(Action::select(c->id(), row));
        });
        connect(list, &QListWidget::itemDoubleClicked, this,
                [this, w, list](QListWidgetItem* item) {
                    if (Control* c = controlOf(w); c && !m_syncing)
                        act(Action::doubleClick(c->id(), list->row(item)));
                });
        break;
    }
    case ViewKind::Tree: {
        auto* tree = static_cast<QTreeWidget*>(w);
        connect(tree->header(), &QHeaderView::sectionClicked, this, [this, w](int column) {
            if (auto* list = dynamic_cast<ListView*>(controlOf(w)); list && !m_syncing)
                list->onHeaderClick(column);
        });
        // Keeps the model's width in step with a dragged border. The header is an object of its
        // own, not silenced when the tree's signals are blocked, so m_syncing is what stops the
        // resizing done by refreshColumns from coming back here.
        connect(tree->header(), &QHeaderView::sectionResized, this,
                [this, w](int column, int, int width) {
                    if (auto* list = dynamic_cast<ListView*>(controlOf(w)); list && !m_syncing)
                        list->setColumnWidth(column, width);
                });
        break;
    }
    default:
        break;
    }
}

// Carries a user's edit to the model in two steps, first the text and then the selection, because
// the selection's offsets only make sense against the new text. With textChanged false only the
// selection is sent.
void WindowView::editFromWidget(QWidget* w, bool textChanged) {
    auto* edit = dynamic_cast<Edit*>(controlOf(w));
    if (!edit || m_syncing)
        return;
    Lines lines = linesOf(*edit);
    QString text;
    int anchor = 0, position = 0;
    if (auto* line = qobject_cast<QLineEdit*>(w)) {
        text = line->text();
        position = line->cursorPosition();
        anchor = line->hasSelectedText() ? line->selectionStart() : position;
        // QLineEdit gives the left end of a selection and the cursor, which may be either end.
        // With 2 to 5 selected and the cursor at 2, both values are 2, so the position becomes 2 +
        // 3 = 5. With the cursor at 5 they are already 2 and 5. The direction is lost, but the
        // code below orders the ends anyway.
        if (line->hasSelectedText() && anchor == position)
            position = anchor + static_cast<int>(line->selectedText().size());
    } else if (auto* plain = qobject_cast<QPlainTextEdit*>(w)) {
        text = plain->toPlainText();
        QTextCursor cursor = plain->textCursor();
        anchor = cursor.anchor();
        position = cursor.position();
    }
    // Read the widget first: each performed action pushes the model's state
    // back into it.
    std::string modelText = fromQtText(text, lines);
    int id = edit->id();
    // Text the model already holds is not sent again, so its handlers run only for a real change.
    if (textChanged && modelText != edit->text())
        act(Action::setText(id, modelText));
    // Handlers run by the action may have removed the control, so the old pointer cannot be used
    // any further.
    edit = dynamic_cast<Edit*>(controlOf(w));
    if (!edit)
        return;
    // The offsets are taken in the model's text, which a handler may have changed, not in the text
    // read above. In "a\r\nb" the Qt position 2, just before the b, is byte 3.
    int start = fromQtPosition(edit->text(), std::min(anchor, position), lines);
    int end = fromQtPosition(edit->text(), std::max(anchor, position), lines);
    // One user act can raise several cursor and selection signals. After the first has been
    // handled the others find the same range and stop here.
    if (edit->selection() != TextRange{start, end})
        act(Action::setSelection(id, start, end));
}

// The gate for most user input: nothing passes unless a dialog is running and the view is not
// being torn down. Handlers run inside perform and may remove controls or end the dialog, so
// callers must not rely on earlier pointers afterwards.
void WindowView::act(const Action& action) {
    if (!m_dialog || m_closing || !m_dialog->isRunning())
        return;
    ActionResult result = m_dialog->perform(action);
    // The control is looked up by id, as it may be gone by now; then there is nothing to restore.
    if (!result.done) {
        // The widget may already show what the model refused; show the
        // model's state again.
        if (Control* c = m_dialog->find(action.id))
            if (View* v = viewOf(*c))
                refreshAll(*v);
    }
}

// The model places a control within its parent's client area, while Qt counts from the parent
// widget's outer corner. The parent's border makes up the difference: a left of 10 in a parent
// with a border of 2 becomes x = 12. Negative sizes are cut to 0.
void WindowView::placeWidget(View& view) {
    Control& c = *view.control;
    Rect r = c.rect();
    int dx = 0, dy = 0;
    if (Control* parent = c.parent())
        dx = dy = parent->borderWidth();
    view.widget->setGeometry(r.left + dx, r.top + dy, std::max(0, r.width()),
                             std::max(0, r.height()));
    if (view.kind == ViewKind::Combo) {
        auto& combo = static_cast<ComboBox&>(c);
        // At least 1, so that the division below cannot be by zero.
        int item = std::max(1, combo.itemHeight());
        // The drop-down height includes the closed field. With a height of 120, a field of 21 and
        // items of 13, 99 / 13 leaves 7 full rows.
        int rows = (combo.dropDownHeight() - r.height()) / item;
        static_cast<QComboBox*>(view.widget)->setMaxVisibleItems(std::max(1, rows));
    }
}

// Replays the model's state in an order that matters: items and rows before the selection that
// points into them, text before the range within it, and visibility last, when the widget is
// complete. Focus and the open state of a drop-down are not replayed.
void WindowView::refreshAll(View& view) {
    for (Change change :
         {Change::Font, Change::Geometry, Change::Style, Change::Items, Change::Columns,
          Change::Rows, Change::Text, Change::Check, Change::Selection, Change::EditSelection,
          Change::Enabled, Change::Visible})
        refresh(view, change);
}

void WindowView::refreshItems(View& view) {
    if (view.kind == ViewKind::Combo) {
        auto& model = static_cast<ComboBox&>(*view.control);
        auto* combo = static_cast<QComboBox*>(view.widget);
        // Clearing the combo empties its field, and adding the first item can fill it again. What
        // stood there is kept and put back. The selection is lost as well, so callers run
        // refreshSelection afterwards.
        QString kept = combo->lineEdit() ? combo->lineEdit()->text() : QString();
        combo->clear();
        for (const std::string& item : model.items())
            combo->addItem(toQString(item));
        if (combo->lineEdit())
            combo->lineEdit()->setText(kept);
    } else if (view.kind == ViewKind::List) {
        auto& model = static_cast<ListBox&>(*view.control);
        auto* list = static_cast<QListWidget*>(view.widget);
        list->clear();
        for (const std::string& item : model.items())
            list->addItem(toQString(item));
    }
}

void WindowView::refreshSelection(View& view) {
    switch (view.kind) {
    case ViewKind::Combo: {
        auto& model = static_cast<ComboBox&>(*view.control);
        auto* combo = static_cast<QComboBox*>(view.widget);
        // An index of -1 means no selection. Setting the index also puts that entry's text into
        // the field, so the model's own text has to be written after it.
        combo->setCurrentIndex(model.currentSelection());
        if (combo->lineEdit() && combo->lineEdit()->text() != toQString(model.text()))
            combo->lineEdit()->setText(toQString(model.text()));
        break;
    }
    case ViewKind::List: {
        auto& model = static_cast<ListBox&>(*view.control);
        auto* list = static_cast<QListWidget*>(view.widget);
        int row = model.currentSelection();
        if (row < 0) {
            list->clearSelection();
            // Dropping the current row as well lets a later click on the same row count as a
            // change, which currentRowChanged reports.
            list->setCurrentRow(-1);
        } else {
            list->setCurrentRow(row);
            list->scrollToItem(list->item(row));
        }
        break;
    }
    case ViewKind::Tree: {
        auto& model = static_cast<ListView&>(*view.control);
        auto* tree = static_cast<QTreeWidget*>(view.widget);
        int row = model.selectedRow();
        // topLevelItem gives null for a row the tree does not hold, and that is then shown as no
        // selection.
        QTreeWidgetItem* item = row >= 0 ? tree->topLevelItem(row) : nullptr;
        tree->clearSelection();
        if (item) {
            tree->setCurrentItem(item);
            item->setSelected(true);
            tree->scrollToItem(item);
        } else {
            tree->setCurrentItem(nullptr);
        }
        break;
    }
    case ViewKind::OwnerDrawn:
        view.widget->update();
        break;
    default:
        break;
    }
}

// Turns the model's byte range into Qt positions: in "éa", where é takes two bytes, byte 2 is
// position 1. Controls that are not edits are left alone.
void WindowView::refreshEditSelection(View& view) {
    auto* edit = dynamic_cast<Edit*>(view.control);
    if (!edit)
        return;
    Lines lines = linesOf(*edit);
    int start = toQtPosition(edit->text(), edit->selection().start, lines);
    int end = toQtPosition(edit->text(), edit->selection().end, lines);
    if (auto* line = qobject_cast<QLineEdit*>(view.widget)) {
        if (start == end)
            line->setCursorPosition(end);
        else
            line->setSelection(start, end - start);
    } else if (auto* plain = qobject_cast<QPlainTextEdit*>(view.widget)) {
        QTextCursor cursor = plain->textCursor();
        // The first call moves cursor and anchor together; the second moves only the cursor, so
        // the anchor stays at the start.
        cursor.setPosition(start);
        cursor.setPosition(end, QTextCursor::KeepAnchor);
        plain->setTextCursor(cursor);
    }
}

void WindowView::refreshColumns(View& view) {
    auto& model = static_cast<ListView&>(*view.control);
    auto* tree = static_cast<QTreeWidget*>(view.widget);
    // A list without columns still gets one, matching the minimum used in refreshRows.
    tree->setColumnCount(std::max(1, model.columnCount()));
    auto* header = new QTreeWidgetItem;
    for (int i = 0; i < model.columnCount(); ++i) {
        header->setText(i, toQString(model.column(i).heading));
        header->setTextAlignment(i, toQtAlignment(model.column(i).align) | Qt::AlignVCenter);
    }
    // The tree takes ownership of the header item. The widths are set after this, once the
    // sections exist.
    tree->setHeaderItem(header);
    for (int i = 0; i < model.columnCount(); ++i)
        tree->header()->resizeSection(i, model.columnWidth(i));
    if (model.headerHeight() > 0)
        tree->header()->setFixedHeight(model.headerHeight());
    // Rows get cells for the new columns.
    tree->clear();
    // refreshRows compares with this record to decide which items to keep. It must be emptied
    // together with the tree, or rows that are gone would count as unchanged and never be made
    // again.
    view.rows.clear();
    refreshRows(view);
}

// view.rows holds the text of each item now in the tree, in the same order. The model's rows are
// compared with it, and only the stretch that differs is replaced.
void WindowView::refreshRows(View& view) {
    auto& model = static_cast<ListView&>(*view.control);
    auto* tree = static_cast<QTreeWidget*>(view.widget);
    int columns = std::max(1, model.columnCount());
    std::vector<std::vector<std::string>> now(static_cast<std::size_t>(model.rowCount()));
    for (int r = 0; r < model.rowCount(); ++r)
        for (int col = 0; col < columns; ++col)
            now[static_cast<std::size_t>(r)].push_back(model.shownText(r, col));
    std::vector<std::vector<std::string>>& shown = view.rows;
    auto makeItem = [&](const std::vector<std::string>& cells) {
        auto* item = new QTreeWidgetItem;
        for (int col = 0; col < columns; ++col) {
            item->setText(col, toQString(cells[static_cast<std::size_t>(col)]));
            if (col < model.columnCount())
                item->setTextAlignment(col,
                                       toQtAlignment(model.column(col).align) | Qt::AlignVCenter);
            item->setSizeHint(col, QSize(-1, model.rowHeight()));
        }
        return item;
    };
    // Programs fill lists a row at a time: only the rows between the
    // unchanged beginning and end are made again.
    std::size_t common = std::min(shown.size(), now.size());
    // With A B C D shown and A B X D wanted, the prefix is 2 and the suffix 1, so one item is
    // deleted and one inserted at index 2.
    std::size_t prefix = 0;
    while (prefix < common && shown[prefix] == now[prefix])
        ++prefix;
    std::size_t suffix = 0;
    // The limit keeps the two ends from overlapping. Going from A A to A, the prefix takes the
    // only common row and the suffix must stay 0; otherwise the same row would be counted twice.
    while (suffix < common - prefix &&
           shown[shown.size() - 1 - suffix] == now[now.size() - 1 - suffix])
        ++suffix;
    int at = static_cast<int>(prefix);
    // The index stays the same because the rows below move up after each removal. A taken item
    // belongs to the caller, hence the delete.
    for (std::size_t i = prefix; i + suffix < shown.size(); ++i)
        delete tree->takeTopLevelItem(at);
    QList<QTreeWidgetItem*> items;
    for (std::size_t i = prefix; i + suffix < now.size(); ++i)
        items.append(makeItem(now[i]));
    tree->insertTopLevelItems(at, items);
    // The record is replaced as soon as the tree matches it, so that the next comparison starts
    // from what is shown.
    shown = std::move(now);
    // Removing items can shift or drop Qt's current item, so the model's selection is set again.
    refreshSelection(view);
}

// Each push of a control's state into its widget comes through here, so that the blocking below
// covers them all. It changes the widget only and sends nothing to the model.
void WindowView::refresh(View& view, Change change) {
    Control& c = *view.control;
    QWidget* w = view.widget;
    Syncing syncing(m_syncing, w);
    // An editable combo's field is an object with signals of its own, which blocking the combo
    // does not silence.
    std::optional<QSignalBlocker> fieldBlocker;
    if (auto* combo = qobject_cast<QComboBox*>(w); combo && combo->lineEdit())
        fieldBlocker.emplace(combo->lineEdit());
    switch (change) {
    case Change::Text:
        switch (view.kind) {
        case ViewKind::Button:
        case ViewKind::Check:
            static_cast<QAbstractButton*>(w)->setText(toQString(c.text()));
            break;
        case ViewKind::Group:
            static_cast<QGroupBox*>(w)->setTitle(toQString(c.text()));
            break;
        case ViewKind::Label:
            static_cast<QLabel*>(w)->setText(labelText(c.text()));
            break;
        case ViewKind::LineEdit: {
            auto* line = static_cast<QLineEdit*>(w);
            // setText moves the cursor to the end and drops the undo history. After the user's own
            // typing the texts are equal and the field is left as it is.
            if (line->text() != toQString(c.text()))
                line->setText(toQString(c.text()));
            refreshEditSelection(view);
            break;
        }
        case ViewKind::TextEdit: {
            auto* plain = static_cast<QPlainTextEdit*>(w);
            QString shown = toQtText(c.text(), Lines::Multi);
            // As with the single-line field, setting equal text would reset cursor and undo. The
            // comparison needs Qt's line breaks, since the model's "\r\n" would never match.
            if (plain->toPlainText() != shown)
                plain->setPlainText(shown);
            refreshEditSelection(view);
            break;
        }
        case ViewKind::Combo: {
            auto* combo = static_cast<QComboBox*>(w);
            if (combo->lineEdit() && combo->lineEdit()->text() != toQString(c.text()))
                combo->lineEdit()->setText(toQString(c.text()));
            break;
        }
        case ViewKind::OwnerDrawn:
            w->update();
            break;
        default:
            break;
        }
        break;
    case Change::Check:
        if (auto* box = dynamic_cast<CheckBox*>(&c)) {
            auto* button = static_cast<QAbstractButton*>(w);
            // A radio button is not a QCheckBox and knows two states only, so it takes the other
            // branch.
            if (auto* check = qobject_cast<QCheckBox*>(button))
                check->setCheckState(box->checkState() == CheckState::Checked ? Qt::Checked
                                     : box->checkState() == CheckState::Indeterminate
                                         ? Qt::PartiallyChecked
                                         : Qt::Unchecked);
            else
                button->setChecked(box->isChecked());
        }
        break;
    case Change::Enabled:
        w->setEnabled(c.isEnabled());
        break;
    case Change::Visible:
        w->setVisible(c.isVisible());
        break;
    case Change::Focus:
        // Qt's focus moves only if the model names this very control as focused; one that has lost
        // the focus needs nothing here.
        if (m_dialog && m_dialog->focused() == &c)
            applyFocus();
        if (view.kind == ViewKind::OwnerDrawn)
            w->update();
        break;
    // Rebuilding the list loses the selection, so it is set again straight away.
    case Change::Items:
        refreshItems(view);
        refreshSelection(view);
        break;
    case Change::Selection:
        refreshSelection(view);
        break;
    case Change::EditSelection:
        refreshEditSelection(view);
        break;
    case Change::ScrollCaret:
        if (auto* plain = qobject_cast<QPlainTextEdit*>(w))
            plain->ensureCursorVisible();
        break;
    case Change::Geometry:
        placeWidget(view);
        break;
    // refreshAll sends this change, and the one for rows, to each kind of view. Those without a
    // tree behind them can only repaint.
    case Change::Columns:
        if (view.kind == ViewKind::Tree)
            refreshColumns(view);
        else
            w->update();
        break;
    case Change::Rows:
        if (view.kind == ViewKind::Tree)
            refreshRows(view);
        else
            w->update();
        break;
    // For other widgets the cast gives null and nothing happens.
    case Change::DropDown:
        if (auto* combo = dynamic_cast<ComboWidget*>(w))
            combo->setOpenFromModel(static_cast<ComboBox&>(c).isDroppedDown());
        break;
    case Change::Font:
        w->setFont(toQFont(c.font()));
        break;
    case Change::Style:
        if (auto* line = qobject_cast<QLineEdit*>(w)) {
            line->setReadOnly(c.has(ControlStyle::ReadOnly));
            line->setEchoMode(c.has(ControlStyle::Password) ? QLineEdit::Password
                                                            : QLineEdit::Normal);
        } else if (auto* plain = qobject_cast<QPlainTextEdit*>(w)) {
            plain->setReadOnly(c.has(ControlStyle::ReadOnly));
        }
        w->update();
        break;
    case Change::Repaint:
        w->update();
        break;
    }
    // Every change of an owner-drawn control shows in its paint.
    if (view.kind == ViewKind::OwnerDrawn)
        w->update();
}

void WindowView::applyFocus() {
    if (!m_dialog)
        return;
    Control* focused = m_dialog->focused();
    if (!focused)
        return;
    View* v = viewOf(*focused);
    if (!v)
        return;
    QWidget* target = v->widget;
    // In an editable combo the field is what takes the typing, so it gets the focus.
    if (auto* combo = qobject_cast<QComboBox*>(target); combo && combo->lineEdit())
        target = combo->lineEdit();
    // With the counter raised, the resulting FocusIn is not reported back as the user's doing.
    ++m_syncing;
    target->setFocus(Qt::OtherFocusReason);
    --m_syncing;
}

void WindowView::show(Modality modality) {
    QWidget* top = m_top;
    if (!top)
        return;
    top->setWindowModality(modality == Modality::Modal ? Qt::ApplicationModal : Qt::NonModal);
    // Centred over the owner, or over the screen without one.
    QRect over = top->parentWidget() ? top->parentWidget()->window()->frameGeometry()
                 : top->screen()     ? top->screen()->availableGeometry()
                                     : QRect();
    // The move comes before show, so the window does not appear in one place and jump. An owner at
    // (100, 100) of 400 by 300 has its centre at (299, 249); a window of 200 by 100 then goes to
    // (199, 199).
    if (over.isValid())
        top->move(over.center() - QPoint(top->width() / 2, top->height() / 2));
    top->show();
    top->raise();
    top->activateWindow();
    // Done last, so that the model's choice replaces whatever focus Qt gives when the window is
    // activated.
    applyFocus();
}

void WindowView::runUntilEnded() {
    // The loop is left only through WindowChange::Ended. Had the dialog ended before the loop
    // existed, that notice would already be past and the loop would run on for ever.
    if (!m_dialog || m_dialog->isEnded())
        return;
    QEventLoop loop;
    // Points to a local object, so it must be cleared as soon as exec returns; windowChanged tests
    // it before use.
    m_loop = &loop;
    loop.exec(QEventLoop::DialogExec);
    m_loop = nullptr;
}

void WindowView::hide() {
    if (m_top)
        m_top->hide();
}

void WindowView::windowChanged(WindowChange change) {
    if (!m_top)
        return;
    switch (change) {
    case WindowChange::Caption:
        m_top->setWindowTitle(toQString(m_window.caption()));
        break;
    case WindowChange::Geometry:
        m_top->setFixedSize(m_window.clientSize().width + 2 * m_frame,
                            m_window.clientSize().height + 2 * m_frame);
        break;
    case WindowChange::Timers:
        syncTimers();
        break;
    case WindowChange::Repaint:
        m_top->update();
        break;
    case WindowChange::Ended:
        // Releases runUntilEnded. Without a waiting loop there is nothing to do, and the window is
        // not hidden here.
        if (m_loop)
            m_loop->quit();
        break;
    }
}

// Brings the Qt timers in line with the model's list in two passes: those the model no longer has
// are dropped, then new or restarted ones are started.
void WindowView::syncTimers() {
    if (m_closing)
        return;
    const std::vector<Timer>& timers = m_window.timers();
    for (auto it = m_timers.begin(); it != m_timers.end();) {
        bool kept = std::any_of(timers.begin(), timers.end(),
                                [&](const Timer& t) { return t.id == it->first; });
        if (kept) {
            ++it;
            continue;
        }
        it->second.timer->stop();
        // The model may have killed this timer from its own timeout handler, so the object must
        // survive until that call has returned.
        it->second.timer->deleteLater();
        it = m_timers.erase(it);
    }
    for (const Timer& t : timers) {
        auto it = m_timers.find(t.id);
        // An unchanged sequence means the timer was not set again, and it keeps its beat. Without
        // this test, setting one timer would restart the others from zero. A timer held with
        // sequence 5 and now at 6 is restarted with its new interval.
        if (it != m_timers.end() && it->second.sequence == t.sequence)
            continue;
        QTimer* timer = it != m_timers.end() ? it->second.timer : new QTimer(this);
        if (it == m_timers.end()) {
            // Copied because the reference points into the model's list, which may change before
            // the timer fires.
            int id = t.id;
            connect(timer, &QTimer::timeout, this, [this, id] {
                if (!m_closing)
                    m_window.fireTimer(id);
            });
            // The 0 is only a filler; the real sequence is stored just below.
            it = m_timers.emplace(id, TimerView{timer, 0}).first;
        }
        it->second.sequence = t.sequence;
        // The model kills a one-shot timer before it runs the handler; the
        // Qt timer stops by itself too, so it fires only once.
        timer->setSingleShot(t.mode == TimerMode::OneShot);
        // A negative interval is raised to 0, which fires as soon as the event loop is free.
        timer->start(static_cast<int>(std::max<std::int64_t>(0, t.interval.count())));
    }
}

// Changes of a control that has no widget yet, or no longer has one, are dropped; build reads the
// full state when it makes one.
void WindowView::controlChanged(Control& control, Change change) {
    if (View* v = viewOf(control))
        refresh(*v, change);
}

void WindowView::controlAdded(Control& control) {
    QWidget* parent = m_top;
    if (Control* p = control.parent())
        if (View* pv = viewOf(*p))
            parent = pv->widget;
    build(control, parent);
    // Qt keeps a child added to a parent already on screen hidden until it is shown explicitly.
    // Visibility is therefore applied down the whole new branch, parents first.
    std::function<void(Control&)> show = [&](Control& c) {
        if (View* v = viewOf(c))
            v->widget->setVisible(c.isVisible());
        for (const auto& child : c.children())
            show(*child);
    };
    show(control);
}

// Children go first, while the parent's list of them can still be walked. Their widgets lie inside
// the parent's.
void WindowView::controlRemoved(Control& control) {
    for (const auto& child : control.children())
        controlRemoved(*child);
    auto it = m_views.find(&control);
    if (it == m_views.end())
        return;
    QWidget* w = it->second.widget;
    // The records go before the widget is touched. Hiding it can still send events, and from here
    // on the filter and the signal handlers find no control for it.
    m_views.erase(it);
    // Removes each object watched for this control, including a combo's field or a viewport, not
    // just the widget itself.
    std::erase_if(m_owners, [&](const auto& entry) { return entry.second == &control; });
    if (auto* drawn = dynamic_cast<OwnerDrawnWidget*>(w))
        drawn->forget();
    if (auto* combo = dynamic_cast<ComboWidget*>(w))
        combo->forget();
    // The widget may be handling the very event that removed it; it goes
    // once that is over.
    QObject::disconnect(w, nullptr, this, nullptr);
    w->hide();
    w->deleteLater();
}

// repaint paints before it returns, whereas update would only queue the paint.
void WindowView::updateNow() {
    if (m_top)
        m_top->repaint();
}

// Several paints before the queued call runs lead to a single notice.
void WindowView::schedulePainted() {
    if (!m_dialog || m_paintQueued)
        return;
    m_paintQueued = true;
    // onPaint handlers may open message boxes; they run after the paint.
    QTimer::singleShot(0, this, [this] {
        // Cleared before the handlers run, so that a paint they cause can queue a new notice. The
        // dialog is checked again because it may have ended since the paint.
        m_paintQueued = false;
        if (!m_closing && m_dialog->isRunning())
            m_dialog->painted();
    });
}

void WindowView::paintWindow(QPainter& painter) {
    QtPainter qp(painter);
    if (m_frame > 0) {
        WindowStyles s = m_window.styles();
        Rect outer = Rect::fromSize(0, 0, m_top->width(), m_top->height());
        int edge = s.has(WindowStyle::ClientEdge) ? systemMetric(SystemMetric::EdgeWidth) : 0;
        // With an m_frame of 5 and an edge of 2, the raised band takes the outer 3 pixels, the
        // sunken edge the next 2, and the client area starts at 5.
        Rect frame = outer.inflated(-(m_frame - edge), -(m_frame - edge));
        if (m_frame > edge) {
            qp.fillRect(outer, systemColor(SystemColor::ButtonFace));
            qp.drawEdge(outer, EdgeStyle::Raised, kAllEdges);
        }
        if (edge > 0)
            qp.drawEdge(frame, EdgeStyle::Sunken, kAllEdges);
        // The model paints in client coordinates from (0, 0); the clip keeps it off the frame.
        painter.translate(m_frame, m_frame);
        painter.setClipRect(QRect(0, 0, m_window.clientSize().width, m_window.clientSize().height));
    }
    m_window.paint(qp);
}

void WindowView::paintControl(Control& control, QPainter& painter) {
    if (!viewOf(control))
        return;
    Rect whole = Rect::fromSize(0, 0, control.rect().width(), control.rect().height());
    QtPainter qp(painter);
    int border = control.borderWidth();
    // A border of 2 or more is drawn as a sunken edge, one of 1 as a plain line, and 0 not at all.
    if (border >= 2)
        qp.drawEdge(whole, EdgeStyle::Sunken, kAllEdges);
    else if (border == 1)
        qp.frameRect(whole, systemColor(SystemColor::WindowText));
    // The control paints in its client coordinates, inside the border. mouseOn takes off the same
    // border, so drawing and clicks agree.
    painter.translate(border, border);
    Rect client = control.clientRect();
    painter.setClipRect(QRect(0, 0, client.width(), client.height()));
    control.paint(qp);
}

void WindowView::mouseOn(Control& control, const QMouseEvent& event) {
    MouseEvent mouse;
    switch (event.type()) {
    case QEvent::MouseButtonPress:
        mouse.action = MouseAction::Down;
        break;
    case QEvent::MouseButtonRelease:
        mouse.action = MouseAction::Up;
        break;
    case QEvent::MouseButtonDblClick:
        mouse.action = MouseAction::DoubleClick;
        break;
    default:
        return;
    }
    // Other buttons are ignored.
    if (event.button() == Qt::LeftButton)
        mouse.button = MouseButton::Left;
    else if (event.button() == Qt::RightButton)
        mouse.button = MouseButton::Right;
    else
        return;
    int border = control.borderWidth();
    QPoint p = event.position().toPoint();
    // From widget to client coordinates: with a border of 2, a click at (12, 7) becomes (10, 5). A
    // click on the border itself can give negative values.
    mouse.position = {p.x() - border, p.y() - border};
    mouse.modifiers = toModifiers(event.modifiers());
    act(Action::mouseEvent(control.id(), mouse));
}

// True means the model gets the key and the widget never sees it; false leaves it to the widget,
// whose signals then report the result. ShortcutOverride and KeyPress must both ask here, or a key
// could be claimed and then not handled.
bool WindowView::routesKey(const View& view, const KeyEvent& key) const {
    switch (key.key) {
    case Key::Tab:
    case Key::Enter:
    case Key::Escape:
    case Key::F1:
        return true;
    default:
        break;
    }
    bool navigation = key.key == Key::Left || key.key == Key::Right || key.key == Key::Home ||
                      key.key == Key::End || key.key == Key::Up || key.key == Key::Down ||
                      key.key == Key::PageUp || key.key == Key::PageDown;
    switch (view.kind) {
    case ViewKind::LineEdit:
    case ViewKind::TextEdit:
        // The model edits; selecting with Shift and moving between lines is
        // left to the widget, which reports the new selection.
        if (navigation && key.shift())
            return false;
        // So Left goes to the model and Shift+Left to the widget, while Up goes to the widget with
        // or without Shift.
        return !(key.key == Key::Up || key.key == Key::Down || key.key == Key::PageUp ||
                 key.key == Key::PageDown);
    case ViewKind::Combo:
        // Without a field there is nothing to type into, so the model takes all the keys.
        if (static_cast<const ComboBox&>(*view.control).isDropDownList())
            return true;
        // Typing goes to the field, which reports its text.
        return key.key == Key::Up || key.key == Key::Down;
    case ViewKind::List:
        // Other keys, such as Page Down, stay with the widget, which reports a new row through
        // currentRowChanged.
        return key.key == Key::Up || key.key == Key::Down || key.key == Key::Home ||
               key.key == Key::End;
    default:
        return true;
    }
}

// Returning true swallows the event; false lets the widget handle it as usual.
bool WindowView::eventFilter(QObject* watched, QEvent* event) {
    if (m_closing)
        return false;
    Control* control = controlOf(watched);
    if (!control || !m_dialog)
        return false;
    switch (event->type()) {
    case QEvent::ShortcutOverride: {
        // Keys the model handles must reach the key press, not a shortcut.
        auto* key = static_cast<QKeyEvent*>(event);
        if (View* v = viewOf(*control))
            if (std::optional<KeyEvent> k = toKeyEvent(*key); k && routesKey(*v, *k))
                event->accept();
        // Accepting is enough: Qt then delivers the key as a normal press, which the next case
        // handles.
        return false;
    }
    case QEvent::KeyPress: {
        auto* key = static_cast<QKeyEvent*>(event);
        View* v = viewOf(*control);
        if (!v)
            return false;
        std::optional<KeyEvent> k = toKeyEvent(*key);
        if (!k || !routesKey(*v, *k))
            return false;
        act(Action::keyPress(control->id(), *k));
        // The widget does not get the key even if the model refused it. The control is not used
        // after act, since a handler may have removed it.
        return true;
    }
    case QEvent::FocusIn: {
        auto reason = static_cast<QFocusEvent*>(event)->reason();
        // Only reasons that come from the user count. Focus that returns because the window was
        // activated, or that applyFocus set, is not sent to the model.
        if (!m_syncing && m_dialog->focused() != control &&
            (reason == Qt::MouseFocusReason || reason == Qt::TabFocusReason ||
             reason == Qt::BacktabFocusReason || reason == Qt::ShortcutFocusReason))
            act(Action::focus(control->id()));
        return false;
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseMove: {
        View* v = viewOf(*control);
        if (!v)
            return false;
        if (v->kind == ViewKind::Label) {
            // A QLabel has no clicked signal, so the release is turned into a click here, for
            // labels that ask for it and have an id of their own.
            if (event->type() == QEvent::MouseButtonRelease && control->id() != kStaticId &&
                control->has(ControlStyle::Notify))
                act(Action::click(control->id()));
            return false;
        }
        auto* tree = qobject_cast<QTreeWidget*>(v->widget);
        // For other widgets the mouse is left to Qt, and their signals report what came of it.
        if (!tree || watched != tree->viewport())
            return false;
        // The model selects rows and reports clicks; Qt's own selection
        // would get ahead of it.
        auto* mouse = static_cast<QMouseEvent*>(event);
        auto& list = static_cast<ListView&>(*control);
        QPoint p = mouse->position().toPoint();
        QModelIndex index = tree->indexAt(p);
        int row = index.isValid() ? index.row() : -1;
        // Gives -1 to the right of the last column. The calls below use column 0 in that case.
        int column = tree->header()->logicalIndexAt(p.x());
        if (mouse->button() == Qt::LeftButton) {
            if (event->type() == QEvent::MouseButtonPress) {
                // A press below the last row has row -1 and clears the selection.
                if (row >= 0)
                    act(Action::clickCell(list.id(), row, std::max(0, column)));
                else
                    act(Action::select(list.id(), -1));
            } else if (event->type() == QEvent::MouseButtonDblClick && row >= 0) {
                act(Action::doubleClick(list.id(), row));
            }
        } else if (mouse->button() == Qt::RightButton && event->type() != QEvent::MouseMove) {
            MouseEvent m;
            m.action = event->type() == QEvent::MouseButtonPress     ? MouseAction::Down
                       : event->type() == QEvent::MouseButtonRelease ? MouseAction::Up
                                                                     : MouseAction::DoubleClick;
            m.button = MouseButton::Right;
            // The model's own geometry: rows below its headings from its top
            // row.
            Rect cell = row >= 0 ? list.cellRect(row, std::max(0, column)) : Rect{};
            // On a row, the model's own centre of the cell is sent, since Qt's scrolling and row
            // positions may differ from the model's. Elsewhere the viewport starts below the
            // header, so its height is added: y = 40 under a header of 18 becomes 58.
            m.position = row >= 0 ? cell.centre() : Point{p.x(), p.y() + list.headerHeight()};
            act(Action::mouseEvent(list.id(), m));
        }
        // Moves are swallowed too, so dragging cannot select rows behind the model's back.
        return true;
    }
    default:
        return false;
    }
}

// Reached by keys that no child widget consumed. They go to the model's focused control, even when
// Qt's focus is elsewhere.
void WindowView::keyOnWindow(QKeyEvent& event) {
    std::optional<KeyEvent> k = toKeyEvent(event);
    if (!k || !m_dialog || !m_dialog->isRunning())
        return;
    if (Control* focused = m_dialog->focused()) {
        act(Action::keyPress(focused->id(), *k));
        return;
    }
    // Nothing has the focus: the dialog's own keys still work.
    switch (k->key) {
    case Key::Escape:
        m_dialog->onCancel();
        break;
    case Key::Enter:
        if (Button* b = m_dialog->defaultButton())
            b->click();
        else
            m_dialog->onOK();
        break;
    case Key::F1:
        m_dialog->onHelp();
        break;
    case Key::Tab:
        m_dialog->focusNext(k->shift());
        break;
    default:
        break;
    }
}

// Escape and the close box both end up here. If no dialog is running the request is dropped and
// the window stays.
void WindowView::closeRequested() {
    if (m_dialog && m_dialog->isRunning())
        act(Action::close());
}

void WindowView::comboOpened(Control& control) {
    auto* combo = dynamic_cast<ComboBox*>(&control);
    // The test for an open list stops a loop: when the model itself opened it, there is nothing to
    // tell. m_syncing covers openings made during a refresh.
    if (combo && !combo->isDroppedDown() && !m_syncing && m_dialog && m_dialog->isRunning())
        combo->showDropDown(true);
}

void WindowView::comboClosed(QWidget* widget) {
    // Qt closes the list before it reports the chosen entry; the model hears
    // of a cancelled list only when no choice followed.
    QPointer<QWidget> guard(widget);
    QTimer::singleShot(0, this, [this, guard] {
        // The widget may have been destroyed while the call waited. If it is only due for
        // deletion, controlOf already gives null for it.
        if (!guard || m_closing)
            return;
        auto* combo = dynamic_cast<ComboBox*>(controlOf(guard.data()));
        // Still open in the model means that no choice closed the list in the meantime, so it was
        // cancelled.
        if (combo && combo->isDroppedDown())
            combo->cancelDropDown();
    });
}

} // namespace ui::qt
