// Push buttons, among them the default button that Enter presses.
#pragma once

#include "platform/ui/Control.h"

namespace ui {

class Button : public Control {
public:
    explicit Button(ControlTemplate definition);
    bool accepts(ControlKind kind) const override;

    bool isDefault() const { return kind() == ControlKind::DefPushButton; }
    /// Presses the button as a user would: reports Clicked when the button
    /// is usable, else does nothing.
    void click();

    KeyResult onKey(const KeyEvent& key) override;  ///< Space and Enter click
    void onMouse(const MouseEvent& mouse) override; ///< left release clicks
};

} // namespace ui
