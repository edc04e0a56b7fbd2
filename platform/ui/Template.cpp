// Names of control kinds and lookups in dialog templates.
#include "platform/ui/Template.h"

namespace ui {

// Gives each control kind its two names, the template keyword and the listing name, and finds a
// control of a dialog by its id. Both switches go without a default label, which lets a compiler
// warn about a kind added to the enum but not here; a value outside the enum ends at "?".
std::string_view kindKeyword(ControlKind kind) {
    switch (kind) {
    case ControlKind::PushButton:
        return "PUSHBUTTON";
    case ControlKind::DefPushButton:
        return "DEFPUSHBUTTON";
    case ControlKind::CheckBox:
        return "CHECKBOX";
    case ControlKind::RadioButton:
        return "RADIOBUTTON";
    case ControlKind::GroupBox:
        return "GROUPBOX";
    // CTEXT and RTEXT lines also become StaticText, so a parser message about a style on a CTEXT
    // line names LTEXT.
    case ControlKind::StaticText:
        return "LTEXT";
    case ControlKind::Edit:
        return "EDITTEXT";
    case ControlKind::ComboDropDown:
        return "COMBOBOX";
    case ControlKind::ComboDropDownList:
        return "DROPDOWNLIST";
    case ControlKind::ListBox:
        return "LISTBOX";
    case ControlKind::ListView:
        return "LISTVIEW";
    case ControlKind::Picture:
        return "PICTURE";
    case ControlKind::Custom:
        return "CUSTOM";
    }
    return "?";
}

std::string_view kindName(ControlKind kind) {
    switch (kind) {
    case ControlKind::PushButton:
        return "button";
    case ControlKind::DefPushButton:
        return "default button";
    case ControlKind::CheckBox:
        return "check box";
    case ControlKind::RadioButton:
        return "radio button";
    case ControlKind::GroupBox:
        return "group box";
    case ControlKind::StaticText:
        return "label";
    case ControlKind::Edit:
        return "edit";
    case ControlKind::ComboDropDown:
        return "drop-down";
    case ControlKind::ComboDropDownList:
        return "drop-down list";
    case ControlKind::ListBox:
        return "list box";
    case ControlKind::ListView:
        return "list view";
    case ControlKind::Picture:
        return "picture";
    case ControlKind::Custom:
        return "custom";
    }
    return "?";
}

const ControlTemplate* DialogTemplate::find(int controlId) const {
    // Linear search in template order, so the first of several equal ids wins. The result points
    // into the vector: adding controls later may leave it dangling.
    for (const ControlTemplate& c : controls)
        if (c.id == controlId)
            return &c;
    return nullptr;
}

} // namespace ui
