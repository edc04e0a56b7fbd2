// Report-view list controls: columns with headings and widths, rows of cell
// texts, one selected row, fixed-height rows. A program's class derives from
// it to draw rows itself (OwnerDrawn style) and to handle the mouse and keys,
// placing child editors over cells.
#pragma once

#include "platform/ui/Control.h"
#include "platform/ui/Painter.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ui {

struct ListColumn {
    std::string heading;
    int width = 0;
    HAlign align = HAlign::Left;
};

class ListView : public Control {
public:
    /// A record a program attaches to a row; the row owns it and destroys it
    /// when the row is deleted.
    class RowData {
    public:
        virtual ~RowData() = default;
    };

    explicit ListView(ControlTemplate definition);
    ~ListView() override;
    bool accepts(ControlKind kind) const override;

    // Columns.
    /// Inserts a column at index (clamped to 0..count); returns its index.
    int insertColumn(int index, std::string heading, int width, HAlign align = HAlign::Left);
    int columnCount() const { return static_cast<int>(m_columns.size()); }
    const ListColumn& column(int index) const;
    int columnWidth(int index) const; ///< 0 out of range
    bool setColumnWidth(int index, int width);
    /// Sum of all column widths: the width of a row.
    int totalColumnWidth() const;

    // Rows.
    int rowCount() const { return static_cast<int>(m_rows.size()); }
    /// Inserts a row whose first cell is `text` at index (clamped to
    /// 0..count); returns its index. Rows below it move down with their
    /// selection.
    int insertRow(int index, std::string_view text);
    int addRow(std::string_view text) { return insertRow(rowCount(), text); }
    bool setCellText(int row, int column, std::string_view text);
    std::string cellText(int row, int column) const; ///< "" out of range
    bool setRowData(int row, std::unique_ptr<RowData> data);
    RowData* rowData(int row) const; ///< null out of range or when none
    template <class T>
    T* rowDataAs(int row) const {
        return dynamic_cast<T*>(rowData(row));
    }
    /// Deletes a row and its record; false out of range. The selection and
    /// focus follow their rows; a deleted selected row leaves none.
    bool deleteRow(int row);
    void deleteAllRows();
    /// Reorders the rows by `less` on their records (null when a row has
    /// none); rows that compare equal keep their order. Selection and focus
    /// follow their rows.
    void sortRows(const std::function<bool(const RowData*, const RowData*)>& less);

    // Selection and focus (single selection).
    int selectedRow() const { return m_selectedRow; }
    /// Selects as the program does (nothing reported); -1 clears.
    bool setSelectedRow(int row);
    int focusedRow() const { return m_focusedRow; }
    bool setFocusedRow(int row);

    // Geometry, in the client area.
    /// Fixed height of every row; the dialog sets it from its font (line
    /// height + 3).
    int rowHeight() const;
    void setRowHeight(int pixels);
    /// Height of the column headings; 0 with NoHeader.
    int headerHeight() const;
    int topRow() const { return m_topRow; }
    /// Scrolls so the row is wholly visible.
    void ensureVisible(int row);
    /// Rows that fit wholly below the headings (at least 1).
    int visibleRowCount() const;
    /// Whether the rows overflow the area below the headings, which shows
    /// a vertical scroll bar.
    bool hasVerticalScrollBar() const;
    /// Width of the client area less a shown vertical scroll bar: what the
    /// columns can fill without scrolling sideways.
    int clientWidth() const;
    /// The whole row: from x 0 to totalColumnWidth(), below the headings.
    Rect rowRect(int row) const;
    Rect cellRect(int row, int column) const;
    Rect headerRect(int column) const;
    /// The row under a point of the client area, -1 for none (headings,
    /// empty area below the rows, right of the last column).
    int rowAt(Point point) const;
    /// The column under a point, -1 for none.
    int columnAt(Point point) const;

    // Drawing.
    enum class DrawAction { Entire, Focus };
    struct DrawItem {
        int row = -1;
        Rect rect; ///< rowRect(row)
        DrawAction action = DrawAction::Entire;
        bool selected = false;
        bool focused = false;
    };
    /// Draws one row of an owner-drawn list. The default draws the cell
    /// texts with the selection colours and a focus rectangle.
    virtual void drawItem(Painter& painter, const DrawItem& item);
    /// Headings, then every visible row through drawItem, then the empty
    /// area below in the window colour.
    void paint(Painter& painter) override;
    /// Paints the row again now ("redraw the row").
    void redrawRow(int row);
    /// The text a user reads in a cell: the cell text, unless an
    /// owner-drawn class shows something else. The text backend lists it.
    virtual std::string shownText(int row, int column) const;

    // Input.
    /// Left button down on a heading: onHeaderClick. On a row: selects and
    /// focuses it (SelectionChanged when it changed), then ListClick. On
    /// the empty area: clears the selection, then ListClick. Double click:
    /// the same selection, then DoubleClicked. The control takes the focus.
    void onMouse(const MouseEvent& mouse) override;
    /// Reports HeaderClick.
    virtual void onHeaderClick(int column);
    /// Up, Down, Home, End move the selection (SelectionChanged); others
    /// return Default.
    KeyResult onKey(const KeyEvent& key) override;

private:
    struct Row {
        std::vector<std::string> cells;
        std::unique_ptr<RowData> data;
    };
    void selectByUser(int row);

    std::vector<ListColumn> m_columns;
    std::vector<Row> m_rows;
    int m_selectedRow = -1;
    int m_focusedRow = -1;
    int m_rowHeight = 0;
    int m_topRow = 0;
};

} // namespace ui
