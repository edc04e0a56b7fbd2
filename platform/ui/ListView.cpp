// Report-view list controls.
#include "platform/ui/ListView.h"

#include "platform/ui/Backend.h"

#include <algorithm>
#include <numeric>

namespace ui {

// Holds columns and rows, works out where each cell lies, and paints and selects from that same
// geometry. Each row owns its cell texts and an optional data record, so inserting, deleting and
// sorting move them together while the selected and focused indices are adjusted to follow. Mouse
// and key input both end in selectByUser(), which notifies the dialog; the program's setters only
// report through changed(). Painting passes each visible row to the virtual drawItem(), which
// takes its text from the virtual shownText(), so a derived list can replace either step.
ListView::ListView(ControlTemplate definition) : Control(std::move(definition)) {}

ListView::~ListView() = default;

bool ListView::accepts(ControlKind kind) const {
    return kind == ControlKind::ListView;
}

int ListView::insertColumn(int index, std::string heading, int width, HAlign align) {
    index = std::clamp(index, 0, columnCount());
    m_columns.insert(m_columns.begin() + index,
                     ListColumn{std::move(heading), std::max(0, width), align});
    // The first column holds the row's own text, so a column inserted in
    // front of it takes over nothing; later cells shift right.
    if (index > 0)
        for (Row& row : m_rows)
            if (static_cast<int>(row.cells.size()) > index)
                row.cells.insert(row.cells.begin() + index, std::string());
    changed(Change::Columns);
    invalidate();
    return index;
}

const ListColumn& ListView::column(int index) const {
    // A shared empty column stands in for a bad index, so the returned reference stays valid and
    // columnWidth() needs no range check of its own.
    static const ListColumn none;
    if (index < 0 || index >= columnCount())
        return none;
    return m_columns[static_cast<std::size_t>(index)];
}

int ListView::columnWidth(int index) const {
    return column(index).width;
}

bool ListView::setColumnWidth(int index, int width) {
    if (index < 0 || index >= columnCount())
        return false;
    m_columns[static_cast<std::size_t>(index)].width = std::max(0, width);
    changed(Change::Columns);
    invalidate();
    return true;
}

int ListView::totalColumnWidth() const {
    int total = 0;
    for (const ListColumn& c : m_columns)
        total += c.width;
    return total;
}

int ListView::insertRow(int index, std::string_view text) {
    index = std::clamp(index, 0, rowCount());
    Row row;
    row.cells.emplace_back(text);
    m_rows.insert(m_rows.begin() + index, std::move(row));
    // The selected and focused rows move down with their contents when a row is inserted at or
    // above them; -1 is below every index and stays.
    if (m_selectedRow >= index)
        ++m_selectedRow;
    if (m_focusedRow >= index)
        ++m_focusedRow;
    changed(Change::Rows);
    invalidate();
    return index;
}

bool ListView::setCellText(int row, int column, std::string_view text) {
    // Column 0 is accepted even before any column exists, because a row has its own text from the
    // moment it is inserted.
    if (row < 0 || row >= rowCount() || column < 0 || column >= std::max(1, columnCount()))
        return false;
    auto& cells = m_rows[static_cast<std::size_t>(row)].cells;
    // Rows store only as many cells as were written. Setting column 3 of a one-cell row grows it
    // to four, with empty texts between; cellText() reads cells beyond the end as empty.
    if (static_cast<int>(cells.size()) <= column)
        cells.resize(static_cast<std::size_t>(column) + 1);
    cells[static_cast<std::size_t>(column)].assign(text);
    changed(Change::Rows);
    invalidate();
    return true;
}

std::string ListView::cellText(int row, int column) const {
    if (row < 0 || row >= rowCount() || column < 0)
        return {};
    const auto& cells = m_rows[static_cast<std::size_t>(row)].cells;
    return column < static_cast<int>(cells.size()) ? cells[static_cast<std::size_t>(column)]
                                                   : std::string();
}

bool ListView::setRowData(int row, std::unique_ptr<RowData> data) {
    if (row < 0 || row >= rowCount())
        return false;
    m_rows[static_cast<std::size_t>(row)].data = std::move(data);
    return true;
}

ListView::RowData* ListView::rowData(int row) const {
    if (row < 0 || row >= rowCount())
        return nullptr;
    return m_rows[static_cast<std::size_t>(row)].data.get();
}

bool ListView::deleteRow(int row) {
    if (row < 0 || row >= rowCount())
        return false;
    // Take the row out before its record dies, so that a record's destructor
    // never sees a half-deleted list.
    Row gone = std::move(m_rows[static_cast<std::size_t>(row)]);
    m_rows.erase(m_rows.begin() + row);
    // Deleting row 2 turns an index of 4 into 3 and an index of 2 into -1; smaller ones stay. It
    // must run after the row is erased but with the row's old number.
    auto follow = [row](int& index) {
        if (index == row)
            index = -1;
        else if (index > row)
            --index;
    };
    follow(m_selectedRow);
    follow(m_focusedRow);
    // Keeps the last page filled: with 10 rows left and 4 visible, the top row is at most 6. With
    // fewer rows than fit it is 0.
    m_topRow = std::clamp(m_topRow, 0, std::max(0, rowCount() - visibleRowCount()));
    changed(Change::Rows);
    changed(Change::Selection);
    invalidate();
    return true;
}

void ListView::deleteAllRows() {
    // Holding the rows here delays the destruction of their records until the function returns,
    // when the list is already empty and the changes have been reported.
    std::vector<Row> gone = std::move(m_rows);
    m_rows.clear();
    m_selectedRow = -1;
    m_focusedRow = -1;
    m_topRow = 0;
    changed(Change::Rows);
    changed(Change::Selection);
    invalidate();
}

// Sorts row numbers first and moves the rows afterwards, so the comparison sees every record in
// its place. `less` must be a strict ordering and must cope with null, which it receives for a row
// without a record. Rows that compare equal keep their order.
void ListView::sortRows(const std::function<bool(const RowData*, const RowData*)>& less) {
    std::vector<int> order(m_rows.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        return less(m_rows[static_cast<std::size_t>(a)].data.get(),
                    m_rows[static_cast<std::size_t>(b)].data.get());
    });
    std::vector<Row> sorted;
    sorted.reserve(m_rows.size());
    int selected = -1;
    int focused = -1;
    for (std::size_t i = 0; i < order.size(); ++i) {
        int from = order[i];
        // order[i] is the old number of the row that lands at i. With order 2, 0, 1 and row 0
        // selected, the selection becomes 1, so it stays on the same row.
        if (from == m_selectedRow)
            selected = static_cast<int>(i);
        if (from == m_focusedRow)
            focused = static_cast<int>(i);
        sorted.push_back(std::move(m_rows[static_cast<std::size_t>(from)]));
    }
    m_rows = std::move(sorted);
    m_selectedRow = selected;
    m_focusedRow = focused;
    changed(Change::Rows);
    changed(Change::Selection);
    invalidate();
}

bool ListView::setSelectedRow(int row) {
    if (row < -1 || row >= rowCount())
        return false;
    m_selectedRow = row;
    changed(Change::Selection);
    invalidate();
    return true;
}

bool ListView::setFocusedRow(int row) {
    if (row < -1 || row >= rowCount())
        return false;
    m_focusedRow = row;
    changed(Change::Selection);
    invalidate();
    return true;
}

void ListView::setRowHeight(int pixels) {
    m_rowHeight = std::max(1, pixels);
    changed(Change::Geometry);
    invalidate();
}

int ListView::rowHeight() const {
    // Until setRowHeight() stores a height, which is at least 1, the row height follows the
    // control's font.
    return m_rowHeight > 0 ? m_rowHeight : fontMetrics(font()).height + 3;
}

int ListView::headerHeight() const {
    if (has(ControlStyle::NoHeader))
        return 0;
    return fontMetrics(font()).height + 6;
}

void ListView::ensureVisible(int row) {
    if (row < 0 || row >= rowCount())
        return;
    // Scrolls no further than needed: with 5 visible rows and top 2, row 9 makes the top 5, so it
    // appears as the last whole row.
    int visible = visibleRowCount();
    int top = m_topRow;
    if (row < top)
        top = row;
    else if (row >= top + visible)
        top = row - visible + 1;
    if (top != m_topRow) {
        m_topRow = top;
        changed(Change::Rows);
        invalidate();
    }
}

int ListView::visibleRowCount() const {
    int area = clientRect().height() - headerHeight();
    // Whole rows only: an area of 100 with rows of 18 gives 5. The minimum of 1 keeps scrolling
    // meaningful when the control is lower than its header plus one row.
    return std::max(1, area / rowHeight());
}

bool ListView::hasVerticalScrollBar() const {
    int area = clientRect().height() - headerHeight();
    // Rows that fill the area exactly need no bar: 5 rows of 20 in 100 pixels have none, a sixth
    // brings it.
    return rowCount() * rowHeight() > area;
}

int ListView::clientWidth() const {
    int width = clientRect().width();
    // The usable width therefore shrinks when added rows make the scroll bar necessary, and
    // columns sized earlier are not adjusted here.
    if (hasVerticalScrollBar())
        width -= systemMetric(SystemMetric::VScrollWidth);
    return std::max(0, width);
}

Rect ListView::rowRect(int row) const {
    // No clipping and no range check: with a header of 20, rows of 16 and top row 3, row 5 spans
    // 52 to 68, while a row scrolled off the top gets a place above the header's lower edge.
    int top = headerHeight() + (row - m_topRow) * rowHeight();
    return {0, top, totalColumnWidth(), top + rowHeight()};
}

Rect ListView::cellRect(int row, int column) const {
    Rect r = rowRect(row);
    int x = 0;
    // Stops at the last column, so a column number past the end gives an empty rectangle at the
    // right edge of the row.
    for (int c = 0; c < column && c < columnCount(); ++c)
        x += m_columns[static_cast<std::size_t>(c)].width;
    return {x, r.top, x + columnWidth(column), r.bottom};
}

Rect ListView::headerRect(int column) const {
    int x = 0;
    for (int c = 0; c < column && c < columnCount(); ++c)
        x += m_columns[static_cast<std::size_t>(c)].width;
    return {x, 0, x + columnWidth(column), headerHeight()};
}

int ListView::rowAt(Point p) const {
    Rect client = clientRect();
    // The header test must precede the division below: a point 5 pixels above the first row would
    // give -5 / 16, which truncates to 0 and would hit the top row.
    if (!client.contains(p) || p.y < headerHeight() || p.x >= totalColumnWidth())
        return -1;
    int row = m_topRow + (p.y - headerHeight()) / rowHeight();
    return row < rowCount() ? row : -1;
}

int ListView::columnAt(Point p) const {
    if (p.x < 0)
        return -1;
    int x = 0;
    for (int c = 0; c < columnCount(); ++c) {
        int w = m_columns[static_cast<std::size_t>(c)].width;
        // Earlier columns have been ruled out, so the point is at or right of x here, and a column
        // of zero width can never be hit.
        if (p.x < x + w)
            return c;
        x += w;
    }
    return -1;
}

void ListView::drawItem(Painter& painter, const DrawItem& item) {
    Color background = systemColor(item.selected ? SystemColor::Highlight : SystemColor::Window);
    Color foreground =
        systemColor(item.selected ? SystemColor::HighlightText : SystemColor::WindowText);
    painter.fillRect(item.rect, background);
    for (int c = 0; c < columnCount(); ++c) {
        // Leaves 2 pixels free on each side, so a column of 4 pixels or less has no room and its
        // text is skipped.
        Rect cell = cellRect(item.row, c).inflated(-2, 0);
        if (cell.isEmpty())
            continue;
        TextFormat format{column(c).align, VAlign::Centre, TextWrap::SingleLine,
                          Ampersand::Literal};
        // Asks the virtual shownText() rather than the stored cell, so a derived list can show
        // text that it never stored.
        painter.drawText(shownText(item.row, c), cell, format, foreground, font());
    }
    if (item.focused)
        painter.drawFocusRect(item.rect);
}

void ListView::paint(Painter& painter) {
    Rect client = clientRect();
    int header = headerHeight();
    if (header > 0) {
        for (int c = 0; c < columnCount(); ++c) {
            Rect r = headerRect(c);
            if (r.isEmpty())
                continue;
            painter.fillRect(r, systemColor(SystemColor::ButtonFace));
            painter.drawEdge(r, EdgeStyle::Raised);
            TextFormat format{column(c).align, VAlign::Centre, TextWrap::SingleLine,
                              Ampersand::Literal};
            painter.drawText(column(c).heading, r.inflated(-4, 0), format,
                             systemColor(SystemColor::ButtonText), font());
        }
        // Fills the header strip to the right of the last column, which no heading covers.
        int right = totalColumnWidth();
        if (right < client.right)
            painter.fillRect({right, 0, client.right, header},
                             systemColor(SystemColor::ButtonFace));
    }
    // Tracks the lower edge of what has been painted. It starts at the header, so a list without
    // rows still gets its whole area filled at the end.
    int bottom = header;
    for (int row = m_topRow; row < rowCount(); ++row) {
        // The loop ends at the first row that starts below the client area, so a row cut off at
        // the bottom is still drawn.
        Rect r = rowRect(row);
        if (r.top >= client.bottom)
            break;
        DrawItem item;
        item.row = row;
        item.rect = r;
        item.selected = row == m_selectedRow;
        item.focused = row == m_focusedRow && hasFocus();
        drawItem(painter, item);
        // drawItem() is given only the width of the columns; the rest of the line is filled here,
        // in the window colour even for a selected row.
        if (r.right < client.right)
            painter.fillRect({r.right, r.top, client.right, r.bottom},
                             systemColor(SystemColor::Window));
        bottom = r.bottom;
    }
    if (bottom < client.bottom)
        painter.fillRect({0, bottom, client.right, client.bottom},
                         systemColor(SystemColor::Window));
}

void ListView::redrawRow(int row) {
    if (row < 0 || row >= rowCount())
        return;
    // Invalidates the whole control, not just the row; the row number only decides whether
    // anything happens.
    invalidate();
    update();
}

std::string ListView::shownText(int row, int column) const {
    return cellText(row, column);
}

void ListView::selectByUser(int row) {
    // A row of -1, from a click on empty space, clears the selection but leaves the focused row,
    // which onKey() can then start from.
    if (row >= 0) {
        m_focusedRow = row;
        ensureVisible(row);
    }
    // Choosing the selected row again sends no SelectionChanged, though the row has been scrolled
    // into view above.
    if (row == m_selectedRow) {
        changed(Change::Selection);
        return;
    }
    m_selectedRow = row;
    changed(Change::Selection);
    invalidate();
    // Sent last, so a handler that queries the list finds the new selection and scroll position in
    // place.
    notify(Event::SelectionChanged, row);
}

void ListView::onMouse(const MouseEvent& mouse) {
    if (mouse.button != MouseButton::Left || mouse.action == MouseAction::Up)
        return;
    if (!hasFocus())
        setFocus();
    if (mouse.position.y < headerHeight()) {
        int c = columnAt(mouse.position);
        // A double click on a heading does not count as a second header click.
        if (c >= 0 && mouse.action == MouseAction::Down)
            onHeaderClick(c);
        return;
    }
    int row = rowAt(mouse.position);
    int col = row >= 0 ? columnAt(mouse.position) : -1;
    // Selecting before notifying lets a ListClick or DoubleClicked handler rely on the new
    // selection. Clicks on empty space are reported too, with row and column -1.
    selectByUser(row);
    notify(mouse.action == MouseAction::Down ? Event::ListClick : Event::DoubleClicked, row, col,
           mouse.position);
}

void ListView::onHeaderClick(int column) {
    notify(Event::HeaderClick, -1, column);
}

KeyResult ListView::onKey(const KeyEvent& key) {
    if (rowCount() == 0)
        return key.key == Key::Up || key.key == Key::Down ? KeyResult::Handled : KeyResult::Default;
    // Without a selection, movement starts from the focused row. If there is none either, from is
    // -1, and both Up and Down arrive at row 0.
    int from = m_selectedRow >= 0 ? m_selectedRow : m_focusedRow;
    int next = from;
    switch (key.key) {
    case Key::Up:
        next = from < 0 ? 0 : from - 1;
        break;
    case Key::Down:
        next = from + 1;
        break;
    case Key::Home:
        next = 0;
        break;
    case Key::End:
        next = rowCount() - 1;
        break;
    default:
        return KeyResult::Default;
    }
    // At either end the clamp gives the current row again; the call still scrolls it back into
    // view but sends no notification.
    selectByUser(std::clamp(next, 0, rowCount() - 1));
    return KeyResult::Handled;
}

} // namespace ui
