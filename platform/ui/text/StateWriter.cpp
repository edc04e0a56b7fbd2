// Listings of dialog state for the text backend.
#include "platform/ui/text/StateWriter.h"

#include "platform/ui/Button.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/CustomControl.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/Edit.h"
#include "platform/ui/ListBox.h"
#include "platform/ui/ListView.h"
#include "platform/ui/Picture.h"

namespace ui::text {

// Keeps a text on one line of the listing. A "\r\n" pair and a lone "\n" both become \n, while a
// lone "\r" stays distinct as \r, and a tab becomes \t.
std::string quote(const std::string& text) {
    std::string out = "\"";
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            // The pair counts as one line break, so the extra step skips its "\n", which would
            // otherwise be written a second time.
            out += "\\n";
            ++i;
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\t') {
            out += "\\t";
        } else {
            out += c;
        }
    }
    return out + "\"";
}

namespace {

// Each item is quoted separately, so a comma inside an item cannot be mistaken for the separator.
// An empty list gives "[]".
std::string entries(const std::vector<std::string>& items) {
    std::string out = "[";
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i)
            out += ", ";
        out += quote(items[i]);
    }
    return out + "]";
}

// Any negative index means that nothing is selected: -1 with three entries gives "no selection of
// 3". Otherwise the index is printed unchanged.
std::string selection(int selected, int count) {
    if (selected < 0)
        return "no selection of " + std::to_string(count);
    return "selected " + std::to_string(selected) + " of " + std::to_string(count);
}

// Appends the control's line, then its list rows, then its children one level deeper. A hidden
// control ends the walk for its whole branch, so a visible child of a hidden parent is not listed.
void describeTree(const Control& control, int depth, std::string& out) {
    if (!control.isVisible())
        return;
    std::string indent(static_cast<std::size_t>(depth) * 2, ' ');
    out += indent + describeControl(control) + "\n";
    if (auto* list = dynamic_cast<const ListView*>(&control)) {
        for (int r = 0; r < list->rowCount(); ++r) {
            std::string row = indent + "  " + std::to_string(r) + ":";
            // At least one cell is printed per row, so the rows of a list view without columns
            // still appear.
            int columns = std::max(1, list->columnCount());
            for (int c = 0; c < columns; ++c)
                row += (c ? " | " : " ") + quote(list->shownText(r, c));
            out += row + "\n";
        }
    }
    for (const auto& child : control.children())
        describeTree(*child, depth + 1, out);
}

} // namespace

// Builds the line in three parts: id and kind, then the content for the control's type, then the
// flags. Types outside the first chain, check boxes and edits among them, show their quoted text
// there and get their own details from the separate tests further down.
std::string describeControl(const Control& control) {
    std::string line = std::to_string(control.id()) + " " + std::string(kindName(control.kind()));
    if (auto* combo = dynamic_cast<const ComboBox*>(&control)) {
        line += " " + quote(combo->text()) + " " +
                selection(combo->currentSelection(), combo->count()) + " " +
                entries(combo->items());
        if (combo->isDroppedDown())
            line += " open";
    } else if (auto* box = dynamic_cast<const ListBox*>(&control)) {
        line +=
            " " + selection(box->currentSelection(), box->count()) + " " + entries(box->items());
    } else if (auto* list = dynamic_cast<const ListView*>(&control)) {
        line += " columns [";
        for (int c = 0; c < list->columnCount(); ++c)
            line += (c ? ", " : "") + quote(list->column(c).heading) + " " +
                    std::to_string(list->column(c).width);
        // Unlike the other lists, the row count stands apart from the selection, and the rows
        // themselves are left to describeTree. Calling this function alone therefore shows no cell
        // texts.
        line += "] " +
                (list->selectedRow() < 0 ? std::string("no selection")
                                         : "selected " + std::to_string(list->selectedRow())) +
                " rows " + std::to_string(list->rowCount());
    } else if (auto* picture = dynamic_cast<const Picture*>(&control)) {
        if (const DibView* image = picture->image())
            line += " " + std::to_string(image->pixelWidth()) + "x" +
                    std::to_string(image->pixelHeight());
        else
            line += " (no image)";
    } else if (control.kind() == ControlKind::Custom) {
        // A custom control may have no class name or text; each is left out when empty, where
        // other controls would show "".
        if (!control.definition().className.empty())
            line += " " + control.definition().className;
        if (!control.text().empty())
            line += " " + quote(control.text());
    } else {
        line += " " + quote(control.text());
    }
    if (auto* box = dynamic_cast<const CheckBox*>(&control)) {
        switch (box->checkState()) {
        case CheckState::Checked:
            line += " checked";
            break;
        case CheckState::Unchecked:
            line += " unchecked";
            break;
        case CheckState::Indeterminate:
            line += " indeterminate";
            break;
        }
    }
    if (auto* edit = dynamic_cast<const Edit*>(&control)) {
        TextRange s = edit->selection();
        // An empty range is a caret position, so 3 to 3 gives "caret 3", while 1 to 3 gives
        // "selected 1-3".
        if (s.start == s.end)
            line += " caret " + std::to_string(s.end);
        else
            line += " selected " + std::to_string(s.start) + "-" + std::to_string(s.end);
        if (edit->isReadOnly())
            line += " read-only";
    }
    if (!control.isEnabled())
        line += " disabled";
    if (control.hasFocus())
        line += " focus";
    return line;
}

// The header stands at the margin and the walk starts at depth 1, so top-level controls are
// indented by two spaces and their children by four.
std::string describeDialog(const Dialog& dialog) {
    std::string out =
        "[dialog " + std::to_string(dialog.templateId()) + " " + quote(dialog.caption()) + "]\n";
    for (Control* c : dialog.controls())
        describeTree(*c, 1, out);
    return out;
}

} // namespace ui::text
