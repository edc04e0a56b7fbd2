// Check boxes and radio buttons.
#include "platform/ui/CheckBox.h"

#include "platform/ui/Dialog.h"

namespace ui {

CheckBox::CheckBox(ControlTemplate definition) : Control(std::move(definition)) {}

bool CheckBox::accepts(ControlKind kind) const {
    return kind == ControlKind::CheckBox || kind == ControlKind::RadioButton;
}

void CheckBox::setCheck(CheckState state) {
    if (m_state == state)
        return;
    m_state = state;
    changed(Change::Check);
}

void CheckBox::click() {
    if (!isUsable())
        return;
    // setCheck tells the backend but sends no notification, so the radios being cleared stay
    // silent and one click gives one Clicked, from the clicked radio. Without a dialog there is no
    // group to clear.
    if (isRadio()) {
        setCheck(CheckState::Checked);
        if (dialog())
            for (CheckBox* other : dialog()->radioGroup(*this))
                other->setCheck(CheckState::Unchecked);
    } else {
        setCheck(m_state == CheckState::Checked ? CheckState::Unchecked : CheckState::Checked);
    }
    // Sent last, so that a handler reads the final state of the whole group. A click on a radio
    // that is already checked changes nothing but is still reported.
    notify(Event::Clicked);
}

KeyResult CheckBox::onKey(const KeyEvent& key) {
    if (key.key == Key::Space) {
        click();
        return KeyResult::Handled;
    }
    return KeyResult::Default;
}

void CheckBox::onMouse(const MouseEvent& mouse) {
    if (mouse.button == MouseButton::Left && mouse.action == MouseAction::Up &&
        clientRect().contains(mouse.position))
        click();
}

} // namespace ui
