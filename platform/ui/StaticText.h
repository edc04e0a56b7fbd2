// Labels, group-box frames: text a user reads but does not act on.
#pragma once

#include "platform/ui/Control.h"
#include "platform/ui/Painter.h"

namespace ui {

class StaticText : public Control {
public:
    explicit StaticText(ControlTemplate definition);
    bool accepts(ControlKind kind) const override;
    /// Left unless the template says AlignCenter or AlignRight.
    HAlign alignment() const;
};

class GroupBox : public Control {
public:
    explicit GroupBox(ControlTemplate definition);
    bool accepts(ControlKind kind) const override;
};

} // namespace ui
