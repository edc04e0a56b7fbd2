// Keyboard and mouse input as controls receive it, whichever backend produced
// it.
#pragma once

#include "platform/ui/Flags.h"
#include "platform/ui/Geometry.h"

#include <cstdint>
#include <string>

namespace ui {

enum class Key {
    Tab,
    Enter,
    Escape,
    F1,
    Up,
    Down,
    Left,
    Right,
    Home,
    End,
    PageUp,
    PageDown,
    Delete,
    Backspace,
    Space,
    Character, ///< printable text in KeyEvent::text
};

enum class Modifier : std::uint8_t { Shift = 1, Control = 2, Alt = 4 };
using Modifiers = Flags<Modifier>;

struct KeyEvent {
    Key key = Key::Character;
    Modifiers modifiers;
    std::string text; ///< for Key::Character: the UTF-8 text typed
    bool shift() const { return modifiers.has(Modifier::Shift); }
};

/// What a control did with a key.
enum class KeyResult {
    Handled, ///< consumed; the dialog does nothing more
    Default, ///< not consumed; the dialog's keyboard interface handles it
};

enum class MouseAction { Down, Up, DoubleClick };
enum class MouseButton { Left, Right };

struct MouseEvent {
    MouseAction action = MouseAction::Down;
    MouseButton button = MouseButton::Left;
    Point position; ///< in the control's client area
    Modifiers modifiers;
};

} // namespace ui
