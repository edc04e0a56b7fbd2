// The note field of both note dialogs: an edit in which Tab and Shift+Tab
// jump between the fill-in markers "XXX" that the note templates leave for
// drawing values that are missing.
#pragma once

#include "host/dialogs.h"

#include <string_view>

namespace brqldr {

/// What the drafter still has to fill in; found by exact comparison, so
/// "xxx" is no marker.
inline constexpr std::string_view kFillInMarker = "XXX";

class NoteEdit : public ui::Edit {
public:
    explicit NoteEdit(ui::ControlTemplate definition);

    /// Selects the first marker of the text and scrolls it into view; false
    /// when the text has none.
    bool selectFirstMarker();

    /// Tab selects the next marker after the selection's start (from the
    /// start of the text when the caret is there or all is selected),
    /// Shift+Tab the previous one; without one the key moves the focus as
    /// usual. Other keys edit as in any edit.
    ui::KeyResult onKey(const ui::KeyEvent& key) override;

private:
    void selectMarkerAt(std::size_t position);
};

} // namespace brqldr
