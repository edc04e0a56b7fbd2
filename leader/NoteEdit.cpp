// Marker-to-marker Tab in the note field.
#include "leader/NoteEdit.h"

#include <algorithm>
#include <string>

namespace brqldr {

// Moves the selection between fill-in markers in a note edit. Each search works on the current
// text and selection, with no remembered position, so edits between key presses cannot leave it
// stale.
NoteEdit::NoteEdit(ui::ControlTemplate definition) : ui::Edit(std::move(definition)) {}

void NoteEdit::selectMarkerAt(std::size_t position) {
    const int start = static_cast<int>(position);
    setSelection(start, start + static_cast<int>(kFillInMarker.size()));
    scrollCaret();
}

bool NoteEdit::selectFirstMarker() {
    const std::size_t found = text().find(kFillInMarker);
    if (found == std::string::npos)
        return false;
    selectMarkerAt(found);
    return true;
}

ui::KeyResult NoteEdit::onKey(const ui::KeyEvent& key) {
    if (key.key != ui::Key::Tab)
        return ui::Edit::onKey(key);
    const std::string& note = text();
    const int length = static_cast<int>(note.size());
    const ui::TextRange range = selection();
    std::size_t found = std::string::npos;
    if (!key.shift()) {
        const bool fromTop = range.start == 0 && (range.end == 0 || range.end == length);
        // Starting one past the selection skips the marker already selected: in "XXX by XXX" with
        // 0 to 3 selected, the search begins at 1 and finds 7.
        const std::size_t from = fromTop ? 0 : static_cast<std::size_t>(range.start) + 1;
        if (from <= note.size())
            found = note.find(kFillInMarker, from);
    } else if (range.start > 0 && length > 0) {
        // rfind accepts a match that begins at this index, so it must lie before the selection: in
        // the same text, a start of 7 gives 6 and finds 0.
        const int last = std::min(range.start - 1, length - 1);
        found = note.rfind(kFillInMarker, static_cast<std::size_t>(last));
    }
    if (found == std::string::npos)
        return ui::Edit::onKey(key);
    selectMarkerAt(found);
    return ui::KeyResult::Handled;
}

} // namespace brqldr
