// Qt key codes to the dialog layer's keys.
#include "platform/ui/qt/KeyMapping.h"

namespace ui::qt {

// Translates a Qt key event into the dialog layer's KeyEvent, or into nothing when it has no
// counterpart there. toKeyEvent copies the modifiers first; named keys then leave through the
// switch, and what remains counts as typed text if it is printable. Shift, Control and Alt are
// carried over, other Qt modifiers are dropped.
Modifiers toModifiers(Qt::KeyboardModifiers modifiers) {
    Modifiers m;
    m.set(Modifier::Shift, modifiers.testFlag(Qt::ShiftModifier));
    m.set(Modifier::Control, modifiers.testFlag(Qt::ControlModifier));
    m.set(Modifier::Alt, modifiers.testFlag(Qt::AltModifier));
    return m;
}

std::optional<KeyEvent> toKeyEvent(const QKeyEvent& event) {
    KeyEvent key;
    key.modifiers = toModifiers(event.modifiers());
    // Captures `key` by reference, so modifiers a case sets before the call are part of the
    // result.
    auto named = [&](Key k) {
        key.key = k;
        return std::optional<KeyEvent>(key);
    };
    switch (event.key()) {
    case Qt::Key_Tab:
        return named(Key::Tab);
    case Qt::Key_Backtab:
        // Qt reports Shift+Tab as a key of its own; setting Shift here makes it a plain Tab with
        // Shift.
        key.modifiers.set(Modifier::Shift);
        return named(Key::Tab);
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return named(Key::Enter);
    case Qt::Key_Escape:
        return named(Key::Escape);
    case Qt::Key_F1:
        return named(Key::F1);
    case Qt::Key_F4:
        // F4 is passed on as Alt+Down, the usual shortcut for a drop-down list.
        key.modifiers.set(Modifier::Alt);
        return named(Key::Down);
    case Qt::Key_Up:
        return named(Key::Up);
    case Qt::Key_Down:
        return named(Key::Down);
    case Qt::Key_Left:
        return named(Key::Left);
    case Qt::Key_Right:
        return named(Key::Right);
    case Qt::Key_Home:
        return named(Key::Home);
    case Qt::Key_End:
        return named(Key::End);
    case Qt::Key_PageUp:
        return named(Key::PageUp);
    case Qt::Key_PageDown:
        return named(Key::PageDown);
    case Qt::Key_Delete:
        return named(Key::Delete);
    case Qt::Key_Backspace:
        return named(Key::Backspace);
    case Qt::Key_Space:
        if (key.modifiers.has(Modifier::Control))
            return std::nullopt;
        return named(Key::Space);
    default:
        break;
    }
    // Tested only after the switch, so Control+Left still gets through while Control+C gives
    // nothing.
    if (key.modifiers.has(Modifier::Control) || key.modifiers.has(Modifier::Alt))
        return std::nullopt;
    QString text = event.text();
    if (text.isEmpty() || !text.at(0).isPrint())
        return std::nullopt;
    key.key = Key::Character;
    // The text is UTF-8, so one character may take several bytes.
    key.text = text.toStdString();
    return key;
}

} // namespace ui::qt
