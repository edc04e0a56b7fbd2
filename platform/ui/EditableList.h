// A two-column report list in which every row is a named value: the name in
// the first column, the value in the second drawn by the row's kind, and a
// click on the value cell edits it in place (an edit box or a drop-down laid
// over the cell) or toggles it. The operations keep the names the stock
// editor was written against (SetupColumns, AddNumber, SortByValue, ...).
#pragma once

#include "platform/ui/ListView.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace ui {

class Edit;
class ComboBox;

/// The kind of a row, with the numbers rows were always stored with.
enum class RowKind : std::int32_t {
    None = 0, ///< what GetKind answers for a row that does not exist
    ButtonRow = 1,
    NumberChoiceRow = 2,
    TextChoiceRow = 3,
    CheckRow = 4,
    TextRow = 5,
    NumberRow = 6,
};

/// Whether a choice row's drop-down also takes typed text.
enum class ChoiceTyping { ListOnly, Allowed };

/// "%g" in the C locale, whatever locale the process runs in (Qt sets the
/// user's): 2.5, 12, 1e+06, 1.23457.
std::string formatG(double value);
/// The number at the start of `text` as the C library's decimal conversion
/// reads it in the C locale ("12abc" is 12), 0 when it starts with none.
double readDecimal(std::string_view text);

class EditableList : public ListView {
public:
    /// A row's record, owned by its row and destroyed with it.
    struct Row : RowData {
        RowKind kind = RowKind::None;
        /// ButtonRow: drawn pushed; CheckRow: ticked; choice rows: typing
        /// allowed.
        bool flag = false;
        /// TextRow and TextChoiceRow: the value; ButtonRow: the caption;
        /// number rows: the value as last formatted with "%g".
        std::string text;
        double value = 0; ///< number rows
        std::vector<std::string> shownChoices;
        std::vector<std::string> choiceTexts;  ///< TextChoiceRow, by shown choice
        std::vector<double> choiceNumbers;     ///< NumberChoiceRow, by shown choice
    };

    explicit EditableList(ControlTemplate definition);
    ~EditableList() override;

    /// Makes the name and value columns: the usable width (client width less
    /// a horizontal scroll thumb) is split by `nameShare` (0..1; the name
    /// column's width is truncated), the editor font is the control's font
    /// in Arial 8.5 points, and in-place editors get `editorId`.
    virtual void SetupColumns(std::string nameHeading, std::string valueHeading, double nameShare,
                              int editorId);
    /// Closes an open editor, committing when a key was pressed in it (or
    /// its text or choice changed); one closed untouched commits nothing,
    /// so opening and leaving a cell never rounds a stored value.
    virtual void EndEdit();

    /// RowKind::None, "" and 0 for a row that does not exist.
    virtual RowKind GetKind(int row) const;
    virtual std::string GetText(int row) const;
    virtual double GetValue(int row) const;

    /// Each appends one row and returns its index; lists are copied.
    virtual int AddButton(std::string_view name, std::string_view caption);
    virtual int AddCheck(std::string_view name, bool ticked);
    virtual int AddNumber(std::string_view name, double value);
    virtual int AddText(std::string_view name, std::string_view text);
    virtual int AddTextChoice(std::string_view name, const std::vector<std::string>& shownChoices,
                              const std::vector<std::string>& choiceTexts,
                              std::string_view currentText, ChoiceTyping typing);
    virtual int AddNumberChoice(std::string_view name, const std::vector<std::string>& shownChoices,
                                const std::vector<double>& choiceNumbers, double currentValue,
                                ChoiceTyping typing);

    /// After the user changed a row's value: an editor committed, a check
    /// box toggled, a button clicked. Does nothing here.
    virtual void OnRowChanged(int row) {}

    /// Ascending by value; equal values keep their order.
    void SortByValue();

    /// The open editor (an Edit or a ComboBox child), or null.
    Control* editor() const { return m_editor; }
    int editorRow() const;
    const Font& editorFont() const { return m_editorFont; }
    int editorId() const { return m_editorId; }
    /// The value cell of a row: the rightmost value-column width of the row.
    Rect valueCell(int row) const;

    void drawItem(Painter& painter, const DrawItem& item) override;
    /// Column 1 is the value as a user reads it: "%g" for numbers, the
    /// caption of a button as "[caption]", a check box as "[x]" or "[ ]".
    std::string shownText(int row, int column) const override;
    void onMouse(const MouseEvent& mouse) override;
    /// Widens the value column to the control's width when the columns and
    /// frame no longer fill it, then reports HeaderClick.
    void onHeaderClick(int column) override;
    void onChildNotification(const Notification& n) override;
    void onDestroy() override;

protected:
    /// A new, empty record; owners that keep more per row return their own.
    virtual std::unique_ptr<Row> makeRow();

private:
    class EditEditor;
    class ChoiceEditor;
    friend class EditEditor;
    friend class ChoiceEditor;

    int addRecord(std::string_view name, std::unique_ptr<Row> record);
    Row* record(int row) const;
    int rowOf(const Row* record) const;
    void openEdit(int row);
    void openChoice(int row, Point click);
    /// Closes the open editor, committing when m_commit is set.
    void closeEditor();
    ControlTemplate editorTemplate(ControlKind kind) const;

    Font m_editorFont;
    int m_editorId = 0;
    Control* m_editor = nullptr; ///< a child of this control while open
    Row* m_editorRecord = nullptr;
    /// Set by any key the open editor was asked about and by the user's
    /// typing or choosing in it.
    bool m_commit = false;
    bool m_opening = false;
};

} // namespace ui
