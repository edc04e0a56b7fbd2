// Labels and group frames.
#include "platform/ui/StaticText.h"

namespace ui {

// Tells which template kind each of the two text controls takes, and derives a label's alignment
// from its style flags.
StaticText::StaticText(ControlTemplate definition) : Control(std::move(definition)) {}

bool StaticText::accepts(ControlKind kind) const {
    return kind == ControlKind::StaticText;
}

HAlign StaticText::alignment() const {
    // Tested first, so a label with both alignment styles, such as CTEXT with RIGHT added, is
    // centred.
    if (has(ControlStyle::AlignCenter))
        return HAlign::Centre;
    if (has(ControlStyle::AlignRight))
        return HAlign::Right;
    return HAlign::Left;
}

GroupBox::GroupBox(ControlTemplate definition) : Control(std::move(definition)) {}

bool GroupBox::accepts(ControlKind kind) const {
    return kind == ControlKind::GroupBox;
}

} // namespace ui
