// Check boxes and radio buttons. Both change their state themselves when
// clicked; a radio clears the other radios of its group.
#pragma once

#include "platform/ui/Control.h"

namespace ui {

enum class CheckState { Unchecked, Checked, Indeterminate };

class CheckBox : public Control {
public:
    explicit CheckBox(ControlTemplate definition);
    bool accepts(ControlKind kind) const override;

    bool isRadio() const { return kind() == ControlKind::RadioButton; }
    CheckState checkState() const { return m_state; }
    bool isChecked() const { return m_state == CheckState::Checked; }
    /// Sets the state as the program does; nothing is reported.
    void setCheck(CheckState state);
    void setChecked(bool checked) {
        setCheck(checked ? CheckState::Checked : CheckState::Unchecked);
    }

    /// Clicks as a user would, when usable: a check box toggles (an
    /// indeterminate one becomes checked), a radio becomes checked and the
    /// other radios of its group unchecked. Then reports Clicked.
    void click();

    KeyResult onKey(const KeyEvent& key) override;  ///< Space clicks
    void onMouse(const MouseEvent& mouse) override; ///< left release clicks

private:
    CheckState m_state = CheckState::Unchecked;
};

} // namespace ui
