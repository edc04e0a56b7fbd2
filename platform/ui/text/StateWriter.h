// The listing of a dialog's visible state that the text backend prints when
// a dialog opens and on "DLG SHOW":
//
//   [dialog 140 "Autoload Sheetmark?"]
//     -1 label "Sheetmark is not loading ..."
//     1 default button "Yes" focus
//     1027 check box "Do not ask again in the future." unchecked
//     1005 drop-down list "Plot Time" selected 4 of 5 ["Drawing Name", ...]
//     1001 edit "abc" caret 3
//     1000 list view columns ["Programs" 226] selected 0 rows 2
//       0: "Aluminium rod"
//       1: "Steel rod"
//
// Only visible controls are listed, in template order, with in-place child
// controls indented under their parent. Flags: "disabled", "read-only",
// "focus". Texts are quoted with \" and \\ escaped and line breaks shown as
// \n.
#pragma once

#include <string>

namespace ui {
class Control;
class Dialog;
} // namespace ui

namespace ui::text {

/// Every line of the listing, each ending in "\n".
std::string describeDialog(const Dialog& dialog);
/// One control's line (without indentation or line break), and its rows for
/// a list view.
std::string describeControl(const Control& control);
/// A text in double quotes with \" \\ and line breaks escaped.
std::string quote(const std::string& text);

} // namespace ui::text
