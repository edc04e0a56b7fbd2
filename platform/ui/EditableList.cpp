// The editable two-column list: row records, drawing by kind, the click
// rules and the two in-place editors.
#include "platform/ui/EditableList.h"

#include "platform/ui/Backend.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/Edit.h"

#include <algorithm>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <locale.h>
#include <utility>

namespace ui {

namespace {

/// The C locale as an object, so formatting and reading numbers do not
/// depend on the locale the process runs in.
locale_t cLocale() {
    // Created on the first call and kept for the life of the process, so callers must not free it.
    static const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return c;
}

TextFormat singleLine(HAlign horizontal) {
    return {horizontal, VAlign::Centre, TextWrap::SingleLine, Ampersand::Literal};
}

bool isNumberKind(RowKind kind) {
    return kind == RowKind::NumberRow || kind == RowKind::NumberChoiceRow;
}

} // namespace

std::string formatG(double value) {
    char buffer[64];
    // uselocale switches the calling thread only, and the earlier locale is put back before
    // returning. "%g" keeps six significant digits: 1234567 becomes "1.23457e+06" and 2.50 becomes
    // "2.5".
    locale_t previous = uselocale(cLocale());
    std::snprintf(buffer, sizeof buffer, "%g", value);
    uselocale(previous);
    return buffer;
}

double readDecimal(std::string_view text) {
    // strtod needs a terminating null, which a string_view does not promise. Reading stops at the
    // first character that cannot continue the number, so "12 mm" gives 12 and a text without a
    // number gives 0.
    std::string copy(text);
    double value = strtod_l(copy.c_str(), nullptr, cLocale());
    // "inf" and "nan" read as numbers, but a length or a setting that is
    // not finite sorts nowhere and cannot be stored; they count as no number.
    return std::isfinite(value) ? value : 0.0;
}

/// The edit box laid over a number or text cell. It takes every key, so
/// that Enter and Escape end the edit instead of pressing the dialog's
/// default or Cancel button.
class EditableList::EditEditor : public Edit {
public:
    EditEditor(ControlTemplate t, EditableList& list) : Edit(std::move(t)), m_list(list) {}
    bool wantsAllKeys() const override { return true; }
    KeyResult onKey(const KeyEvent& key) override {
        // Any key marks the edit for storing, even one that only moves the caret; Escape takes the
        // mark back before closing.
        m_list.m_commit = true;
        if (key.key == Key::Enter) {
            m_list.closeEditor(); // destroys this editor once the action is over
            return KeyResult::Handled;
        }
        if (key.key == Key::Escape) {
            m_list.m_commit = false;
            m_list.closeEditor();
            return KeyResult::Handled;
        }
        return Edit::onKey(key);
    }

private:
    EditableList& m_list;
};

/// The drop-down laid over a choice cell.
class EditableList::ChoiceEditor : public ComboBox {
public:
    ChoiceEditor(ControlTemplate t, EditableList& list) : ComboBox(std::move(t)), m_list(list) {}
    bool wantsAllKeys() const override { return true; }
    KeyResult onKey(const KeyEvent& key) override {
        m_list.m_commit = true;
        if (key.key == Key::Enter) {
            // Enter in the open list confirms the entry first.
            if (isDroppedDown())
                ComboBox::onKey(key);
            // Confirming the entry can raise a notification that already closed this editor
            // through onChildNotification. Comparing with m_editor avoids closing a second time,
            // or closing an editor opened since.
            if (m_list.m_editor == this)
                m_list.closeEditor();
            return KeyResult::Handled;
        }
        if (key.key == Key::Escape) {
            m_list.m_commit = false;
            m_list.closeEditor();
            return KeyResult::Handled;
        }
        // The extended keyboard interface: the down arrow opens the list
        // rather than stepping through the entries while it is closed.
        if (key.key == Key::Down && key.modifiers == Modifiers{} && !isDroppedDown()) {
            showDropDown(true);
            return KeyResult::Handled;
        }
        // The combo box's own answer is dropped and the key reported as handled, so none goes on
        // to the dialog. EditEditor, by contrast, returns what Edit answers.
        ComboBox::onKey(key);
        return KeyResult::Handled;
    }

private:
    EditableList& m_list;
};

EditableList::EditableList(ControlTemplate definition) : ListView(std::move(definition)) {}

EditableList::~EditableList() = default;

void EditableList::SetupColumns(std::string nameHeading, std::string valueHeading,
                                double nameShare, int editorId) {
    // Room for a scroll bar is left free at the right. With a client width of 200, a metric of 16
    // and a share of 0.6, usable is 184, the name column 110 and the value column the remaining
    // 74, so truncation loses no pixel.
    int usable = std::max(0, clientRect().width() - systemMetric(SystemMetric::HScrollThumbWidth));
    int nameWidth = static_cast<int>(usable * std::clamp(nameShare, 0.0, 1.0));
    int valueWidth = usable - nameWidth;
    insertColumn(0, std::move(nameHeading), nameWidth, HAlign::Left);
    insertColumn(1, std::move(valueHeading), valueWidth, HAlign::Left);
    // The same font draws the value cells and is given to the editors, so a text keeps its look
    // when its editor opens. SetupColumns therefore has to run before rows are drawn or edited.
    m_editorFont = font();
    m_editorFont.face = "Arial";
    m_editorFont.pointSize = 8.5;
    m_editorId = editorId;
}

// Ends an open edit, storing its text only if m_commit is set by then; does nothing when no editor
// is open.
void EditableList::EndEdit() {
    closeEditor();
}

EditableList::Row* EditableList::record(int row) const {
    return rowDataAs<Row>(row);
}

// Looks a record up by address, because row numbers shift when rows are sorted or deleted. The
// wanted pointer is compared but never dereferenced, so it may belong to a row that is already
// gone; the answer is then -1.
int EditableList::rowOf(const Row* wanted) const {
    if (!wanted)
        return -1;
    for (int r = 0; r < rowCount(); ++r)
        if (record(r) == wanted)
            return r;
    return -1;
}

int EditableList::editorRow() const {
    return m_editor ? rowOf(m_editorRecord) : -1;
}

RowKind EditableList::GetKind(int row) const {
    const Row* r = record(row);
    return r ? r->kind : RowKind::None;
}

std::string EditableList::GetText(int row) const {
    const Row* r = record(row);
    return r ? r->text : std::string();
}

double EditableList::GetValue(int row) const {
    const Row* r = record(row);
    return r ? r->value : 0.0;
}

std::unique_ptr<EditableList::Row> EditableList::makeRow() {
    return std::make_unique<Row>();
}

int EditableList::addRecord(std::string_view name, std::unique_ptr<Row> made) {
    int row = addRow(name);
    setRowData(row, std::move(made));
    return row;
}

int EditableList::AddButton(std::string_view name, std::string_view caption) {
    auto r = makeRow();
    r->kind = RowKind::ButtonRow;
    r->text.assign(caption);
    return addRecord(name, std::move(r));
}

int EditableList::AddCheck(std::string_view name, bool ticked) {
    auto r = makeRow();
    r->kind = RowKind::CheckRow;
    r->flag = ticked;
    return addRecord(name, std::move(r));
}

int EditableList::AddNumber(std::string_view name, double value) {
    auto r = makeRow();
    r->kind = RowKind::NumberRow;
    r->value = value;
    // value is what counts for number rows; text is its printed form and is made again from value
    // before drawing a choice or opening an editor.
    r->text = formatG(value);
    return addRecord(name, std::move(r));
}

int EditableList::AddText(std::string_view name, std::string_view text) {
    auto r = makeRow();
    r->kind = RowKind::TextRow;
    r->text.assign(text);
    return addRecord(name, std::move(r));
}

int EditableList::AddTextChoice(std::string_view name, const std::vector<std::string>& shownChoices,
                                const std::vector<std::string>& choiceTexts,
                                std::string_view currentText, ChoiceTyping typing) {
    auto r = makeRow();
    r->kind = RowKind::TextChoiceRow;
    // flag has a meaning per kind: the tick of a check row, the pushed look of a button row, and
    // here whether text outside the list may be typed.
    r->flag = typing == ChoiceTyping::Allowed;
    r->text.assign(currentText);
    // The two lists belong together by index: picking shownChoices[i] stores choiceTexts[i]. Where
    // choiceTexts is shorter, closeEditor stores the shown text itself.
    r->shownChoices = shownChoices;
    r->choiceTexts = choiceTexts;
    return addRecord(name, std::move(r));
}

int EditableList::AddNumberChoice(std::string_view name,
                                  const std::vector<std::string>& shownChoices,
                                  const std::vector<double>& choiceNumbers, double currentValue,
                                  ChoiceTyping typing) {
    auto r = makeRow();
    r->kind = RowKind::NumberChoiceRow;
    r->flag = typing == ChoiceTyping::Allowed;
    r->value = currentValue;
    r->text = formatG(currentValue);
    r->shownChoices = shownChoices;
    r->choiceNumbers = choiceNumbers;
    return addRecord(name, std::move(r));
}

void EditableList::SortByValue() {
    sortRows([](const RowData* a, const RowData* b) {
        auto value = [](const RowData* d) {
            auto* r = dynamic_cast<const Row*>(d);
            return r ? r->value : 0.0;
        };
        // The comparison must stay a strict less-than for the sort to be well defined. A row
        // without a Row record counts as 0.
        return value(a) < value(b);
    });
}

Rect EditableList::valueCell(int row) const {
    Rect r = rowRect(row);
    int width = columnCount() > 1 ? columnWidth(1) : columnWidth(columnCount() - 1);
    // The cell is measured back from the row's right edge by the width of column 1, or of the only
    // column when there is just one.
    return {r.right - width, r.top, r.right, r.bottom};
}

void EditableList::drawItem(Painter& painter, const DrawItem& item) {
    // A focus-only request draws just the frame and leaves the cells as they are.
    if (item.action == DrawAction::Focus) {
        painter.drawFocusRect(item.rect);
        return;
    }
    Row* r = record(item.row);
    Color text = systemColor(item.selected ? SystemColor::HighlightText : SystemColor::WindowText);
    // The background covers the whole row and so must come before the separator and the cells.
    painter.fillRect(item.rect,
                     systemColor(item.selected ? SystemColor::Highlight : SystemColor::Window));

    int nameRight = item.rect.left + columnWidth(0);
    painter.drawEdge({nameRight - 1, item.rect.top, nameRight, item.rect.bottom},
                     EdgeStyle::Etched, EdgeSide::Right);
    // The name stops short of the separator: with left 0 and a column of 110, the line takes pixel
    // 109 and the name ends at 108.
    Rect nameCell{item.rect.left, item.rect.top, nameRight - 2, item.rect.bottom};
    if (!nameCell.isEmpty())
        painter.drawText(cellText(item.row, 0), nameCell, singleLine(HAlign::Left), text, font());

    Rect cell = valueCell(item.row);
    if (r && !cell.isEmpty()) {
        // Button and choice cells paint their own background, so their text keeps the window
        // colour even in a selected row. Text and number cells lie on the row's background and use
        // the highlight colour instead.
        Color windowText = systemColor(SystemColor::WindowText);
        int arrow = systemMetric(SystemMetric::VScrollWidth);
        switch (r->kind) {
        case RowKind::ButtonRow:
            painter.drawFrameControl(cell, FrameControl::PushButton,
                                     r->flag ? FrameStates{FrameState::Pushed} : FrameStates{});
            painter.drawText(r->text, cell.inflated(-2, -2), singleLine(HAlign::Centre),
                             windowText, m_editorFont);
            break;
        case RowKind::NumberChoiceRow:
        case RowKind::TextChoiceRow: {
            if (r->kind == RowKind::NumberChoiceRow)
                r->text = formatG(r->value);
            painter.fillRect(cell, systemColor(SystemColor::Window));
            // The right end of the cell is set aside for the arrow, as wide as a vertical scroll
            // bar; openChoice uses the same width to tell the two parts apart.
            Rect field{cell.left, cell.top, cell.right - arrow, cell.bottom};
            painter.drawEdge(field, EdgeStyle::Sunken, kAllEdges);
            painter.drawText(r->text, field.inflated(-2, -2), singleLine(HAlign::Left),
                             windowText, m_editorFont);
            painter.drawFrameControl({field.right, cell.top, cell.right, cell.bottom},
                                     FrameControl::ComboArrow);
            break;
        }
        case RowKind::CheckRow: {
            // A square box at the start of the cell, as a check box shows
            // it; stretched over the whole cell its tick would be a line.
            int side = std::max(0, std::min(cell.height() - 2, 13));
            // The box is centred vertically: a cell 20 high gives side 13 and an offset of 3, one
            // 10 high gives side 8 and an offset of 1.
            Rect box = Rect::fromSize(cell.left + 2, cell.top + (cell.height() - side) / 2, side,
                                      side);
            painter.drawFrameControl(box, FrameControl::CheckBox,
                                     r->flag ? FrameStates{FrameState::Checked} : FrameStates{});
            break;
        }
        case RowKind::TextRow:
            painter.drawText(r->text, cell, singleLine(HAlign::Centre), text, m_editorFont);
            break;
        case RowKind::NumberRow:
            painter.drawText(formatG(r->value), cell, singleLine(HAlign::Centre), text,
                             m_editorFont);
            break;
        case RowKind::None:
            break;
        }
    }
    // Drawn last, since the fills above would cover it.
    if (item.focused)
        painter.drawFocusRect(item.rect);
}

std::string EditableList::shownText(int row, int column) const {
    const Row* r = record(row);
    // The name column, and rows without a record, keep the plain list's text.
    if (column != 1 || !r)
        return ListView::shownText(row, column);
    switch (r->kind) {
    case RowKind::ButtonRow:
        return "[" + r->text + "]";
    case RowKind::CheckRow:
        return r->flag ? "[x]" : "[ ]";
    case RowKind::NumberRow:
    case RowKind::NumberChoiceRow:
        return formatG(r->value);
    case RowKind::TextRow:
    case RowKind::TextChoiceRow:
        return r->text;
    case RowKind::None:
        break;
    }
    return {};
}

void EditableList::onMouse(const MouseEvent& mouse) {
    if (mouse.button != MouseButton::Left || mouse.action != MouseAction::Down) {
        ListView::onMouse(mouse);
        return;
    }
    // A pending edit is stored before the click is looked at. This can run OnRowChanged, whose
    // handler may add, move or delete rows, so the row under the mouse is searched for only
    // afterwards.
    EndEdit();
    int hit = -1;
    // Clicks on the heading are left out, and the search starts at the first row scrolled into
    // view.
    if (mouse.position.y >= headerHeight() && clientRect().contains(mouse.position))
        for (int row = topRow(); row < rowCount(); ++row) {
            Rect cell = valueCell(row);
            // Rows run downwards, so once one starts below the client area no later one can be
            // hit.
            if (cell.top >= clientRect().bottom)
                break;
            if (cell.contains(mouse.position)) {
                hit = row;
                break;
            }
        }
    // With no value cell hit, the row is still -1 and must yield no record; the click then goes to
    // the plain list.
    Row* r = record(hit);
    if (!r) {
        ListView::onMouse(mouse);
        return;
    }
    switch (r->kind) {
    case RowKind::CheckRow:
        r->flag = !r->flag;
        redrawRow(hit);
        // The new state is in the record before the handler runs. Neither r nor hit is used after
        // this call, because the handler may delete the row.
        OnRowChanged(hit);
        ListView::onMouse(mouse);
        return;
    case RowKind::ButtonRow:
        redrawRow(hit);
        // A button row has nothing to store, so OnRowChanged itself is the report of the press.
        OnRowChanged(hit);
        ListView::onMouse(mouse);
        return;
    case RowKind::None:
        ListView::onMouse(mouse);
        return;
    default:
        break;
    }
    // The list handles the click before the editor opens, so that the editor is laid over the row
    // where it finally stands and takes the focus last.
    ListView::onMouse(mouse);
    // A handler of the click may have deleted or moved the row.
    int row = rowOf(r);
    if (row < 0)
        return;
    if (r->kind == RowKind::NumberRow || r->kind == RowKind::TextRow)
        openEdit(row);
    else
        openChoice(row, mouse.position);
}

void EditableList::onHeaderClick(int column) {
    int edge = systemMetric(SystemMetric::EdgeWidth);
    int window = rect().width();
    // Widens or narrows the value column until both columns and the two window edges fill the
    // control. With a window of 204, an edge of 2 and a name column of 110, it becomes 90.
    if (columnWidth(0) + columnWidth(1) + 2 * edge != window) {
        setColumnWidth(1, window - columnWidth(0) - 2 * edge);
        invalidate();
        update();
    }
    ListView::onHeaderClick(column);
}

ControlTemplate EditableList::editorTemplate(ControlKind kind) const {
    ControlTemplate t;
    t.kind = kind;
    t.id = m_editorId;
    t.styles.set(ControlStyle::AutoHScroll);
    if (kind == ControlKind::Edit)
        t.styles.set(ControlStyle::Border);
    else
        t.styles.set(ControlStyle::VScroll);
    return t;
}

void EditableList::openEdit(int row) {
    Row* r = record(row);
    // Filling the editor can raise the same notifications as typing does. While m_opening is set,
    // onChildNotification ignores them, so just opening a cell does not mark it as changed.
    m_opening = true;
    auto& edit = addChild(std::make_unique<EditEditor>(editorTemplate(ControlKind::Edit), *this));
    m_editor = &edit;
    // The record is remembered rather than the row number, so closeEditor finds the right row even
    // after a sort.
    m_editorRecord = r;
    // Until a key or a notification sets this, closing leaves the row untouched and OnRowChanged
    // is not called.
    m_commit = false;
    edit.setRect(valueCell(row));
    edit.setFont(m_editorFont);
    if (r->kind == RowKind::NumberRow)
        r->text = formatG(r->value);
    edit.setText(r->text);
    edit.setFocus();
    // Has to follow setText, since Edit::textSet moves the caret to the start.
    edit.setCaret(static_cast<int>(edit.text().size()));
    edit.scrollCaret();
    m_opening = false;
}

void EditableList::openChoice(int row, Point click) {
    Row* r = record(row);
    // Rows that allow typing get a combo box with an edit field, the others a pure list.
    ControlKind kind = r->flag ? ControlKind::ComboDropDown : ControlKind::ComboDropDownList;
    m_opening = true;
    auto& box = addChild(std::make_unique<ChoiceEditor>(editorTemplate(kind), *this));
    m_editor = &box;
    m_editorRecord = r;
    m_commit = false;
    Rect cell = valueCell(row);
    box.setRect(cell);
    box.setItemHeight(rowHeight());
    // The open list is given the height of eight rows.
    box.setDropDownHeight(8 * rowHeight());
    box.setFont(m_editorFont);
    for (const std::string& choice : r->shownChoices)
        box.addString(choice);
    if (r->kind == RowKind::NumberChoiceRow)
        r->text = formatG(r->value);
    box.setText(r->text);
    box.setFocus();
    if (box.isDropDownList()) {
        int index = box.findExact(r->text, Match::CaseSensitive);
        if (index >= 0) {
            box.setCurrentSelection(index);
            // The match was made on text of six significant digits, so value may differ slightly
            // from the entry's number. It takes that number exactly: an entry "0.333333" standing
            // for 1.0 / 3 sets the full fraction.
            if (r->kind == RowKind::NumberChoiceRow &&
                index < static_cast<int>(r->choiceNumbers.size()))
                r->value = r->choiceNumbers[static_cast<std::size_t>(index)];
        }
        box.showDropDown(true);
    } else if (click.x < cell.right - systemMetric(SystemMetric::VScrollWidth)) {
        // A click on the text part opens the list; one on the arrow part
        // leaves the caret in the text.
        box.showDropDown(true);
    }
    m_opening = false;
}

void EditableList::closeEditor() {
    if (!m_editor)
        return;
    // The members are cleared before anything else happens, so a notification or a nested
    // closeEditor call during the removal finds no open editor and returns at once.
    Control* closing = std::exchange(m_editor, nullptr);
    Row* r = std::exchange(m_editorRecord, nullptr);
    bool commit = std::exchange(m_commit, false);
    // The text has to be copied before removeChild, after which the editor may no longer be used.
    std::string text = closing->text();
    removeChild(*closing);
    // r may point to a deleted row by now; it is dereferenced only after rowOf has found it in the
    // list.
    int row = rowOf(r);
    if (row < 0)
        return;
    if (commit) {
        // Index of the first shown choice equal to the editor's text, or -1 for typed text that
        // matches none. Of duplicate entries the first one counts.
        auto chosen = [&]() -> int {
            for (std::size_t i = 0; i < r->shownChoices.size(); ++i)
                if (r->shownChoices[i] == text)
                    return static_cast<int>(i);
            return -1;
        };
        switch (r->kind) {
        case RowKind::NumberRow:
            r->value = readDecimal(text);
            break;
        case RowKind::TextRow:
            r->text = text;
            break;
        case RowKind::NumberChoiceRow: {
            int i = chosen();
            // With choices "Small" and "Large" standing for 1.5 and 3, "Large" stores 3, a typed
            // "2.25" stores 2.25 and "abc" stores 0.
            r->value = i >= 0 && i < static_cast<int>(r->choiceNumbers.size())
                           ? r->choiceNumbers[static_cast<std::size_t>(i)]
                           : readDecimal(text);
            break;
        }
        case RowKind::TextChoiceRow: {
            int i = chosen();
            r->text = i >= 0 && i < static_cast<int>(r->choiceTexts.size())
                          ? r->choiceTexts[static_cast<std::size_t>(i)]
                          : text;
            break;
        }
        default:
            break;
        }
        // Brings the text into line with the stored number, so a typed "007.50" is kept as "7.5".
        if (isNumberKind(r->kind))
            r->text = formatG(r->value);
    }
    // Needed after a cancelled edit too, because the editor covered the cell.
    redrawRow(row);
    // Called last, when the editor is gone and the record complete, so the handler may read the
    // row, change the list or open another editor.
    if (commit)
        OnRowChanged(row);
}

void EditableList::onChildNotification(const Notification& n) {
    if (!m_editor || n.control != m_editor || m_opening)
        return;
    switch (n.event) {
    case Event::TextChanged:
    // Picking an entry only marks the edit for storing; the editor stays open until Enter, another
    // click or EndEdit closes it.
    case Event::SelectionEndOk:
        m_commit = true;
        break;
    case Event::SelectionEndCancel:
        // Dismissing the drop-down discards the edit, including anything typed before, and closes
        // the editor at once.
        m_commit = false;
        closeEditor();
        break;
    default:
        break;
    }
}

// An edit still open when the control goes away is ended as usual, so changed text is stored and
// reported through OnRowChanged.
void EditableList::onDestroy() {
    EndEdit();
}

} // namespace ui
