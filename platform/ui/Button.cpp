// Push buttons.
#include "platform/ui/Button.h"

namespace ui {

Button::Button(ControlTemplate definition) : Control(std::move(definition)) {}

bool Button::accepts(ControlKind kind) const {
    return kind == ControlKind::PushButton || kind == ControlKind::DefPushButton;
}

// Space and mouse releases here, and Enter and Escape in Dialog::deliverKey, all end in this
// method, so its one test covers them: a button that is disabled, hidden or on a hidden parent
// reports nothing.
void Button::click() {
    if (isUsable())
        notify(Event::Clicked);
}

KeyResult Button::onKey(const KeyEvent& key) {
    if (key.key == Key::Space) {
        click();
        return KeyResult::Handled;
    }
    return KeyResult::Default;
}

void Button::onMouse(const MouseEvent& mouse) {
    if (mouse.button == MouseButton::Left && mouse.action == MouseAction::Up &&
        clientRect().contains(mouse.position))
        click();
}

} // namespace ui
