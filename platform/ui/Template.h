// Dialog templates: what a dialog resource file describes. The text format
// that holds them is documented in resources/dialogs/README.md and read by
// TemplateParser.h.
#pragma once

#include "platform/ui/Flags.h"
#include "platform/ui/Font.h"
#include "platform/ui/Geometry.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ui {

/// The id of labels and frames that no code looks up; it may repeat.
inline constexpr int kStaticId = -1;

enum class ControlKind {
    PushButton,
    DefPushButton, ///< the button that Enter presses
    CheckBox,
    RadioButton,
    GroupBox,
    StaticText,
    Edit,
    ComboDropDown,     ///< drop-down with a text field the user can type into
    ComboDropDownList, ///< drop-down that only allows a choice from its list
    ListBox,
    ListView, ///< report view: columns with headings, rows of cells
    Picture,
    Custom, ///< a control class of the program paints and handles it
};

/// Keyword of the kind in template files ("DEFPUSHBUTTON").
std::string_view kindKeyword(ControlKind kind);
/// Name of the kind in the text backend's listings ("default button").
std::string_view kindName(ControlKind kind);

enum class ControlStyle : std::uint32_t {
    Disabled = 1u << 0,
    Hidden = 1u << 1,
    Sorted = 1u << 2,               ///< list and combo items kept in case-blind order
    Notify = 1u << 3,               ///< list box reports selection and double clicks
    MultiLine = 1u << 4,            ///< edit
    AutoVScroll = 1u << 5,          ///< edit
    AutoHScroll = 1u << 6,          ///< edit, combo
    WantReturn = 1u << 7,           ///< multi-line edit: Enter makes a new line
    SingleSelection = 1u << 8,      ///< list view
    FullRowSelect = 1u << 9,        ///< list view
    ShowSelectionAlways = 1u << 10, ///< list view
    OwnerDrawn = 1u << 11,          ///< the control class paints the control
    TabStop = 1u << 12,             ///< forces a tab stop on kinds that have none
    NoTabStop = 1u << 13,           ///< removes the tab stop of kinds that have one
    Group = 1u << 14,               ///< starts a new group of radio buttons
    ReadOnly = 1u << 15,            ///< edit
    Border = 1u << 16,
    VScroll = 1u << 17,
    HScroll = 1u << 18,
    AlignCenter = 1u << 19,  ///< static text, edit
    AlignRight = 1u << 20,   ///< static text, edit
    Password = 1u << 21,     ///< edit
    NoHeader = 1u << 22,     ///< list view without column headings
    NoSortHeader = 1u << 23, ///< list view headings that are not buttons
};
using ControlStyles = Flags<ControlStyle>;

enum class DialogStyle : std::uint32_t {
    ModalFrame = 1u << 0,
    Caption = 1u << 1,
    SysMenu = 1u << 2,
    Popup = 1u << 3,
    Centre = 1u << 4, ///< centred over the owner (dialogs are by default)
    MinimizeBox = 1u << 5,
    ToolWindow = 1u << 6,  ///< not shown in the task bar
    ClientEdge = 1u << 7,  ///< sunken client edge
    DialogFrame = 1u << 8, ///< thick frame without caption
};
using DialogStyles = Flags<DialogStyle>;

struct ControlTemplate {
    ControlKind kind = ControlKind::StaticText;
    int id = kStaticId;
    std::string text; ///< caption, label or initial text ("" for none)
    DialogRect place; ///< in dialog units, relative to the dialog's client area
    ControlStyles styles;
    int limit = 0;         ///< edit text limit in bytes; 0 = none
    std::string className; ///< for Custom: the program's name of the class
    int line = 0;          ///< line of the template file; 0 for controls made in code

    bool has(ControlStyle s) const { return styles.has(s); }
};

struct DialogTemplate {
    std::string module; ///< the resource module ("samples", "vistag13", ...)
    int id = 0;
    std::string caption;
    int width = 0;  ///< client width in dialog units
    int height = 0; ///< client height in dialog units
    Font font;
    DialogStyles styles;
    std::vector<ControlTemplate> controls; ///< in template order, which is the tab order
    std::string file; ///< the template file it came from ("" when built in code)
    int line = 0;

    /// The control with this id, or null. For kStaticId the first such control.
    const ControlTemplate* find(int controlId) const;
};

} // namespace ui
