// Qt key presses as the dialog layer's keys.
#pragma once

#include "platform/ui/Input.h"

#include <QKeyEvent>

#include <optional>

namespace ui::qt {

/// The key, or nothing for keys the dialog layer has no name for (function
/// keys but F1 and F4, and Control combinations of letters, which stay
/// with the widget: copy, paste, select all). F4 is Alt+Down, which opens
/// and closes a drop-down.
std::optional<KeyEvent> toKeyEvent(const QKeyEvent& event);

Modifiers toModifiers(Qt::KeyboardModifiers modifiers);

} // namespace ui::qt
