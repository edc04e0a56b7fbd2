// The base of a program's own controls.
#include "platform/ui/CustomControl.h"

#include "platform/ui/Backend.h"
#include "platform/ui/Painter.h"

namespace ui {

CustomControl::CustomControl(ControlTemplate definition) : Control(std::move(definition)) {}

bool CustomControl::accepts(ControlKind kind) const {
    return kind == ControlKind::Custom;
}

void CustomControl::paint(Painter& painter) {
    painter.fillRect(clientRect(), systemColor(SystemColor::Window));
}

} // namespace ui
