// The base of a program's own control class for a Custom template control:
// it paints itself and handles the mouse and keys through Control's hooks.
#pragma once

#include "platform/ui/Control.h"

namespace ui {

class CustomControl : public Control {
public:
    explicit CustomControl(ControlTemplate definition);
    bool accepts(ControlKind kind) const override;
    bool isOwnerDrawn() const override { return true; }
    /// Fills the client area with the window colour.
    void paint(Painter& painter) override;
};

} // namespace ui
