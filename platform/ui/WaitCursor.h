// The wait cursor, shown while at least one WaitCursor object lives.
#pragma once

namespace ui {

class [[nodiscard]] WaitCursor {
public:
    WaitCursor();
    ~WaitCursor();
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

    /// Whether any WaitCursor lives now.
    static bool isShown();
};

} // namespace ui
